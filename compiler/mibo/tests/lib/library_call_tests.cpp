// The code of LIB_SUB calls on the instruction list: the stack-pointer
// set-up, the argument slots, the frame of a call inside a library routine
// and the use marks, with the expression compiler itself.
#include "mibo/emit/emit_state.h"
#include "mibo/front/front_state.h"
#include "mibo/lib/lib_state.h"
#include "mibo/lib/library_call.h"
#include "mibo/state.h"
#include "mibo/stmt/expression_services.h"
#include "mibo/stmt/stmt_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "compiler_state.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

class MiboLibraryCall : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCompilerState_mibo();
        g_VariableMap_mibo["X"] = "@IGN@2@X";
        g_CurrentSection_mibo = 3;
        auto library = std::make_unique<CLibrary_mibo>();
        auto sub = std::make_unique<CLibProcedure_mibo>("SETP");
        for (bool high : {true, false}) {
            auto& v = sub->record.Variant(high);
            v.parameters.push_back(std::make_unique<CLibParameter_mibo>("A", 1, 3, 1, 0, 0, 0, 1));
            v.parameters.push_back(std::make_unique<CLibParameter_mibo>("B", 2, 3, 0, 0, 0, 0, 2));
            v.ownStackWords = 0x1c;
        }
        sub->use.highCalls = {"HELPER"};
        sub->use.lowCalls = {"HELPER"};
        library->procedures.push_back(std::move(sub));
        library->procedures.push_back(std::make_unique<CLibProcedure_mibo>("HELPER"));
        library->functions.push_back(std::make_unique<CLibFunction_mibo>("HELPER"));
        g_ImportedLibraries_mibo.push_back(std::move(library));
    }
    void TearDown() override {
        InstalledExpressionServices_mibo() = DefaultExpressionServices_mibo();
        ResetCompilerState_mibo();
        ResetCoreState();
    }
    CLibrary_mibo& Library() { return *g_ImportedLibraries_mibo[0]; }
    // The code of one call, each on a list of its own, or "error n".
    Lines Run(const std::string& line) {
        code.clear();
        g_InstructionStack =
            std::make_unique<CAnweisungStack_mibo>(CAnweisungStack_mibo::SearchDepthForLevel(0));
        g_InstructionStack->SetOutput(&code);
        try {
            Library().procedures[0]->Generate(line);
            g_InstructionStack->FlushInstructions();
        } catch (const CCompilerexception& e) {
            return {"error " + std::to_string(e.m_ErrorNumber)};
        }
        return code;
    }
    LineArray_mibo code;
};

// The call only notes that the frame must load the stack pointer.
TEST_F(MiboLibraryCall, AProgramNotesTheStackPointerAndFillsTheSlots) {
    g_HighPriorityProcess = 1;
    const Lines expected = {
        "LDC 06", "ADDS 01", "STI", "LDC @IGN@2@X", "ADDS 02", "STI", "CALL @CALL@LIBPROC@SETPHIGH_"};
    EXPECT_EQ(g_StackPointerLoaded_mibo, 0);
    EXPECT_EQ(Run("SETP(5+1, X)"), expected);
    EXPECT_EQ(g_StackPointerLoaded_mibo, 1);
    const Lines later = {
        "LDC 01", "ADDS 01", "STI", "LDC @IGN@2@X", "ADDS 02", "STI", "CALL @CALL@LIBPROC@SETPHIGH_"};
    EXPECT_EQ(Run("SETP(1, X)"), later);
    // The routine and the first HELPER (the procedure) are marked high only.
    EXPECT_EQ(Library().procedures[0]->use.usedInHigh, 1);
    EXPECT_EQ(Library().procedures[0]->use.usedInLow, 0);
    EXPECT_EQ(Library().procedures[1]->use.usedInHigh, 1);
    EXPECT_EQ(Library().functions[0]->use.usedInHigh, 0);
}

// The callee's frame goes above the caller's whole frame, whose size the
// layout knows: until then the offsets name it.
TEST_F(MiboLibraryCall, InsideALibraryRoutineTheCallMovesTheStackPointer) {
    g_HighPriorityProcess = 0;
    g_StackLocalsMode_mibo = 1;
    const Lines expected = {"LDC 02",
                            "ADDS @@CALLER_FRAME+01",
                            "STI",
                            "LDC @IGN@2@X",
                            "ADDS @@CALLER_FRAME+02",
                            "STI",
                            "ADDS @@CALLER_FRAME",
                            "STREG 200",
                            "CALL @CALL@LIBPROC@SETPLOW_",
                            "ADDS -@@CALLER_FRAME",
                            "STREG 200"};
    const Lines code = Run("SETP(2,X)");
    EXPECT_EQ(code, expected);
    EXPECT_EQ(g_StackPointerLoaded_mibo, 0);
    EXPECT_EQ(Library().procedures[1]->use.usedInLow, 1);
    const Lines laidOut = {"LDC 02",       "ADDS 01d",  "STI",
                           "LDC @IGN@2@X", "ADDS 01e",  "STI",
                           "ADDS 01c",     "STREG 200", "CALL @CALL@LIBPROC@SETPLOW_",
                           "ADDS -01c",    "STREG 200"};
    Lines resolved;
    for (const std::string& line : code)
        resolved.push_back(ResolveCallerFrame_mibo(line, 0x1c));
    EXPECT_EQ(resolved, laidOut);
    EXPECT_EQ(ResolveCallerFrame_mibo("ADDS @@CALLER_FRAME+0A", 3), "ADDS 0d");
}

TEST_F(MiboLibraryCall, BadCallsAreRefusedAndDeadBranchesEmitNothing) {
    const struct {
        const char* line;
        int error;
    } rows[] = {
        {"SETP(1, 5)", 65},
        {"SETP 1, X", 8},
        {"SETP(1)", 8},
        // The address code's own error for what is no variable.
        {"SETP(1, X, X)", 10},
        {"SETP(1, NOSUCH)", 10},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Run(r.line), Lines{"error " + std::to_string(r.error)}) << r.line;
    // A BYREF FLOAT parameter takes no integer variable.
    auto& b = *Library().procedures[0]->record.lowVariant.parameters[1];
    b.dataType = 7;
    EXPECT_EQ(Run("SETP(1, X)"), Lines{"error 72"});
    b.dataType = 3;
    g_CurrentSection_mibo = 5;
    EXPECT_EQ(Run("SETP(1, X)"), Lines{"error 1"});
    g_CurrentSection_mibo = 3;
    for (auto& p : Library().procedures)
        p->use.usedInHigh = p->use.usedInLow = 0;
    g_SkipCodeGeneration_mibo = 1;
    EXPECT_EQ(Run("SETP(1, X)"), Lines{});
    EXPECT_EQ(Library().procedures[0]->use.usedInLow, 0);
    EXPECT_EQ(Library().procedures[1]->use.usedInLow, 0);
}

// A LIB_FUNCTION inside an expression: computed ahead into a temporary,
// never folded, the constant-false branch no concern of its.
TEST_F(MiboLibraryCall, AFunctionIsCalledAheadOfItsExpression) {
    auto& twice = *Library().functions[0];
    for (bool high : {true, false}) {
        twice.record.Variant(high).parameters.push_back(
            std::make_unique<CLibParameter_mibo>("A", 1, 3, 1, 0, 0, 0, 2));
        twice.record.Variant(high).ownStackWords = 0x1c;
    }
    ASSERT_TRUE(g_FunctionMap_mibo.Lend("HELPER", &twice));
    g_HighPriorityProcess = 1;
    code.clear();
    g_InstructionStack = std::make_unique<CAnweisungStack_mibo>(CAnweisungStack_mibo::SearchDepthForLevel(0));
    g_InstructionStack->SetOutput(&code);
    CompileStatementValue_mibo("1+HELPER(2+3)", 0x9001);
    g_InstructionStack->FlushInstructions();
    const Lines expected = {"LDC 05",
                            "ADDS 02",
                            "STI",
                            "CALL @CALL@LIB@HELPERHIGH_",
                            "@ILN@2_0_@@TempInt1",
                            "STI @ILN@2_0_@@TempInt1",
                            "LDI @ILN@2_0_@@TempInt1",
                            "LDC 01",
                            "ADD"};
    EXPECT_EQ(code, expected);
    EXPECT_EQ(twice.use.usedInHigh, 1);
    EXPECT_EQ(twice.use.usedInLow, 0);
    ArgumentList_mibo arguments;
    twice.ParseArguments("HELPER(1)", arguments);
    EXPECT_TRUE(arguments.empty());
    EXPECT_EQ(twice.AreArgumentsConstant(arguments), 0);
    EXPECT_EQ(twice.StackDepth(arguments), 4);
    // Inside a library routine, and in a dead branch too: a function has no such test.
    g_HighPriorityProcess = 0;
    g_StackLocalsMode_mibo = 1;
    g_SkipCodeGeneration_mibo = 1;
    code.clear();
    twice.Generate("HELPER(7)", arguments);
    g_InstructionStack->FlushInstructions();
    const Lines framed = {"LDC 07",
                          "ADDS @@CALLER_FRAME+02",
                          "STI",
                          "ADDS @@CALLER_FRAME",
                          "STREG 200",
                          "CALL @CALL@LIB@HELPERLOW_",
                          "ADDS -@@CALLER_FRAME",
                          "STREG 200"};
    EXPECT_EQ(code, framed);
    g_FunctionMap_mibo.Withdraw("HELPER", &twice);
}

} // namespace
