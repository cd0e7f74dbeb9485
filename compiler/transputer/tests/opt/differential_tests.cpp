// What the optimiser rewrites computes what the text computed before.
#include "transputer/tests/support/evaluator.h"
#include "transputer/tests/transputer_fixture.h"

#include "transputer/front/system_variables.h"
#include "transputer/opt/optimizer.h"

using namespace transputer;
using namespace transputer_test;

namespace {

class DifferentialTest : public TransputerTest {
protected:
    // PAR_1 after running the body, optimised or not.
    int32_t Par1(const std::vector<std::string>& body, int code, bool optimise) {
        ResetTransputerState();
        if (code == 200)
            DefineSystemVariablesT2(1);
        else
            DefineSystemVariables(1);
        g_AsmLines = kOptimiserHead;
        g_AsmLines.insert(g_AsmLines.end(), body.begin(), body.end());
        if (optimise) OptimizeAssembly(BuildContext{}, code);
        const std::string par1 = code == 200 ? "LGNPAR_1U" : "IGNPAR_1";
        const int32_t offset = std::stoi(g_GlobalAddressMap.at(par1));
        int counter = 0;
        const Bytes code_bytes = AssembleListing(BuildContext{}, code, counter);
        Evaluator e(code);
        const uint32_t globals = 0x4000;
        e.Local(2) = globals;
        e.Run(code_bytes);
        return e.Signed(e.Word(globals + static_cast<uint32_t>(offset) * e.BytesPerWord()));
    }
};

TEST_F(DifferentialTest, FoldedConstantsEqualTheRunTimeResult) {
    const std::vector<std::vector<std::string>> sums = {
        {"ldc -10", "ldc 4", "shr"},
        {"ldc -10", "ldc 4", "shl"},
        {"ldc 1", "ldc 21", "shl"},
        {"ldc 7fff", "ldc 1", "sum"},
        {"ldc 12345", "ldc 3", "prod"},
        {"ldc 1", "ldc 5", "diff"},
        {"ldc f0f0", "ldc ff", "and"},
        {"ldc f0f0", "ldc ff", "or"},
        {"ldc 1", "ldc 2", "ldc 3", "sum", "sum"},
    };
    for (int code : {200, 800}) {
        for (const auto& calc : sums) {
            std::vector<std::string> body = {"opt_calc_on"};
            body.insert(body.end(), calc.begin(), calc.end());
            body.insert(body.end(), {"ldl ILNGLOBALHEAP", code == 200 ? "stnl LGNPAR_1U" : "stnl IGNPAR_1",
                                     "opt_calc_off"});
            EXPECT_EQ(Par1(body, code, true), Par1(body, code, false)) << code << " " << calc[2];
        }
    }
    // The evaluator itself: the T2 shifts a 16-bit word, the T8 a 32-bit one.
    const std::vector<std::string> shr = {"opt_calc_on", "ldc -10", "ldc 4", "shr", "ldl ILNGLOBALHEAP"};
    auto with = [&](const char* store) {
        std::vector<std::string> body = shr;
        body.push_back(store);
        return body;
    };
    EXPECT_EQ(Par1(with("stnl LGNPAR_1U"), 200, false), 0xFFF);
    EXPECT_EQ(Par1(with("stnl IGNPAR_1"), 800, false), 0xFFFFFFF);
    Par1(with("stnl LGNPAR_1U"), 200, true);
}

TEST_F(DifferentialTest, PeepholesKeepTheResult) {
    const std::vector<std::vector<std::string>> bodies = {
        {"ILNA", "ILNB", "ldc 9", "stl ILNA", "ldc 4", "stl ILNB", "ldl ILNA", "ldl ILNB", "rev", "diff",
         "ldl ILNGLOBALHEAP", "stnl IGNPAR_1"},
        {"ILN@Temp1", "ILNA", "ldc 9", "stl ILNA", "ldl ILNA", "stl ILN@Temp1", "ldc 3", "ldl ILN@Temp1",
         "diff", "ldl ILNGLOBALHEAP", "stnl IGNPAR_1"},
        {"ILNA", "ldc 7", "stl ILNA", "ldl ILNA", "ldc 7", "diff", "eqc 0", "ldl ILNGLOBALHEAP",
         "stnl IGNPAR_1"},
    };
    for (const auto& body : bodies)
        EXPECT_EQ(Par1(body, 800, true), Par1(body, 800, false)) << body[2];
}

} // namespace
