// Condition and instruction-type encoding: every field of the 48-bit word
// outside the compute field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// 5-bit condition code, -1 when the text begins with no condition name.
int EncodeCondition_adsp(std::string_view condition);

// Fills the fields of `word` (six bytes, most significant first) that belong
// to the instruction type, after the compute encoder ran. Raises compile
// error 1 for an unknown type, a condition code outside 0..31 or a malformed
// operand.
void EncodeInstructionType_adsp(int conditionCode, int type, std::string_view line, uint8_t* word,
                                int processorCode);
// The instruction-type numbers EncodeInstructionType_adsp encodes.
const std::vector<int>& InstructionTypes_adsp();

// 4-bit register code of the BIT instruction.
int SystemRegisterBitCode_adsp(std::string_view name, int processorCode);
// Universal-register code (system registers exact, else by first letter).
int UniversalRegisterCode_adsp(std::string_view name, int processorCode);
int IndexRegisterNumber_adsp(std::string_view name);
int ModifyRegisterNumber_adsp(std::string_view name);
int DataRegisterNumber_adsp(std::string_view name);

// Optional "-", then hexadecimal digits up to the first other character, as an
// unsigned 32-bit number saturating at 0xFFFFFFFF, negated after a "-".
int HexTextToInt(std::string_view text);
// The hexadecimal digits from `from` up to the first other character,
// saturating at 0xFFFFFFFF.
int64_t HexDigitsValue(std::string_view text, size_t from);
