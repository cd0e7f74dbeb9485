// INC and DEC on the register of the value, and the converter parameter
// tests, which report every fault under their own number and make no code.
#include "tiger/front/front_state.h"
#include "tiger/program.h"
#include "tiger/tests/stmt/stmt_fixture.h"

namespace {

// Checks single calls by comparing the assembly text or the error number that comes back. The
// stepping test hands StepByOne_tiger a register description built by Value, so no statement has
// to be parsed, while the converter test sends whole lines through statement prototypes. Both rely
// on the shared register allocator, whose remembered values decide what later calls in the same
// test write.
CParaOpt_tiger Value(const std::string& reg, int compute, int firstFile) {
    CParaOpt_tiger value;
    value.m_Register = reg;
    value.m_Compute = compute;
    value.m_FirstFile = firstFile;
    return value;
}

TEST_F(TigerStatements, IncAndDecStepTheRegisterByOne) {
    EXPECT_EQ(StepByOne_tiger(Value("XR5", 1, 1), 3, true), "XR5 = INC R5;;\n");
    EXPECT_EQ(StepByOne_tiger(Value("XR5", 1, 1), 3, false), "XR5 = DEC R5;;\n");
    EXPECT_EQ(StepByOne_tiger(Value("YR7:6", 1, 0), 8, true), "YR7:6 = INC R7:6;;\n");
    // With m_Compute 0 the integer form is expected even for type 5, the type that makes FXR5 add
    // a loaded float constant.
    EXPECT_EQ(StepByOne_tiger(Value("J3", 0, 1), 5, true), "J3 = J3 + 1;;\n");
    EXPECT_EQ(StepByOne_tiger(Value("K3", 0, 0), 3, false), "K3 = K3 - 1;;\n");
    // The float 1 is loaded once while a register keeps it.
    const std::string first = StepByOne_tiger(Value("FXR5", 1, 1), 5, true);
    // Must follow the first call directly: the constant is still in its register, so the text
    // shrinks to one line that starts with the addition.
    const std::string second = StepByOne_tiger(Value("FXR5", 1, 1), 5, true);
    EXPECT_NE(first.find(" = 03f800000;;\n"), std::string::npos) << first;
    EXPECT_EQ(second.rfind("FXR5 = R5 + R", 0), 0u) << second;
    EXPECT_EQ(second.find('\n'), second.size() - 1);
    const std::string pair = StepByOne_tiger(Value("FXR5:4", 1, 1), 7, false);
    EXPECT_NE(pair.find(":"), std::string::npos);
    EXPECT_NE(pair.find("FXR5:4 = R5:4 - R"), std::string::npos) << pair;
    EXPECT_EQ(ErrorOf([] { StepByOne_tiger(Value("XR5", 1, 1), 6, true); }), 1);
    // A remembered constant must not hold its register, so all 16 count as free again.
    EXPECT_EQ(Alloc().CountFreeRegisters(1, 1), 16);
}

TEST_F(TigerStatements, ConverterParameterTestsReportTheirOwnNumbers) {
    CAD_TEST_AD_PARA_ARRAY_tiger array;
    CAD_TEST_AD_PARA_L_VALUE_tiger value;
    CAD_TEST_AD_PARA_NORMAL_tiger normal;
    g_VariableMap_tiger["Q"] = "@IGD@2@Q";
    g_VariableMap_tiger["R"] = "@IGT@2@R";
    struct Case {
        Ctocken_tiger* g;
        const char* line;
        int error;
    };
    for (const Case& c :
         {Case{&value, "AD_TEST_AD_PARA_L_VALUE 5", 65}, Case{&array, "AD_TEST_AD_PARA_ARRAY 5", 66},
          Case{&normal, "AD_TEST_AD_PARA_NORMAL UNDECLARED", 67},
          Case{&normal, "AD_TEST_AD_PARA_NORMAL Q[1]", 92},
          Case{&normal, "AD_TEST_AD_PARA_NORMAL R[1][2]", 92},
          Case{&normal, "AD_TEST_AD_PARA_NORMAL Q[1]+1", 67}}) {
        // A throwing Run never reaches the assignment, so this marker survives and shows that no
        // text was returned.
        std::string code = "unset";
        EXPECT_EQ(ErrorOf([&] { code = Run(*c.g, c.line); }), c.error) << c.line;
        // Argument records may be left over only when the run threw; they are dropped below so
        // that the next case starts empty.
        EXPECT_TRUE(args.empty() || code == "unset");
        args.clear();
    }
    // Caching is on again after a failed test.
    Alloc().SetRegisterValue("@ILN@2@A", "XR5", 3);
    EXPECT_NE(Alloc().FindCachedVariable("@ILN@2@A", 3), 0);
    // The line that reported 65 above now gives -1, meaning no error, so skipping has to take
    // effect before the argument is judged.
    g_SkipCodeGeneration_tiger = 1;
    EXPECT_EQ(Fails(value, "AD_TEST_AD_PARA_L_VALUE 5"), -1);
    EXPECT_TRUE(args.empty());
}

} // namespace
