// Two small tests on operand texts that code generators of all targets use.
#pragma once

#include "number_literals.h"

#include <string>

// 1 when the variable (source name, optionally indexed, or encoded symbol)
// has scope letter R.
int IsRegisterVariable_adsp(const std::string& name);
