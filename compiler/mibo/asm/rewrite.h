// Text steps before a Mibo assembly line is encoded: label definitions, the
// replacement of encoded symbols by addresses, and the encoder key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// "" for a line that defines a registered label (which then gets wordAddress),
// else the line unchanged. Error 117 for a second definition.
std::string DefineAsmLabel_mibo(const std::string& line, int wordAddress, int* isLabel);
// The same as a yes or no, with no copy of the line: true when it defined one.
bool PlaceAsmLabel_mibo(std::string_view line, int wordAddress);
// The first encoded symbol of the line replaced by its address, a constant
// "+ offset" folded in; stackStart stands for "@@STACK_POINTER".
std::string RewriteDataAndStackReferences_mibo(const std::string& line, int stackStart);
// The key of the line's prototype: mnemonic and fixed operand parts. Error
// 118 for a jump, call or loop to a label that does not exist.
std::string BuildMnemonicKey_mibo(const std::string& line);
// The same into key (replaced), whose buffer the caller keeps.
void BuildMnemonicKeyInto_mibo(std::string_view line, std::string& key);
std::string StripStackModeSuffixes_mibo(std::string text);
// The key's last step: each constant, label or call target stands as "IMM",
// the first "-IMM" or "IMM" is then dropped, and so is every blank; into
// result (replaced).
void StripImmediateOperands_mibo(std::string_view text, std::string& result);
// "0" + lower-case hexadecimal digits, the form of every address text.
std::string AddressText_mibo(uint32_t address);
