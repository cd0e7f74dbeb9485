// Helpers shared by the emitters of the expression stage (not for other stages).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
// The same for a local's encoded symbol, program memory (I9) included.
std::string WorkspaceBaseLoad_adsp(const std::string& reg, const std::string& symbol);
// Saves the registers of a library routine's list that are in use into new
// temporaries (appended to `code`); a name for which `unsaved` holds is only
// marked in use. Returns a temporary a name, empty where none was taken.
std::vector<std::string> SaveRoutineRegisters_adsp(std::string& code, const std::vector<std::string>& names,
                                                   const std::function<bool(const std::string&)>& unsaved);
// Reloads what SaveRoutineRegisters_adsp saved and frees the other names,
// except those for which `kept` holds.
void RestoreRoutineRegisters_adsp(std::string& code, const std::vector<std::string>& names,
                                  const std::vector<std::string>& temporaries,
                                  const std::function<bool(const std::string&)>& kept);
// Offset of a two-index DATA element, (i1 - 1) * columns + i2, into `x` (`y`
// as scratch), doubled where `doubled`.
std::string EmitDataRowOffset_adsp(const std::string& i1, const std::string& i2, const std::string& columns,
                                   const std::string& x, const std::string& y, bool doubled,
                                   int processorCode);
// A constant element offset doubled, for external memory on the 21160.
std::string DoubledConstant_adsp(const std::string& constant);
// Debug Mode check of a DATA element offset in `m` against the size word below
// the base in `b`; `doubled` for two addresses per element.
std::string EmitDataBoundsCheck_adsp(const std::string& m, const std::string& b, bool doubled);
// Copies `count` words (none for a count below one) from `source` on to
// `destination` on, each through `word`, stepping by the two M registers;
// `count` counts down to 0. `loop` and `end` are the loop's labels.
void EmitWordCopyLoop_adsp(std::string& code, const std::string& count, const std::string& word,
                           const std::string& source, const std::string& sourceStep,
                           const std::string& destination, const std::string& destinationStep,
                           const std::string& loop, const std::string& end);
// "0" + lower-case hex of a 32-bit value (negative values as two's complement).
std::string HexWord_adsp(long long value);
// The F or R view of a register name.
std::string FForm_adsp(const std::string& reg);
std::string RForm_adsp(const std::string& reg);
// A DATA index text that is a plain number (decimal, ...H, ...B).
bool IsConstantIndex_adsp(const std::string& index);
// The offset text of a DATA element whose index is one number, doubled
// where each element takes two addresses.
std::string ConstantIndexOffset_adsp(const std::string& index, bool doubled);

// Exact signed division by a constant: q = X / divisor truncated toward zero
// for every 32-bit X. A power of two (in magnitude) adds divisor-1 to a
// negative X and shifts; any other divisor takes the high word of
// X * multiplier, corrected by X, shifted, plus its sign bit.
struct ConstantDivision_adsp {
    bool powerOfTwo = false;
    uint32_t multiplier = 0; // the power-of-two case: |divisor| - 1
    int shift = 0;
    int correction = 0;  // +1: add X to the high word; -1: subtract it
    bool negate = false; // the power-of-two case of a negative divisor
};
// divisor must not be 0.
ConstantDivision_adsp PlanConstantDivision_adsp(int32_t divisor);
