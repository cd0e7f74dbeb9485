// One function table per test, built for the processor under test.
#pragma once

#include "sharc/builtins/builtins_adsp.h"

#include "compile_error.h"
#include "ide_globals.h"
#include "sharc/chip/chip_tables.h"
#include "sharc/expr/register_pool.h"
#include "sharc/front/front_state.h"
#include "sharc/state.h"
#include "text_utils.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

class BuiltinsFixture : public ::testing::Test {
protected:
    void SetUp() override { Prepare(21062); }
    void TearDown() override {
        ResetSharcTarget();
        g_HighPriorityProcess = 0;
        g_ExprState_adsp.debugMode = 0;
        g_System16Bit = 0;
    }

    virtual void Prepare(int processor) {
        ResetSharcTarget();
        m_Processor = processor;
        m_Functions.clear();
        for (auto& [keyword, prototype] : CreateFunctionPrototypes_adsp(processor))
            m_Functions[keyword] = std::move(prototype);
    }

    std::string Gen(const std::string& call, const std::string& dest) {
        std::string keyword = call.substr(0, call.find('('));
        auto it = m_Functions.find(keyword);
        if (it == m_Functions.end()) {
            ADD_FAILURE() << "no function " << keyword;
            return {};
        }
        return it->second->Generate(call, dest);
    }

    int ErrorOf(const std::string& call, const std::string& dest) {
        try {
            Gen(call, dest);
        } catch (const CCompilerexception& e) {
            return e.m_ErrorNumber;
        }
        return -1;
    }

    int m_Processor = 21062;
    std::map<std::string, std::unique_ptr<Cftocken_adsp>> m_Functions;
};
