// Per-build state of the Mibo asm stage; the target's reset assigns a fresh one.
#pragma once

#include "control_flow.h"
#include "mibo/asm/assembler.h"
#include "mibo/asm/encoder.h"
#include "mibo/asm/fixup.h"
#include "text_utils.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct MiboAsmState {
    // Mnemonic -> prototype, for one build.
    std::unordered_map<std::string, std::unique_ptr<CMIBOBtocken>, TextHash, std::equal_to<>> MnemonicMap;
    // Label -> word address as decimal text ("" while not yet placed). Every
    // line asks it about its words.
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> LabelAddressMap;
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
