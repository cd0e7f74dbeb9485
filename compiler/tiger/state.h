// Per-build state of the TigerSHARC back end. A reset is the assignment of a
// fresh struct (ResetAsmState_tiger).
#pragma once

#include "control_flow.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CTIGERBtocken;

struct TigerAsmState {
    // Pattern text -> prototype encoder (owned).
    std::map<std::string, std::unique_ptr<CTIGERBtocken>> StatementMap;
    // Label name -> code word address as decimal text ("" until defined).
    std::unordered_map<std::string, std::string> LabelAddressMap;
    std::vector<std::unique_ptr<CMarke>> LabelRecords;
    std::vector<std::unique_ptr<CSprung_tiger>> JumpRecords;
    // Encoded symbol -> address in hexadecimal digits.
    std::unordered_map<std::string, std::string> GlobalAddressMap;
    std::unordered_map<std::string, std::string> LocalAddressMap;
};

extern TigerAsmState g_AsmState_tiger;

void ResetAsmState_tiger();
