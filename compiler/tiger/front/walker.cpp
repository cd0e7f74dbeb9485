// The statement walk of one section: priority markers, inline assembly, the
// single-line IF split, then the registered generator of each line.
#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/front/instrumentation.h"
#include "tiger/front/token.h"

#include "tiger/expr/expr_state.h"
#include "tiger/regs/regs_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "control_flow.h"
#include "diagnostics.h"
#include "preprocessor.h"
#include "statement_walk.h"
#include "text_utils.h"
#include "trace_points.h"

namespace {

std::vector<std::string>& BranchOutput(int branch, int block, std::vector<std::string>& output) {
    if (!branch) return output;
    if (block < 0 || static_cast<size_t>(block) >= g_BlockLabelLists_tiger.size() ||
        !g_BlockLabelLists_tiger[static_cast<size_t>(block)])
        RaiseCompileError(8);
    return *g_BlockLabelLists_tiger[static_cast<size_t>(block)];
}

// IF ... THEN statement becomes IF ... THEN, the statement and ENDIF.
void SplitSingleLineIf_tiger(StatementLines& lines, size_t i, size_t then, int traceOn) {
    std::string statement = TrimLeadingBlanks(lines.Text(i).substr(then + 4));
    lines.SetText(i, lines.Text(i).substr(0, then + 4));
    if (statement.empty()) return;
    const int32_t number = lines.Number(i), file = lines.File(i);
    size_t at = i + 1;
    std::vector<std::string> inserted;
    if (traceOn && lines.TextIs(at, "TRACE_MODE_POINT")) {
        inserted = {statement, "TRACE_MODE_POINT", "ENDIF", "TRACE_MODE_POINT"};
        ++at;
    } else {
        inserted = {statement, "ENDIF"};
    }
    for (std::string& text : inserted)
        lines.Insert(at++, std::move(text), number, file);
}

void RecoverAllocator(bool assignment) {
    CRegisterBelegung_tiger* live = g_TigerRegisterAllocator;
    if (!live) return;
    if (assignment && !g_SavedAllocators_tiger.empty()) {
        auto copy = std::make_unique<CRegisterBelegung_tiger>(*g_SavedAllocators_tiger.back());
        ReplaceAllocatorInOpenBlock(live, copy.get());
        InstallAllocator_tiger(std::move(copy));
    } else {
        live->Reset();
        live->ReserveSystemRegisters();
        if (assignment && g_BuildingLibrary_tiger) live->ReserveCjmp();
        // Every open SELECT still holds CJMP; without its reservation the
        // IFs and cases around the line would not join again.
        for (size_t k = 0; k < g_SelectCaseStack.size(); ++k)
            live->ReserveCjmp();
    }
    g_TigerRegisterAllocator->SetLoopTolerant(1);
}

std::string LineKey(const std::string& line, int assignment) {
    if (assignment != -1) return "=";
    std::string key = line.substr(0, line.find(' '));
    const size_t paren = key.find('(');
    if (paren != std::string::npos) key.resize(paren);
    return key;
}

} // namespace

const BuildContext& KeptReportingContext_tiger() {
    static BuildContext kept;
    const TigerFrontState& front = g_FrontState_tiger;
    if (kept.diagnostics != front.diagnostics || kept.languageEnglish != front.languageEnglish)
        kept = ReportingContext_tiger();
    return kept;
}

void CompileStatementLines_tiger(std::vector<std::string>& texts, std::vector<int32_t>& numbers,
                                 std::vector<int32_t>& files, std::vector<std::string>& output, int traceOn) {
    ResetStackDepth_tiger();
    int enabled = 1;
    int pendingSeen = 0;
    size_t i = 0;
    try {
        StatementLines lines(texts, numbers, files);
        for (; i < lines.Size(); ++i) {
            ++g_AllocationStamp_tiger;
            const std::string& line = lines.Text(i); // the IF split below replaces it, after its last use
            const std::string fileName = SourceFileName(lines.File(i));
            g_CurrentLineText = line;
            g_CurrentLineNumber = lines.Number(i);
            g_CurrentFileName = fileName;
            if (pendingSeen) {
                pendingSeen = 0;
                g_JumpIfFalsePending_tiger = 0;
            }
            if (g_JumpIfFalsePending_tiger) pendingSeen = 1;

            if (enabled && StartsWith(line, "@asm@")) {
                g_InlineAsmPositions_tiger.try_emplace(
                    TrimTrailingBlanks(TrimLeadingBlanks(line.substr(5))),
                    SourcePosition_tiger{fileName, lines.Number(i), line.substr(5)});
                BranchOutput(g_InsideBranchBlock_tiger, g_CurrentBlockIndex_tiger, output)
                    .push_back(line.substr(5) + "\n");
                continue;
            }
            if (StartsWith(line, "@TESTPRI")) {
                bool marker = true;
                if (StartsWith(line, "@TESTPRI_END"))
                    enabled = 1;
                else if (StartsWith(line, "@TESTPRI_HIGH"))
                    enabled = g_HighPriorityProcess ? 1 : 0;
                else if (StartsWith(line, "@TESTPRI_LOW"))
                    enabled = g_HighPriorityProcess ? 0 : 1;
                else
                    marker = false;
                if (marker) continue;
            }
            if (StartsWith(line, "TRACE_MODE_POINT") || !enabled) continue;

            int assignment = line.empty() ? -1 : static_cast<int>(line.find('='));
            if (StartsWith(line, "UNTIL ") || StartsWith(line, "FOR ")) assignment = -1;
            if (StartsWith(line, "IF ")) {
                assignment = -1;
                g_IfWithoutThen_tiger = 0;
                const size_t then = line.find("THEN");
                if (then == std::string::npos)
                    g_IfWithoutThen_tiger = 1;
                else
                    SplitSingleLineIf_tiger(lines, i, then, traceOn);
            }
            const std::string text = lines.Text(i); // the split may have cut the line
            const std::string key = LineKey(text, assignment);
            const bool tracedLine = traceOn && lines.TextIs(i + 1, "TRACE_MODE_POINT") &&
                                    lines.File(i) == 0 && lines.Number(i) != 0;
            // Only the FOR generator of a traced build reads it.
            if (StartsWith(text, "FOR "))
                g_TraceThisLoop_tiger = traceOn ? LoopHasTracePointForwardAt(lines.TextAt(), lines.Size(),
                                                                             static_cast<int>(i + 1), 1)
                                                : 0;
            if (traceOn && (StartsWith(text, "NEXT ") || StartsWith(text, "UNTIL ")) && lines.File(i) == 0 &&
                lines.Number(i) != 0 &&
                LoopHasTracePointAt(lines.TextAt(), lines.Size(), static_cast<int>(i),
                                    StartsWith(text, "NEXT ") ? 1 : 0))
                EmitLoopEndTraceRecord_tiger(
                    FormatTraceLineNumber_tiger(lines.Number(i)),
                    BranchOutput(g_InsideBranchBlock_tiger, g_CurrentBlockIndex_tiger, output));
            auto found = g_StatementMap_tiger.find(key);
            if (found == g_StatementMap_tiger.end() || !found->second) {
                if (ReportStatementFault(ReportingContext_tiger(), CCompilerexception(8), text, fileName,
                                         lines.Number(i)))
                    RaiseCompileError(8);
                continue;
            }

            ResetTemporariesInUse_tiger();
            const int savedBranch = g_InsideBranchBlock_tiger;
            const int savedBlock = g_CurrentBlockIndex_tiger;
            g_Stack1Usage_tiger = 0;
            g_Stack2Usage_tiger = 0;
            Ctocken_tiger* prototype = found->second;
            std::string code = GenerateStatement(
                ReportingContext_tiger,
                [&] {
                    ArgumentList_tiger arguments;
                    try {
                        std::string generated = prototype->EvaluateArguments(text, arguments);
                        generated += prototype->Generate(text, arguments);
                        return generated;
                    } catch (const CCompilerexception&) {
                        // The argument records of the interrupted generator.
                        ReleaseArgumentRecords_tiger(arguments);
                        throw;
                    }
                },
                [&] {
                    g_SkipCodeGeneration_tiger = 0;
                    RecoverAllocator(key == "=");
                },
                text, fileName, lines.Number(i));
            if (g_Stack1Usage_tiger && g_Stack1Usage_tiger > g_Stack1MaxUsage_tiger)
                g_Stack1MaxUsage_tiger = g_Stack1Usage_tiger;
            if (g_Stack2Usage_tiger && g_Stack2Usage_tiger > g_Stack2MaxUsage_tiger)
                g_Stack2MaxUsage_tiger = g_Stack2Usage_tiger;
            if (code.empty()) continue;
            if (IsWordWithoutBlanks_tiger(text, "ENDSELECT")) {
                BranchOutput(g_InsideBranchBlock_tiger, g_CurrentBlockIndex_tiger, output)
                    .push_back(std::move(code));
                continue;
            }
            std::vector<std::string>& own = BranchOutput(savedBranch, savedBlock, output);
            if (traceOn && key == "=" && lines.TextIs(i + 1, "TRACE_MODE_POINT")) {
                own.push_back(code);
                EmitValueTraceRecord_tiger(code, lines.Number(i), lines.File(i), own);
            } else {
                own.push_back(std::move(code));
            }
            if (tracedLine && key == "IF")
                EmitConditionTraceRecords_tiger(
                    FormatTraceLineNumber_tiger(lines.Number(i)), own,
                    BranchOutput(g_InsideBranchBlock_tiger, g_CurrentBlockIndex_tiger, output));
        }
    } catch (CCompilerexception& e) {
        // The lines are whole again once the walk's view of them is gone.
        if (i < texts.size()) {
            e.m_LineText = texts[i];
            e.m_LineNumber = numbers[i];
            e.m_FileIndex = files[i];
            if (files[i] >= 0 && static_cast<size_t>(files[i]) < g_SourceFileNames.size())
                e.m_FileName = g_SourceFileNames[static_cast<size_t>(files[i])];
        }
        texts.clear();
        numbers.clear();
        files.clear();
        output.clear();
        throw;
    }
}
