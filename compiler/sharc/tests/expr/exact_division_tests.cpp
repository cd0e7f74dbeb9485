// Integer division by a constant: the generated instructions, run on the
// text machine before and after the optimiser, give the truncated quotient
// for boundary values and a dense sample of X, for many divisors of both signs.
#include "../sharc_text_machine.h"

#include "asm/assemble_line.h"
#include "asm/compute_encoders.h"
#include "expr/expression.h"
#include "expr_fixture.h"
#include "opt/optimizer.h"
#include "port.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace {

using Lines = std::vector<std::string>;

int32_t Truncated(int32_t x, int32_t d) {
    if (d == -1) return static_cast<int32_t>(0u - static_cast<uint32_t>(x)); // INT_MIN / -1 wraps
    return x / d;
}

std::vector<int32_t> Dividends(int32_t d) {
    std::vector<int32_t> xs = {0, 1, -1, 2, -2, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1,
                               // quotients that crossed an integer in single precision
                               10747944, 12582914, 16777219, 16777216, -16777219, 2147483647};
    const int64_t step = d == INT_MIN ? 1 : (d < 0 ? -static_cast<int64_t>(d) : d);
    for (int64_t k : {int64_t{1}, int64_t{2}, int64_t{3}, int64_t{1000}, INT_MAX / step, INT_MAX / step - 1})
        for (int64_t off = -1; off <= 1; ++off)
            for (int64_t sign : {1, -1}) {
                const int64_t x = sign * k * step + off;
                if (x >= INT_MIN && x <= INT_MAX) xs.push_back(static_cast<int32_t>(x));
            }
    std::mt19937 rng(static_cast<uint32_t>(d));
    for (int k = 0; k < 4000; ++k)
        xs.push_back(static_cast<int32_t>(rng()));
    for (int64_t x = INT_MIN; x <= INT_MAX; x += 1048573) // a sweep across the whole range
        xs.push_back(static_cast<int32_t>(x));
    return xs;
}

class ExactDivision : public ::testing::Test {
protected:
    void SetUp() override {
        ResetExpressionGlobals();
        g_VariableMap["A"] = "@IGN@LD@A";
        g_VariableMap["Q"] = "@IGN@LD@Q";
    }
    // A / divisor stored into Q, as the assignment does it, in an EVENT section.
    Lines Program(const std::string& divisor) {
        ResetExprState_adsp();
        const std::string code = CompileIntegerExpression_adsp("A/" + divisor, "R2", 21062);
        Lines p = {"@EVENTPOINTER;", "NOP;", "NOP;", "NOP;", "NOP;", "NOP;"};
        size_t start = 0;
        for (size_t end = code.find('\n'); end != std::string::npos; end = code.find('\n', start)) {
            p.push_back(code.substr(start, end - start));
            start = end + 1;
        }
        p.push_back("DM(@IGN@LD@Q)=R2;");
        return p;
    }
};

TEST_F(ExactDivision, EveryQuotientIsTruncatedExactly) {
    const int32_t divisors[] = {1,     2,      3,       4,          5,       6,           7,
                                10,    41,     100,     641,        1000,    65535,       65536,
                                65537, 100000, 1 << 20, 3 << 20,    1 << 30, INT_MAX,     INT_MAX - 1,
                                -1,    -2,     -3,      -4,         -5,      -7,          -41,
                                -1000, -65536, -65537,  -(1 << 30), INT_MIN, INT_MIN + 1, 12345679};
    RegisterMnemonics_adsp(21062);
    for (int32_t d : divisors) {
        // Negative divisors as the source writes them: in parentheses.
        const std::string text = d < 0 ? "(" + std::to_string(d) + ")" : std::to_string(d);
        const Lines plain = Program(text);
        // Every generated instruction is one the assembler takes.
        for (const std::string& line : plain) {
            if (line.find('@') != std::string::npos || line.empty()) continue;
            uint8_t word[6];
            const std::string instruction = port::ToUpperAscii(line.substr(0, line.find(';')));
            EXPECT_NO_THROW(AssembleInstruction_adsp(instruction, 0, 21062, word)) << line;
        }
        for (int level : {0, 1, 2}) {
            Lines program = plain;
            if (level > 0) {
                g_AsmLines = program;
                OptimizeAssembly_adsp(21062, 0, 0, level);
                program = g_AsmLines;
                g_AsmLines.clear();
            }
            SharcTextMachine m;
            std::string unknown;
            ASSERT_TRUE(m.Load(program, unknown)) << d << ": " << unknown;
            int wrong = 0;
            for (int32_t x : Dividends(d)) {
                m.dm["@IGN@LD@A"] = static_cast<uint32_t>(x);
                m.r.fill(0xDEADBEEF);
                ASSERT_TRUE(m.Run());
                const int32_t q = static_cast<int32_t>(m.dm["@IGN@LD@Q"]);
                if (q != Truncated(x, d) && ++wrong <= 3)
                    ADD_FAILURE() << x << " / " << d << " gave " << q << " at level " << level;
            }
        }
    }
    ReleaseMnemonics_adsp();
    EXPECT_EQ(IsMRFree_adsp(), 1);
}

} // namespace
