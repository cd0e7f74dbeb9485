// Helpers of the code tests: the free registers of the four files of the
// live allocator (whether code gave back what it took), and code as lines.
#pragma once

#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/allocator.h"
#include "tiger/regs/regs_state.h"
#include "tiger/state.h"

#include "build_settings.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

inline std::vector<int> FreeRegisterCounts() {
    std::vector<int> counts;
    for (int compute : {0, 1})
        for (int file : {0, 1})
            counts.push_back(g_TigerRegisterAllocator->CountFreeRegisters(compute, file));
    return counts;
}

inline std::vector<std::string> CodeLines(const std::string& code) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < code.size();) {
        size_t end = code.find('\n', at);
        if (end == std::string::npos) end = code.size();
        lines.push_back(code.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// A fresh build state with a live allocator and Debug Mode off; the test
// fills the symbol maps.
class TigerCodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCompilerState_tiger();
        InstallAllocator_tiger(std::make_unique<CRegisterBelegung_tiger>(0, 0));
        g_TigerRegisterAllocator->ReserveSystemRegisters();
        g_DebugMode_tiger = 0;
    }
    void TearDown() override {
        g_DebugMode_tiger = 0;
        ResetCompilerState_tiger();
    }
    RecordingFrame messages;
};
