// A section allocator and the front end's flags for driving statement
// generators one line at a time; arguments are given as the registers that
// already hold them.
#pragma once

#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/front/token.h"
#include "tiger/regs/regs_state.h"
#include "tiger/stmt/statements.h"

#include "build_settings.h"
#include "compile_error.h"
#include "control_flow.h"
#include "tests/test_support.h"
#include "text_utils.h"
#include "tiger/program.h"
#include "tiger/tests/tiger_state_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class TigerStatements : public TigerStateTest {
protected:
    void SetUp() override {
        StartState(1);
        ClearControlFlowStacks();
        g_CurrentSection_tiger = 3;
        g_EventSource_tiger = 0;
        g_SectionOutput_tiger = &output;
        for (const char* name : {"A", "B", "C", "D", "I"})
            g_VariableMap_tiger[name] = std::string("@ILN@2@") + name;
        g_VariableMap_tiger["F"] = "@KLN@2@F";
        // The expression compiler's tokens; the block choice and the load
        // phases stand in: every value is loaded by one "load" line.
        auto& p = g_ExpressionPipeline_tiger;
        p.chooseBlock = [this](TokenList_tiger&, int, int) { return block; };
        p.chooseFile = [](TokenList_tiger&, int, int, int) { return 1; };
        auto none = [](TokenList_tiger&, const std::string&, int, int&, int, int) { return std::string(); };
        p.preload = none;
        p.functionCalls = none;
        p.groups = none;
        p.flatList = [](TokenList_tiger&, const std::string& reg, int, int&, int, int) {
            return "load " + reg + ";;\n";
        };
    }
    void TearDown() override {
        g_SectionOutput_tiger = nullptr;
        EndState();
        ClearControlFlowStacks();
    }
    // The lines through the statement walk with every registered statement;
    // the section's code is in `output`, the blocks in g_BlockLabelLists_tiger.
    void Walk(std::vector<std::string> lines, int traceOn = 0) {
        if (g_StatementMap_tiger.empty()) RegisterStatementKeywords_tiger(0x6000);
        std::vector<int32_t> numbers(lines.size()), files(lines.size(), 0);
        for (size_t i = 0; i < lines.size(); ++i)
            numbers[i] = static_cast<int32_t>(i + 1);
        CompileStatementLines_tiger(lines, numbers, files, output, traceOn);
    }
    // Every block's code after the section's, as the driver lays them out.
    std::string Text() const {
        std::string text;
        for (const std::string& s : output)
            text += s;
        for (const auto& block : g_BlockLabelLists_tiger)
            if (block)
                for (const std::string& s : *block)
                    text += s;
        return text;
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
    ArgumentList_tiger args;
    std::vector<std::string> output;
    int block = 2;
};
