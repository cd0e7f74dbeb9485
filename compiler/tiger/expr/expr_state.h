// Per-build state of the TigerSHARC code-generation helpers: the counters of
// the temporaries and of the two software stacks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TigerExprState {
    // Temporaries: handed out in the current line, declared in the build.
    int intTempsInUse = 0, floatTempsInUse = 0, float40TempsInUse = 0, int64TempsInUse = 0;
    int intTempsDeclared = 0, floatTempsDeclared = 0, float40TempsDeclared = 0, int64TempsDeclared = 0;
    // Software stacks: stack 1 through K30, stack 2 through J30.
    std::string stack1Pointer = "K30", stack2Pointer = "J30";
    int stack1Depth = 0, stack2Depth = 0;
    int stack1Usage = 0, stack2Usage = 0;
    int stack1MaxUsage = 0, stack2MaxUsage = 0;
    int stack1Id = 1, stack2Id = 2;
    int stack2Used = 0;
    // The warnings of the expression tokens are written.
    int warningsEnabled = 1;
    // String literals become numbered constant tables.
    int constTableCounter = 0;
    // The variable that the current string assignment writes, else empty.
    std::string stringAssignTarget;
    // Declared characters of each STRING variable, by symbol.
    std::map<std::string, int> stringCapacities;
    bool operator==(const TigerExprState&) const = default;
};
extern TigerExprState g_ExprState_tiger;

inline auto& g_IntTempsInUse_tiger = g_ExprState_tiger.intTempsInUse;
inline auto& g_FloatTempsInUse_tiger = g_ExprState_tiger.floatTempsInUse;
inline auto& g_Float40TempsInUse_tiger = g_ExprState_tiger.float40TempsInUse;
inline auto& g_Int64TempsInUse_tiger = g_ExprState_tiger.int64TempsInUse;
inline auto& g_IntTempsDeclared_tiger = g_ExprState_tiger.intTempsDeclared;
inline auto& g_FloatTempsDeclared_tiger = g_ExprState_tiger.floatTempsDeclared;
inline auto& g_Float40TempsDeclared_tiger = g_ExprState_tiger.float40TempsDeclared;
inline auto& g_Int64TempsDeclared_tiger = g_ExprState_tiger.int64TempsDeclared;
inline auto& g_Stack1Pointer_tiger = g_ExprState_tiger.stack1Pointer;
inline auto& g_Stack2Pointer_tiger = g_ExprState_tiger.stack2Pointer;
inline auto& g_Stack1Depth_tiger = g_ExprState_tiger.stack1Depth;
inline auto& g_Stack2Depth_tiger = g_ExprState_tiger.stack2Depth;
inline auto& g_Stack1Usage_tiger = g_ExprState_tiger.stack1Usage;
inline auto& g_Stack2Usage_tiger = g_ExprState_tiger.stack2Usage;
inline auto& g_Stack1MaxUsage_tiger = g_ExprState_tiger.stack1MaxUsage;
inline auto& g_Stack2MaxUsage_tiger = g_ExprState_tiger.stack2MaxUsage;
inline auto& g_Stack1Id_tiger = g_ExprState_tiger.stack1Id;
inline auto& g_Stack2Id_tiger = g_ExprState_tiger.stack2Id;
inline auto& g_Stack2Used_tiger = g_ExprState_tiger.stack2Used;
inline auto& g_WarningsEnabled_tiger = g_ExprState_tiger.warningsEnabled;
inline auto& g_ConstTableCounter_tiger = g_ExprState_tiger.constTableCounter;
inline auto& g_StringAssignTarget_tiger = g_ExprState_tiger.stringAssignTarget;
inline auto& g_StringCapacities_tiger = g_ExprState_tiger.stringCapacities;

// Temporaries of the current line; the declaration of a new one is appended
// to `declarations`.
std::string NewIntTemporary_tiger(std::string& declarations);
std::string NewFloatTemporary_tiger(std::string& declarations);
std::string NewFloat40Temporary_tiger(std::string& declarations);
std::string NewInt64Temporary_tiger(std::string& declarations);
// The temporary of type 3, 5, 7 or 8 (internal error for another type).
std::string NewTemporaryOfType_tiger(int dataType, std::string& declarations);
// Before each statement line.
void ResetTemporariesInUse_tiger();

// Software stacks: width 1, 2 ("L") or 4 ("Q"); stack 1 or 2.
std::string EmitPush_tiger(const std::string& registerText, int width, int stack);
std::string EmitPop_tiger(const std::string& registerText, int width, int stack);
void ResetStackDepth_tiger();
// "0" and the lower-case hexadecimal digits of an offset ("04", "010").
std::string StackOffsetText_tiger(int offset);

// The register save and restore routines of the process, appended to lines.
void EmitContextSaveRestore_tiger(std::vector<std::string>& lines, int processorCode, int highPriority,
                                  int* stack2Words, int* stack1Words, uint8_t processNumber);
