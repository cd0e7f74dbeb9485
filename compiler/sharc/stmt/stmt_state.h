// Per-build globals of the SHARC statement generators. The IF and DO label
// lists and the FOR and SELECT records are core's (control_flow.h), the block
// buffers and the walker's flags the front end's (front/front_state.h); here
// are the two lists that tie an ELSE or ENDIF to its block, and the target
// flags of a string assignment.
#pragma once

#include <map>
#include <string>
#include <vector>

// Where a GOTO first named each label ("MA" + name), so that a jump to a label
// that is never defined is reported at that line.
struct SourcePosition_adsp {
    std::string fileName;
    int lineNumber = -1;
    std::string lineText;
    bool operator==(const SourcePosition_adsp&) const = default;
};

struct StmtState_adsp {
    // Per open IF or open case: the block its code fills, -1 for none (newest last).
    std::vector<int> ifBlockIndexStack;
    // Per open IF: 0 until its ELSE, then 1 (newest last).
    std::vector<int> ifElseSeenStack;
    // Target of the string assignment being compiled (empty otherwise).
    std::string stringAssignTarget;
    // The string assignment's target lies in memory class E / U on the 21160.
    int targetExternal21160 = 0;
    int targetMemoryU21160 = 0;
    // SELECTCASE blocks compiled in the build; the compile driver sets it to 0.
    int selectCaseCounter = 0;
    // 1 while Make Lib File compiles a library; 0 at the start of every compile.
    int buildingLibrary = 0;
    std::map<std::string, SourcePosition_adsp> gotoPositions;
    bool operator==(const StmtState_adsp&) const = default;
};
extern StmtState_adsp g_StmtState_adsp;

inline auto& g_IfBlockIndexStack = g_StmtState_adsp.ifBlockIndexStack;
inline auto& g_IfElseSeenStack = g_StmtState_adsp.ifElseSeenStack;
inline auto& g_StringAssignTarget = g_StmtState_adsp.stringAssignTarget;
inline auto& g_TargetExternal21160 = g_StmtState_adsp.targetExternal21160;
inline auto& g_TargetMemoryU21160 = g_StmtState_adsp.targetMemoryU21160;
inline auto& g_SelectCaseCounter = g_StmtState_adsp.selectCaseCounter;
inline auto& g_BuildingLibrary = g_StmtState_adsp.buildingLibrary;
inline auto& g_GotoPositions_adsp = g_StmtState_adsp.gotoPositions;
