// Shared helpers of the transputer tests: assembling lines and listings.
#pragma once

#include "build_request.h"
#include "transputer/asm/asm_state.h"
#include "transputer/asm/btocken.h"
#include "transputer/front/system_variables.h"
#include "transputer/image/back_end.h"
#include "transputer/program.h"
#include "transputer/state.h"

#include "compile_error.h"
#include "text_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace transputer_test {

using transputer::Bytes;

inline std::string Hex(const Bytes& bytes) {
    std::string text;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X", v);
        if (!text.empty()) text += ' ';
        text += b;
    }
    return text;
}

// The bytes of one line through its registry token.
inline Bytes AssembleOne(const std::string& line, int processorCode = 800, int position = 0) {
    if (transputer::g_StatementMap.empty()) transputer::RegisterMnemonics(processorCode);
    const std::string mnemonic = line.substr(0, line.find(' '));
    Bytes out;
    transputer::g_StatementMap.at(mnemonic)->AssembleLine(line, out, position);
    return out;
}

// The compile error a call raises, 0 when none.
template <class F> int ErrorOf(F&& f) {
    try {
        f();
    } catch (const CCompilerexception& e) {
        return e.m_ErrorNumber;
    }
    return 0;
}

// "ldc" and the signed hexadecimal digits of `value`.
inline std::string LoadConstant(int32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%s%x", value < 0 ? "-" : "",
                  value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value));
    return std::string("ldc ") + digits;
}

// A fresh build of process 1: empty state, counters at 0, the system
// variables of the processor.
inline void FreshProcess(int processorCode) {
    transputer::ResetTransputerState();
    ResetBuildCounters();
    if (processorCode == 200)
        transputer::DefineSystemVariablesT2(1);
    else
        transputer::DefineSystemVariables(1);
}

// `count` one-byte instructions (ldc 0).
inline std::vector<std::string> Filler(int count) {
    return std::vector<std::string>(static_cast<size_t>(count), "ldc 0");
}

class TransputerTest : public ::testing::Test {
protected:
    void SetUp() override { transputer::ResetTransputerState(); }
    void TearDown() override { transputer::ResetTransputerState(); }

    // The body of a listing (line pass and jumps).
    Bytes Listing(const std::vector<std::string>& lines, int processorCode = 800) {
        transputer::ResetTransputerState();
        transputer::g_AsmLines = lines;
        int counter = 0;
        return transputer::AssembleListing(BuildContext{}, processorCode, counter);
    }
};

// The lines every optimised program begins with.
inline const std::vector<std::string> kOptimiserHead = {"PRI_HIGH", "ILNNWTIME", "ILNGLOBALHEAP",
                                                        "ILNLOCALHEAP", "ILNALTERHEAP"};

} // namespace transputer_test
