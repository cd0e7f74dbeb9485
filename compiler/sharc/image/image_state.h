// Per-build globals of the back end: the sizes of the size line, which the
// build hands to its result (BuildResult) before the reset.
#pragma once

struct ImageState_adsp {
    // Code bytes, internal data-memory words, context-and-stack words.
    int reportCodeSize = 0;
    int reportWorkspaceSize = 0;
    int reportStackSize = 0;
    bool operator==(const ImageState_adsp&) const = default;
};
extern ImageState_adsp g_ImageState_adsp;

inline auto& g_ReportCodeSize = g_ImageState_adsp.reportCodeSize;
inline auto& g_ReportWorkspaceSize = g_ImageState_adsp.reportWorkspaceSize;
inline auto& g_ReportStackSize = g_ImageState_adsp.reportStackSize;
