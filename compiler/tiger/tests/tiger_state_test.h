// The compiler state a TigerSHARC test starts from and leaves behind: the
// state reset, the priority and debug switches set (and given back), the
// expression pipeline kept for the test to replace, and a fresh allocator
// holding the system registers.
#pragma once

#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/regs_state.h"
#include "tiger/state.h"
#include "tiger/stmt/generator.h"

#include "build_settings.h"

#include <gtest/gtest.h>

#include <memory>

class TigerStateTest : public ::testing::Test {
protected:
    void StartState(int highPriority) {
        ResetCompilerState_tiger();
        savedHigh = g_HighPriorityProcess;
        savedDebug = g_DebugMode_tiger;
        g_HighPriorityProcess = highPriority;
        g_DebugMode_tiger = 0;
        savedPipeline = g_ExpressionPipeline_tiger;
        FreshAllocator();
    }
    void EndState() {
        g_ExpressionPipeline_tiger = savedPipeline;
        g_HighPriorityProcess = savedHigh;
        g_DebugMode_tiger = savedDebug;
        ResetCompilerState_tiger();
    }
    static void FreshAllocator() {
        InstallAllocator_tiger(std::make_unique<CRegisterBelegung_tiger>(0, 0));
        g_TigerRegisterAllocator->ReserveSystemRegisters();
    }

    int savedHigh = 0, savedDebug = 0;
    ExpressionPipeline_tiger savedPipeline;
};
