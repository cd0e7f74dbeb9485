// Instruction text -> pattern text (the registry key), and the symbol
// address substitution that runs before it.
#pragma once

#include <string>

std::string SubstituteSymbolAddresses_tiger(const std::string& text);

std::string BuildInstructionPattern_tiger(const std::string& text);
std::string ReplaceRegisterName_tiger(const std::string& text, const std::string& name,
                                      const std::string& cls);
std::string GeneraliseRegisterNames_tiger(std::string text);
std::string StripConditionPrefix_tiger(std::string text);
std::string StripAccessWidthLetter_tiger(std::string text);
std::string RemoveInstructionOptions_tiger(std::string text);
std::string GeneraliseImmediates_tiger(const std::string& text);
std::string MapSystemRegisterShape_tiger(const std::string& pattern);
