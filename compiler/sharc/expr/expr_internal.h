// Helpers shared by the emitters of the expression stage (not for other stages).
#pragma once

#include <string>

class CLibCallee_adsp;

// Debug Mode bounds check of a local array index in `r` against `count`.
std::string EmitArrayBoundsCheck_adsp(const std::string& x, const std::string& r, const std::string& count);
// Index of a local array element: replaces `code` with the index computed into
// `r` (bounds-checked in Debug Mode, `x` as scratch) and, unless the index is a
// constant (returned true, left in `constant`), the element address
// `array` + index in `r`, the index doubled where `doubled`.
bool EmitLocalArrayIndex_adsp(std::string& code, const std::string& array, const std::string& index,
                              const std::string& r, const std::string& x, bool doubled, int processorCode,
                              std::string& constant);
// "reg = I0;" style load of the base register of a data-memory class letter;
// empty for another letter.
std::string BaseRegisterLoad_adsp(const std::string& reg, char classLetter);
// A constant element offset doubled, for external memory on the 21160.
std::string DoubledConstant_adsp(const std::string& constant);
// Debug Mode check of a DATA element offset in `m` against the size word below
// the base in `b`; `doubled` for two addresses per element.
std::string EmitDataBoundsCheck_adsp(const std::string& m, const std::string& b, bool doubled);
// "0" + lower-case hex of a 32-bit value (negative values as two's complement).
std::string HexWord_adsp(long long value);
// The F or R view of a register name.
std::string FForm_adsp(const std::string& reg);
std::string RForm_adsp(const std::string& reg);
// A DATA index text that is a plain number (decimal, ...H, ...B).
bool IsConstantIndex_adsp(const std::string& index);
