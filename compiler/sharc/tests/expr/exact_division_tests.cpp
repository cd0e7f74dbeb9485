// Integer division: the generated instructions, run on the text machine
// before and after the optimiser, give the truncated quotient for boundary
// values and a dense sample of X, for many constant divisors of both signs,
// and for variable divisors over the whole 32-bit range on every chip.
#include "sharc/tests/support/sharc_text_machine.h"

#include "port.h"
#include "sharc/asm/assemble_line.h"
#include "sharc/asm/compute_encoders.h"
#include "sharc/expr/expression.h"
#include "sharc/opt/optimizer.h"
#include "sharc/tests/expr/expr_fixture.h"
#include "test_rounds.h"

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
        g_VariableMap["B"] = "@IGN@LD@B";
    }
    // A / divisor stored into Q, as the assignment does it, in an EVENT section.
    Lines Program(const std::string& divisor, int processor = 21062) {
        ResetRegisterPool_adsp();
        g_ExprState_adsp = ExprState_adsp{};
        MarkRegisterInUse_adsp("R2"); // the assignment's value register
        const std::string code = CompileIntegerExpression_adsp("A/" + divisor, "R2", processor);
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
                OptimizeAssembly_adsp(BuildContext{}, 21062, 0, 0, level);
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

// Every instruction of a program is one the assembler takes.
void ExpectAssembles(const Lines& program, int processor) {
    for (const std::string& line : program) {
        if (line.find('@') != std::string::npos || line.empty()) continue;
        uint8_t word[6];
        const std::string instruction = port::ToUpperAscii(line.substr(0, line.find(';')));
        EXPECT_NO_THROW(AssembleInstruction_adsp(instruction, 0, processor, word)) << line;
    }
}

Lines Optimised(const Lines& program, int processor, int priority, int level) {
    if (level == 0) return program;
    g_AsmLines = program;
    OptimizeAssembly_adsp(BuildContext{}, processor, priority, 0, level);
    Lines out = g_AsmLines;
    g_AsmLines.clear();
    return out;
}

// A / B for every pair of a set of edge values and random words, with the
// 8-bit RECIPS seed as it is and off by 2^-7 either way, results rounded and
// cut, at every level and priority, for the 21062, the 21160 and the 21065.
TEST_F(ExactDivision, VariableDivisorsGiveTheTruncatedQuotient) {
    std::vector<int32_t> values = {0,           1,          -1,          2,        -2,       3,
                                   -3,          7,          10,          -10,      100,      641,
                                   65535,       65536,      65537,       16777215, 16777216, 16777217,
                                   -16777217,   123456789,  1 << 30,     INT_MAX,  INT_MIN,  INT_MAX - 1,
                                   INT_MIN + 1, 0x55555555, -0x55555555, 46341,    -46341};
    std::mt19937 rng(66);
    for (int k = 0, n = tarvo_test::TestRounds(30); k < n; ++k)
        values.push_back(static_cast<int32_t>(rng()));
    for (int k = 0; k < 10; ++k) // small divisors of large dividends
        values.push_back(static_cast<int32_t>(rng() % 200) - 100);
    struct Pair {
        int32_t x, y;
    };
    std::vector<Pair> pairs;
    for (int32_t x : values)
        for (int32_t y : values)
            if (y != 0) pairs.push_back({x, y});
    for (int k = 0, n = tarvo_test::TestRounds(3000); k < n; ++k) { // exact multiples, and one off them
        const int32_t y = static_cast<int32_t>(rng()) >> (rng() % 31);
        if (y == 0) continue;
        const int64_t q = static_cast<int64_t>(static_cast<int32_t>(rng())) / (y < 0 ? -int64_t{y} : y);
        const int64_t x = q * y + static_cast<int>(rng() % 3) - 1;
        if (x >= INT_MIN && x <= INT_MAX) pairs.push_back({static_cast<int32_t>(x), y});
    }
    RegisterMnemonics_adsp(21062);
    for (int processor : {21062, 21160, 21065})
        for (int priority : {0, 1}) {
            g_HighPriorityProcess = priority == 0;
            const Lines plain = Program("B", processor);
            if (processor == 21062) ExpectAssembles(plain, processor);
            for (int level : {0, 1, 2}) {
                const Lines program = Optimised(plain, processor, priority, level);
                for (double seedError : {0.0, -1.0 / 128, 1.0 / 128})
                    for (bool truncate : {false, true}) {
                        SharcTextMachine m;
                        m.seedError = seedError;
                        m.truncate = truncate;
                        std::string unknown;
                        ASSERT_TRUE(m.Load(program, unknown)) << unknown;
                        int wrong = 0;
                        for (const Pair& p : pairs) {
                            m.dm["@IGN@LD@A"] = static_cast<uint32_t>(p.x);
                            m.dm["@IGN@LD@B"] = static_cast<uint32_t>(p.y);
                            m.r.fill(0xDEADBEEF);
                            ASSERT_TRUE(m.Run());
                            const int32_t q = static_cast<int32_t>(m.dm["@IGN@LD@Q"]);
                            if (q != Truncated(p.x, p.y) && ++wrong <= 3)
                                ADD_FAILURE()
                                    << p.x << " / " << p.y << " gave " << q << " on the " << processor
                                    << " at level " << level << ", priority " << priority << ", seed error "
                                    << seedError << (truncate ? ", cut" : "");
                        }
                    }
            }
        }
    ReleaseMnemonics_adsp();
    g_HighPriorityProcess = 1;
}

// -2^31 / -1 wraps, whether the divisor is a constant or a variable.
TEST_F(ExactDivision, MostNegativeByMinusOneWraps) {
    for (const char* divisor : {"(-1)", "B"}) {
        SharcTextMachine m;
        std::string unknown;
        ASSERT_TRUE(m.Load(Program(divisor), unknown)) << unknown;
        m.dm["@IGN@LD@A"] = 0x80000000u;
        m.dm["@IGN@LD@B"] = 0xFFFFFFFFu;
        ASSERT_TRUE(m.Run());
        EXPECT_EQ(m.dm["@IGN@LD@Q"], 0x80000000u) << divisor;
    }
}

} // namespace
