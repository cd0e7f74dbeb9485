/*
 * Holds what is known of each mnemonic in one hash map, filled from the rows below on the first
 * lookup and never changed afterwards. Rows give the stack behaviour shared by a group, and two
 * lists then adjust the constant flags for single mnemonics. Both lookups read that map and differ
 * only in how they treat an unknown name. The stack-mode texts are separate: a text's position in
 * its array is its code.
 */
#include "mibo/emit/mnemonics.h"

#include "compile_error.h"

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

constexpr int N = kNoMode_mibo;

// A row's six values fill the properties in declaration order, while acceptsConstant and
// needsConstant keep their defaults. The LDI row thus reads: NOP without a low operand, UP with
// one, a value but no second one, not computed, one stack input.
struct Group {
    std::initializer_list<const char*> mnemonics;
    MnemonicProperties_mibo properties;
};

// clang-format off
const Group kGroups[] = {
    {{"ADC", "ADD", "SUB", "DIV", "AND", "OR", "XOR", "SHL", "SHR", "ASHR", "MIN", "MAX", "FSHL",
      "FSHR", "FASHR", "PROD", "HPROD"},                 {kModeDown, kModeNop, true, false, true, 2}},
    {{"ANDNOT", "PACK"},                                 {kModeDown, N, true, false, true, 2}},
    {{"NOT", "ABS", "NEG", "ZCNT"},                      {kModeNop, N, true, false, true, 1}},
    {{"IN", "LDREG", "ADDS"},                            {kModeNop, kModeUp, true, false, true, 1}},
    {{"LDC"},                                            {kModeUp, kModeUp, true, false, false, 1}},
    {{"LDI"},                                            {kModeNop, kModeUp, true, false, false, 1}},
    {{"LDI1", "LDI2", "LDI3", "LDI4"},                   {kModeUp, kModeUp, true, false, false, 0}},
    {{"LDI1+", "LDI2+", "LDI3+", "LDI4+", "LDIE2+"},     {kModeUp, N, true, false, false, 0}},
    {{"LDTIMER", "LDINDEX1", "LDINDEX2", "LDINDEX3", "LDINDEX4", "LDRET", "LDINDEXE1",
      "LDINDEXE2"},                                      {kModeUp, N, true, false, true, 0}},
    {{"UPACK"},                                          {kModeUp, N, true, true, true, 1}},
    {{"STI", "OUT"},                                     {kModeUp2, kModeDown, false, false, false, 2}},
    {{"STREG", "LOOP"},                                  {kModeDown, kModeDown, false, false, false, 2}},
    {{"JMP", "CALL", "WAIT", "STINDEX1", "STINDEX2", "STINDEX3", "STINDEX4", "STRET", "STINDEXE1",
      "STINDEXE2", "WAITT", "STI1", "STI2", "STI3", "STI4"},
                                                         {kModeDown, kModeNop, false, false, false, 1}},
    {{"STI1+", "STI2+", "STI3+", "STI4+", "STIE1+", "STIE1+E", "STIE3+"},
                                                         {kModeDown, N, false, false, false, 1}},
    {{"JE", "JG", "JGE", "JNE", "JL", "JLE"},            {N, kModeUp2, false, false, false, 3}},
    {{"JIN", "JNIN"},                                    {kModeUp2, kModeUp2, false, false, false, 4}},
    {{"NOP", "RET"},                                     {kModeNop, N, false, false, false, 0}},
    {{"ALTWAIT"},                                        {kModeNop, kModeNop, false, false, false, 0}},
};

// The constant classes that differ from "accepted".
const char* const kNeedsConstant[] = {"LDC", "JE", "JG", "JGE", "JNE", "JL", "JLE", "LOOP", "JIN", "JNIN",
                                      "LDREG", "STREG"};
// Must share no name with kNeedsConstant, or that mnemonic would demand a constant and refuse it
// too.
const char* const kNoConstant[] = {
    "NOP", "PROD", "HPROD", "ANDNOT", "PACK", "NOT", "ABS", "NEG", "UPACK", "WAITT", "STI1", "STI2", "STI3",
    "STI4", "LDI1", "LDI2", "LDI3", "LDI4", "STI1+", "STI2+", "STI3+", "STI4+", "LDI1+", "LDI2+", "LDI3+",
    "LDI4+", "LDTIMER", "LDINDEX1", "LDINDEX2", "LDINDEX3", "LDINDEX4", "RET", "LDRET", "LDINDEXE1",
    "LDINDEXE2", "STIE1+", "STIE1+E", "STIE3+", "LDIE2+", "ZCNT"};
// clang-format on

const std::unordered_map<std::string_view, MnemonicProperties_mibo>& Table() {
    // A function-local static is built once, even when threads race to the first call. The view
    // keys stay valid because they point at string literals.
    static const auto table = [] {
        std::unordered_map<std::string_view, MnemonicProperties_mibo> map;
        // emplace keeps the first entry, so a mnemonic repeated in a later group would silently
        // keep the earlier properties.
        for (const Group& group : kGroups)
            for (const char* mnemonic : group.mnemonics)
                map.emplace(mnemonic, group.properties);
        // The groups must be in the map by now: at() throws for a name that no group lists.
        for (const char* mnemonic : kNeedsConstant)
            map.at(mnemonic).needsConstant = true;
        for (const char* mnemonic : kNoConstant)
            map.at(mnemonic).acceptsConstant = false;
        return map;
    }();
    return table;
}

// Views, so that a text of another length is passed over without a compare
// (the entries ask for their mode's code again and again).
constexpr std::array<std::string_view, 8> kModeTexts = {"NOP", "DUP",  "DUP2", "UP",
                                                        "REV", "DOWN", "UP2",  "DOWN2"};

} // namespace

// The pointer stays valid until program exit, so callers may keep it instead of looking the name
// up again.
const MnemonicProperties_mibo* FindMnemonic_mibo(std::string_view mnemonic) {
    const auto& table = Table();
    auto it = table.find(mnemonic);
    return it == table.end() ? nullptr : &it->second;
}

const MnemonicProperties_mibo& MnemonicProperties(std::string_view mnemonic) {
    const MnemonicProperties_mibo* properties = FindMnemonic_mibo(mnemonic);
    // The dereference below relies on this call not returning.
    if (!properties) RaiseCompileError(1);
    return *properties;
}

// Matching is exact: "UP2" gives 6, while "up2" or an empty text gives -1.
int StackModeCode_mibo(std::string_view modeText) {
    for (size_t i = 0; i < kModeTexts.size(); ++i)
        if (modeText == kModeTexts[i]) return static_cast<int>(i);
    return -1;
}

// A code outside 0..7, such as the -1 for an unknown text, gives an empty string, never a null
// pointer.
const char* StackModeText_mibo(int code) {
    // Each view is a whole literal, so its data ends in a zero.
    return code >= 0 && code < static_cast<int>(kModeTexts.size()) ? kModeTexts[code].data() : "";
}
