/*
 * Cuts the preprocessed source lines into one LineSet per library routine and then makes those
 * blocks ready for compiling. ScanLibraryRoutineBlocks runs first and walks the global line tables
 * with two states, inside an ASM{ section and inside an open routine. PrepareLibraryRoutineBlocks
 * then works on the finished blocks in place. Text, line number and file index of a line sit in
 * three parallel lists that have to stay the same length, because errors take their position from
 * them.
 */
#include "common/source_scan.h"

#include "build_settings.h"

#include "diagnostics.h"
#include "normalize.h"
#include "port.h"
#include "preprocessor.h"
#include "text_utils.h"

namespace {

// The quoted text of an #ERROR / #WARNING line.
std::string DirectiveMessage(const std::string& line, int number, int file) {
    const size_t first = line.find('"');
    const size_t last = line.rfind('"');
    // A line without quotes, or with a single one (first and last are then the same place), has no
    // message to cut out and is error 8.
    if (first == std::string::npos || last == first) RaiseLibraryErrorAt(8, line, number, file);
    return line.substr(first + 1, last - first - 1);
}

} // namespace

CCompilerexception PositionedLibraryError(const CCompilerexception& e, const std::string& text, int number,
                                          int file) {
    // Works on a copy, so the caught exception stays as it was and only the position members are
    // replaced.
    CCompilerexception positioned = e;
    positioned.m_LineText = text;
    positioned.m_LineNumber = number;
    positioned.m_FileIndex = file;
    positioned.m_FileName = SourceFileName(file);
    return positioned;
}

CCompilerexception HeaderLibraryError(const CCompilerexception& e, const LineSet& block) {
    // An empty block has no header line to point at, so the error goes back unplaced. A missing
    // number becomes -1 and a missing file index 0.
    if (block.texts.empty()) return e;
    return PositionedLibraryError(e, block.texts[0], block.numbers.empty() ? -1 : block.numbers[0],
                                  block.files.empty() ? 0 : block.files[0]);
}

[[noreturn]] void RaiseLibraryErrorAt(int error, const std::string& text, int number, int file) {
    throw PositionedLibraryError(CCompilerexception(error), text, number, file);
}

void ScanLibraryRoutineBlocks(const BuildContext& context, const LibrarySourceScan& scan,
                              std::vector<LineSet>& blocks) {
    const bool first = scan.firstReading;
    bool inAsm = false;
    bool open = false;
    LineSet block;
    std::string lastText;
    int lastNumber = -1, lastFile = 0;
    const size_t count = g_SourceLines.size();
    for (size_t index = 0; index < count; ++index) {
        // The text is moved out, so the global table is spent as the loop goes and cannot be
        // scanned a second time.
        std::string line = std::move(g_SourceLines[index]);
        // Kept because line is upper-cased and cut below, while the import callback and the line
        // checks report the text as it came.
        const std::string original = line;
        const int number = index < g_LineNumbers.size() ? g_LineNumbers[index] : 0;
        const int file = index < g_LineFileIndex.size() ? g_LineFileIndex[index] : 0;
        line = TrimLeadingBlanks(ReplaceTabsWithBlanks(line));
        if (line.empty()) continue;
        // Remembered for the check after the loop: a routine that is never closed is reported at
        // the last non-blank line, even if that is a comment.
        lastText = line;
        lastNumber = number;
        lastFile = file;
        // Assembler lines leave the loop here, ahead of the upper-casing and comment cutting. The
        // "@asm@" tag marks them for PrepareLibraryRoutineBlocks, which must not split them at a
        // colon. The two marker lines themselves are not stored.
        if (inAsm) {
            if (line.find("}END_ASM") != std::string::npos) {
                inAsm = false;
                continue;
            }
            if (!open) RaiseCompileError(1);
            block.Append("@asm@" + TrimTrailingBlanks(line), number, file);
            continue;
        }
        if (line.find("ASM{") != std::string::npos) {
            inAsm = true;
            continue;
        }
        line = UpperCaseKeepingImportName(line);
        const size_t quote = CommentStart(line);
        if (quote != std::string::npos) line.resize(quote);
        if (line.empty()) continue;
        // What the line's own checks refuse is that line's error.
        const auto atThisLine = [&](auto step) {
            try {
                step();
            } catch (const CCompilerexception& e) {
                throw PositionedLibraryError(e, original, number, file);
            }
        };
        atThisLine([&] { CutRemComment(line); });
        if (line.empty()) continue;
        if (line[0] == '{' || StartsWith(line, "IMPORT ")) {
            // In a later reading these lines are dropped before their form is checked, so the
            // errors below can only come from the first one.
            if (!first) continue;
            bool braced = false;
            if (line[0] == '{') {
                braced = true;
                line = TrimLeadingBlanks(line.substr(1));
                if (!StartsWith(line, "IMPORT ") && !StartsWith(line, "STACKSIZE ")) RaiseCompileError(8);
                if (StartsWith(line, "STACKSIZE ")) continue;
            }
            // "IMPORT " is 7 characters long. "{IMPORT ABC}" loses its brace above, leaves "ABC}"
            // here and ends as "ABC"; with nothing before the closing brace it is error 8.
            std::string name = TrimLeadingBlanks(line.substr(7));
            if (braced) {
                const size_t close = name.find('}');
                if (close == std::string::npos || close < 1) RaiseCompileError(8);
                name.resize(close);
            }
            scan.import(name, original, number, file);
            continue;
        }
        // Compared without blanks, so "# ERROR (" is recognised as well. Such lines skip the
        // normalising, and DirectiveMessage gets them as the steps above left them.
        const std::string compact = RemoveBlanks(line);
        const bool isError = StartsWith(compact, "#ERROR(");
        const bool isWarning = StartsWith(compact, "#WARNING(");
        if (!isError && !isWarning) atThisLine([&] { line = NormalizeSourceLine(line); });
        if (line.empty() || StartsWith(line, "REM ") || line[0] == '*' || line[0] == '\'') continue;
        if (StartsWith(line, "LIB_SUB ") || StartsWith(line, "LIB_FUNCTION ")) {
            // Routines do not nest: a header while another block is open means that the earlier
            // end line is missing.
            if (open) {
                if (scan.structureErrorsInternal) RaiseCompileError(1);
                RaiseLibraryErrorAt(76, line, number, file);
            }
            block.Clear();
            block.Append(line, number, file);
            open = true;
        } else if (StartsWith(line, "LIB_ENDSUB") || StartsWith(line, "LIB_ENDFUNCTION")) {
            if (!open) {
                if (scan.structureErrorsInternal) RaiseCompileError(1);
                RaiseLibraryErrorAt(77, line, number, file);
            }
            block.Append(line, number, file);
            blocks.push_back(std::move(block));
            // A moved-from block has no dependable content, so it is cleared before the next
            // header fills it.
            block.Clear();
            open = false;
        } else if (isError || isWarning) {
            // Handled whether or not a routine is open, and the line is not added to the block.
            const std::string message = DirectiveMessage(line, number, file);
            if (isError)
                DiagnosticsOf(context).ReportCompileError(message, line, SourceFileName(file), number);
            else
                DiagnosticsOf(context).ReportCompileWarning(message, line, SourceFileName(file), number);
        } else {
            if (!open) {
                if (scan.structureErrorsInternal) RaiseCompileError(1);
                RaiseLibraryErrorAt(77, line, number, file);
            }
            block.Append(line, number, file);
        }
    }
    // Cleared before the last check, so the tables are empty even when the unclosed routine raises
    // its error.
    g_SourceLines.clear();
    g_LineNumbers.clear();
    g_LineFileIndex.clear();
    if (open) {
        if (scan.structureErrorsInternal) RaiseCompileError(1);
        RaiseLibraryErrorAt(76, lastText, lastNumber, lastFile);
    }
}

void PrepareLibraryRoutineBlocks(const BuildContext& context, std::vector<LineSet>& blocks,
                                 int processorCode) {
    for (LineSet& block : blocks) {
        for (size_t i = 0; i < block.texts.size(); ++i) {
            std::string& line = block.texts[i];
            // "A = 1 : B = 2" keeps "A = 1 " here and inserts "B = 2" as the next line, with the
            // same number and file. The loop reaches the inserted line next and splits it again if
            // it holds another colon. A colon with nothing after it is just cut off.
            const size_t colon = line.find(':');
            if (colon == std::string::npos || StartsWith(line, "@asm@")) continue;
            std::string rest = TrimLeadingBlanks(line.substr(colon + 1));
            line.resize(colon);
            if (rest.empty()) continue;
            block.texts.insert(block.texts.begin() + static_cast<long>(i) + 1, std::move(rest));
            block.numbers.insert(block.numbers.begin() + static_cast<long>(i) + 1, block.numbers[i]);
            block.files.insert(block.files.begin() + static_cast<long>(i) + 1, block.files[i]);
        }
        PrepareLibraryRoutines(context, processorCode, block.texts, block.numbers, block.files);
        for (size_t i = 1; i + 1 < block.texts.size(); ++i)
            block.texts[i] = NormalizeSourceLine(block.texts[i]);
    }
    ReleaseRoutineTables();
}
