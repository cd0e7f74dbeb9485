/*
 * Small text helpers for the generators, which handle numbers and register names as strings.
 */
#include "sharc/builtins/builtins_common.h"

#include "port.h"
#include "sharc/expr/data_types.h"

uint32_t ConstantBits_adsp(const std::string& constantText) {
    // The appended H marks the digits as hex, so "0ff" is parsed as "0ffH" and gives 255.
    return static_cast<uint32_t>(ParseNumberLiteral(constantText + "H"));
}

std::string WithRegisterLetter_adsp(const std::string& reg, char letter) {
    std::string out = reg;
    if (!out.empty()) out[0] = letter;
    return out;
}

bool ContainsAnyOf_adsp(const std::string& text, const char* characters) {
    return text.find_first_of(characters) != std::string::npos;
}
