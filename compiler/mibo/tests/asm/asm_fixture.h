// A registered mnemonic map, labels of the caller's choosing, and the
// assembler's calling order line by line.
#pragma once

#include "compile_error.h"
#include "mibo/asm/line.h"
#include "mibo/asm/registry.h"
#include "mibo/state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline int ErrorOf_mibo(const std::function<void()>& call) {
    try {
        call();
    } catch (const CCompilerexception& e) {
        return e.m_ErrorNumber;
    }
    return 0;
}

class AsmFixture_mibo : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCompilerState_mibo();
        RegisterMnemonics_mibo(0);
    }
    void TearDown() override { ResetCompilerState_mibo(); }

    // Labels named here are registered, unplaced.
    void Labels(std::initializer_list<const char*> names) {
        for (const char* name : names)
            g_AsmState_mibo.LabelAddressMap[name] = "";
    }
    // Every line assembled in turn, each after the one before.
    std::vector<uint32_t> Assemble(const std::vector<std::string>& lines) {
        std::vector<uint32_t> code;
        CSource_Btocken_mibo previous;
        bool first = true;
        for (const std::string& line : lines) {
            CSource_Btocken_mibo record = AssembleLine_mibo(line, first ? nullptr : &previous, 0, code);
            previous = record;
            first = false;
        }
        return code;
    }
};
