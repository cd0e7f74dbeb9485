// The statement lines of one 21065 section: every line goes to the generator
// of its first word; no trace code, no SUB calls by name.
#include "sharc/v21065/v21065.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "preprocessor.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/register_pool.h"
#include "sharc/stmt/ctocken.h"
#include "statement_walk.h"
#include "text_utils.h"

#include <deque>

namespace {

// State of one walk over a section. `i` indexes the line being compiled in `lines`, `numbers` and
// `files` alike, so the three lists must grow in step.
struct Walk {
    LineTexts_adsp& lines;
    LineNumbers_adsp& numbers;
    LineNumbers_adsp& files;
    std::vector<std::string>& output;
    size_t i = 0;

    int Number() const { return numbers[i]; }
    std::string File() const { return SourceFileName(files[i]); }

    // A report that reaches the error limit ends the walk with `error`.
    void Report(const std::string& message, int error) {
        if (BuildDiagnostics_adsp().ReportCompileError(message, lines[i], File(), Number(), error) == 1)
            RaiseCompileError(error);
    }
    void SyntaxError() { Report(CCompilerexception(8).GetMessageText(BuildInEnglish_adsp()), 8); }

    // Code of a line inside a branch block goes to that block's list, other code straight to the
    // section output. An index out of range, or one without a list, raises error 8 at once instead
    // of being reported and walked past.
    void File(bool inside, int index, std::string text) {
        if (!inside) {
            output.push_back(std::move(text));
            return;
        }
        if (index < 0 || static_cast<size_t>(index) >= g_BlockLabelLists.size() ||
            !g_BlockLabelLists[static_cast<size_t>(index)])
            RaiseCompileError(8);
        g_BlockLabelLists[static_cast<size_t>(index)]->push_back(std::move(text));
    }
    // Lines that a single-line IF adds right behind the current line; they
    // are walked next and join the section's lines in their place.
    std::deque<std::string> pending;
    // The second line is pushed first, so that `first` is walked next. Nested IFs close inside out
    // this way: `IF A THEN IF B THEN C` queues `IF B THEN C`, `ENDIF`, and the inner split then
    // leaves `C`, `ENDIF`, `ENDIF`.
    void InsertNext(std::string first, std::string second) {
        pending.push_front(std::move(second));
        pending.push_front(std::move(first));
        pendingNumber = numbers[i];
        pendingFile = files[i];
    }
    // One number and one file index serve the whole queue, because it is emptied before the next
    // source line is taken and so holds parts of a single line.
    int32_t pendingNumber = 0, pendingFile = 0;
};

void CompileLine(Walk& w, bool& include, bool& pendingClear) {
    // The reference holds through the call: an expanded IF adds to `pending`, not to `lines`, so
    // the list cannot reallocate here.
    std::string& line = w.lines[w.i];
    g_CurrentLineText = line;
    g_CurrentLineNumber = w.Number();
    g_CurrentFileName = w.File();
    // A jump flag raised while line N is compiled stays up for line N+1 and is dropped at the
    // start of line N+2. `pendingClear` carries that one-line delay between calls.
    if (pendingClear) {
        pendingClear = false;
        g_JumpIfFalseFlag = 0;
    }
    if (g_JumpIfFalseFlag) pendingClear = true;

    if (include && StartsWith(line, "@asm@")) {
        w.File(g_InsideBranchBlock != 0, g_CurrentBlockIndex, line.substr(5));
        return;
    }
    // The 21065 keeps the high-priority variant of priority-dependent code.
    if (StartsWith(line, "@TESTPRI_END") || StartsWith(line, "@TESTPRI_HIGH")) {
        include = true;
        return;
    }
    if (StartsWith(line, "@TESTPRI_LOW")) {
        include = false;
        return;
    }
    // Must stay behind the marker tests: if skipped lines were dropped earlier, the marker that
    // ends a low-priority part would be dropped too.
    if (StartsWith(line, "TRACE_MODE_POINT") || !include) return;

    // An '=' in these three is a comparison or a start value, as in `FOR I = 1 TO 3`. In other
    // lines it selects the assignment generator, whatever the first word is.
    const bool noAssignment =
        StartsWith(line, "UNTIL ") || StartsWith(line, "FOR ") || StartsWith(line, "IF ");
    const bool assignment = !noAssignment && line.find('=') != std::string::npos;
    if (StartsWith(line, "IF ")) {
        const size_t then = line.find("THEN");
        if (then == std::string::npos) {
            w.SyntaxError();
        } else {
            // `IF A = 1 THEN B = 2` is cut to `IF A = 1 THEN`, and `B = 2` and `ENDIF` follow as
            // lines of their own. With nothing behind THEN it is a block IF, which gets no added
            // ENDIF.
            std::string tail = TrimLeadingBlanks(line.substr(then + 4));
            line.resize(then + 4);
            if (!tail.empty()) w.InsertNext(std::move(tail), "ENDIF");
        }
    }
    const std::string& text = w.lines[w.i];
    std::string key = "=";
    if (!assignment) {
        // The keyword ends at the first blank or parenthesis: `UNTIL( X` is cut to `UNTIL(` and
        // then to `UNTIL`. Without either, the whole line is the key.
        key = text.substr(0, text.find(' '));
        key = key.substr(0, key.find('('));
    }
    Ctocken_adsp* prototype = g_StatementMap.Find(key);
    if (!prototype) {
        w.SyntaxError();
        return;
    }

    g_IntTempsInUse_adsp = 0;
    g_FloatTempsInUse_adsp = 0;
    g_DoubleTempsInUse_adsp = 0;
    // Saved before the generator runs, as it may change both values: the code belongs to the block
    // in which its line began. ENDSELECT is the exception and is filed by the state after
    // generation.
    const int savedInside = g_InsideBranchBlock;
    const int savedIndex = g_CurrentBlockIndex;
    std::string code = GenerateStatement(
        ReportingContext_adsp, [&] { return prototype->Generate(text); }, ResetRegisterPool_adsp, text,
        w.File(), w.Number());
    if (code.empty()) return;
    if (RemoveBlanks(text) == "ENDSELECT")
        w.File(g_InsideBranchBlock != 0, g_CurrentBlockIndex, std::move(code));
    else
        w.File(savedInside != 0, savedIndex, std::move(code));
}

} // namespace

void CompileStatementLines_21065(LineTexts_adsp& lines, LineNumbers_adsp& lineNumbers,
                                 LineNumbers_adsp& fileIndexes, std::vector<std::string>& output,
                                 uint8_t /*processNumber*/, int /*traceSwitch*/, int /*section*/) {
    // Gives every line a number and a file index, 0 where the caller passed none, so the walk can
    // read all three lists with one index.
    lineNumbers.resize(lines.size(), 0);
    fileIndexes.resize(lines.size(), 0);
    // The walk moves the lines into new lists, so that expanded IFs cost no
    // shifting of the lines behind them.
    LineTexts_adsp walked;
    LineNumbers_adsp walkedNumbers, walkedFiles;
    walked.reserve(lines.size());
    walkedNumbers.reserve(lines.size());
    walkedFiles.reserve(lines.size());
    Walk w{walked, walkedNumbers, walkedFiles, output, 0, {}, 0, 0};
    bool include = true, pendingClear = false;
    size_t next = 0;
    try {
        for (;;) {
            // Queued parts go ahead of the next source line, which keeps an expanded IF in its
            // place.
            if (!w.pending.empty()) {
                walked.push_back(std::move(w.pending.front()));
                w.pending.pop_front();
                walkedNumbers.push_back(w.pendingNumber);
                walkedFiles.push_back(w.pendingFile);
            } else if (next < lines.size()) {
                walked.push_back(std::move(lines[next]));
                walkedNumbers.push_back(lineNumbers[next]);
                walkedFiles.push_back(fileIndexes[next]);
                ++next;
            } else {
                break;
            }
            w.i = walked.size() - 1;
            CompileLine(w, include, pendingClear);
        }
        lines = std::move(walked);
        lineNumbers = std::move(walkedNumbers);
        fileIndexes = std::move(walkedFiles);
    } catch (CCompilerexception& e) {
        // False only when the error came before any line was walked; the exception then keeps the
        // position it already has.
        if (w.i < walked.size()) {
            e.m_LineText = walked[w.i];
            e.m_LineNumber = walkedNumbers[w.i];
            e.m_FileIndex = walkedFiles[w.i];
            if (e.m_FileIndex >= 0 && static_cast<size_t>(e.m_FileIndex) < g_SourceFileNames.size())
                e.m_FileName = g_SourceFileNames[static_cast<size_t>(e.m_FileIndex)];
        }
        // Lines already walked have been moved out of the caller's list, so it is emptied rather
        // than handed back half used, and the output with it.
        lines.clear();
        lineNumbers.clear();
        fileIndexes.clear();
        output.clear();
        throw;
    }
}
