// Conditions: the jump each operator makes in either sense, AND and OR
// chains, constant conditions and the compare forms of the register files.
#include "tiger/expr/condition.h"

#include "tiger/front/front.h"
#include "tiger/program.h"
#include "tiger/regs/regs_state.h"
#include "tiger/state.h"
#include "tiger/stmt/generator.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compiles condition texts with CompileCondition_tiger and checks the jump code, the condition
// name and the constant and jump results. SetUp declares the variables and replaces pipeline steps
// with stubs, so the block and file come from the fixture's own members and a load is one marker
// line. Condition() passes whenFalse: 1 asks for a jump to LBL when the condition fails, 0 for a
// jump when it holds. Fails() runs the same path with whenFalse 1 and yields the error number.
// TearDown puts the pipeline back.
class TigerConditions : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCompilerState_tiger();
        saved = g_ExpressionPipeline_tiger;
        // The allocator has to be installed before the next line, which reserves registers through
        // the global pointer.
        InstallAllocator_tiger(std::make_unique<CRegisterBelegung_tiger>(0, 0));
        g_TigerRegisterAllocator->ReserveSystemRegisters();
        for (const char* name : {"A", "B", "C", "D", "E"})
            g_VariableMap_tiger[name] = std::string("@ILN@2@") + name;
        g_VariableMap_tiger["F"] = "@KLN@2@F";
        g_VariableMap_tiger["G"] = "@KLN@2@G";
        g_VariableMap_tiger["H"] = "@HLN@2@H";
        // The expression compiler's own tokens; a stand-in for the block
        // choice and the load phases.
        auto& p = g_ExpressionPipeline_tiger;
        // The stubs read the members when they are called, not when they are installed, so a test
        // can change block or file between two compiles.
        p.chooseBlock = [this](TokenList_tiger&, int, int) { return block; };
        p.chooseFile = [this](TokenList_tiger&, int, int, int) { return file; };
        auto phase = [](TokenList_tiger&, const std::string&, int, int&, int, int) { return std::string(); };
        p.preload = phase;
        p.functionCalls = phase;
        p.groups = phase;
        p.flatList = [](TokenList_tiger&, const std::string& reg, int, int&, int, int) {
            return "load " + reg + "\n";
        };
    }
    void TearDown() override {
        // The stubs hold this fixture's address, so they must not stay in the global pipeline once
        // the test object is gone.
        g_ExpressionPipeline_tiger = saved;
        ResetCompilerState_tiger();
    }
    std::string Condition(const std::string& text, int whenFalse) {
        // The name is cleared so that a case cannot pass on the name left by the one before it.
        name.clear();
        return CompileCondition_tiger(text, 0x6000, name, whenFalse, "LBL", constant, jump, 0);
    }
    // An accepted condition yields -1, as the last check of MalformedConditionsAreRefused expects.
    int Fails(const std::string& text) {
        return ErrorOf([&] { Condition(text, 1); });
    }
    ExpressionPipeline_tiger saved;
    int block = 2, file = 1;
    std::string name;
    int constant = 0, jump = 0;
};

TEST_F(TigerConditions, EachOperatorJumpsOnItsCondition) {
    struct Case {
        const char* condition;
        int whenFalse;
        const char* name;
    };
    // With whenFalse 1 the jump tests the opposite of the operator: A > B jumps on XALE, that is
    // on A <= B. By the same reading # holds for >= and $ for <=. The blank after \xA7 also ends
    // the hex escape, which would otherwise take in the B.
    const std::vector<Case> cases = {
        {"A = B", 1, "NXAEQ"},
        {"A = B", 0, "XAEQ"},
        {"A \xA7 B", 1, "XAEQ"},
        {"A > B", 1, "XALE"},
        {"A # B", 1, "XALT"},
        {"A $ B", 1, "NXALE"},
        {"A < B", 1, "NXALT"},
        {"(A < B)", 0, "XALT"},
        // Blanks around the sides and the operator, parentheses around it all.
        {"  ( (A  <  B) )  ", 0, "XALT"},
        {" A= B ", 1, "NXAEQ"},
    };
    for (const Case& c : cases) {
        const std::string code = Condition(c.condition, c.whenFalse);
        EXPECT_EQ(name, c.name) << c.condition;
        EXPECT_TRUE(code.size() > 0 && code.find("XCOMP(R") != std::string::npos) << code;
        EXPECT_NE(code.find("IF " + std::string(c.name) + ", JUMP LBL (NP);;\n"), std::string::npos) << code;
        EXPECT_EQ(constant, 0);
    }
    // Both registers are given back.
    EXPECT_EQ(g_TigerRegisterAllocator->CountFreeRegisters(1, 1), 16);
}

// Block 2 gives the X or Y form by file 1 or 0, with F or L added for type 5 or 8. Blocks 4 and 0
// give the J or K form, whose condition names have no A: NJEQ beside NXAEQ.
TEST_F(TigerConditions, CompareFormsFollowTheBlockAndType) {
    struct Case {
        int block, file;
        const char* condition;
        const char* compare;
        const char* name;
    };
    const std::vector<Case> cases = {
        {2, 1, "F = G", "XFCOMP(R", "NXAEQ"}, {2, 0, "F = G", "YFCOMP(R", "NYAEQ"},
        {2, 1, "H = A", "XLCOMP(R", "NXAEQ"}, {4, 1, "A = B", "COMP(J", "NJEQ"},
        {4, 0, "A = B", "COMP(K", "NKEQ"},    {0, 1, "A = B", "COMP(J", "NJEQ"},
    };
    for (const Case& c : cases) {
        block = c.block;
        file = c.file;
        const std::string code = Condition(c.condition, 1);
        EXPECT_NE(code.find(c.compare), std::string::npos) << code;
        EXPECT_EQ(name, c.name) << c.condition;
    }
    // File is still 1 from the last row. Block 4 compared the type 3 variables above but refuses
    // the type 5 ones, and block 1 refuses even type 3.
    block = 4;
    EXPECT_EQ(Fails("F = G"), 1);
    block = 1;
    EXPECT_EQ(Fails("A = B"), 1);
}

TEST_F(TigerConditions, ConstantConditionsMakeNoCode) {
    struct Case {
        const char* condition;
        int whenFalse, jump;
    };
    // The jump result says whether the jump would be taken: 3 = 4 is false, so whenFalse 1 gives
    // 1, and 3 = 3 is true, so whenFalse 0 gives 1 as well. 3 < 5 with whenFalse 1 falls through
    // and gives 0.
    for (const Case& c : {Case{"3 < 5", 1, 0}, Case{"3 = 4", 1, 1}, Case{"3 = 3", 0, 1}, Case{"7 # 10", 1, 1},
                          Case{"(3 = 3) & (4 = 5)", 1, 1}, Case{"(3 = 4) | (4 = 4)", 0, 1}}) {
        EXPECT_EQ(Condition(c.condition, c.whenFalse), "") << c.condition;
        EXPECT_EQ(constant, 1) << c.condition;
        EXPECT_EQ(jump, c.jump) << c.condition;
    }
}

TEST_F(TigerConditions, AndAndOrChainJumps) {
    // Collects the jump targets in code order, reading from behind "JUMP " to the next blank. That
    // fits "JUMP LBL (NP)" but not the unconditional "JUMP LBL(NP)", which is therefore looked up
    // as whole text further down.
    auto jumps = [](const std::string& code) {
        std::vector<std::string> out;
        for (size_t at = code.find("JUMP "); at != std::string::npos; at = code.find("JUMP ", at + 1))
            out.push_back(code.substr(at + 5, code.find(' ', at + 5) - at - 5));
        return out;
    };
    // Either side being false settles an AND, so both parts jump straight to LBL.
    std::string code = Condition("(A=B)&(C=D)", 1);
    EXPECT_EQ(jumps(code), (std::vector<std::string>{"LBL", "LBL"}));
    // Here LBL is wanted only if both parts hold. A false left part must skip the right one, so it
    // jumps to an internal label that closes the code, and only the right part jumps to LBL.
    code = Condition("(A=B)&(C=D)", 0);
    const std::vector<std::string> j = jumps(code);
    // An ASSERT, because the lines below index both elements.
    ASSERT_EQ(j.size(), 2u);
    EXPECT_NE(j[0], "LBL");
    EXPECT_EQ(j[1], "LBL");
    EXPECT_TRUE(code.size() > j[0].size() && code.substr(code.size() - j[0].size() - 2) == j[0] + ":\n");
    // The right part never jumps: only the left with its skip label.
    code = Condition("(A=B)|(3=3)", 1);
    EXPECT_EQ(jumps(code).size(), 1u);
    EXPECT_NE(code.find("IF XAEQ, JUMP MASPRUNGINTERN"), std::string::npos);
    // It always jumps: an unconditional jump follows the left part.
    code = Condition("(A=B)&(3=4)", 1);
    EXPECT_NE(code.find("JUMP LBL(NP);;\n"), std::string::npos);
    // Three jumps: a true A=B skips ahead to E=A, while a false C=D and a false E=A both go to
    // LBL.
    code = Condition("((A=B)|(C=D))&(E=A)", 1);
    EXPECT_EQ(jumps(code).size(), 3u);
}

TEST_F(TigerConditions, MalformedConditionsAreRefused) {
    struct Case {
        const char* condition;
        int error;
    };
    // Parts of a chain need their own parentheses: A=B&C=D gives 11, although (A=B)&(C=D) compiles
    // in the test above.
    for (const Case& c : {Case{"A=B=C", 38}, Case{"A=B&C=D", 11}, Case{"(A=B)X&(C=D)", 38}, Case{"A B", 37},
                          Case{"(A=B", 11}, Case{"A=B)", 39}, Case{"A =", 8}, Case{"A =< B", 37}}) {
        EXPECT_EQ(Fails(c.condition), c.error) << c.condition;
    }
    // & inside a single comparison is an operator of the right side.
    EXPECT_EQ(Fails("A=B&C"), -1);
}

TEST_F(TigerConditions, EachSideReportsAsFromItsTypeAndItsCompile) {
    g_VariableMap_tiger["Q"] = "@IGA@2Q";
    // Of two faulty sides the right one is named.
    EXPECT_EQ(Fails("ZZ = Q"), 12);
    // 10 is the error for an undeclared name, here ZZ on the right, so the 12 of the check before
    // belongs to Q.
    EXPECT_EQ(Fails("Q = ZZ"), 10);
    // A warning of a side comes out once for its type and once for its compare,
    // also when the other side is FLOAT and the right side compiles again.
    struct Case {
        const char* condition;
        int warnings;
    };
    for (const Case& c : {Case{"A = B", 0}, Case{"A/-B = C", 2}, Case{"C = A/-B", 2}, Case{"A/-B = C/-D", 4},
                          Case{"F = A/-B", 2}, Case{"A/-B = F", 2}}) {
        // Messages pile up over the cases, so only the growth is compared. A/-B warns twice per
        // compile, and with such a quotient on both sides the count is 4.
        const size_t before = MainFrame().Messages().size();
        Condition(c.condition, 1);
        EXPECT_EQ(MainFrame().Messages().size() - before, static_cast<size_t>(c.warnings)) << c.condition;
    }
}

} // namespace
