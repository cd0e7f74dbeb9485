#include "transputer/tests/transputer_fixture.h"

#include "transputer/opt/line_list.h"
#include "transputer/opt/optimizer.h"

using namespace transputer;
using namespace transputer_test;

namespace {

using Lines = std::vector<std::string>;

Lines WithHead(const Lines& body) {
    Lines lines = kOptimiserHead;
    lines.insert(lines.end(), body.begin(), body.end());
    return lines;
}

class OptimizerTest : public TransputerTest {
protected:
    template <class Pass> Lines Run(const Lines& body, Pass pass) {
        g_AsmLines = WithHead(body);
        pass();
        Lines out(g_AsmLines.begin() + 5, g_AsmLines.end());
        EXPECT_EQ(Lines(g_AsmLines.begin(), g_AsmLines.begin() + 5), kOptimiserHead);
        return out;
    }
};

TEST_F(OptimizerTest, ReferenceTest) {
    const struct {
        const char* line;
        const char* name;
        int refers;
    } cases[] = {
        {"ldl ILN@Temp1", "@Temp1", 1},
        {"ldl ILN@Temp12", "@Temp1", 0},
        {"ldl ILAF[@Temp4]", "@Temp4", 1},
        {"ldl ILAF[@Temp4]", "F", 1},
        {"ldl ILDM[1][J]", "J", 1},
        {"ldl ILDM[1][J]", "1", 1},
        {"ldnl IGDDATA[1][I][K]", "K", 1},
        {"ldl ILAF[@Temp4]", "@Temp", 0},
        {"stl ILNX   ", "X", 1},
        {"stl ILN@TempIndex4  ", "@TempIndex4", 1},
        {"ldc 5", "", 1},
        {"j  ILNX", "X", 0},
        {"rev", "", 0},
        {"j MA1", "1", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LineReferencesSymbol(c.line, c.name), c.refers) << c.line << " / " << c.name;
        // The optimiser's index answers alike.
        const LineList l({std::string("ILN") + c.name, c.line});
        EXPECT_EQ(l.References(0, c.name).size(), size_t(c.refers)) << c.line << " / " << c.name;
    }
}

TEST_F(OptimizerTest, DeadVariablesAndTemporaries) {
    const struct {
        Lines in, out;
    } cases[] = {
        // T1, then the declaration goes on the next sweep.
        {{"ILN@Temp1", "ldl ILNA", "stl ILN@Temp1", "ldl ILN@Temp1", "stl ILNA"}, {"ldl ILNA", "stl ILNA"}},
        // A zero-initialised local never used again.
        {{"ILNX", "ILNA", "ldc 0", "stl ILNX", "ldl ILNA", "stl ILNA"}, {"ILNA", "ldl ILNA", "stl ILNA"}},
        // T2' around diff.
        {{"ILN@Temp2", "ILNA", "ldl ILNA", "stl ILN@Temp2", "ldl ILNA", "ldl ILN@Temp2", "diff", "stl ILNA"},
         {"ILNA", "ldl ILNA", "ldl ILNA", "rev", "diff", "stl ILNA"}},
        // T2 around sum, and T2' around gt.
        {{"ILN@Temp2", "ILNA", "ldl ILNA", "stl ILN@Temp2", "ldl ILNA", "ldl ILN@Temp2", "sum", "stl ILNA"},
         {"ILNA", "ldl ILNA", "ldl ILNA", "sum", "stl ILNA"}},
        {{"ILN@Temp2", "ILNA", "ldl ILNA", "stl ILN@Temp2", "ldl ILNA", "ldl ILN@Temp2", "gt", "stl ILNA"},
         {"ILNA", "ldl ILNA", "ldl ILNA", "rev", "gt", "stl ILNA"}},
        // Neither an operation that may swap its operands nor a straight line.
        {{"ILN@Temp2", "ILNA", "ldl ILNA", "stl ILN@Temp2", "ldl ILNA", "ldl ILN@Temp2", "and", "stl ILNA"},
         {"ILN@Temp2", "ILNA", "ldl ILNA", "stl ILN@Temp2", "ldl ILNA", "ldl ILN@Temp2", "and", "stl ILNA"}},
        {{"ILN@Temp2", "ILNA", "ldl ILNA", "stl ILN@Temp2", "MA1", "ldl ILN@Temp2", "sum", "stl ILNA"},
         {"ILN@Temp2", "ILNA", "ldl ILNA", "stl ILN@Temp2", "MA1", "ldl ILN@Temp2", "sum", "stl ILNA"}},
        // T3: the stored load moves over an ldnl.
        {{"ILN@Temp3", "ILNA", "ILNP", "ldl ILNA", "stl ILN@Temp3", "ldl ILNP", "ldnl 1", "ldl ILN@Temp3",
          "sum", "stl ILNA"},
         {"ILNA", "ILNP", "ldl ILNP", "ldnl 1", "ldl ILNA", "sum", "stl ILNA"}},
        // The load stays above a line that may change what it reads: a store
        // to its variable, a store through an address, a call.
        {{"ILN@Temp3", "ILNA", "ldl ILNA", "stl ILN@Temp3", "stl ILNA", "ldnl 1", "ldl ILN@Temp3", "sum",
          "stl ILNB"},
         {"ILN@Temp3", "ILNA", "ldl ILNA", "stl ILN@Temp3", "stl ILNA", "ldnl 1", "ldl ILN@Temp3", "sum",
          "stl ILNB"}},
        {{"ILN@Temp4", "ILNA", "ILNB", "ldl ILNA", "ldl ILNB", "prod", "stl ILN@Temp4", "ldc 3", "stl ILNB",
          "ldl ILNA", "ldl ILN@Temp4", "sum", "stl ILNA"},
         {"ILN@Temp4", "ILNA", "ILNB", "ldl ILNA", "ldl ILNB", "prod", "stl ILN@Temp4", "ldc 3", "stl ILNB",
          "ldl ILNA", "ldl ILN@Temp4", "sum", "stl ILNA"}},
        {{"ILN@Temp4", "ILNA", "ILNB", "ldl ILNA", "ldl ILNB", "prod", "stl ILN@Temp4", "ldl ILNP", "stnl 0",
          "ldl ILNA", "ldl ILN@Temp4", "sum", "stl ILNA"},
         {"ILN@Temp4", "ILNA", "ILNB", "ldl ILNA", "ldl ILNB", "prod", "stl ILN@Temp4", "ldl ILNP", "stnl 0",
          "ldl ILNA", "ldl ILN@Temp4", "sum", "stl ILNA"}},
        // A store to another variable changes nothing the product reads.
        {{"ILN@Temp4", "ILNA", "ILNB", "ILNC", "ldl ILNA", "ldl ILNB", "prod", "stl ILN@Temp4", "ldc 3",
          "stl ILNC", "ldl ILNA", "ldl ILN@Temp4", "sum", "ldl ILNC", "sum", "stl ILNA"},
         {"ILNA", "ILNB", "ILNC", "ldc 3", "stl ILNC", "ldl ILNA", "ldl ILNA", "ldl ILNB", "prod", "sum",
          "ldl ILNC", "sum", "stl ILNA"}},
        // T4: a product moves down to where it is summed.
        {{"ILN@Temp4", "ILNA", "ILNB", "ldl ILNA", "ldl ILNB", "prod", "stl ILN@Temp4", "ldl ILNA",
          "ldl ILNB", "diff", "ldl ILN@Temp4", "sum", "stl ILNA"},
         {"ILNA", "ILNB", "ldl ILNA", "ldl ILNB", "diff", "ldl ILNA", "ldl ILNB", "prod", "sum", "stl ILNA"}},
        // REGSAV stays even unused.
        {{"ILN@REGSAV", "rev", "rev"}, {"ILN@REGSAV", "rev", "rev"}},
        // A store that a later load reads again stays: a range check of
        // debug mode tests the position it stored twice.
        {{"ILN@TempInt1", "ILNB", "ldl ILNB", "stl ILN@TempInt1", "ldl ILN@TempInt1", "ldc 9", "gt", "cj MA1",
          "MA1", "ldc 1", "ldl ILN@TempInt1", "gt", "stl ILNB"},
         {"ILN@TempInt1", "ILNB", "ldl ILNB", "stl ILN@TempInt1", "ldl ILN@TempInt1", "ldc 9", "gt", "cj MA1",
          "MA1", "ldc 1", "ldl ILN@TempInt1", "gt", "stl ILNB"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.in, RemoveDeadVariablesAndTemporaries), c.out);
}

TEST_F(OptimizerTest, FloatZeroLoads) {
    const Lines tail = {"rev", "rev", "rev"};
    auto with = [&](Lines body) {
        body.insert(body.end(), tail.begin(), tail.end());
        return body;
    };
    EXPECT_EQ(Run(with({"rev", "rev", "rev", "ldc 0", "stl 0", "ldlp 0", "fpi32tor32"}), FoldFloatZeroLoads),
              with({"rev", "rev", "rev", "fpldzerosn"}));
    for (const char* first : {"ldc 0B", "ldc 0"}) {
        const std::string store = std::string(first) == "ldc 0" ? "stl 0A" : "stl 0";
        const Lines kept = with({"rev", "rev", "rev", first, store, "ldlp 0", "fpi32tor32"});
        EXPECT_EQ(Run(kept, FoldFloatZeroLoads), kept) << first << " " << store;
    }
}

TEST_F(OptimizerTest, CalcRegionsFoldAsTheWordComputes) {
    const struct {
        int code;
        Lines in, out;
    } cases[] = {
        {800,
         {"opt_calc_on", "ldc 3", "ldc 4", "prod", "opt_calc_off"},
         {"opt_calc_on", "ldc c", "opt_calc_off"}},
        {800, {"opt_calc_on", "ldc 10", "ldc 3", "diff"}, {"opt_calc_on", "ldc d"}},
        {800, {"opt_calc_on", "ldc 1", "ldc 5", "diff"}, {"opt_calc_on", "ldc -4"}},
        {800, {"opt_calc_on", "ldc -10", "ldc 4", "shr"}, {"opt_calc_on", "ldc fffffff"}},
        // The T2 shifts a 16-bit word.
        {200, {"opt_calc_on", "ldc -10", "ldc 4", "shr"}, {"opt_calc_on", "ldc fff"}},
        {200, {"opt_calc_on", "ldc 7fff", "ldc 1", "sum"}, {"opt_calc_on", "ldc -8000"}},
        // A shift by the word length or more is left to the processor.
        {800, {"opt_calc_on", "ldc 1", "ldc 21", "shl"}, {"opt_calc_on", "ldc 1", "ldc 21", "shl"}},
        {800, {"opt_calc_on", "ldc 1", "ldc 2", "ldc 3", "sum", "sum"}, {"opt_calc_on", "ldc 6"}},
        {800, {"ldc 3", "ldc 4", "prod"}, {"ldc 3", "ldc 4", "prod"}},
        {800, {"opt_calc_on", "ldc 80000000", "ldc 0", "sum"}, {"opt_calc_on", "ldc -80000000"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.in, [&] { FoldCalcConstants(c.code); }), c.out) << c.in.back();
}

TEST_F(OptimizerTest, ConstantsCarriedToTheirLoad) {
    EXPECT_EQ(Run({"ILNX", "opt_calc_on", "ldc 5", "stl ILNX", "ldl ILNX", "stl ILNA", "opt_calc_off", "rev"},
                  [] { PropagateCalcConstants(0); }),
              (Lines{"opt_calc_on", "ldc 5", "stl ILNA", "opt_calc_off", "rev"}));
    // Outside a region nothing moves.
    const Lines outside = {"ILNX", "ldc 5", "stl ILNX", "ldl ILNX", "stl ILNA", "rev"};
    EXPECT_EQ(Run(outside, [] { PropagateCalcConstants(0); }), outside);
}

TEST_F(OptimizerTest, PeepholeRewrites) {
    EXPECT_EQ(Run({"ldl ILNA", "ldl ILNB", "rev"}, RemoveRevInstructions), (Lines{"ldl ILNB", "ldl ILNA"}));
    EXPECT_EQ(Run({"ldl ILNGLOBALHEAP", "ldnl IGNX", "ldl ILNA", "rev"}, RemoveRevInstructions),
              (Lines{"ldl ILNA", "ldl ILNGLOBALHEAP", "ldnl IGNX"}));
    const Lines data = {"ldl ILNGLOBALHEAP", "ldnl JGDDATA[1][2]", "ldl ILNA", "rev"};
    EXPECT_EQ(Run(data, RemoveRevInstructions), data);
    EXPECT_EQ(Run({"ldl ILNA", "ldc 7", "diff", "eqc 0"}, FoldCompareWithConstant),
              (Lines{"ldl ILNA", "eqc 7"}));
    EXPECT_EQ(Run({"ldc 7", "ldl ILNA", "diff", "eqc 0"}, FoldCompareWithConstant),
              (Lines{"ldl ILNA", "eqc 7"}));
    const Lines kept = {"ldl ILNA", "ldc 7", "diff", "eqc 07"};
    EXPECT_EQ(Run(kept, FoldCompareWithConstant), kept);
}

TEST_F(OptimizerTest, IndexTemporariesAreInlinedExceptOnTheT2) {
    const Lines in = {"ILN@TempIndex1", "ldc 0A", "stl ILN@TempIndex1", "ldl ILAX[@TempIndex1]"};
    EXPECT_EQ(Run(in, InlineIndexTemporaries), (Lines{"ldl ILAX[10]"}));
    g_AsmLines = WithHead(in);
    OptimizeAssembly(BuildContext{}, 200);
    EXPECT_NE(std::find(g_AsmLines.begin(), g_AsmLines.end(), "ldl ILAX[@TempIndex1]"), g_AsmLines.end());
    // The use of temporary 12 is no use of temporary 1.
    EXPECT_EQ(Run({"ILN@TempIndex1", "ldl ILNI", "stl ILN@TempIndex1", "ldl ILAX[@TempIndex12]",
                   "ldl ILAX[@TempIndex1]"},
                  InlineIndexTemporaries),
              (Lines{"ldl ILAX[@TempIndex12]", "ldl ILAX[I]"}));
}

TEST_F(OptimizerTest, SplitTrimsAndDropsBlankLines) {
    const struct {
        Lines in, out;
    } cases[] = {
        // One line each, trimmed where they stand.
        {{"  ldl ILNA", "", "   ", "stl ILNB"}, {"ldl ILNA", "stl ILNB"}},
        // Elements of several lines.
        {{" ldc 1\n  stl ILNB\n\n", "", "rev"}, {"ldc 1", "stl ILNB", "rev"}},
        // Among them, lines of one element trimmed or dropped alike, short or long.
        {{"\nldc 1\nstl ILNB", "   ", "  ldl ILN@TempVergleich17", " \n ", "  rev"},
         {"ldc 1", "stl ILNB", "ldl ILN@TempVergleich17", "rev"}},
    };
    for (const auto& c : cases) {
        g_AsmLines = c.in;
        SplitAssemblyLines();
        EXPECT_EQ(g_AsmLines, c.out) << c.in.front();
    }
}

TEST_F(OptimizerTest, LineListFollowsRewrittenAndInsertedLines) {
    // Asked before the rewrites and only after them: the index is built on
    // the first question.
    for (const bool askFirst : {true, false}) {
        LineList l({"ILNA", "ldl ILNA", "ldl ILNB", "stl ILNA", "rev"});
        if (askFirst) {
            EXPECT_EQ(l.References(0, "A"), (std::vector<int>{1, 3}));
        }
        l.SetText(1, "ldl ILNB"); // names A no longer
        l.SetText(2, "ldl ILAX[A]");
        const int added = l.InsertBefore(1, "stl ILNA");
        l.Remove(3);
        EXPECT_EQ(l.References(0, "A"), (std::vector<int>{added, 2})) << askFirst;
        EXPECT_TRUE(l.References(0, "Q").empty());
        EXPECT_EQ(l.Take(), (Lines{"ILNA", "stl ILNA", "ldl ILNB", "ldl ILAX[A]", "rev"}));
    }
    // Asked by a declaration's own text, again after another name and after
    // the declaration is rewritten; short operands name the empty name.
    LineList d({"ILNA", "ldl ILNA", "ldc 5", "ILN", "ldc 7", "stl ILNA"});
    auto tail = [&](int node) { return std::string_view(d.Text(node)).substr(3); };
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(d.References(0, tail(0)), (std::vector<int>{1, 5}));
        EXPECT_TRUE(d.References(0, "Q").empty());
        EXPECT_EQ(d.References(3, tail(3)), (std::vector<int>{4}));
    }
    d.SetText(0, "ILNQ");
    EXPECT_TRUE(d.References(0, tail(0)).empty());
    // A short search counts a line that names A twice once.
    LineList twice({"ILNA", "ldl ILDX[A][A]", "ldc 1", "stl ILNA", "ldl ILNA"});
    std::vector<int> refs;
    twice.References(0, "A", refs, 2);
    EXPECT_EQ(refs, (std::vector<int>{1, 3}));
    twice.Remove(3);
    twice.Remove(4);
    twice.References(0, "A", refs, 2);
    EXPECT_EQ(refs, (std::vector<int>{1}));
    LineList l({"ldc 1", "rev", "ldc 2", "rev"});
    l.Remove(1);
    l.Remove(3);
    EXPECT_EQ(l.Take(), (Lines{"ldc 1", "ldc 2"}));
}

// The second dead-variable pass finds what the passes before it changed: lines
// rewritten, moved or removed since the first pass asked about their names.
TEST_F(OptimizerTest, SecondPassSeesTheRewritesBetween) {
    const struct {
        Lines in, out;
    } cases[] = {
        // The rev swap puts the temporary's load right after its store.
        {{"ILN@Temp3", "ILNA", "ldl ILNA", "stl ILN@Temp3", "ldc 5", "ldl ILN@Temp3", "rev", "diff",
          "stl ILNA"},
         {"ILNA", "ldl ILNA", "ldc 5", "diff", "stl ILNA"}},
        // Dropping the unused index temporary leaves B stored and never read.
        {{"ILNB", "ILN@TempIndex1", "ldc 3", "stl ILNB", "ldl ILNB", "stl ILN@TempIndex1",
          "ldl ILAX[@TempIndex12]", "stl ILNA"},
         {"ldl ILAX[@TempIndex12]", "stl ILNA"}},
        // The folded compare keeps the load that names A.
        {{"ILNA", "ldc 7", "stl ILNA", "ldc 7", "ldl ILNA", "diff", "eqc 0", "stl ILNA"},
         {"ILNA", "ldc 7", "stl ILNA", "ldl ILNA", "eqc 7", "stl ILNA"}},
    };
    for (const auto& c : cases) {
        g_AsmLines = WithHead(c.in);
        OptimizeAssembly(BuildContext{}, 800);
        EXPECT_EQ(g_AsmLines, WithHead(c.out)) << c.in.front();
    }
}

// The driver drops the first InitEnd past the head unless it is the last
// line, before the constants fold: the loads on either side meet.
TEST_F(OptimizerTest, DriverDropsTheFirstInitEnd) {
    const struct {
        Lines in, out;
    } cases[] = {
        {{"InitEnd", "rev", "InitEnd"}, {"rev", "InitEnd"}},
        {{"rev", "InitEnd"}, {"rev", "InitEnd"}},
        {{"opt_calc_on", "ldc 1", "InitEnd", "ldc 2", "sum", "opt_calc_off"},
         {"opt_calc_on", "ldc 3", "opt_calc_off"}},
    };
    for (const auto& c : cases) {
        g_AsmLines = WithHead(c.in);
        OptimizeAssembly(BuildContext{}, 800);
        EXPECT_EQ(g_AsmLines, WithHead(c.out)) << c.in.size();
    }
}

TEST_F(OptimizerTest, DriverSplitsAndKeepsTheHead) {
    g_AsmLines = {"PRI_HIGH\nILNNWTIME\n  ILNGLOBALHEAP",
                  "ILNLOCALHEAP\nILNALTERHEAP",
                  "InitEnd",
                  "ILN@Temp1",
                  "ldl ILNNWTIME\nstl ILN@Temp1\nldl ILN@Temp1\nstl ILNNWTIME",
                  "rev"};
    OptimizeAssembly(BuildContext{}, 800);
    EXPECT_EQ(g_AsmLines, WithHead({"ldl ILNNWTIME", "stl ILNNWTIME", "rev"}));
}

} // namespace
