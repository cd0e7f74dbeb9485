// Per-build state of the Mibo statement generators: the block stacks, the
// SELECT CASE numbering, the loop state and the program password. The
// target's reset assigns a fresh one.
#pragma once

#include "control_flow.h"
#include "mibo/stmt/select_case.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

// A GOTO's label ("MA" + the name) and where the GOTO stands.
struct GotoUse_mibo {
    std::string label, fileName, lineText;
    int lineNumber = 0;
    bool operator==(const GotoUse_mibo&) const = default;
};

// The open blocks are core's stacks (a SELECT CASE is a CSelectCase_mibo);
// beside them the Mibo keeps what its IF blocks add.
struct MiboStmtState {
    std::vector<int> ifConstantStack; // -3 true, -2 false, -10 met while suppressed
    std::vector<int> ifElseSeenStack;
    std::vector<int> ifReturnBufferStack;
    int selectCaseCounter = 0;
    int skipCodeGeneration = 0;
    int loopOpen = 0;
    std::string loopEndLabel;
    // What the back end writes as the program password; "#MIBO_PW" replaces it.
    std::string passwordText = "\r";
    // Every GOTO that generated its jump, in source order.
    std::vector<GotoUse_mibo> gotoUses;

    bool operator==(const MiboStmtState&) const = default;
};

extern MiboStmtState g_StmtState_mibo;

inline auto& g_IfConstantStack_mibo = g_StmtState_mibo.ifConstantStack;
inline auto& g_IfElseSeenStack_mibo = g_StmtState_mibo.ifElseSeenStack;
inline auto& g_IfReturnBufferStack_mibo = g_StmtState_mibo.ifReturnBufferStack;
inline auto& g_SelectCaseCounter_mibo = g_StmtState_mibo.selectCaseCounter;
inline auto& g_SkipCodeGeneration_mibo = g_StmtState_mibo.skipCodeGeneration;
inline auto& g_LoopOpen_mibo = g_StmtState_mibo.loopOpen;
inline auto& g_LoopEndLabel_mibo = g_StmtState_mibo.loopEndLabel;
inline auto& g_MiboPasswordText = g_StmtState_mibo.passwordText;
inline auto& g_GotoUses_mibo = g_StmtState_mibo.gotoUses;

// The blocks the Mibo's stacks still hold; a constant IF left open counts:
// it would silently decide the rest of the program.
inline OpenBlocks OpenBlocks_mibo(bool withSelect) {
    OpenBlocks open = OpenCoreBlocks(withSelect);
    open.ifBlock = open.ifBlock || !g_IfConstantStack_mibo.empty();
    return open;
}
