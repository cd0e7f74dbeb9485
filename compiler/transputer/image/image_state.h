// What the transputer back end leaves after a build: the figures the Compile
// command reports. They outlive the build.
#pragma once

namespace transputer {

struct ImageReport {
    int CodeSize = 0;
    int WorkspaceSize = 0;
    int FinishCodeOffset = 0;
    bool operator==(const ImageReport&) const = default;
};

extern ImageReport g_ImageReport;

inline int& g_CodeSize = g_ImageReport.CodeSize;
inline int& g_WorkspaceSize = g_ImageReport.WorkspaceSize;

} // namespace transputer
