// IF, ELSE and ENDIF. An ordinary IF jumps, when its condition holds, to an
// out-of-line block that holds the THEN branch and jumps back; a THEN branch
// of one instruction becomes a conditional instruction again at ENDIF. After
// JUMP_IF_FALSE the IF jumps over its branch in line; a constant condition
// makes no test and switches the code off for the branch that never runs.
#include "tiger/stmt/statements.h"

#include "tiger/expr/condition.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/regs_state.h"

#include "compile_error.h"
#include "control_flow.h"
#include "text_utils.h"

namespace {

// Kinds of an entry of the IF state stack.
constexpr int kOrdinary = 0, kConstantSkipped = -2, kConstantCompiled = -3, kInsideSkipped = -10;
// Marks of the ELSE stack: bit 0 the ELSE was seen, bit 1 the in-line form.
constexpr int kElseSeen = 1, kInLine = 2;

// Allocators an ENDIF is done with, for the next IF's copy: it then needs no
// new allocation of the whole register state.
std::vector<std::unique_ptr<CRegisterBelegung_tiger>> g_SpareAllocators;

int Pop(std::vector<int>& stack) {
    const int v = stack.back();
    stack.pop_back();
    return v;
}

std::vector<std::string>& SectionCode() {
    if (!g_SectionOutput_tiger) RaiseCompileError(1);
    return *g_SectionOutput_tiger;
}

// The enclosing block of the innermost open construct, -1 for the section.
int EnclosingBlock() {
    return g_IfBlockIndexStack_tiger.empty() ? -1 : g_IfBlockIndexStack_tiger.back();
}

std::vector<std::string>& Output(int block) {
    return block < 0 ? SectionCode() : BranchBlock_tiger(block);
}

// The one-instruction THEN branch in block `b` folded into the last jump
// of the condition; false when the branch does not have that shape.
bool MergeSingleInstruction(std::vector<std::string>& branch) {
    if (branch.size() != 2) return false;
    const std::string& head = branch[0];
    if (!StartsWith(head, "MA") || head.find(':') == std::string::npos || head.find(':') == 0) return false;
    const std::string& body = branch[1];
    const size_t end = body.find(";;");
    if (end == std::string::npos || end == 0) return false;
    std::string instruction = body.substr(0, end + 2);
    const std::string behind = body.substr(end + 2);
    if (!behind.empty() && behind[0] == '\n') instruction += "\n";
    if (behind.find(";;") != std::string::npos) return false;

    std::vector<std::string>& enclosing = Output(EnclosingBlock());
    if (enclosing.empty()) RaiseCompileError(1);
    std::string& last = enclosing.back();
    const std::string target = RemoveBlanks(head.substr(0, head.find(':'))) + "(NP)";
    const std::string flat = RemoveBlanks(last);
    int jumps = 0;
    for (size_t at = flat.find(target); at != std::string::npos && at != 0; at = flat.find(target, at + 1))
        ++jumps;
    // No jump when a constant part of a compound condition never takes it.
    if (jumps != 1) return false;

    // The pieces of the enclosing text that end with ";;": all before the
    // last, the last (the jump), and what follows.
    const size_t lastEnd = last.rfind(";;");
    if (lastEnd == std::string::npos) return false;
    const size_t previousEnd = lastEnd == 0 ? std::string::npos : last.rfind(";;", lastEnd - 1);
    const size_t start = previousEnd == std::string::npos ? 0 : previousEnd + 2;
    std::string before = last.substr(0, start);
    std::string jump = last.substr(start, lastEnd + 2 - start);
    const std::string rest = last.substr(lastEnd + 2);
    if (!jump.empty() && jump[0] == '\n') {
        before += "\n";
        jump.erase(0, 1);
    }
    const size_t comma = jump.find(',');
    if (jump.find("IF ") == std::string::npos || comma == std::string::npos || comma == 0) return false;
    jump.resize(comma);
    const bool flow = StartsWith(instruction, "JUMP ") || StartsWith(instruction, "CALL ");
    last = before + jump + (flow ? ", " : ";do, ") + instruction + rest;
    branch.clear();
    return true;
}

// A malformed IF line still opens its block, so that its ELSE and ENDIF
// find it.
void OpenBlockOfMalformedIf() {
    g_IfStateStack_tiger.push_back(kOrdinary);
    g_IfElseSeenStack_tiger.push_back(0);
    g_IfBlockIndexStack_tiger.push_back(OpenBranchBlock_tiger(""));
    g_IfLabelStack.push_back(NewInternalJumpLabel());
    g_InsideBranchBlock_tiger = 1;
    LiveAllocator_tiger().Reset();
    LiveAllocator_tiger().ReserveSystemRegisters();
    ParkAllocatorForBranch_tiger();
}

} // namespace

void ParkAllocatorForBranch_tiger() {
    LiveAllocator_tiger();
    std::unique_ptr<CRegisterBelegung_tiger> live = TakeLiveAllocator_tiger();
    std::unique_ptr<CRegisterBelegung_tiger> copy;
    if (g_SpareAllocators.empty()) {
        copy = std::make_unique<CRegisterBelegung_tiger>(*live);
    } else {
        copy = std::move(g_SpareAllocators.back());
        g_SpareAllocators.pop_back();
        copy->CopyFrom(*live);
    }
    g_SavedAllocators_tiger.push_back(std::move(live));
    InstallAllocator_tiger(std::move(copy));
}

int OpenBranchBlock_tiger(std::string first) {
    const int index = ++g_LastBlockIndex_tiger;
    g_CurrentBlockIndex_tiger = index;
    if (g_BlockLabelLists_tiger.size() <= static_cast<size_t>(index))
        g_BlockLabelLists_tiger.resize(static_cast<size_t>(index) + 1);
    auto block = std::make_unique<std::vector<std::string>>();
    // A block mostly holds its label, a few statements and its jump back.
    block->reserve(8);
    if (!first.empty()) block->push_back(std::move(first));
    g_BlockLabelLists_tiger[static_cast<size_t>(index)] = std::move(block);
    return index;
}

std::vector<std::string>& BranchBlock_tiger(int index) {
    if (index < 0 || static_cast<size_t>(index) >= g_BlockLabelLists_tiger.size() ||
        !g_BlockLabelLists_tiger[static_cast<size_t>(index)])
        RaiseCompileError(1);
    return *g_BlockLabelLists_tiger[static_cast<size_t>(index)];
}

void ReturnToEnclosingBlock_tiger() {
    g_CurrentBlockIndex_tiger = EnclosingBlock();
    if (g_CurrentBlockIndex_tiger < 0) g_InsideBranchBlock_tiger = 0;
}

std::string CIf_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    if (!IsAllowedInSelect()) RaiseCompileError(8);
    return "";
}

std::string CIf_tiger::Generate(std::string line, ArgumentList_tiger&) {
    if (g_IfWithoutThen_tiger) {
        OpenBlockOfMalformedIf();
        RaiseCompileError(8);
    }
    if (g_SkipCodeGeneration_tiger) {
        g_IfStateStack_tiger.push_back(kInsideSkipped);
        return "";
    }
    const size_t open = line.find('(');
    const std::string_view inner =
        open == std::string::npos ? std::string_view(line) : std::string_view(line).substr(open + 1);
    const size_t close = inner.rfind(')');
    if (close == std::string::npos) RaiseCompileError(11);
    if (!IsWordWithoutBlanks_tiger(inner.substr(close + 1), "THEN")) {
        OpenBlockOfMalformedIf();
        RaiseCompileError(8);
    }
    const std::string condition(TrimLeadingBlanksView(inner.substr(0, close)));

    std::string name, code;
    int constant = 0, jump = 0;
    if (g_JumpIfFalsePending_tiger) {
        const std::string end = NewInternalJumpLabel();
        code = CompileCondition_tiger(condition, m_ProcessorCode, name, 1, end, constant, jump, 0);
        if (constant) {
            if (jump) g_SkipCodeGeneration_tiger = 1;
            g_IfStateStack_tiger.push_back(jump ? kConstantSkipped : kConstantCompiled);
            return "";
        }
        g_IfStateStack_tiger.push_back(kOrdinary);
        g_IfElseSeenStack_tiger.push_back(kInLine);
        // The in-line form stays in its enclosing block: what opens inside
        // it returns there.
        g_IfBlockIndexStack_tiger.push_back(EnclosingBlock());
        g_IfLabelStack.push_back(end);
    } else {
        const std::string entry = NewInternalJumpLabel();
        try {
            code = CompileCondition_tiger(condition, m_ProcessorCode, name, 0, entry, constant, jump, 0);
        } catch (const CCompilerexception&) {
            OpenBlockOfMalformedIf();
            throw;
        }
        if (constant) {
            if (!jump) g_SkipCodeGeneration_tiger = 1;
            g_IfStateStack_tiger.push_back(jump ? kConstantCompiled : kConstantSkipped);
            return "";
        }
        g_IfStateStack_tiger.push_back(kOrdinary);
        g_IfElseSeenStack_tiger.push_back(0);
        g_IfBlockIndexStack_tiger.push_back(OpenBranchBlock_tiger(entry + ": \n"));
        g_IfLabelStack.push_back(NewInternalJumpLabel());
        g_InsideBranchBlock_tiger = 1;
    }
    ParkAllocatorForBranch_tiger();
    return code;
}

std::string CElse_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    if (!IsAllowedInSelect()) RaiseCompileError(8);
    return "";
}

std::string CElse_tiger::Generate(std::string line, ArgumentList_tiger&) {
    if (RemoveBlanks(line) != "ELSE") RaiseCompileError(8);
    if (g_IfStateStack_tiger.empty()) RaiseCompileError(24);
    int& kind = g_IfStateStack_tiger.back();
    const int skipping = g_SkipCodeGeneration_tiger ? 1 : 0;
    if (kind == kInsideSkipped) {
        if (!skipping) RaiseCompileError(1);
        return "";
    }
    if (kind == kConstantCompiled || kind == kConstantSkipped) {
        if (skipping != (kind == kConstantSkipped)) RaiseCompileError(1);
        kind = kind == kConstantCompiled ? kConstantSkipped : kConstantCompiled;
        g_SkipCodeGeneration_tiger = skipping ? 0 : 1;
        return "";
    }
    if (kind != kOrdinary || skipping) RaiseCompileError(1);
    if (g_IfLabelStack.empty()) RaiseCompileError(25);
    if (g_IfBlockIndexStack_tiger.empty() || g_IfElseSeenStack_tiger.empty()) RaiseCompileError(24);
    if (g_IfElseSeenStack_tiger.back() & kElseSeen) RaiseCompileError(25);
    const int block = Pop(g_IfBlockIndexStack_tiger);
    g_IfElseSeenStack_tiger.back() |= kElseSeen;
    const bool inLine = g_IfElseSeenStack_tiger.back() & kInLine;
    const std::string end = g_IfLabelStack.back();
    g_IfLabelStack.pop_back();
    const std::string behind = NewInternalJumpLabel();

    std::string code;
    if (inLine) {
        code = "JUMP " + behind + "(NP);;\n" + end + ":\n";
        g_IfBlockIndexStack_tiger.push_back(block);
    } else {
        BranchBlock_tiger(block).push_back("JUMP " + behind + "(NP);;\n");
        // The ELSE branch runs in the enclosing stream; in the section the
        // end label closes the block (nothing refers to it).
        if (g_IfBlockIndexStack_tiger.empty()) code = end + ":\n";
        g_IfBlockIndexStack_tiger.push_back(EnclosingBlock());
        ReturnToEnclosingBlock_tiger();
    }
    g_IfLabelStack.push_back(behind);

    if (g_SavedAllocators_tiger.empty()) RaiseCompileError(1);
    std::unique_ptr<CRegisterBelegung_tiger> atIf = std::move(g_SavedAllocators_tiger.back());
    g_SavedAllocators_tiger.back() = TakeLiveAllocator_tiger();
    InstallAllocator_tiger(std::move(atIf));
    return code;
}

std::string CEndIf_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    if (!IsAllowedInSelect()) RaiseCompileError(8);
    return "";
}

std::string CEndIf_tiger::Generate(std::string, ArgumentList_tiger&) {
    if (g_IfStateStack_tiger.empty()) RaiseCompileError(24);
    const int kind = Pop(g_IfStateStack_tiger);
    const int skipping = g_SkipCodeGeneration_tiger ? 1 : 0;
    if (kind == kInsideSkipped || kind == kConstantSkipped) {
        if (!skipping) RaiseCompileError(1);
        if (kind == kConstantSkipped) g_SkipCodeGeneration_tiger = 0;
        return "";
    }
    if (kind == kConstantCompiled) {
        if (skipping) RaiseCompileError(1);
        return "";
    }
    if (kind != kOrdinary || skipping) RaiseCompileError(1);
    if (g_IfLabelStack.empty() || g_IfBlockIndexStack_tiger.empty() || g_IfElseSeenStack_tiger.empty())
        RaiseCompileError(24);
    const int block = Pop(g_IfBlockIndexStack_tiger);
    const int mark = Pop(g_IfElseSeenStack_tiger);
    const std::string end = g_IfLabelStack.back();

    std::string code;
    if (mark & kInLine || block < 0) {
        code = end + ": \n";
    } else if (mark & kElseSeen) {
        BranchBlock_tiger(block).push_back(end + ":\n");
    } else {
        std::vector<std::string>& branch = BranchBlock_tiger(block);
        const bool merged = MergeSingleInstruction(branch);
        if (!merged) branch.push_back("JUMP " + end + "(NP);;\n");
        ReturnToEnclosingBlock_tiger();
        if (!merged) Output(g_CurrentBlockIndex_tiger).push_back(end + ":\n");
    }
    g_IfLabelStack.pop_back();
    if (g_SavedAllocators_tiger.empty()) RaiseCompileError(1);
    std::unique_ptr<CRegisterBelegung_tiger> parked = std::move(g_SavedAllocators_tiger.back());
    g_SavedAllocators_tiger.pop_back();
    LiveAllocator_tiger().MergeState(parked.get());
    g_SpareAllocators.push_back(std::move(parked));
    return code;
}
