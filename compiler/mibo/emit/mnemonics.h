// What the stack-mode optimiser needs to know of each Mibo mnemonic. One
// table, keyed by mnemonic; the assembler reads the same one.
#pragma once

#include "text_utils.h"

#include <string_view>

// A load or store of one internal cell (not the indexed or external forms).
inline bool IsPlainLoad_mibo(std::string_view text) {
    return StartsWith(text, "LDI") && !Contains(text, "LDINDEX") && !Contains(text, "LDIE");
}
inline bool IsPlainStore_mibo(std::string_view text) {
    return StartsWith(text, "STI") && !Contains(text, "STINDEX") && !Contains(text, "STIE");
}

// Stack-mode codes as the instruction word carries them. DOWN2 exists in the
// hardware but is simulated as UP2.
enum StackMode_mibo {
    kModeNop = 0,
    kModeDup = 1,
    kModeDup2 = 2,
    kModeUp = 3,
    kModeRev = 4,
    kModeDown = 5,
    kModeUp2 = 6,
    kModeDown2 = 7,
};
// No immediate operand in this class: the mode is never asked for.
constexpr int kNoMode_mibo = -1;

struct MnemonicProperties_mibo {
    int defaultMode;            // without a low operand (or kNoMode_mibo)
    int defaultModeWithOperand; // with a low operand (or kNoMode_mibo)
    bool producesValue;
    bool producesSecond; // a second value into R1
    bool computed;       // the value is a result, not a named cell or constant
    int stackInputs;     // without an immediate operand
    // What the inline-assembly check allows: an operand that is a constant
    // (without "(HIGH)"), and whether one must be given.
    bool acceptsConstant = true;
    bool needsConstant = false;
};

// nullptr for a mnemonic the co-processor does not know (exact, upper case).
const MnemonicProperties_mibo* FindMnemonic_mibo(std::string_view mnemonic);
// The same; an unknown mnemonic is compile error 1.
const MnemonicProperties_mibo& MnemonicProperties(std::string_view mnemonic);

// "NOP".."DOWN2" <-> 0..7; -1 for another text.
int StackModeCode_mibo(std::string_view modeText);
const char* StackModeText_mibo(int code);
