// Small helpers every code emitter of the expressions shares: the live
// allocator, allocations that fail as the internal error, register pair
// halves and the base registers of variables.
#pragma once

#include "tiger/regs/allocator.h"

#include <cstdint>
#include <string>

// The live allocator; none is the internal error (defined with the
// statement directives).
CRegisterBelegung_tiger& LiveAllocator_tiger();
// A register of the block, file and type, under `variable` when given;
// error 1 when none is free.
std::string AllocateRegister_tiger(int compute, int firstFile, int type,
                                   const std::string* variable = nullptr, int* reused = nullptr);
// "XR5:4" -> "XR5" and "XR4"; error 1 for a text that is no pair.
std::string PairHigh_tiger(const std::string& pair);
std::string PairLow_tiger(const std::string& pair);
// The line that fills an INT64 pair's high word with the sign of its low word.
std::string SignExtendLine_tiger(const std::string& pair);
// The software stack pointer of stack "1" or "2".
std::string StackPointerRegister_tiger(char stack);
// The frame base of a local variable's memory letter ("0" J28, "1" K28,
// "2" J29, "E" K29).
std::string FrameBaseRegister_tiger(char memory);
// The register a local (scope L) or stack variable (scope S) symbol is
// addressed from; else error 1.
std::string FrameBaseRegister_tiger(const std::string& symbol);
// The base register of a scalar symbol: "j31", a frame base or a stack
// pointer.
std::string ScalarBaseRegister_tiger(const std::string& symbol);
// "0" and the lower-case hexadecimal digits of `value` (negative values as
// their 32-bit pattern).
std::string HexConstant_tiger(int64_t value);
