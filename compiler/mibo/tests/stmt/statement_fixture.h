// Statement lines run as the compile driver runs them, against the real
// instruction list and expression services, over the expression tests'
// variables plus local integers I, J, K, N, a global G and the delay
// variables. Record() puts a stand-in in place of the value compiler.
#pragma once

#include "mibo/tests/expr/expr_fixture.h"
#include "mibo/tests/support/ring_machine.h"

#include "mibo/front/front.h"
#include "mibo/stmt/expression_services.h"
#include "mibo/stmt/stmt_state.h"

#include "compile_error.h"
#include "compiler_state.h"
#include "text_utils.h"

#include <algorithm>

using Lines_mibo = std::vector<std::string>;

// The n-th internal jump label of process 1.
inline std::string InternalLabel(int n) {
    return "MA_1_SPRUNGINTERN" + std::to_string(n);
}

class StmtFixture_mibo : public ExprFixture_mibo {
protected:
    void SetUp() override {
        ExprFixture_mibo::SetUp();
        Fresh();
    }
    void TearDown() override {
        InstalledExpressionServices_mibo() = DefaultExpressionServices_mibo();
        ExprFixture_mibo::TearDown();
        ResetCoreState();
    }
    // Values compile to "<expression>" lines, behind what is pending.
    static void Record() {
        InstalledExpressionServices_mibo().compileIntegerExpression = [](const std::string& e, int) {
            g_InstructionStack->FlushInstructions();
            g_InstructionStack->AppendTextLine("<" + e + ">");
        };
        InstalledExpressionServices_mibo().expressionStackPeak = [](const std::string&, int) { return 1; };
    }
    void Fresh(int optimisationLevel = 0) {
        Restart(optimisationLevel);
        for (const char* name : {"I", "J", "K", "N"})
            g_VariableMap_mibo[name] = std::string("@ILN@2@") + name;
        for (const char* name : {"G", "GLOBALDELAY", "PROCESSDELAY", "GLOBALDELAY_OLD", "PROZESS1_DELAY",
                                 "PROZESS2_DELAY", "PROZESS1_DELAYX"})
            g_VariableMap_mibo[name] = std::string("@IGN@2@") + name;
        RegisterStatementKeywords_mibo(0x9001);
    }
    // One line as the driver hands it over: "=" for an assignment, else
    // the first word.
    static void Statement(const std::string& line) {
        const bool assignment = line.find('=') != std::string::npos && !StartsWith(line, "UNTIL") &&
                                !StartsWith(line, "FOR ") && !StartsWith(line, "IF ");
        if (StartsWith(line, "IF ")) g_IfWithoutThen_mibo = line.find("THEN") == std::string::npos;
        const std::string keyword = assignment ? "=" : line.substr(0, line.find_first_of(" ("));
        Ctocken_mibo* generator = g_StatementMap_mibo.Find(keyword);
        ASSERT_NE(generator, nullptr) << line;
        generator->Generate(line);
    }
    // The program's code: the main output, then each side buffer behind a
    // "|"; or "error n" of the first line that fails.
    Lines_mibo Compile(const Lines_mibo& program) {
        try {
            for (const std::string& line : program)
                Statement(line);
        } catch (const CCompilerexception& e) {
            return {"error " + std::to_string(e.m_ErrorNumber)};
        }
        return Written();
    }
    Lines_mibo Written() {
        if (g_CurrentSideBuffer >= 0) g_InstructionStack->SelectOutputBuffer(-1);
        Lines_mibo all = Flush();
        for (const auto& buffer : g_SideBuffers) {
            all.push_back("|");
            all.insert(all.end(), buffer->begin(), buffer->end());
        }
        return all;
    }
    // The number of the first error, 0 when none.
    int ErrorIn(const Lines_mibo& program) {
        const Lines_mibo code = Compile(program);
        if (code.size() == 1 && StartsWith(code[0], "error ")) return std::stoi(code[0].substr(6));
        return 0;
    }
    // Runs the code, side buffers behind the main output as the driver
    // places them, with the main output's end jumping over them.
    static RingMachine_mibo Execute(Lines_mibo code,
                                    const std::vector<std::pair<std::string, int32_t>>& start) {
        Lines_mibo text;
        for (const std::string& line : code)
            if (line == "|") {
                if (std::find(text.begin(), text.end(), "JMP MAOUT") == text.end())
                    text.push_back("JMP MAOUT");
            } else {
                text.push_back(line);
            }
        text.push_back("MAOUT:");
        RingMachine_mibo machine;
        for (const auto& [name, value] : start)
            machine.Store(name, value);
        std::string message;
        EXPECT_TRUE(machine.Run(text, message)) << message;
        return machine;
    }
};
