// The DOUBLE system library as built with the project, run word by word by
// the test executor, against the host's IEEE binary64 arithmetic.
#include "error_of.h"
#include "executor.h"
#include "port.h"
#include "sharc/lib/library.h"
#include "test_rounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>

namespace {

// Word addresses in the executor's data memory. Each operand and the result take two words, high
// word first, so these blocks must stay apart and below kMemoryWords.
constexpr uint32_t kA = 0x1000, kB = 0x1010, kR = 0x1020, kWorkspace = 0x2000;

// Gives null when TARVO_BIN is unset or the file can't be read; SetUp turns that into a test
// failure.
std::unique_ptr<CLibrary> Installed(const char* file) {
    const char* bin = std::getenv("TARVO_BIN");
    if (!bin) return nullptr;
    std::string bytes;
    if (!port::ReadFileBytes(std::string(bin) + "/lib/" + file, bytes)) return nullptr;
    auto library = std::make_unique<CLibrary>();
    library->Read(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return library;
}

uint64_t Bits(double d) {
    return std::bit_cast<uint64_t>(d);
}
double Double(uint64_t b) {
    return std::bit_cast<double>(b);
}

struct Outcome {
    bool ok = false;
    uint64_t result = 0; // R for SUBs; R15 in the low half for FUNCTIONs
    long steps = 0;
    std::string error;
};

// One call of a routine's HIGH or LOW code with the frame of the callers:
// I7 and I6 point at the operands, word 3 of the workspace at the result,
// F14 holds a FLOAT argument, word 1 the return address.
Outcome Call(SharcExecutor& x, uint64_t a, uint64_t b, uint32_t f14) {
    // Only the registers and words set here are fresh. The other registers, the flags and the rest
    // of memory keep what the previous call on the same executor left in them.
    x.i[7] = kA;
    x.i[6] = kB;
    x.i[0] = kWorkspace;
    x.r[14] = f14;
    x.r[15] = 0xDEADBEEFu;
    // The high word goes to the lower address: 1.5 is 0x3FF8000000000000, so kA gets 0x3FF80000
    // and kA + 1 gets 0.
    x.dm[kA] = static_cast<uint32_t>(a >> 32);
    x.dm[kA + 1] = static_cast<uint32_t>(a);
    x.dm[kB] = static_cast<uint32_t>(b >> 32);
    x.dm[kB + 1] = static_cast<uint32_t>(b);
    // The executor is reused for many calls, so the result words are overwritten first; otherwise
    // a routine that stored nothing could pass on the previous call's result.
    x.dm[kR] = x.dm[kR + 1] = 0xDEADBEEFu;
    // The routine jumps to this address plus 2, which lands on kReturn and ends Run.
    x.dm[kWorkspace + 1] = SharcExecutor::kReturn - 2;
    x.dm[kWorkspace + 3] = kR;
    Outcome out;
    out.ok = x.Run();
    out.error = x.error;
    out.steps = x.steps;
    // Read from memory at kR whatever the routine is. Tests of routines that answer in R15, or
    // through I7 as FLOAT_TO_DOUBLE does, read the executor directly after the call.
    out.result = uint64_t{x.dm[kR]} << 32 | x.dm[kR + 1];
    return out;
}

bool SameDouble(uint64_t got, double want) {
    if (std::isnan(want)) return std::isnan(Double(got));
    return got == Bits(want);
}

// The parameter is the library's file name. Each test loads its own copy in SetUp, and the routine
// references handed out by Routine live only as long as that copy.
class DoubleLibrary : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        library = Installed(GetParam());
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use library
        // without checking it.
        ASSERT_NE(library, nullptr) << "build/bin/lib/" << GetParam() << " is missing";
        // Handed to every executor, because the layout of register moves depends on the processor.
        processorCode = library->processorCode;
        EXPECT_EQ(library->systemLibrary, 1);
    }
    // Looks through the procedures first, then the functions. There is no routine to refer to when
    // the name is missing, so that case ends the whole test program.
    CLibRoutine_adsp& Routine(const std::string& name) {
        for (auto& p : library->procedures)
            if (p->GetName() == name) return *p;
        for (auto& f : library->functions)
            if (f->GetName() == name) return *f;
        ADD_FAILURE() << name << " missing";
        std::abort();
    }
    std::unique_ptr<CLibrary> library;
    int processorCode = 0;
};

// Values that find the edges: zeros, subnormals, normal limits, ties, inf, NaN.
std::vector<double> Edges() {
    const double inf = INFINITY;
    // Some entries aim at the narrowing to FLOAT: 1.0000000596046448 is 1 + 2^-24, a tie that
    // rounds to the even 1, while 1.0000000894069672 lies above the tie and rounds up.
    std::vector<double> v = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             1.5,
                             2.0,
                             3.0,
                             0.1,
                             -0.1,
                             1e308,
                             -1e308,
                             1.7976931348623157e308,
                             2.2250738585072014e-308,
                             2.2250738585072009e-308,
                             4.9406564584124654e-324,
                             -4.9406564584124654e-324,
                             1e-310,
                             inf,
                             -inf,
                             NAN,
                             1.0000000000000002,
                             0.9999999999999999,
                             1.0 + 0x1p-52,
                             0x1p-1022,
                             0x1p-1074 * 3,
                             0x1p1023,
                             0x1.fffffffffffffp-1,
                             3.4028234663852886e38,
                             3.4028235677973366e38,
                             1.1754943508222875e-38,
                             1.401298464324817e-45,
                             7.006492321624085e-46,
                             1.0000000596046448,
                             1.0000000894069672,
                             1e-50,
                             1e50};
    return v;
}

// The low two bits pick the case and also stay in the mantissa. The mask in the last three cases
// keeps sign and mantissa and clears the 11 exponent bits, which are then filled from a chosen
// range.
double RandomDouble(std::mt19937_64& rng) {
    const uint64_t bits = rng();
    switch (bits & 3) {
    case 0:
        // Every bit pattern is possible here, so this case can also yield infinities, NaNs and
        // subnormals.
        return Double(bits);
    case 1: // exponents near 1023 so that results stay finite and cancel
        // The exponent field runs from 1023 - 32 = 991 to 1023 + 63 - 32 = 1054.
        return Double((bits & 0x800FFFFFFFFFFFFFull) | ((1023 + (rng() % 64) - 32) << 52));
    case 2: // tiny and huge
        // The field is 0 to 63 or 1983 to 2046. Field 0 makes subnormals; 2047, which would mean
        // infinity or NaN, is not reached.
        return Double((bits & 0x800FFFFFFFFFFFFFull) | ((rng() % 2 ? rng() % 64 : 2046 - rng() % 64) << 52));
    default:
        return Double((bits & 0x800FFFFFFFFFFFFFull) | ((1000 + rng() % 48) << 52));
    }
}

struct Binary {
    const char* name;
    std::function<double(double, double)> host;
};

TEST_P(DoubleLibrary, ArithmeticIsBitExact) {
    const Binary ops[] = {{"DOUBLE_ADD", [](double a, double b) { return a + b; }},
                          {"DOUBLE_SUB", [](double a, double b) { return a - b; }},
                          {"DOUBLE_MUL", [](double a, double b) { return a * b; }},
                          {"DOUBLE_DIV", [](double a, double b) { return a / b; }}};
    for (const Binary& op : ops) {
        CLibRoutine_adsp& routine = Routine(op.name);
        for (bool high : {true, false}) {
            // The code is decoded once here, and the one executor then serves all operand pairs of
            // this set.
            SharcExecutor x(routine.Set(high).machineCode, processorCode);
            // Seeded anew for each routine and set, so all of them meet the same random pairs and
            // a failure comes back on the next run.
            std::mt19937_64 rng(20261217);
            int failures = 0;
            auto check = [&](double a, double b) {
                const Outcome out = Call(x, Bits(a), Bits(b), 0);
                const double want = op.host(a, b);
                if (!out.ok || !SameDouble(out.result, want)) {
                    // Only the first five mismatches are printed. The edge pairs still run to the
                    // end, while the random loop stops once five have failed.
                    if (++failures <= 5)
                        ADD_FAILURE()
                            << op.name << (high ? " HIGH " : " LOW ") << std::hexfloat << a << " , " << b
                            << " gives " << Double(out.result) << " want " << want << " " << out.error;
                }
            };
            const std::vector<double> edges = Edges();
            // Takes every ordered pair, since subtraction and division give different results when
            // the operands are swapped.
            for (double a : edges)
                for (double b : edges)
                    check(a, b);
            for (int k = 0, n = tarvo_test::TestRounds(100000); k < n && failures < 5; ++k) {
                // Drawn in two declarators, which are evaluated left to right. Two calls inside
                // check's argument list could run in either order and give other pairs on another
                // compiler.
                const double a = RandomDouble(rng), b = RandomDouble(rng);
                check(a, b);
            }
            EXPECT_EQ(failures, 0) << op.name;
        }
    }
}

// The rare roads random operands seldom take: an effective subtraction of
// two normals that cancels into the subnormal range (the denormalising
// shift of DOUBLE_ADD and DOUBLE_SUB, with bits in every word of the
// mantissa), and a subnormal factor whose leading bit sits anywhere in its
// 52 bits against a factor that brings the product back into range.
TEST_P(DoubleLibrary, CancellationIntoSubnormalsAndSubnormalFactorsAreBitExact) {
    std::vector<std::pair<double, double>> sums, products;
    std::mt19937_64 rng(53);
    for (int k = 0; k < 4000; ++k) {
        // Exponent fields 1 to 3 are the smallest normals. With both at 1 the leading bits cancel,
        // leaving (ma - mc) units of 2^-1074, which is zero or subnormal.
        const uint64_t ea = 1 + rng() % 3, eb = 1 + rng() % 3;
        // For even k, mc differs from ma only below a random bit: with a draw of 10 just bits 0 to
        // 9 can differ, so the top 42 mantissa bits cancel. For odd k the mantissas are unrelated.
        const uint64_t ma = rng() & 0xFFFFFFFFFFFFFull, mb = rng() & 0xFFFFFFFFFFFFFull;
        // Close mantissas cancel most.
        const uint64_t mc = k % 2 ? mb : (ma ^ (rng() & ((uint64_t{1} << (rng() % 52)) - 1)));
        sums.emplace_back(Double(ea << 52 | ma), -Double(eb << 52 | mc));
    }
    for (int bit = 0; bit < 52; ++bit)
        for (int k = 0; k < 40; ++k) {
            // The chosen bit is the leading one and the bits below it are random. Bit 0 has none
            // below, so it yields 1, the smallest subnormal.
            const uint64_t sub = (uint64_t{1} << bit) | (rng() & ((uint64_t{1} << bit) - 1));
            // Fields 1000 to 1079 scale by about 2^-23 to 2^56, so products fall on both sides of
            // the normal limit: 2^-1074 times 2^56 is the normal 2^-1018, while field 1000 stays
            // below 2^-1022.
            const double large = Double((uint64_t{1000 + rng() % 80} << 52) | (rng() & 0xFFFFFFFFFFFFFull));
            // The subnormal is tried as first and as second factor, since the routine may treat
            // the two operands differently.
            products.emplace_back(Double(sub), k % 2 ? large : -large);
            products.emplace_back(large, Double(sub));
        }
    const struct {
        const char* name;
        std::function<double(double, double)> host;
        // Refers to the vectors filled above instead of copying them.
        const std::vector<std::pair<double, double>>& cases;
        bool negateB; // DOUBLE_SUB gets the same operands with b's sign turned
    } ops[] = {{"DOUBLE_ADD", [](double a, double b) { return a + b; }, sums, false},
               {"DOUBLE_SUB", [](double a, double b) { return a - b; }, sums, true},
               {"DOUBLE_MUL", [](double a, double b) { return a * b; }, products, false}};
    for (const auto& op : ops)
        for (bool high : {true, false}) {
            SharcExecutor x(Routine(op.name).Set(high).machineCode, processorCode);
            int failures = 0;
            for (auto [a, b] : op.cases) {
                // The binding holds a copy of the pair, so turning the sign leaves sums unchanged
                // for the other set.
                if (op.negateB) b = -b;
                const Outcome out = Call(x, Bits(a), Bits(b), 0);
                const double want = op.host(a, b);
                if ((!out.ok || !SameDouble(out.result, want)) && ++failures <= 5)
                    ADD_FAILURE() << op.name << (high ? " HIGH " : " LOW ") << std::hexfloat << a << " , "
                                  << b << " gives " << Double(out.result) << " want " << want << " "
                                  << out.error;
            }
            EXPECT_EQ(failures, 0) << op.name;
        }
}

TEST_P(DoubleLibrary, ConversionsAndComparisons) {
    std::mt19937_64 rng(7);
    for (bool high : {true, false}) {
        SharcExecutor toDouble(Routine("FLOAT_TO_DOUBLE").Set(high).machineCode, processorCode);
        SharcExecutor toFloat(Routine("DOUBLE_TO_FLOAT").Set(high).machineCode, processorCode);
        int failures = 0;
        // One counter serves the conversions and all three comparisons of a set, so together they
        // print at most five messages.
        auto fail = [&](const std::string& what) {
            if (++failures <= 5) ADD_FAILURE() << (high ? "HIGH " : "LOW ") << what;
        };
        std::vector<double> values = Edges();
        for (int k = 0; k < 100000; ++k)
            values.push_back(RandomDouble(rng));
        for (double d : values) {
            // FLOAT_TO_DOUBLE is exact; the result goes through I7.
            const float f = static_cast<float>(d);
            // The returned Outcome is dropped because the result replaces the operand at kA, not
            // the words at kR.
            Call(toDouble, 0, 0, std::bit_cast<uint32_t>(f));
            if (!toDouble.error.empty() ||
                !SameDouble(uint64_t{toDouble.dm[kA]} << 32 | toDouble.dm[kA + 1], static_cast<double>(f)))
                fail("FLOAT_TO_DOUBLE " + std::to_string(f) + " " + toDouble.error);
            const Outcome out = Call(toFloat, Bits(d), 0, 0);
            const uint32_t got = toFloat.r[15];
            if (!out.ok ||
                (std::isnan(f) ? !std::isnan(std::bit_cast<float>(got)) : got != std::bit_cast<uint32_t>(f)))
                fail("DOUBLE_TO_FLOAT " + std::to_string(d) + " " + out.error);
        }
        const struct {
            const char* name;
            std::function<bool(double, double)> host;
        } compares[] = {{"DOUBLE_EQ", [](double a, double b) { return a == b; }},
                        {"DOUBLE_GT", [](double a, double b) { return a > b; }},
                        {"DOUBLE_GE", [](double a, double b) { return a >= b; }}};
        for (const auto& c : compares) {
            SharcExecutor x(Routine(c.name).Set(high).machineCode, processorCode);
            auto check = [&](double a, double b) {
                const Outcome out = Call(x, Bits(a), Bits(b), 0);
                // The answer must be exactly 1 or 0; another nonzero value fails. With a NaN
                // operand the host gives false for all three, so 0 is expected even when a NaN
                // meets itself.
                if (!out.ok || x.r[15] != (c.host(a, b) ? 1u : 0u))
                    fail(std::string(c.name) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                         out.error);
            };
            for (double a : Edges())
                for (double b : Edges())
                    check(a, b);
            for (int k = 0; k + 1 < static_cast<int>(values.size()); ++k) {
                // Neighbouring values are seldom equal, so the comparison of a value with itself
                // supplies the equal case that DOUBLE_EQ and DOUBLE_GE need.
                check(values[k], values[k + 1]);
                check(values[k], values[k]);
            }
        }
        EXPECT_EQ(failures, 0);
    }
}

// A caller saves only the listed registers it holds live, so every register
// the code writes must be listed (the frame registers I0 and M5 are never written).
TEST_P(DoubleLibrary, EveryWrittenRegisterIsListed) {
    auto check = [&](CLibRoutine_adsp& routine) {
        for (bool high : {true, false}) {
            const CLibRoutineSet_adsp& set = routine.Set(high);
            // Nothing is run here. The constructor gathers the written registers from all decoded
            // words, so branches that no operand pair takes are covered too.
            SharcExecutor x(set.machineCode, processorCode);
            const std::vector<std::string>& used = set.registers;
            for (const std::string& reg : x.WrittenRegisters()) {
                // Exempt for functions only; a procedure that writes R15 has to list it.
                if (reg == "R15" && routine.IsFunction()) continue; // the function value
                EXPECT_NE(std::find(used.begin(), used.end(), reg), used.end())
                    << routine.GetName() << (high ? " HIGH " : " LOW ") << reg;
                // These two may not be written even if the list names them. I0 is the workspace
                // pointer that Call sets up.
                EXPECT_NE(reg, "I0");
                EXPECT_NE(reg, "M5");
            }
        }
    };
    for (auto& p : library->procedures)
        check(*p);
    for (auto& f : library->functions)
        check(*f);
}

// Runs every test above once for each of the two library files.
INSTANTIATE_TEST_SUITE_P(Installed, DoubleLibrary, ::testing::Values("DOUBLE.LI9", "DOUBLE.LIA"));

} // namespace
