#include "transputer/front/sqrt_t2.h"

#include "transputer/program.h"

#include "compile_error.h"
#include "preprocessor.h"
#include "text_utils.h"

#include <algorithm>

namespace transputer {

namespace {

// The block for argument a and target t; `l` is "" (INTEGER) or "L" (LONG).
StringArray SqrtBlock(const std::string& a, const std::string& t, bool isLong) {
    const std::string x = isLong ? "@LSTARTWERT" : "@STARTWERT";
    const std::string r = isLong ? "@LREST" : "@REST";
    const std::string shift = isLong ? "SHIFT_RIGHT_LONG(" : "SHIFT_RIGHT(";
    // The LONG step is tested as a LONG: a one-word copy of its magnitude
    // would end the iteration whenever the low half is below 2.
    const StringArray stop =
        isLong ? StringArray{"UNTIL ((" + r + " < 2)&(" + r + " > -2))"}
               : StringArray{"@MATEMP3=ABS(" + r + ")", "UNTIL (@MATEMP3 < 2)", "@MATEMP3=0"};
    StringArray block = {
        "IF(" + a + ">0) THEN",
        x + "=10",
        r + "=" + shift + x + ",1)",
        r + "=" + r + "-" + a + "/(2*" + x + ")",
        "IF (" + r + "\xA7" + "0) THEN",
        "DO",
        x + "=" + x + "-" + r,
        r + "=" + shift + x + ",1)",
        r + "=" + r + "-" + a + "/(2*" + x + ")",
        "@STOP",
        "ENDIF",
        x + "=" + x + "-" + r,
        r + "=" + x + "*" + x,
        // A LONG square past the range (the iteration may end at 46341)
        // turns negative: it is too large, not small enough.
        isLong ? "IF ((" + r + " > " + a + ")|(" + r + " < 0)) THEN" : "IF (" + r + " > " + a + ") THEN",
        "DO",
        x + "=" + x + "-1",
        r + "=" + x + "*" + x,
        // Down to the largest x with x*x <= a: "<" would miss perfect
        // squares reached from above (SQRT(1) gave 0).
        isLong ? "UNTIL ((" + r + "$" + a + ")&(" + r + "#0))" : "UNTIL (" + r + "$" + a + ")",
        "@MATEMP3=0",
        "ELSE",
        "@MATEMP3=0",
        "DO",
        x + "=" + x + "+1",
        r + "=" + x + "*" + x,
        // A square past the word range turns negative: the loop ends there
        // too instead of running for ever (a near the largest value).
        "UNTIL ((" + r + " >" + a + ")|(" + r + "<0))",
        x + "=" + x + "-1",
        "ENDIF",
        "@MATEMP3=0",
        t + "=" + x,
        "ELSE",
        t + "=0",
        "ENDIF",
    };
    const auto at = std::find(block.begin(), block.end(), "@STOP");
    block.insert(block.erase(at), stop.begin(), stop.end());
    return block;
}

} // namespace

void ExpandSqrtForT2(StringArray& lines, IntArray& lineNumbers, IntArray& fileIndexes, int processorCode) {
    if (processorCode != 200) return;
    // The expanded section is built once; blocks hold no "SQRT ", so each
    // line is rewritten at most once.
    StringArray outLines;
    IntArray outNumbers, outFiles;
    bool changed = false;
    for (size_t r = 0; r < lines.size(); ++r) {
        const std::string& line = lines[r];
        const int number = r < lineNumbers.size() ? lineNumbers[r] : 0;
        const int file = r < fileIndexes.size() ? fileIndexes[r] : 0;
        auto keep = [&] {
            outLines.push_back(line);
            outNumbers.push_back(number);
            outFiles.push_back(file);
        };
        const size_t sqrt = line.find("SQRT ");
        if (sqrt == std::string::npos) {
            keep();
            continue;
        }
        try {
            const size_t equals = line.find('=');
            const std::string target =
                RemoveBlanks(equals == std::string::npos ? std::string() : line.substr(0, equals));
            const size_t open = line.find('(');
            const std::string afterOpen = open == std::string::npos ? line : line.substr(open + 1);
            const size_t close = afterOpen.find(')');
            const std::string argument =
                RemoveBlanks(close == std::string::npos ? std::string() : afterOpen.substr(0, close));
            auto found = g_VariableMap.find(argument);
            if (found == g_VariableMap.end()) RaiseCompileError(5);
            const char type = found->second.empty() ? 0 : found->second[0];
            if (type != 'I' && type != 'J' && type != 'L') {
                keep();
                continue;
            }
            // What follows the ")" would be lost: "X = SQRT (Y) + 1" is no
            // square root of Y, and a second SQRT no second root.
            const std::string rest = close == std::string::npos ? std::string() : afterOpen.substr(close + 1);
            if (RemoveBlanks(rest).size() > 0 || line.find("SQRT ", sqrt + 1) != std::string::npos)
                RaiseCompileError(8);
            for (std::string& statement : SqrtBlock(argument, target, type == 'L')) {
                outLines.push_back(std::move(statement));
                outNumbers.push_back(number);
                outFiles.push_back(file);
            }
            changed = true;
        } catch (CCompilerexception& e) {
            e.m_LineText = line;
            e.m_LineNumber = number;
            e.m_FileIndex = file;
            e.m_FileName = SourceFileName(file);
            lines.clear();
            throw;
        }
    }
    if (!changed) return;
    lines = std::move(outLines);
    lineNumbers = std::move(outNumbers);
    fileIndexes = std::move(outFiles);
}

} // namespace transputer
