// The statement-line walker: every line of a section goes to the prototype of
// its first word; inline assembly passes through, single-line IFs are
// expanded, and trace code is written next to traced statements.
#include "sharc/front/front.h"
#include "sharc/front/front_text.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "port.h"
#include "preprocessor.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/register_pool.h"
#include "sharc/stmt/ctocken.h"
#include "text_utils.h"
#include "trace_points.h"

using front::StartsWith;

std::string front::LineText(long value) {
    return port::HexZero(static_cast<uint32_t>(value));
}

namespace {

// Whether the text, its blanks left out, begins with `word` (is `word`, with
// `whole`): asked of every statement, so no blank-free copy is made.
bool ReadsWithoutBlanks(std::string_view text, std::string_view word, bool whole) {
    size_t w = 0;
    for (char c : text) {
        if (c == ' ') continue;
        if (w == word.size()) return !whole;
        if (c != word[w]) return false;
        ++w;
    }
    return w == word.size();
}

struct BlockState {
    int inside;
    int index;
};

BlockState CurrentBlockState() {
    return {g_InsideBranchBlock, g_CurrentBlockIndex};
}

// Appends one element to the block buffer of `state` or to the output; a block
// state that names no buffer is a fault of the walk (error 8).
void AppendTo(const BlockState& state, std::vector<std::string>& output, std::string text) {
    if (!state.inside) {
        output.push_back(std::move(text));
        return;
    }
    if (state.index < 0 || static_cast<size_t>(state.index) >= g_BlockLabelLists.size() ||
        !g_BlockLabelLists[static_cast<size_t>(state.index)])
        RaiseCompileError(8);
    g_BlockLabelLists[static_cast<size_t>(state.index)]->push_back(std::move(text));
}

bool IsPlainRegister(std::string_view text, std::string_view letters) {
    if (text.size() < 2 || text.size() > 3 || letters.find(text[0]) == text.npos) return false;
    for (size_t k = 1; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    return true;
}

std::string_view TrimView(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The store instruction of an assignment trace record, or "" when the
// statement's last store is no plain register store. The value is the register
// behind the last "=", on that line only (text behind it, such as a label of a
// packed SHORT store, is not repeated); when the value is computed (a register
// target of MAP_REGISTER, "R5 = FIX F0;"), the target register is traced.
std::string AssignmentTraceStore(const std::string& code) {
    const size_t eq = code.rfind('=');
    const size_t tailStart = eq == code.npos ? 0 : eq;
    size_t lineEnd = code.find('\n', tailStart);
    const std::string_view tail(code.data() + tailStart,
                                (lineEnd == code.npos ? code.size() : lineEnd + 1) - tailStart);
    std::string_view value = tail.substr(eq == code.npos ? 0 : 1);
    value = TrimView(value.substr(0, value.find('\n')));
    if (!value.empty() && value.back() == ';') {
        std::string_view reg = TrimView(value.substr(0, value.size() - 1));
        if (IsPlainRegister(reg, "RFIM")) {
            std::string store = "IF GT DM(I4,M4) ";
            store.append(tail);
            if (store.back() != '\n') store += '\n';
            return store;
        }
    }
    if (eq == code.npos) return {};
    const size_t lineStart = code.rfind('\n', eq);
    const std::string_view target = TrimView(std::string_view(code).substr(
        lineStart == code.npos ? 0 : lineStart + 1, eq - (lineStart == code.npos ? 0 : lineStart + 1)));
    if (IsPlainRegister(target, "RF")) return "IF GT DM(I4,M4) = " + std::string(target) + ";\n";
    return {};
}

void ReportUnknownSub(const StatementLines& w, size_t i) {
    const char* message = BuildInEnglish_adsp()
                              ? "Could not find a SUB with the specified name."
                              : "Es konnte keine SUB mit dem angegebenen Namen gefunden werden.";
    if (BuildDiagnostics_adsp().ReportCompileError(message, w.Text(i), SourceFileName(w.File(i)), w.Number(i),
                                                   102) == 1)
        RaiseCompileError(102);
}

// Runs one generator; a statement fault is reported and its text is empty,
// unless the error limit is reached, when the fault ends the walk.
std::string RunGenerator(Ctocken_adsp* prototype, const StatementLines& w, size_t i) {
    g_IntTempsInUse_adsp = 0;
    g_FloatTempsInUse_adsp = 0;
    g_DoubleTempsInUse_adsp = 0;
    return GenerateStatement(
        ReportingContext_adsp, [&] { return prototype->Generate(w.Text(i)); }, ResetRegisterPool_adsp,
        w.Text(i), SourceFileName(w.File(i)), w.Number(i));
}

bool TraceHere(const StatementLines& w, size_t i) {
    return w.File(i) == 0 && g_CurrentLineNumber != 0;
}

// Loop end (NEXT, UNTIL(...)) whose loop holds a trace point: the line number
// twice, before the statement's own code.
void WriteLoopEndTrace(const StatementLines& w, size_t i, std::vector<std::string>& output) {
    const std::string& line = w.Text(i);
    const bool loopEnd =
        StartsWith(line, "NEXT ") || line == "NEXT" || ReadsWithoutBlanks(line, "UNTIL(", false);
    if (!loopEnd) return;
    const int forFlag = StartsWith(line, "NEXT") ? 1 : 0;
    if (!LoopHasTracePointAt(w.TextAt(), w.Size(), static_cast<int>(i), forFlag)) return;
    std::string reg;
    if (TraceHere(w, i)) {
        reg = AllocRRegister_adsp(1);
        const BlockState state = CurrentBlockState();
        const std::string number = front::LineText(g_CurrentLineNumber);
        AppendTo(state, output, "R9 = R9 - 1;\n");
        AppendTo(state, output, reg + " = " + number + " ;\n");
        AppendTo(state, output, (state.inside ? "IF GT DM(I4,M4) =" : "IF GT DM(I4,M4) = ") + reg + ";\n");
        AppendTo(state, output, "R9 = R9 - 1;\n");
        AppendTo(state, output, "IF GT DM(I4,M4) = " + reg + ";\n");
    }
    FreeRegister_adsp(reg);
}

void WriteAssignmentTrace(const StatementLines& w, size_t i, const std::string& code, const BlockState& state,
                          std::vector<std::string>& output) {
    if (!TraceHere(w, i)) return;
    const std::string store = AssignmentTraceStore(code);
    if (store.empty()) return;
    AppendTo(state, output, "R9 = R9 - 1;\n");
    AppendTo(state, output, store);
    const std::string reg = AllocRRegister_adsp(1);
    AppendTo(state, output, reg + " = " + front::LineText(g_CurrentLineNumber) + " ;\n");
    AppendTo(state, output, "R9 = R9 - 1;\n");
    AppendTo(state, output, "IF GT DM(I4,M4) = " + reg + ";\n");
    FreeRegister_adsp(reg);
}

void WriteIfRecord(const BlockState& state, std::vector<std::string>& output, const std::string& reg,
                   const char* value) {
    AppendTo(state, output, reg + " = " + value + ";\n");
    AppendTo(state, output, "R9 = R9 - 1;\n");
    AppendTo(state, output, "IF GT DM(I4,M4) = " + reg + ";\n");
    AppendTo(state, output, reg + " = " + front::LineText(g_CurrentLineNumber) + " ;\n");
    AppendTo(state, output, "R9 = R9 - 1;\n");
    AppendTo(state, output, "IF GT DM(I4,M4) = " + reg + ";\n");
}

// A single-line IF becomes the head, the statement part and ENDIF.
void ExpandSingleLineIf(StatementLines& w, size_t i, size_t thenPos, int traceSwitch) {
    const std::string& line = w.Text(i);
    std::string part = TrimLeadingBlanks(line.substr(thenPos + 4));
    w.SetText(i, line.substr(0, thenPos + 4));
    if (part.empty()) return;
    const int32_t number = w.Number(i);
    const int32_t file = w.File(i);
    if (traceSwitch && w.TextIs(i + 1, kTracePointLine)) {
        w.Insert(i + 2, std::move(part), number, file);
        w.Insert(i + 3, kTracePointLine, number, file);
        w.Insert(i + 4, "ENDIF", number, file);
        w.Insert(i + 5, kTracePointLine, number, file);
    } else {
        w.Insert(i + 1, std::move(part), number, file);
        w.Insert(i + 2, "ENDIF", number, file);
    }
}

Ctocken_adsp* FindStatement(const std::string& key) {
    return g_StatementMap.Find(key);
}

} // namespace

int ForLoopHasTracePoint(const LineTexts_adsp& lines, int index) {
    return index < 0 ? 0 : LoopHasTracePointForward(lines, index + 1, 1);
}

void CompileStatementLines_adsp(LineTexts_adsp& lines, LineNumbers_adsp& lineNumbers,
                                LineNumbers_adsp& fileIndexes, std::vector<std::string>& output,
                                int traceSwitch) {
    const bool hadFileIndexes = !fileIndexes.empty();
    StatementLines w(lines, lineNumbers, fileIndexes);
    bool generate = true;
    bool jumpIfFalseSeen = false;
    size_t i = 0;
    try {
        for (; i < w.Size(); ++i) {
            w.MoveGapTo(i + 1);
            g_CurrentLineText = w.Text(i);
            g_CurrentLineNumber = w.Number(i);
            g_CurrentFileName = SourceFileName(w.File(i));

            // JUMP_IF_FALSE holds for exactly the one line behind it.
            if (jumpIfFalseSeen) {
                jumpIfFalseSeen = false;
                g_JumpIfFalseFlag = 0;
            }
            if (g_JumpIfFalseFlag == 1) jumpIfFalseSeen = true;

            if (generate && StartsWith(w.Text(i), "@asm@")) {
                const std::string text = w.Text(i).substr(5);
                // Lines the compiler puts into the program itself carry line 0.
                RecordAsmLineOrigins_adsp(
                    text, {g_CurrentFileName, w.Number(i), TrimLeadingBlanks(text), w.Number(i) > 0});
                AppendTo(CurrentBlockState(), output, text);
                continue;
            }
            if (StartsWith(w.Text(i), "@TESTPRI_END")) {
                generate = true;
                continue;
            }
            if (StartsWith(w.Text(i), "@TESTPRI_HIGH")) {
                generate = g_HighPriorityProcess != 0;
                continue;
            }
            if (StartsWith(w.Text(i), "@TESTPRI_LOW")) {
                generate = g_HighPriorityProcess == 0;
                continue;
            }
            if (StartsWith(w.Text(i), kTracePointLine) || !generate) continue;

            bool assignment = w.Text(i).find('=') != std::string::npos;
            if (StartsWith(w.Text(i), "UNTIL ")) assignment = false;
            if (StartsWith(w.Text(i), "FOR ")) {
                assignment = false;
                g_TraceThisLoop =
                    LoopHasTracePointForwardAt(w.TextAt(), w.Size(), static_cast<int>(i) + 1, 1);
            }
            if (traceSwitch) WriteLoopEndTrace(w, i, output);
            if (StartsWith(w.Text(i), "IF ")) {
                assignment = false;
                // THEN as a word of its own: names such as ATHENS hold no THEN.
                const size_t thenPos = front::FindWord(w.Text(i), "THEN");
                g_IfWithoutThen = thenPos == std::string::npos ? 1 : 0;
                if (thenPos != std::string::npos) ExpandSingleLineIf(w, i, thenPos, traceSwitch);
            }

            std::string key = "=";
            if (!assignment) {
                const std::string& line = w.Text(i);
                key = line.substr(0, line.find(' '));
                key = key.substr(0, key.find('('));
                // The normaliser joins a "[" to the word before it: "SR [X]"
                // arrives as "SR[X]", the SUB's arguments after its name.
                const size_t bracket = key.find('[');
                if (bracket != std::string::npos && bracket > 0 && !FindStatement(key) &&
                    FindStatement(key.substr(0, bracket))) {
                    w.SetText(i, line.substr(0, bracket) + " " + line.substr(bracket));
                    key.resize(bracket);
                }
            }
            Ctocken_adsp* prototype = FindStatement(key);
            if (!prototype) {
                ReportUnknownSub(w, i);
                continue;
            }
            const BlockState saved = CurrentBlockState();
            const std::string code = RunGenerator(prototype, w, i);
            if (code.empty()) continue;
            RecordAsmLineOrigins_adsp(code, {g_CurrentFileName, w.Number(i), w.Text(i), false});
            const bool endSelect = !assignment && ReadsWithoutBlanks(w.Text(i), "ENDSELECT", true);
            AppendTo(endSelect ? CurrentBlockState() : saved, output, code);
            if (!traceSwitch || !w.TextIs(i + 1, kTracePointLine)) continue;
            if (assignment) {
                WriteAssignmentTrace(w, i, code, saved, output);
            } else if (key == "IF" && TraceHere(w, i)) {
                const std::string reg = AllocRRegister_adsp(1);
                WriteIfRecord(saved, output, reg, "1");
                WriteIfRecord(CurrentBlockState(), output, reg, "0");
                FreeRegister_adsp(reg);
            }
        }
    } catch (CCompilerexception& e) {
        if (i < w.Size()) {
            e.m_LineText = w.Text(i);
            e.m_LineNumber = w.Number(i);
            if (hadFileIndexes) {
                e.m_FileIndex = w.File(i);
                if (e.m_FileIndex >= 0 && static_cast<size_t>(e.m_FileIndex) < g_SourceFileNames.size())
                    e.m_FileName = g_SourceFileNames[static_cast<size_t>(e.m_FileIndex)];
            }
        }
        w.Close();
        lines.clear();
        lineNumbers.clear();
        fileIndexes.clear();
        output.clear();
        throw;
    }
}
