// Declarations of a 21065 process: local variables only (DM_LOCAL, PM_LOCAL
// or a register); no DATA structures, no DOUBLE, no two-dimensional arrays.
#include "sharc/v21065/v21065.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "preprocessor.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/register_pool.h"
#include "text_utils.h"

namespace {

// The limit is inclusive: five register variables pass, the sixth raises error 55.
constexpr int kMaxRegisterVariables = 5;
constexpr size_t kMaxNames = 19;

// The three lists run in parallel by index, so they are emptied together.
void ClearLines(LineTexts_adsp& lines, LineNumbers_adsp& numbers, LineNumbers_adsp& files) {
    lines.clear();
    numbers.clear();
    files.clear();
}

// Saturates two below INT32_MAX: a string's size plus two must still fit.
int LeadingValueWithRoomForTwo(const std::string& text) {
    // Reads digits up to the first other character, so "20]" gives 20 and text without a leading
    // digit gives 0. The 64-bit value cannot overflow because the limit is tested after each
    // digit.
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        if (v > INT32_MAX - 2) return INT32_MAX - 2;
    }
    return static_cast<int>(v);
}

// A view of one source line for messages. It holds references, so it must not be used once the
// lists are cleared; a missing number or file index counts as 0.
struct Place {
    const LineTexts_adsp& lines;
    const LineNumbers_adsp& numbers;
    const LineNumbers_adsp& files;
    size_t i;
    const std::string& Text() const { return lines[i]; }
    int Number() const { return i < numbers.size() ? numbers[i] : 0; }
    std::string File() const { return SourceFileName(i < files.size() ? files[i] : 0); }
};

// Takes the line apart from the outside in: AT clause, type, then names. Names are entered one
// after another, so an error at a later name leaves the earlier ones in the global maps.
void DeclareLine(const Place& at, std::vector<std::string>& output) {
    // The min keeps substr from throwing on a text shorter than the keyword.
    std::string body = at.Text().substr(std::min<size_t>(3, at.Text().size()));
    std::string scalarClass = "LD", arrayClass = "LD";
    bool inRegister = false;
    if (const size_t first = body.find(" AT "); first != std::string::npos) {
        const std::string word = RemoveBlanks(body.substr(body.rfind(" AT ") + 4));
        // All text from AT on is cut away, so the type has to stand before it: "X AT PM_LOCAL AS
        // INTEGER" is left with X alone and fails below with error 8.
        body = TrimTrailingBlanks(body.substr(0, first));
        if (StartsWith(word, "DM_LOCAL")) {
            scalarClass = arrayClass = "LD";
        } else if (StartsWith(word, "PM_LOCAL")) {
            scalarClass = arrayClass = "LP";
            g_PmLocalUsed = 1;
        } else if (StartsWith(word, "REGISTER")) {
            inRegister = true;
        } else {
            RaiseCompileError(8);
        }
    }
    const size_t as = body.find(" AS ");
    if (as == std::string::npos) RaiseCompileError(8);
    std::string type = TrimLeadingBlanks(body.substr(as + 4));
    type = type.substr(0, type.find(' '));
    std::string list = TrimLeadingBlanks(body.substr(0, as));

    std::vector<std::string> names;
    // Each name ends at its first blank or at the comma. The last one is added behind the loop, so
    // a line without commas still yields one name.
    for (size_t comma; (comma = list.find(',')) != std::string::npos;) {
        const std::string name = list.substr(0, comma);
        names.push_back(name.substr(0, name.find(' ')));
        list = TrimLeadingBlanks(list.substr(comma + 1));
    }
    names.push_back(list.substr(0, list.find(' ')));
    // More names than the line's slots: refused rather than cut short.
    if (names.size() > kMaxNames) RaiseCompileError(8);

    for (const std::string& name : names)
        WarnReservedName_adsp(RemoveBlanks(name.substr(0, name.find('['))), at.Text(), at.File(),
                              at.Number());

    // No DOUBLE on the 21065L.
    const char letter = DeclarationTypeLetter_adsp(type, false);

    for (const std::string& name : names) {
        const size_t bracket = name.find('[');
        if (bracket == std::string::npos) {
            if (letter == 'S') RaiseCompileError(12);
            if (inRegister) {
                const std::string reg = AllocRRegister_adsp(1);
                g_RegisterVariableRegisters_adsp.push_back(reg);
                MapVariableToRegister_adsp(name, reg);
                ++g_RegisterVariableCount_adsp;
                // A register variable gets a symbol for its type but no output line, since it
                // takes no memory.
                g_VariableMap[name] = LocalSymbol_adsp(letter, 'N', "LD", name);
            } else {
                const std::string symbol = LocalSymbol_adsp(letter, 'N', scalarClass, name);
                g_VariableMap[name] = symbol;
                output.push_back(symbol + ";\n");
            }
            continue;
        }
        if (letter == 'S') {
            const size_t close = name.find(']');
            if (close == std::string::npos || close < 1) RaiseCompileError(13);
        }
        const std::string arrayName = name.substr(0, bracket);
        std::string size = name.substr(bracket + 1);
        // size is the text behind the first bracket. For M[3][4] that is "3][4]", and the second
        // bracket gives the two-dimensional array away.
        if (size.find('[') != std::string::npos) RaiseCompileError(85);
        // Reported without a throw, so the array is still declared and the rest of the line is
        // processed.
        if (IsNotDecimalConstant(size))
            BuildDiagnostics_adsp().ReportCompileError(
                CCompilerexception(84).GetMessageText(BuildInEnglish_adsp()), at.Text(), at.File(),
                at.Number(), 84);
        const std::string symbol = LocalSymbol_adsp(letter, 'A', arrayClass, arrayName);
        g_VariableMap[arrayName] = symbol;
        // The map holds the symbol without a size, such as @ILA@LPB, while the output line carries
        // it, as in @ILA@LPB[10];
        output.push_back(LocalSymbol_adsp(letter, 'A', arrayClass, name) + ";\n");
        if (letter == 'S') {
            const std::string digits = RemoveBlanks(size.substr(0, size.find(']')));
            if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos)
                g_StringCapacities_adsp[symbol] = LeadingValueWithRoomForTwo(digits);
            else
                g_StringCapacities_adsp.erase(symbol);
        }
        // Array sizes are kept only for debug builds. A string is listed two larger than declared,
        // so S[20] gives 22; an empty pair of brackets raises error 13.
        if (g_ExprState_adsp.debugMode) {
            const size_t close = size.find(']');
            if (close == std::string::npos || close < 1) RaiseCompileError(13);
            size.resize(close);
            g_ArrayDimensions[symbol] =
                letter == 'S' ? std::to_string(LeadingValueWithRoomForTwo(size) + 2) : size;
        }
    }
    // The counter runs over all DIM lines of the process, so the error falls on the line that
    // passes the limit, after its names have been entered.
    if (g_RegisterVariableCount_adsp > kMaxRegisterVariables) RaiseCompileError(55);
}

} // namespace

void CompileLocalDeclarations_21065(LineTexts_adsp& lines, LineNumbers_adsp& lineNumbers,
                                    LineNumbers_adsp& fileIndexes, std::vector<std::string>& output,
                                    int lineIndex, int /*keywordPosition*/) {
    const size_t i = static_cast<size_t>(lineIndex);
    try {
        DeclareLine(Place{lines, lineNumbers, fileIndexes, i}, output);
    } catch (CCompilerexception& e) {
        // The error is completed with its source position first, because clearing the lists
        // destroys the texts and numbers it is taken from.
        CompleteDeclarationError_adsp(e, lines, lineNumbers, fileIndexes, i);
        ClearLines(lines, lineNumbers, fileIndexes);
        throw;
    }
}

// Accepts nothing but DIM lines and appends their symbols to output in source order. A failing
// line empties the lists, so the loop ends there even if the error was only reported, and at most
// one such error comes from a call.
void CompileDeclarations_21065(LineTexts_adsp& lines, LineNumbers_adsp& lineNumbers,
                               LineNumbers_adsp& fileIndexes, std::vector<std::string>& output,
                               uint8_t /*processNumber*/, int /*processorCode*/, int /*modeFlag*/) {
    size_t i = 0;
    try {
        for (; i < lines.size(); ++i) {
            if (!StartsWith(lines[i], "DIM")) RaiseCompileError(8); // GLOBAL too: no DATA structures here
            try {
                CompileLocalDeclarations_21065(lines, lineNumbers, fileIndexes, output, static_cast<int>(i),
                                               0);
            } catch (CCompilerexception& e) {
                // Only a result of 1 passes the error on to the caller; otherwise it counts as
                // dealt with here.
                if (BuildDiagnostics_adsp().ReportCompileError(e.GetMessageText(BuildInEnglish_adsp()),
                                                               e.m_LineText, e.m_FileName, e.m_LineNumber,
                                                               e.m_ErrorNumber) == 1)
                    throw;
            }
        }
    } catch (CCompilerexception& e) {
        // Lists that are already empty mean that the inner call has completed the error. Only the
        // refusal of a line that is not DIM arrives here with its lines in place.
        if (!lines.empty()) CompleteDeclarationError_adsp(e, lines, lineNumbers, fileIndexes, i);
        ClearLines(lines, lineNumbers, fileIndexes);
        throw;
    }
}
