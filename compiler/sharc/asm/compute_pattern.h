// Compute patterns: the shape of a compute operation, the key of its encoder.
#pragma once

#include <string>
#include <string_view>

// Data registers become R or F, multiplier result registers MR, multiplier
// option groups "(MOD)", everything after " BY " becomes R. Blanks survive.
std::string BuildComputePattern_adsp(std::string_view compute);
// The same into out (replaced), whose buffer the caller keeps.
void BuildComputePattern_adsp(std::string_view compute, std::string& out);

// "R0".."R15" or "F0".."F15" exactly.
int IsDataRegister_adsp(std::string_view token);
// "MRF", "MRB", "MR0F".."MR2F", "MR0B".."MR2B".
int IsMultiplierResultRegister_adsp(std::string_view token);
// "(SSI)", "(UUF)", "(SF)", "(SSFR)": 2 to 4 letters of S I U F R in parentheses.
int IsMultiplierOption_adsp(std::string_view group);
