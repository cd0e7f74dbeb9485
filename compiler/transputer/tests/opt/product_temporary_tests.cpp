// A product or quotient kept in a temporary and added to a value computed
// after it is computed in place: the store and load of the temporary go.
#include "transputer/tests/transputer_fixture.h"

#include "transputer/opt/optimizer.h"

#include <algorithm>

using namespace transputer;
using namespace transputer_test;

namespace {

using Lines = std::vector<std::string>;

class ProductTemporaryTest : public TransputerTest {};

TEST_F(ProductTemporaryTest, MovesToItsUseBehindASumOrADifference) {
    // The other operand of the sum or difference is itself one.
    const Lines others[] = {{"ldl ILNC", "ldl ILND", "sum"}, {"ldl ILNC", "ldl ILND", "diff"}};
    for (const char* op : {"prod", "div"})
        for (const char* use : {"sum", "diff"})
            for (const Lines& other : others) {
                Lines body = {"ILN@Temp1", "ILNA",     "ILNB", "ILNC",         "ILND",
                              "ldl ILNA",  "ldl ILNB", op,     "stl ILN@Temp1"};
                body.insert(body.end(), other.begin(), other.end());
                body.insert(body.end(), {"ldl ILN@Temp1", use, "ldl ILNGLOBALHEAP", "stnl IGNPAR_1"});
                g_AsmLines = kOptimiserHead;
                g_AsmLines.insert(g_AsmLines.end(), body.begin(), body.end());
                OptimizeAssembly(BuildContext{}, 800);
                Lines expected = kOptimiserHead;
                expected.insert(expected.end(), {"ILNA", "ILNB", "ILNC", "ILND"});
                expected.insert(expected.end(), other.begin(), other.end());
                expected.insert(expected.end(),
                                {"ldl ILNA", "ldl ILNB", op, use, "ldl ILNGLOBALHEAP", "stnl IGNPAR_1"});
                EXPECT_EQ(g_AsmLines, expected) << op << " " << use << " " << other.back();
            }
}

TEST_F(ProductTemporaryTest, StaysWhereItsOperandsWouldNotFitAboveHeldValues) {
    // A value is held under the sum (a loop variable the step joins, a
    // built-in's first argument): that value, the other term and the
    // product's two operands would need four registers.
    for (const char* held : {"ldl ILNI", "ldc 1"}) {
        const Lines body = {"ILN@Temp1", "ILNA",          "ILNB", "ILNC",          "ILND",     held,
                            "ldl ILNA",  "ldl ILNB",      "prod", "stl ILN@Temp1", "ldl ILNC", "ldl ILND",
                            "sum",       "ldl ILN@Temp1", "sum",  "sum",           "stl ILNI"};
        g_AsmLines = kOptimiserHead;
        g_AsmLines.insert(g_AsmLines.end(), body.begin(), body.end());
        OptimizeAssembly(BuildContext{}, 800);
        Lines expected = kOptimiserHead;
        expected.insert(expected.end(), body.begin(), body.end());
        EXPECT_EQ(g_AsmLines, expected) << held;
    }
}

} // namespace
