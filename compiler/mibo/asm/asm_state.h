// Per-build state of the Mibo asm stage; the target's reset assigns a fresh one.
#pragma once

#include "asm/assembler.h"
#include "asm/encoder.h"
#include "asm/fixup.h"
#include "control_flow.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct MiboAsmState {
    // Mnemonic -> prototype, for one build.
    std::map<std::string, std::unique_ptr<CMIBOBtocken>> MnemonicMap;
    // Label -> word address as decimal text ("" while not yet placed).
    std::map<std::string, std::string> LabelAddressMap;
    std::vector<CMarke> LabelRecords;
    // Encoded symbol -> "0" + lower-case hexadecimal address.
    std::map<std::string, std::string> GlobalAddressMap;
    std::map<std::string, std::string> SymbolExportMap;
    std::vector<std::unique_ptr<CSprung_mibo>> JumpRecords;
    std::vector<int32_t> ConstTableWords;
    // DATA number -> its descriptor and data.
    std::map<int, DataPlacement_mibo> DataPlacements;
};

extern MiboAsmState g_AsmState_mibo;
