// Instruction text -> pattern text (the registry key), and the symbol
// address substitution that runs before it.
#pragma once

#include "tiger/asm/asm_state.h"
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The label look-ups a pattern depended on: name and whether it was a label.
using LabelAnswers_tiger = std::vector<std::pair<std::string, bool>>;

std::string SubstituteSymbolAddresses_tiger(const std::string& text);
// The address look-up it made, if any, is added to lookups.
void SubstituteSymbolAddressesInPlace_tiger(std::string& text,
                                            std::vector<TigerSymbolLookup>* lookups = nullptr);
// True when every look-up still finds what it found.
bool SymbolLookupsHold_tiger(const std::vector<TigerSymbolLookup>& lookups);

std::string BuildInstructionPattern_tiger(const std::string& text, LabelAnswers_tiger* answers = nullptr);
// The same into pattern, remembered per text for the build (until the
// registry is filled again or the state is reset): the entry, or null for a
// text that names a label.
struct TigerPatternMemo;
// shapeFiled, when given, gets the shape memo the text was filed under (null
// for a text without fixed immediates).
TigerPatternMemo* InstructionPattern_tiger(const std::string& text, std::string& pattern,
                                           TigerShapeMemo** shapeFiled = nullptr);
// The shape memo of a text that names exactly one label and no fixed number,
// when it is filed as naming a label and still holds; label is set to where
// the label stands in text. Null otherwise.
TigerShapeMemo* LabelJumpShape_tiger(std::string_view text, std::string_view* label);
std::string ReplaceRegisterName_tiger(const std::string& text, const std::string& name,
                                      const std::string& cls);
std::string GeneraliseRegisterNames_tiger(std::string text);
std::string StripConditionPrefix_tiger(std::string text);
std::string StripAccessWidthLetter_tiger(std::string text);
std::string RemoveInstructionOptions_tiger(std::string text);
std::string GeneraliseImmediates_tiger(const std::string& text, LabelAnswers_tiger* answers = nullptr);
std::string MapSystemRegisterShape_tiger(const std::string& pattern);
