// Index temporaries inlined into two-dimensional DATA accesses: the index
// goes into its own bracket, the rest of the line stays.
#include "transputer/tests/transputer_fixture.h"

#include "transputer/opt/optimizer.h"

using namespace transputer;
using namespace transputer_test;

namespace {

using Lines = std::vector<std::string>;

class IndexTemporaries : public TransputerTest {};

TEST_F(IndexTemporaries, KeepTheOtherIndexOfTheirLine) {
    const struct {
        Lines body;
        std::string use;
    } kCases[] = {
        {{"ILN@TempIndex1", "ldc 0A", "stl ILN@TempIndex1", "stnl JGDDATA[@TempIndex1][3]"},
         "stnl JGDDATA[10][3]"},
        {{"ILN@TempIndex2", "ldl ILNI", "stl ILN@TempIndex2", "ldnl JGDDATA[3][@TempIndex2]"},
         "ldnl JGDDATA[3][I]"},
        {{"ILN@TempIndex1", "ldl ILNJ", "stl ILN@TempIndex1", "ldnl JGDDATA[@TempIndex1][@TempIndex3]"},
         "ldnl JGDDATA[J][@TempIndex3]"},
    };
    for (const auto& c : kCases) {
        g_AsmLines = kOptimiserHead;
        g_AsmLines.insert(g_AsmLines.end(), c.body.begin(), c.body.end());
        InlineIndexTemporaries();
        Lines expected = kOptimiserHead;
        expected.push_back(c.use);
        EXPECT_EQ(g_AsmLines, expected) << c.use;
    }
}

// The range checks of debug mode read an index temporary and store the
// corrected index into it: such a temporary stays, and so its element's.
TEST_F(IndexTemporaries, StayWhereARangeCheckReadsThem) {
    const Lines body = {"ILN@TempIndex1",
                        "ldl ILNI",
                        "stl ILN@TempIndex1",
                        "ldl ILN@TempIndex1",
                        "ldc 9",
                        "gt",
                        "cj MA1",
                        "ldc 9",
                        "stl ILN@TempIndex1",
                        "MA1",
                        "ldl ILAX[@TempIndex1]"};
    g_AsmLines = kOptimiserHead;
    g_AsmLines.insert(g_AsmLines.end(), body.begin(), body.end());
    InlineIndexTemporaries();
    Lines expected = kOptimiserHead;
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(g_AsmLines, expected);
}

} // namespace
