// The frame every transputer process is compiled in: the frame's own
// variables, the initialisation, the event loop around the EVENT lines and
// the closing FINISH lines. Frame lines carry line 0 of file 0.
#pragma once

#include "core_types.h"

#include <string>

namespace transputer {

struct FrameOptions {
    int processorCode = 800;
    int loopsSet = 0;
    int eventSource = 0; // 0 timer, 1 external, 2 none
    int eventNone = 0;
    int fastStop = 0;
    bool hasFinishLabel = false;
};

// One section table of the compile driver: texts with their positions.
struct SectionTable {
    StringArray texts;
    IntArray lineNumbers;
    IntArray fileIndexes;
    void Append(std::string text, int lineNumber = 0, int fileIndex = 0);
};

// Before the user's lines are sorted in (the FINISH table gets none).
void WriteFrameHead(const FrameOptions& options, SectionTable& dim, SectionTable& init, SectionTable& event);
// After: the end of the event loop, the scratch variables, the FINISH lines.
void WriteFrameTail(const FrameOptions& options, SectionTable& dim, SectionTable& event,
                    SectionTable& finish);

} // namespace transputer
