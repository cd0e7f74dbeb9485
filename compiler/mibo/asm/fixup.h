// Fix-up records of the Mibo assembler: a word (or constant-table word) whose
// label value is known only once every label is placed. The span and bound
// rules are the core's; no wide word ever exists here, so a record that
// would need one is an error.
#pragma once

#include "control_flow.h"

#include <cstdint>
#include <string>
#include <vector>

class CMIBOBtocken;

class CSprung_mibo : public CJumpRecord {
public:
    // A table entry has no token: its position is the address of label B,
    // its target label A, its text "CONST_TABELLE".
    CSprung_mibo(int position, CMIBOBtocken* token, std::string targetLabel, const std::string& sourceText,
                 int isRelative, int tableIndex);
    int MaxShortImmediate() const override;
    // The distance (relative) or the label's address (absolute); error 1
    // while the record or one inside its distance is undecided.
    int ComputeValue(const JumpRecordView& all);

    CMIBOBtocken* token = nullptr; // not owned; null for a table entry
    int isRelative = 0;
};

// Patches every record of g_AsmState_mibo.JumpRecords into code (or the
// constant table) and empties the list. A missing label is error 44; a value
// that needs the wide form is error 1. Returns 1.
int ResolveJumps_mibo(std::vector<uint32_t>& code);
