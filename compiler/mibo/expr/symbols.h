// Symbol services of the Mibo code generators: data-type codes, signed
// constants, integer temporaries, internal labels and symbol tests.
#pragma once

#include <cstdint>
#include <string>

// The data-type code of INTEGER, the Mibo's one type.
inline constexpr int kIntegerType_mibo = 3;

// Data-type code of an encoded symbol name: type letters I, J and L give 3
// (the only Mibo type), others error 9. DATA elements ("@JGD"/"@JGB") are
// resolved through the variable map first (error 16).
int GetDataTypeCode_mibo(const std::string& encodedName);
// The same for a variable as written in the source, index allowed (error 10
// for an unknown name).
int GetVariableDataType_mibo(const std::string& reference);
// 32-bit value of a constant text with an optional leading "-" (type 3: hex
// digits; 80000000 is INT32_MIN; "-80000000" wraps to it).
int32_t ParseSignedConstant(const std::string& text, int type);

// The next free integer temporary of the statement ("@ILN@2_1_@@TempInt1");
// a new one is declared as a line of its own in the generated text.
std::string NewTempIntVariable_mibo();
// "MA_" + process digit + "_SPRUNGINTERN" + counter.
std::string NewInternalJumpLabel_mibo();
// 1 for a BYREF parameter of a library routine; "[P]" of such a P is
// rewritten to "P" in the caller's text.
int IsReferenceVariable_mibo(std::string& variable);
// 1 when no declared DATA array has this number.
int IsDataNumberFree_mibo(int32_t number);
