// Stores of a computed value into an assignment target: scalars, register and
// reference variables, array elements, DATA elements and FIFOs.
#pragma once

#include <string>

// Returns the store code. The caller emits `setup`, then the value's code into
// `valueRegister`, then the store code, and frees both address registers.
std::string EmitStoreToVariable_adsp(const std::string& valueRegister, const std::string& target,
                                     std::string& setup, std::string& addressRegister1,
                                     std::string& addressRegister2, int processorCode);
