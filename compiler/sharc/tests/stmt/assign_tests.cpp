// The assignment statement: errors, the timer reload of the delay variables,
// the address code of string and double targets, the double warning.
#include "compiler_state.h"
#include "sharc/tests/stmt/stmt_fixture.h"

namespace {

// Each test fills the compiler's global tables with variables, compiles single assignments through
// Gen or ErrorOf, and checks the text, the error number or the state left behind. The map values,
// such as "@ILA@LDA", are the names that the generated code and the array table use.
class AssignTest : public StmtTest {};

TEST_F(AssignTest, RejectsMalformedAssignments) {
    DeclareInt("A");
    DeclareInt("B");
    DeclareInt("GLOBALDELAY");
    DeclareInt("PROCESSDELAY");
    g_VariableMap["L"] = "@LLN@LDL"; // LONG
    // A second assignment or comparison operator gives 48, a missing side 8 and the undeclared X
    // 10. Constant delays of 0, -5 and 0.5 are all refused with 6.
    const struct {
        const char* line;
        int error;
    } cases[] = {
        {"A = B = 1", 48},
        {"A = B <= 1", 48},
        {"A =", 8},
        {"= 5", 8},
        {"A", 8},
        {"X = 1", 10},
        {"GLOBALDELAY = 0", 6},
        {"GLOBALDELAY = -5", 6},
        {"PROCESSDELAY = 0.5", 6},
        {"L = 1", 8},
        {"", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf<Cgleicht_adsp>(c.line), c.error) << c.line;
    DeclareInt("N");
    EXPECT_EQ(ErrorOf<Cgleicht_adsp>("GLOBALDELAY = N"), 0); // a run-time delay is not checked here
}

TEST_F(AssignTest, BlanksAnywhereAreIgnored) {
    g_VariableMap["A"] = "@ILA@LDA";
    // The dimension is filed under the mapped name, not under "A".
    g_ArrayDimensions["@ILA@LDA"] = "10";
    DeclareInt("B");
    // The two spellings are compared with each other, so the test stays valid when the generated
    // code itself changes.
    EXPECT_EQ(Gen<Cgleicht_adsp>("A [ 3 ] = B + 1"), Gen<Cgleicht_adsp>("A[3]=B+1"));
    EXPECT_TRUE(PoolIsEmpty());
}

// Builds the expected reload text: v holds the delay, s1 and s2 are scratch registers. The new
// count is TCOUNT - (old TPERIOD - v) - 6, and 6 is used instead when that is zero or less. In
// decimal, with v = 999, an old period of 1999 and a count of 1500, s1 is 1000 and TCOUNT becomes
// 494. With shift set, the delay is doubled before 1 is subtracted.
std::string TimerLines(const std::string& v, const std::string& s1, const std::string& s2,
                       const std::string& skip, bool shift) {
    std::string t;
    if (shift) t += v + " = LSHIFT " + v + " BY 1;\n";
    t += v + " = " + v + " - 1;\n";
    t += "BIT TST USTAT1 80000000;\n";
    t += "IF TF JUMPR(PC , " + skip + " ) ;\n";
    t += s1 + " = TPERIOD;\n" + s1 + " = " + s1 + " - " + v + ";\n";
    t += s2 + " = TCOUNT;\n" + s2 + " = " + s2 + " - " + s1 + ";\n";
    t += s1 + " = 6;\n" + s2 + " = " + s2 + " - " + s1 + ";\n";
    t += "IF LE " + s2 + " = " + s1 + ";\n";
    t += "TCOUNT = " + s2 + ";\n" + "TPERIOD = " + v + ";\n" + skip + ": ;\n";
    return t;
}

TEST_F(AssignTest, DelayOfHighPriorityEventReloadsTheTimer) {
    DeclareInt("GLOBALDELAY");
    DeclareInt("PROCESSDELAY");
    g_HighPriorityProcess = 1;
    for (int processor : {21062, 21160}) {
        // Reset on each pass so that both processors draw the label MASPRUNGINTERN4.
        g_InternalLabelCounter = 4;
        const std::string text = Gen<Cgleicht_adsp>("GLOBALDELAY = 1000", processor);
        // Only the tail is compared; the code in front of the reload is left open.
        EXPECT_TRUE(EndsWith(text, TimerLines("R0", "R1", "R2", "MASPRUNGINTERN4", processor == 21160)))
            << processor << "\n"
            << text;
        EXPECT_TRUE(PoolIsEmpty());
    }
    // INIT, LOWINIT and low priority: only the store.
    g_InInitPart = 1;
    // The priority is still high here, so the init flag alone must suppress the reload. It is
    // cleared again before the priority is tested.
    EXPECT_EQ(Gen<Cgleicht_adsp>("PROCESSDELAY = 1000").find("TPERIOD"), std::string::npos);
    g_InInitPart = 0;
    g_HighPriorityProcess = 0;
    EXPECT_EQ(Gen<Cgleicht_adsp>("PROCESSDELAY = 1000").find("TPERIOD"), std::string::npos);
}

TEST_F(AssignTest, MappedTargetKeepsItsRegister) {
    DeclareInt("A");
    MapVariableToRegister_adsp("A", "R5");
    Gen<Cgleicht_adsp>("A = 3");
    // R5 belongs to the variable and must outlive the statement, while the scratch register R0 has
    // to be back in the pool.
    EXPECT_FALSE(IsRegisterFree_adsp("R5"));
    EXPECT_TRUE(IsRegisterFree_adsp("R0"));
}

TEST_F(AssignTest, StringTargetsGetTheirLengthWordAddress) {
    g_VariableMap["S"] = "@SLN@LDS";   // local string, DM_LOCAL
    g_VariableMap["SE"] = "@SLN@EDSE"; // local string, DRAM_EXTERN
    g_VariableMap["P"] = "@SRN@UDP";   // routine parameter in memory class U
    g_VariableMap["T"] = "@SLN@LDT";
    // The generated address is stepped past the symbol: by one on the 21062, by two for the
    // external string on the 21160. For the parameter P the code decides at run time, adding the
    // second step when the address is at least 10800000.
    const struct {
        const char* line;
        int processor;
        const char* prefix;
        int external, memoryU;
    } cases[] = {
        {"S = T", 21062, "R0 = I0;\nR1 = @SLN@LDS;\nR1 = R0 + R1;\nR1 = R1 +  1;\nI0 = R1;\n", 0, 0},
        {"SE = T", 21160,
         "R0 = I1;\nR1 = @SLN@EDSE;\nR1 = R0 + R1;\nR1 = R1 +  1;\nR1 = R1 +  1;\nI0 = R1;\n", 1, 0},
        {"SE = T", 21062, "R0 = I1;\nR1 = @SLN@EDSE;\nR1 = R0 + R1;\nR1 = R1 +  1;\nI0 = R1;\n", 0, 0},
        {"P = T", 21160,
         "R0 = DM( P , I0 );\nR0 = R0 + 1 ;\nR1 = 10800000;\nCOMP( R0 , R1 ) ;\nIF GE R0 = R0 + 1 ;\nI0 = "
         "R0;\n",
         0, 1},
    };
    for (const auto& c : cases) {
        const std::string text = Gen<Cgleicht_adsp>(c.line, c.processor);
        EXPECT_EQ(text.substr(0, std::string(c.prefix).size()), c.prefix) << c.line << " " << c.processor;
        // Both flags must be set afresh by each statement: the third line expects 0 right after
        // the second one left g_TargetExternal21160 at 1.
        EXPECT_EQ(g_TargetExternal21160, c.external) << c.line;
        EXPECT_EQ(g_TargetMemoryU21160, c.memoryU) << c.line;
        EXPECT_TRUE(g_StringAssignTarget.empty());
        EXPECT_TRUE(PoolIsEmpty());
    }
}

TEST_F(AssignTest, DoubleTargetsWarnEveryTime) {
    g_VariableMap["D"] = "@DLN@LDD";
    g_VariableMap["DG"] = "@DGN@LDDG";
    const std::string text = Gen<Cgleicht_adsp>("D = 1.5");
    // 47 is the length of the four expected lines (9 + 15 + 14 + 9), so only the address code is
    // compared.
    EXPECT_EQ(text.substr(0, 47), "R0 = I0;\nR1 = @DLN@LDD;\nR1 = R0 + R1;\nI0 = R1;\n");
    EXPECT_EQ(ErrorOf<Cgleicht_adsp>("DG = 1.5"), 1);
    // The assignment to DG fails with error 1 but still warns, which makes two warnings together
    // with the one for D.
    EXPECT_EQ(MainFrame().WarningCount(), 2);
    ASSERT_FALSE(MainFrame().Messages().empty());
    EXPECT_EQ(MainFrame().Messages().back().text, "Your are using Double they are very slow!");
    g_ExprState_adsp.languageEnglish = 0;
    Gen<Cgleicht_adsp>("D = 2");
    EXPECT_EQ(MainFrame().Messages().back().text, "Es werden Double benutzt. Double sind sehr langsam!");
}

} // namespace
