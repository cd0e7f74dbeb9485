// A compile run with the TigerSHARC registries, a fresh allocator and the
// real expression compiler; the register choice is X or J and every load
// phase writes one "ld" line, so the generators' own lines stand out.
#pragma once

#include "tiger/builtins/builtins.h"
#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/front/token.h"
#include "tiger/regs/regs_state.h"

#include "build_settings.h"
#include "string_literals.h"
#include "tests/test_support.h"
#include "tiger/program.h"
#include "tiger/tests/tiger_state_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class TigerBuiltinFixture : public TigerStateTest {
protected:
    void SetUp() override {
        StartState(0);
        savedServices = TigerBuiltinServices();
        g_VariableMap_tiger = {{"X", "@ILN@2@X"}, {"Y", "@ILN@2@Y"}, {"F", "@FLN@2@F"}, {"S", "@SLN@2@S"}};
        RegisterStatementKeywords_tiger(0x6000);
        auto& p = g_ExpressionPipeline_tiger;
        p.chooseBlock = [this](TokenList_tiger&, int, int) { return block; };
        p.chooseFile = [this](TokenList_tiger&, int, int, int) { return file; };
        auto none = [](TokenList_tiger&, const std::string&, int, int&, int, int) { return std::string(); };
        p.preload = none;
        p.functionCalls = none;
        p.groups = none;
        p.flatList = [](TokenList_tiger& tokens, const std::string& reg, int, int&, int, int) {
            return tokens.empty() ? std::string() : "ld " + reg + "\n";
        };
    }
    void TearDown() override {
        TigerBuiltinServices() = savedServices;
        EndState();
    }
    Cftocken_tiger& Function(const std::string& keyword) { return *g_FunctionMap_tiger.at(keyword); }
    // Parse, load and generate one call into `result`.
    std::string Emit(const std::string& call, const std::string& result, int compute, int firstFile) {
        Cftocken_tiger& f = Function(call.substr(0, call.find('(')));
        ArgumentList_tiger args;
        f.ParseArguments(call, args);
        std::string code = f.LoadArguments(call, &args, compute, firstFile);
        code += f.Generate(call, result, compute, firstFile, args);
        EXPECT_TRUE(args.empty());
        return code;
    }
    // A string literal as the preprocessor leaves it.
    static std::string Literal(const std::string& text) {
        g_StringLiteralTable.push_back(text);
        return "@TEXT@" + std::to_string(g_StringLiteralTable.size() - 1);
    }
    CRegisterBelegung_tiger& Regs() { return *g_TigerRegisterAllocator; }

    int block = 0, file = 1;
    BuiltinServices_tiger savedServices;
    RecordingFrame messages;
};
