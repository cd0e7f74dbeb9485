// The T5's software floating point, expanded, assembled and run, against the
// host's IEEE single precision (round to nearest even).
#include "transputer/tests/support/evaluator.h"
#include "transputer/tests/transputer_fixture.h"

#include "transputer/front/fpu_t5.h"
#include "transputer/front/system_variables.h"
#include "transputer/image/post_normalise_t5.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace transputer;
using namespace transputer_test;

namespace {

using Lines = std::vector<std::string>;

// Lowercase hex without a prefix, the form the listing takes as an operand: 1.0f becomes
// "3f800000". The tests also compare through it, so that a failure prints the words in hex.
std::string HexWord(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}

// Working on the bit pattern tells -0 from +0, which a comparison of floats would treat as equal.
uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

// Runs a floating-point sequence the whole way: expansion to integer code, assembly, and execution
// in the evaluator. Operands and result travel as raw 32-bit words, so the same path serves floats
// and INTEGER values.
class FpuT5RunTest : public TransputerTest {
protected:
    // Low-priority code has postnormsn replaced by the back end.
    const char* priority = "PRI_HIGH";

    // ILNR after running `ops` on X and Y.
    uint32_t Run(const Lines& ops, uint32_t x, uint32_t y) {
        // Each run starts from empty tables and label 0, so no declaration or label of an earlier
        // run can reach this listing.
        ResetTransputerState();
        g_FpuLabelCounter = 0;
        DefineSystemVariables(1);
        // Declares the system locals and the three test variables, then stores x and y as
        // constants. The words arrive bit for bit, without any floating-point load.
        g_AsmLines = {priority,       "ILNNWTIME",         "ILNGLOBALHEAP", "ILNLOCALHEAP",
                      "ILNALTERHEAP", "ILN@VERS",          "ILNX",          "ILNY",
                      "ILNR",         "ldc " + HexWord(x), "stl ILNX",      "ldc " + HexWord(y),
                      "stl ILNY"};
        g_AsmLines.insert(g_AsmLines.end(), ops.begin(), ops.end());
        // Copies the result into a global, whose address the test can look up after assembly.
        g_AsmLines.insert(g_AsmLines.end(), {"ldl ILNR", "ldl ILNGLOBALHEAP", "stnl IGNPAR_1"});
        // The order matters: the first pass emits postnormsn, the second deals with it for low
        // priority, and only then is the listing ready for the assembler.
        ExpandFpuInstructions(450);
        ExpandFloatSupportInstructions();
        const int32_t offset = std::stoi(g_GlobalAddressMap.at("IGNPAR_1"));
        int counter = 0;
        const Bytes code = AssembleListing(BuildContext{}, 450, counter);
        Evaluator e(450);
        // Globals and workspace are placed far apart. Local 2 is where the code finds
        // ILNGLOBALHEAP, so the final stnl writes relative to this address.
        const uint32_t globals = 0x40000;
        e.workspace = 0x10000;
        e.Local(2) = globals;
        e.Run(code);
        // The mapped address counts words, hence the factor 4: an offset of 3 would be read at
        // 0x4000c.
        return e.Word(globals + static_cast<uint32_t>(offset) * 4);
    }
    // x is loaded first and y on top of it, so fpsub gives x - y and fpdiv gives x / y.
    uint32_t Binary(const char* op, float x, float y) {
        return Run({"ldlp ILNX", "fpldnlsn", "ldlp ILNY", "fpldnlsn", op, "ldlp ILNR", "fpstnlsn"}, Bits(x),
                   Bits(y));
    }
};

const float kMax = std::numeric_limits<float>::max();
const float kMin = std::numeric_limits<float>::min();
// The distance from 1.0 to the next larger float, 2^-23.
const float kUlp = std::ldexp(1.0f, -23);

// Shared by the arithmetic and comparison tests. A pair added here runs through all four
// operations at both priorities, and through both comparisons in both orders.
const std::vector<std::pair<float, float>> kPairs = {
    {0.0f, 0.0f},
    {1.0f, 0.0f},
    {0.0f, -1.0f},
    {-0.0f, -0.0f}, // the signs of zero
    {-0.0f, 0.0f},
    {0.0f, -0.0f},
    {-0.0f, 2.0f},
    {1.0f, 1.0f},
    {1.0f, -1.0f},
    {-1.0f, -1.0f},
    {3.0f, 0.5f},
    {1.5f, -2.25f},
    {100.0f, 0.01f},
    {-7.0f, 3.0f},
    {1.0f, 3.0f},
    {1.0f + kUlp, 1.0f + kUlp},
    {1.0f, std::ldexp(1.0f, -30)}, // far below the last place
    {3.0f, 1.0f + kUlp},
    {std::ldexp(1.0f, 100), std::ldexp(1.0f, 30)},   // large exponents
    {std::ldexp(1.0f, -100), std::ldexp(1.0f, -20)}, // small exponents
    {kMax, 2.0f},                                    // overflow
    {kMin, 0.5f},                                    // into the denormals
    {std::ldexp(1.0f, -70), std::ldexp(1.0f, -70)},  // underflow to zero
    {123456.789f, -0.000321f},
    {1.0f, -0.99f}, // cancellation: a long normalising shift
    {-3.0f, -3.0f - 8 * kUlp},
};

TEST_F(FpuT5RunTest, ArithmeticMatchesIeeeSinglePrecision) {
    struct Op {
        const char* name;
        float (*f)(float, float);
    };
    const Op ops[] = {
        {"fpadd", [](float x, float y) { return x + y; }},
        {"fpsub", [](float x, float y) { return x - y; }},
        {"fpmul", [](float x, float y) { return x * y; }},
        {"fpdiv", [](float x, float y) { return x / y; }},
    };
    for (const char* pri : {"PRI_HIGH", "PRI_LOW"})
        for (const Op& op : ops)
            for (const auto& [x, y] : kPairs) {
                priority = pri;
                // Division by zero is not compared with the host.
                if (std::string(op.name) == "fpdiv" && y == 0.0f) continue;
                // The sign of a zero result included.
                const float r = op.f(x, y);
                EXPECT_EQ(HexWord(Binary(op.name, x, y)), HexWord(Bits(r)))
                    << pri << " " << op.name << " " << x << " " << y << " (" << HexWord(Bits(x)) << ", "
                    << HexWord(Bits(y)) << ")";
            }
}

// The alignment, the product and the quotient keep the bits they drop in a
// sticky bit: an exact tie rounds to even, as IEEE single does.
TEST_F(FpuT5RunTest, ExactTiesAfterArithmeticRoundToEven) {
    // Half the gap above 1.0, so adding it to 1.0 lands exactly between two floats. 1.0 has the
    // even fraction and wins, whereas 1.0 + kUlp is odd and goes up to 1.0 + 2 * kUlp. One and a
    // half times this value lies past the middle and rounds up; it would look like a tie if the
    // dropped bits were lost.
    const float tie = std::ldexp(1.0f, -24);
    const struct {
        const char* op;
        float x, y;
        float want;
    } cases[] = {
        {"fpadd", 1.0f, tie, 1.0f},
        {"fpsub", 1.0f + kUlp, tie, 1.0f},
        {"fpadd", 1.0f + kUlp, tie, 1.0f + 2 * kUlp},
        {"fpadd", 1.0f, tie * 1.5f, 1.0f + tie * 1.5f},
        {"fpadd", 16777216.0f, 1.0f, 16777216.0f},
        {"fpadd", 16777218.0f, 1.0f, 16777220.0f},
        {"fpmul", 4097.0f, 4097.0f, 4097.0f * 4097.0f},
        {"fpmul", 16777215.0f, 3.0f, 16777215.0f * 3.0f},
        {"fpdiv", 16777217.0f, 2.0f, 16777217.0f / 2.0f},
        {"fpdiv", 1.0f, 3.0f, 1.0f / 3.0f},
    };
    // Another worked case: above 2^24 floats are 2 apart, so 16777218 + 1 is a tie between
    // 16777218 and 16777220, and the second has the even fraction.
    for (const auto& c : cases)
        EXPECT_EQ(HexWord(Binary(c.op, c.x, c.y)), HexWord(Bits(c.want))) << c.op << " " << c.x << " " << c.y;
}

// Longer sequences: results normalised in place before the next operation,
// both slots in use, the one-operand instructions and INTEGER values on
// either side of the arithmetic.
TEST_F(FpuT5RunTest, ChainedSequencesMatchTheHost) {
    // The expected value is a raw word because some chains end in a float and others in an
    // INTEGER.
    struct Chain {
        const char* name;
        Lines ops;
        uint32_t x, y, expected;
    };
    const auto f = [](float v) { return Bits(v); };
    const auto i = [](int32_t v) { return static_cast<uint32_t>(v); };
    const Lines loads = {"ldlp ILNX", "fpldnlsn", "ldlp ILNY", "fpldnlsn"};
    // The head is taken by value, so `loads` stays unchanged for the next chain.
    const auto with = [&](Lines head, const Lines& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // Chains that use a single operand pass 0 for y. The INTEGER results check truncation: 2.5 *
    // -7 is -17.5 and must be stored as -17, and 1000000.75 as 1000000.
    const Chain chains[] = {
        {"(x + y) * x", with(loads, {"fpadd", "ldlp ILNX", "fpldnlsn", "fpmul", "ldlp ILNR", "fpstnlsn"}),
         f(1.5f), f(-4.25f), f((1.5f - 4.25f) * 1.5f)},
        {"x * x via dup",
         {"ldlp ILNX", "fpldnlsn", "fpdup", "fpmul", "ldlp ILNR", "fpstnlsn"},
         f(-3.1f),
         0,
         f(-3.1f * -3.1f)},
        {"|x - y|", with(loads, {"fpsub", "fpuabs", "ldlp ILNR", "fpstnlsn"}), f(2.0f), f(7.5f), f(5.5f)},
        {"(x / y) / 2", with(loads, {"fpdiv", "fpudivby2", "ldlp ILNR", "fpstnlsn"}), f(10.0f), f(3.0f),
         f(10.0f / 3.0f / 2.0f)},
        {"y - x via rev", with(loads, {"fprev", "fpsub", "ldlp ILNR", "fpstnlsn"}), f(1.25f), f(100.0f),
         f(100.0f - 1.25f)},
        {"INTEGER x * y",
         {"ldlp ILNX", "fpi32tor32", "ldlp ILNY", "fpldnlsn", "fpmul", "ldlp ILNR", "fpstnlsn"},
         i(-12),
         f(0.25f),
         f(-3.0f)},
        {"INTEGER of x * y", with(loads, {"fpmul", "ldlp ILNR", "fpstnli32"}), f(2.5f), f(-7.0f), i(-17)},
        {"INTEGER of x + y", with(loads, {"fpadd", "ldlp ILNR", "fpstnli32"}), f(1e6f), f(0.75f), i(1000000)},
        {"zero + x",
         {"fpldzerosn", "ldlp ILNX", "fpldnlsn", "fpadd", "ldlp ILNR", "fpstnlsn"},
         f(-0.375f),
         0,
         f(-0.375f)},
    };
    for (const char* pri : {"PRI_HIGH", "PRI_LOW"})
        for (const Chain& c : chains) {
            priority = pri;
            EXPECT_EQ(HexWord(Run(c.ops, c.x, c.y)), HexWord(c.expected)) << pri << " " << c.name;
        }
}

TEST_F(FpuT5RunTest, ComparisonsMatchTheHost) {
    // Each pair is compared in both orders, so "greater" is tested from either side. The zeros
    // matter here: -0 and +0 must be equal, and neither greater than the other.
    for (const auto& [x, y] : kPairs)
        for (const auto& [p, q] : {std::pair{x, y}, std::pair{y, x}}) {
            const Lines load = {"ldlp ILNX", "fpldnlsn", "ldlp ILNY", "fpldnlsn"};
            Lines gt = load, eq = load;
            // A comparison leaves a plain 0 or 1 in the register, so it is stored with stl and not
            // with a floating-point store.
            gt.insert(gt.end(), {"fpgt", "stl ILNR"});
            eq.insert(eq.end(), {"fpeq", "stl ILNR"});
            EXPECT_EQ(Run(gt, Bits(p), Bits(q)), p > q ? 1u : 0u) << p << " > " << q;
            EXPECT_EQ(Run(eq, Bits(p), Bits(q)), p == q ? 1u : 0u) << p << " = " << q;
        }
}

TEST_F(FpuT5RunTest, ConversionsMatchTheHost) {
    // Beyond 2^24 not every integer has a float. 16777217 is a tie and goes to 16777216, 16777219
    // goes to 16777220, and 0x7FFFFFFF rounds up to 2^31.
    const int32_t ints[] = {0,        1,        -1,       2,         7,         -100,       16777216,
                            16777217, 16777219, 33554434, -16777217, 123456789, 0x7FFFFFFF, INT32_MIN};
    for (int32_t i : ints)
        EXPECT_EQ(
            HexWord(Run({"ldlp ILNX", "fpi32tor32", "ldlp ILNR", "fpstnlsn"}, static_cast<uint32_t>(i), 0)),
            HexWord(Bits(static_cast<float>(i))))
            << i;
    // To INTEGER: toward zero.
    const float floats[] = {0.0f, 1.0f, -1.0f, 0.5f, -0.99f, 1.5f, -2.5f, 1e9f, -123456.7f, 8388608.5f};
    for (float f : floats)
        EXPECT_EQ(static_cast<int32_t>(Run({"ldlp ILNX", "fpldnlsn", "ldlp ILNR", "fpstnli32"}, Bits(f), 0)),
                  static_cast<int32_t>(std::trunc(f)))
            << f;
}

} // namespace
