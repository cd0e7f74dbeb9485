// Per-build state of the Mibo image stage; the target's reset assigns a fresh one.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int kMiboBlockWords = 8168;

struct MiboImageState {
    // The two blocks of the last image: code from codeBase on, and the table.
    std::vector<int32_t> CodeWords = std::vector<int32_t>(kMiboBlockWords, 0);
    std::vector<int32_t> TableWords = std::vector<int32_t>(kMiboBlockWords, 0);
    int ReportCodeBytes = 0;
    int ReportWorkspaceWords = 0;
    int ReportStackWords = 0;
    bool operator==(const MiboImageState&) const = default;
};

extern MiboImageState g_ImageState_mibo;
