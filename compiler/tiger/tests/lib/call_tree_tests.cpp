// The call tree of a library routine: every call of a text, the label
// suffixes, depths and the per-stack sums over the libraries in search order.
#include "tiger/lib/call_tree.h"
#include "tiger/lib/library.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

class TigerCallTree : public ::testing::Test {
protected:
    void SetUp() override {
        g_CurrentLibrary_tiger = new CLibrary_tiger;
        imported = new CLibrary_tiger;
        g_ImportedLibraries_tiger = {imported};
    }
    void TearDown() override { ReleaseImportedLibraries_tiger(); }

    CLibProcedure_tiger& Sub(CLibrary_tiger* library, const std::string& name, int depth, int tree1,
                             int tree2) {
        library->procedures.push_back(std::make_unique<CLibProcedure_tiger>(name, 0, 0x6000));
        auto& s = *library->procedures.back();
        for (bool h : {true, false}) {
            s.Set(h).callDepth = depth;
            s.Set(h).treeStack1Words = tree1;
            s.Set(h).treeStack2Words = tree2;
        }
        return s;
    }
    CLibrary_tiger* imported = nullptr;
};

TEST_F(TigerCallTree, EveryCallOfATextIsCollected) {
    struct Row {
        std::vector<std::string> lines;
        Names callees;
    } rows[] = {
        {{"CALL @CALL@LIBPROC@AHIGH_(NP);;\n"}, {"A"}},
        // Both functions: the later first.
        {{"CALL @CALL@LIB@AHIGH_(NP);;\nCALL @CALL@LIB@BHIGH_(NP);;\n"}, {"B", "A"}},
        // A function call before a sub call is not lost.
        {{"CALL @CALL@LIB@AHIGH_(NP);;\nCALL @CALL@LIBPROC@BHIGH_(NP);;\n"}, {"B", "A"}},
        {{"JUMP @CALL@LIB@ALOW_(NP);;\n", "CALL @CALL@LIB@AHIGH_(NP);;\n"}, {"A"}},
        // A LOW call of a routine whose name holds "HIGH_".
        {{"CALL @CALL@LIBPROC@XHIGH_YLOW_(NP);;\n"}, {"XHIGH_Y"}},
        // Its own name and texts without a call give nothing.
        {{"CALL @CALL@LIBPROC@SELFHIGH_(NP);;\n", "", "XR1 = R2;;\n", "CALL @CALL_ADDRESS@12(NP);;\n"}, {}},
    };
    for (const auto& r : rows) {
        CLibProcedure_tiger self("SELF", 0, 0x6000);
        self.high.codeLines = r.lines;
        CollectLibraryCallees_tiger(self, 1, "SELF");
        EXPECT_EQ(self.high.calleeNames, r.callees) << r.lines[0];
        EXPECT_TRUE(self.low.calleeNames.empty());
    }
}

TEST_F(TigerCallTree, DepthAndSumsReadTheCalleesInSearchOrder) {
    Sub(imported, "A", 0, 4, 1);
    Sub(imported, "B", 2, 7, 9);
    // The imported routine is found before the one being built.
    Sub(g_CurrentLibrary_tiger, "A", 5, 50, 50);
    CLibProcedure_tiger& self = Sub(g_CurrentLibrary_tiger, "SELF", 0, 0, 0);
    self.high.ownStack1Words = 5;
    self.high.ownStack2Words = 1;
    self.high.calleeNames = {"A", "B", "UNKNOWN"};
    ComputeCallTreeMax_tiger(self, 1);
    ComputeCallTreeSum_tiger(self, 1);
    EXPECT_EQ(self.high.callDepth, 3);
    EXPECT_EQ(self.high.treeStack1Words, 12);
    EXPECT_EQ(self.high.treeStack2Words, 10);
    ComputeCallTreeMax_tiger(self, 0);
    ComputeCallTreeSum_tiger(self, 0);
    EXPECT_EQ(self.low.callDepth, 0);
    EXPECT_EQ(self.low.treeStack1Words, 0);
    EXPECT_EQ(g_ImportedLibraries_tiger, std::vector<CLibrary_tiger*>{imported});
    // Within one library a function is found before a sub of its name.
    imported->functions.push_back(std::make_unique<CLibFunction_tiger>("B", 0, 3, 0x6000));
    ComputeCallTreeMax_tiger(self, 1);
    EXPECT_EQ(self.high.callDepth, 1);
}

} // namespace
