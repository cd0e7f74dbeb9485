// Per-build state of the TigerSHARC image: section addresses, the constant
// table, the segment counters and the size line. Defined in state.cpp,
// renewed by ResetAsmState_tiger (tiger/state.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the driver lays out and the image file carries.
struct TigerImageState {
    // Word addresses of the section labels; the jump pass moves them.
    int InitHighAddress = 0; // 0 when the program has no INIT
    int EventPointerAddress = 0;
    int FinishPointerAddress = 0;
    int SaveContextPointerAddress = 0;
    int RestoreContextPointerAddress = 0;
    // The constant table (CONST_TABELLE): texts while the lines are split,
    // then words; the size is rounded up to a multiple of 4.
    std::vector<std::string> ConstTableTexts;
    std::vector<uint32_t> ConstTableWords;
    int ConstTableSize = 0;
    // Word counters of the data segments "0", "1", "2", "E".
    int SegmentWords[4] = {0, 0, 0, 0};
    // The three numbers of the size line.
    int ReportCodeSize = 0;
    int ReportWorkspaceSize = 0;
    int ReportStackSize = 0;
    bool operator==(const TigerImageState&) const = default;
};

extern TigerImageState g_ImageState_tiger;
