// Whether a loop of the statement lines holds a trace point: asked by every
// target's statement walk before it writes the loop's trace records.
#pragma once

#include "text_utils.h"

#include <string>
#include <vector>

inline constexpr char kTracePointLine[] = "TRACE_MODE_POINT";

// Loop kind 1 FOR/NEXT, 0 DO/UNTIL.
// Backwards from the line before `index` (the loop's end), a nesting depth
// starting at 1: 1 when a trace point comes before the loop's own start.
int LoopHasTracePoint(const std::vector<std::string>& lines, int index, int kind);
// Forwards from `first` (the line after the loop's FOR or DO): 1 when a
// trace point comes before the loop's end.
int LoopHasTracePointForward(const std::vector<std::string>& lines, int first, int kind);

// The same scans over lines reached through `line(j)`, for walks that keep
// their lines in a structure of their own; `count` lines in all.
template <class LineAt> int LoopHasTracePointAt(const LineAt& line, size_t count, int index, int kind);
template <class LineAt> int LoopHasTracePointForwardAt(const LineAt& line, size_t count, int first, int kind);

// ---- implementation of the templates ----
// +1 for a line that opens a loop of the kind, -1 for one that closes it.
inline int LoopNesting(const std::string& t, int kind) {
    if (kind) {
        if (StartsWith(t, "FOR ")) return 1;
        if (StartsWith(t, "NEXT ") || t == "NEXT") return -1;
    } else {
        if (StartsWith(t, "DO ") || t == "DO") return 1;
        if (StartsWith(t, "UNTIL ") || StartsWith(t, "UNTIL(")) return -1;
    }
    return 0;
}

template <class LineAt> int LoopHasTracePointAt(const LineAt& line, size_t count, int index, int kind) {
    if (index < 0 || static_cast<size_t>(index) > count) return 0;
    int depth = 1;
    for (int j = index - 1; j >= 0; --j) {
        const std::string& t = line(static_cast<size_t>(j));
        if (StartsWith(t, kTracePointLine)) return 1;
        depth -= LoopNesting(t, kind);
        if (depth == 0) return 0;
    }
    return 0;
}

template <class LineAt>
int LoopHasTracePointForwardAt(const LineAt& line, size_t count, int first, int kind) {
    if (first < 0) return 0;
    int depth = 1;
    for (size_t j = static_cast<size_t>(first); j < count; ++j) {
        const std::string& t = line(j);
        if (StartsWith(t, kTracePointLine)) return 1;
        depth += LoopNesting(t, kind);
        if (depth == 0) return 0;
    }
    return 0;
}
