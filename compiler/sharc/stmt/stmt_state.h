// Per-build globals of the SHARC statement generators. The IF and DO label
// lists and the FOR and SELECT records are core's (control_flow.h), the block
// buffers and the walker's flags the front end's (front/front_state.h); here
// are the two lists that tie an ELSE or ENDIF to its block, and the target
// flags of a string assignment.
#pragma once

#include <map>
#include <string>
#include <vector>

// Per open IF or open case: the block its code fills, -1 for none (newest last).
extern std::vector<int> g_IfBlockIndexStack;
// Per open IF: 0 until its ELSE, then 1 (newest last).
extern std::vector<int> g_IfElseSeenStack;

// Target of the string assignment being compiled (empty otherwise).
extern std::string g_StringAssignTarget;
// The string assignment's target lies in memory class E / U on the 21160.
extern int g_TargetExternal21160;
extern int g_TargetMemoryU21160;

// SELECTCASE blocks compiled in the build; the compile driver sets it to 0.
extern int g_SelectCaseCounter;
// 1 while Make Lib File compiles a library; 0 at the start of every compile.
extern int g_BuildingLibrary;

// Where a GOTO first named each label ("MA" + name), so that a jump to a label
// that is never defined is reported at that line.
struct SourcePosition_adsp {
    std::string fileName;
    int lineNumber = -1;
    std::string lineText;
};
extern std::map<std::string, SourcePosition_adsp> g_GotoPositions_adsp;

// Empties every global of this stage.
void ResetStmtState_adsp();
