// A section allocator and the front end's flags for driving statement
// generators one line at a time; arguments are given as the registers that
// already hold them.
#pragma once

#include "front/front.h"
#include "front/front_state.h"
#include "front/token.h"
#include "regs/regs_state.h"
#include "stmt/statements.h"

#include "build_settings.h"
#include "compile_error.h"
#include "control_flow.h"
#include "tests/test_support.h"
#include "text_utils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class TigerStatements : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCompilerState_tiger();
        savedHigh = g_HighPriorityProcess;
        g_HighPriorityProcess = 1;
        g_CurrentSection_tiger = 3;
        g_EventSource_tiger = 0;
        InstallAllocator_tiger(std::make_unique<CRegisterBelegung_tiger>(0, 0));
        g_TigerRegisterAllocator->ReserveSystemRegisters();
    }
    void TearDown() override {
        g_HighPriorityProcess = savedHigh;
        ResetCompilerState_tiger();
    }
    CRegisterBelegung_tiger& Alloc() { return *g_TigerRegisterAllocator; }
    // An argument whose value already lies in `reg`.
    void Arg(const std::string& reg) {
        auto record = std::make_unique<CParaOpt_tiger>();
        record->m_Register = reg;
        record->m_Reused = 1;
        record->m_Compute = reg[0] == 'X' || reg[0] == 'Y' ? 1 : 0;
        Alloc().ClaimRegister(reg);
        args.push_back(std::move(record));
    }
    // Both slots as the statement walk calls them; arguments given with
    // Arg stand for what slot 3 would have compiled.
    std::string Run(Ctocken_tiger& g, const std::string& line) {
        std::string code = args.empty() ? g.EvaluateArguments(line, args) : "";
        return code + g.Generate(line, args);
    }
    // The compile error of a line, -1 for none.
    int Fails(Ctocken_tiger& g, const std::string& line) {
        return ErrorOf([&] { Run(g, line); });
    }
    int savedHigh = 0;
    ArgumentList_tiger args;
};
