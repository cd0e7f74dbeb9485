// Compiler state for library call tests: an empty pool with the frame
// registers taken, an empty variable map, and routines built by hand.
#pragma once

#include "error_of.h"
#include "ide_globals.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/register_pool.h"
#include "sharc/front/front_state.h"
#include "sharc/lib/library.h"
#include "text_utils.h"

#include <gtest/gtest.h>

// Each test starts with the same registers taken, the counters cleared, high priority set and call
// depth 0, so generated text can be compared literally. A test changes single globals after that.
class SharcCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ExprState_adsp = ExprState_adsp{};
        ResetRegisterPool_adsp();
        ResetBuildCounters();
        g_VariableMap.clear();
        g_ImportedLibraries.clear();
        // Marked after the pool reset, which would otherwise free them again.
        for (const char* r : {"I0", "I8", "M5", "M8"})
            MarkRegisterInUse_adsp(r);
        g_HighPriorityProcess = 1;
        g_CallNestingDepth = 0;
        g_TempIntCounter = 0;
    }
    void TearDown() override {
        // The library list holds plain pointers to objects that a test body owned, so it must be
        // empty before the next test.
        g_VariableMap.clear();
        g_ImportedLibraries.clear();
        ResetRegisterPool_adsp();
    }

    static void AddParameter(CLibRoutine_adsp& routine, const char* name, int type, int byValue, int isArray,
                             const char* reg) {
        // Positions count from 1: the first parameter sees size 0 and gets 1.
        auto p = std::make_unique<CLibParameter>(name, static_cast<int>(routine.parameters.size()) + 1, type,
                                                 byValue, isArray, 0, 0);
        p->registerName = reg;
        // An empty reg means the argument travels in the argument block.
        p->inRegister = *reg ? 1 : 0;
        routine.parameters.push_back(std::move(p));
    }
    static void Words(CLibRoutine_adsp& routine, int own, int tree) {
        for (CLibRoutineSet_adsp* set : {&routine.high, &routine.low}) {
            set->ownWorkspaceWords() = own;
            set->treeWorkspaceWords() = tree;
        }
    }
};
