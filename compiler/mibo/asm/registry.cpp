#include "mibo/asm/registry.h"

#include "mibo/asm/asm_state.h"
#include "mibo/asm/encoder.h"

void RegisterMnemonics_mibo(int) {
    // Two keys of one class still get an object each.
    for (const EncoderRow_mibo& row : EncoderRows_mibo())
        for (const char* key : row.keys)
            g_AsmState_mibo.MnemonicMap[key] = MakeEncoder_mibo(row.className);
}

void FreeMnemonics_mibo() {
    g_AsmState_mibo.MnemonicMap.clear();
}

CMIBOBtocken* FindEncoder_mibo(std::string_view key) {
    auto it = g_AsmState_mibo.MnemonicMap.find(key);
    return it == g_AsmState_mibo.MnemonicMap.end() ? nullptr : it->second.get();
}
