// Fix-up records of the Mibo assembler: a word (or constant-table word) whose
// label value is known only once every label is placed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CMIBOBtocken;

class CSprung_mibo {
public:
    CSprung_mibo(int position, CMIBOBtocken* token, std::string targetLabel, std::string sourceText,
                 int isRelative, int tableIndex)
        : token(token), position(position), targetLabel(std::move(targetLabel)),
          sourceText(std::move(sourceText)), tableIndex(tableIndex),
          isTableEntry(token == nullptr || this->sourceText == "CONST_TABELLE" ? 1 : 0),
          isRelative(isRelative) {}

    CMIBOBtocken* token = nullptr; // not owned; null for a table entry
    int position = 0;
    std::string targetLabel;
    std::string sourceText;
    int target = 0;
    int tableIndex = 0;
    int isTableEntry = 0;
    int isRelative = 0;
};

// Patches every record of g_AsmState_mibo.JumpRecords into code (or the
// constant table) and empties the list. A missing label is error 44; a value
// outside the 16-bit field is error 1 (no wide form exists). Returns 1.
int ResolveJumps_mibo(std::vector<uint32_t>& code);
