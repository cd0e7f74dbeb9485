// The traced program of process 1 the trace tests share, and the records its
// trace code wrote (the last one while the buffer was still filling).
#pragma once

#include "trace_model.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

inline std::string ReadFixtureFile(const std::string& name) {
    std::ifstream in(std::string(std::getenv("TARVO_TEST_DATA")) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline TraceViewData FixtureView() {
    TraceViewData view;
    view.documentPath = "/data/fixture.bas";
    std::stringstream in(ReadFixtureFile("fixture.bas"));
    for (std::string line; std::getline(in, line);)
        view.editorLines.push_back(line);
    view.trace.enabled = 1;
    view.trace.bufferLength = 100;
    view.trace.initLine = 17;
    view.trace.eventLine = 19;
    view.trace.finishLine = 26;
    view.variableSymbols = {{"I", "@ILN@LDI"}, {"K", "@ILN@LDK"}, {"X", "@KLN@LDX"}};
    view.tabSize = 2;
    return view;
}

// (value, source line) per record.
inline std::vector<std::pair<int32_t, int32_t>> FixtureRecords() {
    return {{17, 17}, {0x3F000000, 18}, {1, 19},          {1, 20},  {1, 21}, {2, 22}, {3, 21},
            {3, 22},  {1, 23},          {0x4996B438, 24}, {25, 28}, {4, 29}, {2, 19}, {1, 20},
            {5, 21},  {2, 22},          {7, 21},          {3, 22},  {0, 23}, {0, 23}, {99, 24}};
}
