// Integer division run on the text machine: whole EVENT sections with
// variable and constant divisors give the truncated 32-bit quotient for
// every dividend and divisor, the most negative value and -1 included.
#include "test_rounds.h"
#include "tiger/tests/front/front_fixture.h"
#include "tiger/tests/support/text_machine.h"

#include <climits>
#include <random>

namespace {

using tiger_test::TigerTextMachine;

// The quotient the language defines: truncated, and the most negative value
// divided by -1 wraps to itself, as the constant folds do.
int32_t Quotient(int32_t x, int32_t d) {
    return d == -1 ? static_cast<int32_t>(0u - static_cast<uint32_t>(x)) : x / d;
}

// The edges of the 32-bit range, then random words of every width and sign.
std::vector<int32_t> Operands(uint32_t seed, int count) {
    std::vector<int32_t> v = {0,       1,           -1,          2,       -2,         3,         -3,
                              7,       10,          4095,        65535,   -65535,     65536,     INT_MAX,
                              INT_MIN, INT_MAX - 1, INT_MIN + 1, 1 << 30, -(1 << 30), 715827883, 1431655765};
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        const uint32_t r = random();
        v.push_back(static_cast<int32_t>(r >> (random() % 32)) * (r & 1 ? -1 : 1));
    }
    return v;
}

class TigerDivisionRuns : public TigerFront {
protected:
    // The EVENT section's statements of `body`, built.
    std::vector<std::string> Event(const std::string& body) {
        EXPECT_EQ(Build("EVENT:\n" + body), 0) << body;
        return Between("MAINTERNNOT_AUSGANG_BACK:\n", "MAINTENDE:\n");
    }
    // PAR_n (from 3) after running the machine's code with PAR_1 = x, PAR_2 = y.
    static std::vector<int32_t> Run(TigerTextMachine& m, int32_t x, int32_t y, int last) {
        m.Reset();
        m.Word("@IGN@2@PAR_1") = static_cast<uint32_t>(x);
        m.Word("@IGN@2@PAR_2") = static_cast<uint32_t>(y);
        m.Run();
        std::vector<int32_t> pars;
        for (int n = 3; n <= last; ++n)
            pars.push_back(static_cast<int32_t>(m.Word("@IGN@2@PAR_" + std::to_string(n))));
        return pars;
    }
};

TEST_F(TigerDivisionRuns, TheMachineRunsTheConversionsAndTheFlags) {
    // Its extended-float words are the compiler's: 1/3 and -1 as the
    // reciprocal constants of PAR_1 / 3 and PAR_1 / -1 are loaded.
    EXPECT_NEAR(TigerTextMachine::Extended(0x3e800000, 0x2aaaaaab), 1.0 / 3, std::ldexp(1.0, -33));
    EXPECT_EQ(TigerTextMachine::Extended(0x3f800000, 0x80000000), -1.0);
    EXPECT_EQ(TigerTextMachine::PackExtended(-1.0), std::make_pair(0x3f800000u, 0x80000000u));
    TigerTextMachine m;
    m.Run({"XR1 = 080000000;;\nXR2 = ABS R1;;\nFXR5:4 = FLOAT R1;;\nXR3 = FIX R5:4(T);;\n"
           "XCOMP(R2 , R1)(U);;\nIF XALE; do, XR6 = 1; XR7 = 2;;\nXCOMP(R2 , R1);;\nIF XALT;do, XR8 = 1;;\n"
           "[J31 + @IGN@2@PAR_3] = XR3;;\n"});
    EXPECT_EQ(m.Register('X', 2), 0x80000000u); // ABS keeps the most negative value
    EXPECT_EQ(m.Word("@IGN@2@PAR_3"), 0x80000000u);
    EXPECT_EQ(m.Register('X', 6), 1u); // equal, unsigned
    EXPECT_EQ(m.Register('X', 7), 2u); // the instruction without "do," always runs
    EXPECT_EQ(m.Register('X', 8), 0u); // equal is not less
}

TEST_F(TigerDivisionRuns, QuotientsOfFull32BitOperandsAreExact) {
    // Constant divisors below 2^16 give a corrected product, PAR_4 on.
    const int32_t constants[] = {3, 5, 7, 10, 100, 1000, 4095, -1, 65535, -65535, 1, 2, -7, 16};
    std::string body;
    int par = 4;
    for (int32_t c : constants)
        body += "PAR_" + std::to_string(par++) + " = PAR_1 / " +
                (c < 0 ? "(" + std::to_string(c) + ")" : std::to_string(c)) + "\n";
    const std::vector<int32_t> dividends = Operands(3, tarvo_test::TestRounds(60)),
                               divisors = Operands(4, tarvo_test::TestRounds(30));
    for (int debug : {0, 1}) {
        context.request.debugMode = debug;
        TigerTextMachine variable(Event("PAR_3 = PAR_1 / PAR_2\n")), constant(Event(body));
        // A coarse RECIPS seed and a nearly exact one: the correction makes both exact.
        for (int bits : {8, 30}) {
            variable.recipsBits = constant.recipsBits = bits;
            SCOPED_TRACE("seed of " + std::to_string(bits) + " bits" + (debug ? ", debug" : ""));
            for (int32_t x : dividends) {
                for (int32_t y : divisors)
                    if (y != 0) {
                        EXPECT_EQ(Run(variable, x, y, 3)[0], Quotient(x, y)) << x << " / " << y;
                    }
                const std::vector<int32_t> pars = Run(constant, x, 0, par - 1);
                for (size_t i = 0; i < std::size(constants); ++i)
                    EXPECT_EQ(pars[i + 1], Quotient(x, constants[i])) << x << " / " << constants[i];
            }
        }
    }
}

TEST_F(TigerDivisionRuns, AZeroDivisorInDebugModeStoresErrorOneAndTheLargestInteger) {
    context.request.debugMode = 1;
    const std::vector<std::string> code = Event("PAR_3 = PAR_1 / PAR_2\n");
    TigerTextMachine m(code);
    for (int32_t x : {5, -5, INT_MIN}) {
        m.Reset();
        m.Word("@IGN@2@PAR_1") = static_cast<uint32_t>(x);
        m.Run();
        EXPECT_EQ(m.Word("@IGN@2@PAR_3"), 0x7FFFFFFFu) << x;
        EXPECT_EQ(m.Word("@IGN@2@PROZESS_FEHLER"), 1u) << x;
    }
}

TEST_F(TigerDivisionRuns, QuotientsByConstantsInsideGroupsAndChains) {
    // A constant divisor beside other constants, inside parentheses (a group
    // is reduced once more when it is loaded) and at the top level.
    const struct {
        const char* text;
        int32_t (*value)(int32_t x, int32_t y);
    } cases[] = {
        {"(PAR_1 / 3 * 2) + PAR_2", [](int32_t x, int32_t y) { return x / 3 * 2 + y; }},
        {"PAR_2 - (PAR_1 / 7 * 5 - 3)", [](int32_t x, int32_t y) { return y - (x / 7 * 5 - 3); }},
        {"PAR_2 * (PAR_1 / 10 + 4 * 2)", [](int32_t x, int32_t y) { return y * (x / 10 + 4 * 2); }},
        {"(2 * 3 + PAR_1 / 5 / 2) + PAR_2", [](int32_t x, int32_t y) { return 2 * 3 + x / 5 / 2 + y; }},
        {"PAR_1 / 3 * 2 + PAR_2", [](int32_t x, int32_t y) { return x / 3 * 2 + y; }},
    };
    std::string body;
    for (size_t i = 0; i < std::size(cases); ++i)
        body += "PAR_" + std::to_string(3 + i) + " = " + cases[i].text + "\n";
    TigerTextMachine m(Event(body));
    for (int32_t x : {0, 1, -1, 7, -7, 100, -100, 65535, 123456, -987654})
        for (int32_t y : {0, 3, -5}) {
            const std::vector<int32_t> pars = Run(m, x, y, 2 + static_cast<int>(std::size(cases)));
            for (size_t i = 0; i < std::size(cases); ++i)
                EXPECT_EQ(pars[i], cases[i].value(x, y))
                    << cases[i].text << " with PAR_1 = " << x << ", PAR_2 = " << y;
        }
}

} // namespace
