/*
 * Both scans hand the list to the header's templates through a lambda that returns a reference, so
 * no line's text is copied on the way.
 */
#include "trace_points.h"

int LoopHasTracePoint(const std::vector<std::string>& lines, int index, int kind) {
    return LoopHasTracePointAt([&](size_t j) -> const std::string& { return lines[j]; }, lines.size(), index,
                               kind);
}

int LoopHasTracePointForward(const std::vector<std::string>& lines, int first, int kind) {
    return LoopHasTracePointForwardAt([&](size_t j) -> const std::string& { return lines[j]; }, lines.size(),
                                      first, kind);
}
