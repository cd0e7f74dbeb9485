// The mnemonic registry: one prototype encoder per key in g_AsmState_mibo.
#pragma once

#include <string_view>

class CMIBOBtocken;

// Fills the mnemonic map; the processor code is not used.
void RegisterMnemonics_mibo(int processorCode);
// Deletes every prototype; nothing of the map survives a build.
void FreeMnemonics_mibo();
// The prototype for a key, nullptr when the key is not registered.
CMIBOBtocken* FindEncoder_mibo(std::string_view key);
