// A registry filled for one test and emptied after it.
#pragma once

#include "compile_error.h"
#include "tiger/asm/asm_state.h"
#include "tiger/asm/encoder.h"
#include "tiger/asm/line.h"
#include "tiger/asm/registry.h"
#include "tiger/state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Gives each test a fresh assembler registry and offers helpers that turn text into code words.
// SetUp resets the state and registers the mnemonics among which EncodeOne looks up its pattern;
// TearDown resets the state again, so no registry entry carries over to the next test.
class TigerAsm : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAsmState_tiger();
        RegisterMnemonics_tiger(0);
        g_AsmState_tiger.LabelAddressMap["LABEL1"] = "";
    }
    void TearDown() override { ResetAsmState_tiger(); }
    void Fresh() {
        TearDown();
        SetUp();
    }

    // One instruction as the only one of its line, without the end-of-line bit.
    static std::vector<uint32_t> EncodeOne(const std::string& text) {
        InstructionLine_tiger line;
        SplitInstructionLine_tiger(line, text + ";;");
        auto& i = *line[0];
        i.Line = &line;
        i.NormalizeText();
        i.BuildPattern();
        // The pattern has to be built from the normalized text first, since it is the key that
        // finds the encoder.
        auto it = g_AsmState_tiger.StatementMap.find(i.GetPattern());
        if (it == g_AsmState_tiger.StatementMap.end()) RaiseCompileError(1);
        i.Encoder = it->second.get();
        if (!MarkLongImmediates_tiger(line) || !CheckIaluUnits_tiger(line)) RaiseCompileError(1);
        uint32_t words[4] = {};
        int count = 0;
        if (!i.Encode(words, &count, 0)) RaiseCompileError(1);
        // Just the first count words are returned, so an instruction that emits nothing gives an
        // empty vector.
        return {words, words + count};
    }
    static std::vector<uint32_t> Assemble(const std::vector<std::string>& lines) {
        std::vector<uint32_t> code;
        for (const auto& l : lines)
            AssembleLine_tiger(l, code);
        return code;
    }
    // Gives 0 when f finishes; other exception types pass through to the test.
    template <class F> static int ErrorOf(F f) {
        try {
            f();
        } catch (const CCompilerexception& e) {
            return e.m_ErrorNumber;
        }
        return 0;
    }
};
