// Library routines per section: the use marks along the callee lists, the
// copies, and their linking at the end of the section.
#include "control_flow.h"
#include "tiger/asm/asm_state.h"
#include "tiger/expr/expr_state.h"
#include "tiger/lib/section_routines.h"
#include "tiger/state.h"
#include "tiger/tests/lib/lib_test.h"

#include <gtest/gtest.h>

namespace {

// Gives each test two empty imported libraries. Collecting and linking work through globals, so
// whatever a test leaves in them would reach the next one unless TearDown clears it.
class TigerSectionLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        first = new CLibrary_tiger;
        second = new CLibrary_tiger;
        g_ImportedLibraries_tiger = {first, second};
    }
    void TearDown() override {
        // The leading :: is needed: inside this class the bare name means the fixture, not the
        // type of the global.
        g_SectionLibraries_tiger = ::TigerSectionLibraries{};
        ReleaseImportedLibraries_tiger();
        ResetAsmState_tiger();
        g_RuntimeCallFixups.clear();
        g_Stack1MaxUsage_tiger = g_Stack2MaxUsage_tiger = 0;
    }
    CLibProcedure_tiger& Sub(CLibrary_tiger* library, const std::string& name) {
        library->procedures.push_back(std::make_unique<CLibProcedure_tiger>(name, 0, 0x6000));
        return *library->procedures.back();
    }
    CLibFunction_tiger& Function(CLibrary_tiger* library, const std::string& name) {
        library->functions.push_back(std::make_unique<CLibFunction_tiger>(name, 0, 3, 0x6000));
        return *library->functions.back();
    }
    CLibrary_tiger *first = nullptr, *second = nullptr;
};

TEST_F(TigerSectionLibraries, UsedRoutinesAndTheirCalleesAreCopiedPerSection) {
    CLibProcedure_tiger& a = Sub(first, "A");
    CLibFunction_tiger& b = Function(second, "B");
    CLibProcedure_tiger& twin = Sub(second, "A");
    Sub(first, "UNUSED");
    // Callees are found by name across both libraries: the first A leads to B in the second, and
    // B's "A" brings in the twin there as well. The walk has to end although A and B name each
    // other. UNUSED gets no mark and so no copy.
    a.low.calleeNames = {"B"};
    b.low.calleeNames = {"A"}; // a cycle
    a.low.calledInSection[3] = 1;
    a.high.calledInSection[2] = 1;
    CollectSectionLibraryRoutines_tiger(3);
    // The lists are indexed by section less one, so section 3 is at 2, while the marks are indexed
    // by the section itself.
    ASSERT_EQ(g_SectionLibProcedures_tiger[2].size(), 2u);
    ASSERT_EQ(g_SectionLibFunctions_tiger[2].size(), 1u);
    EXPECT_EQ(g_SectionLibFunctions_tiger[2][0]->GetName(), "B");
    EXPECT_EQ(g_SectionLibFunctions_tiger[2][0]->low.calledInSection[3], 1);
    EXPECT_EQ(g_SectionLibFunctions_tiger[2][0]->high.calledInSection[3], 0);
    EXPECT_EQ(g_SectionLibProcedures_tiger[2][1].get()->GetName(), "A"); // the twin of the second library
    // The originals' marks are cleared once the copies carry them.
    EXPECT_EQ(a.low.calledInSection[3] + b.low.calledInSection[3] + twin.low.calledInSection[3], 0);
    // INIT's mark is untouched until INIT is collected; a section without calls gets empty lists.
    EXPECT_EQ(a.high.calledInSection[2], 1);
    CollectSectionLibraryRoutines_tiger(2);
    EXPECT_EQ(g_SectionLibProcedures_tiger[1].size(), 1u);
    CollectSectionLibraryRoutines_tiger(4);
    EXPECT_TRUE(g_SectionLibProcedures_tiger[3].empty());
    EXPECT_TRUE(g_SectionLibFunctions_tiger[3].empty());
}

TEST_F(TigerSectionLibraries, LinkingAppendsCodePatchesCallsAndFilesFixups) {
    CLibFunction_tiger& f = Function(first, "F");
    CLibProcedure_tiger& s = Sub(first, "S");
    f.high.machineCode = {1, 2, 3, 4, 5};
    f.high.treeStack1Words = 5;
    f.high.runtimeCallFixups.push_back(std::make_unique<CCallauswerten_tiger>(1, 7));
    f.low.machineCode = {6, 7, 8, 9};
    f.low.treeStack1Words = 8;
    f.low.treeStack2Words = 2;
    // S calls F (LOW) back from its second word, whose low half holds bits already.
    s.low.machineCode = {0, 0x00010000u};
    s.low.callTargets = {"@CALL@LIB@FLOW_"};
    s.low.callPositions = {1};
    s.low.runtimeCallFixups.push_back(std::make_unique<CCallauswerten_tiger>(0, 2));
    f.high.calledInSection[3] = f.low.calledInSection[3] = s.low.calledInSection[3] = 1;
    CollectSectionLibraryRoutines_tiger(3);
    g_RuntimeCallFixups.push_back(std::make_unique<CCallauswerten_tiger>(99, 0));
    std::vector<uint32_t> code(3, 0);
    // Functions go first, then subs, HIGH before LOW, and unmarked sets are left out: F HIGH takes
    // words 3 to 7, F LOW 8 to 11, S LOW 12 and 13.
    LinkSectionLibraryCalls_tiger(code, 3);
    ASSERT_EQ(code.size(), 3u + 5 + 4 + 2);
    const auto& labels = g_AsmState_tiger.LabelAddressMap;
    EXPECT_EQ(labels.at("@CALL@LIB@FHIGH_EVENT"), "3");
    EXPECT_EQ(labels.at("@CALL@LIB@FLOW_EVENT"), "8");
    EXPECT_EQ(labels.at("@CALL@LIBPROC@SLOW_EVENT"), "12");
    // The call is word 1 of S, now word 13, and its target is word 8. The distance 8 - 13 = -5
    // goes into the low half as 0xFFFB and bit 16 survives, giving 0x0001FFFB. Without the mask
    // the sign bits would overwrite the upper half.
    EXPECT_EQ(code[13], 0x00010000u | ((8u - 13u) & 0xFFFFu));
    // The deepest set counts, not the sum: the larger of 5 and 8.
    EXPECT_EQ(g_Stack1MaxUsage_tiger, 8);
    EXPECT_EQ(g_Stack2MaxUsage_tiger, 2);
    // Newest first, ahead of the earlier ones.
    ASSERT_EQ(g_RuntimeCallFixups.size(), 3u);
    // Positions are shifted by where their code landed: 0 + 12 for S and 1 + 3 for F. The 99 was
    // filed before linking and stays as it is.
    EXPECT_EQ(g_RuntimeCallFixups[0]->m_Position, 12);
    EXPECT_EQ(g_RuntimeCallFixups[1]->m_Position, 4);
    EXPECT_EQ(g_RuntimeCallFixups[2]->m_Position, 99);
    EXPECT_TRUE(g_SectionLibProcedures_tiger[2].empty());
    // A section that uses nothing adds nothing.
    LinkSectionLibraryCalls_tiger(code, 2);
    EXPECT_EQ(code.size(), 14u);
    EXPECT_EQ(LibErrorOf([&] { LinkSectionLibraryCalls_tiger(code, 5); }), 1);
}

TEST_F(TigerSectionLibraries, ACalleeNotLinkedInTheSectionIsError98) {
    CLibProcedure_tiger& s = Sub(first, "S");
    s.high.machineCode = {0};
    // Neither library has a G, and calleeNames stays empty, so collecting has nothing to follow
    // and passes. The missing label shows when linking looks up the call target, and that gives
    // 98.
    s.high.callTargets = {"@CALL@LIB@GHIGH_"};
    s.high.callPositions = {0};
    s.high.calledInSection[2] = 1;
    CollectSectionLibraryRoutines_tiger(2);
    std::vector<uint32_t> code;
    EXPECT_EQ(LibErrorOf([&] { LinkSectionLibraryCalls_tiger(code, 2); }), 98);
}

} // namespace
