// The call of a library routine: the saves around it, its label per section
// and priority, the marks for the linking and the checks of its arguments.
#include "build_settings.h"
#include "tiger/expr/data_types.h"
#include "tiger/expr/expr_state.h"
#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/lib/library.h"
#include "tiger/program.h"
#include "tiger/regs/regs_state.h"
#include "tiger/tests/lib/lib_test.h"
#include "tiger/tests/tiger_state_test.h"

#include <gtest/gtest.h>

namespace {

// The fixture sets up one library holding a procedure and a function, both with a HIGH and a LOW
// variant, and lists the function as a callee of the procedure. Tests set globals or add a
// parameter, produce a call as text and compare that text, the calledInSection marks or the error
// number.
class TigerLibraryCall : public TigerStateTest {
protected:
    void SetUp() override {
        StartState(1);
        // Section 3 gives the suffix EVENT in the expected labels, and J30 is the register that
        // the push text of the last test steps by 4.
        g_CurrentSection_tiger = 3;
        g_Stack2Pointer_tiger = "J30";
        library = new CLibrary_tiger;
        g_ImportedLibraries_tiger.push_back(library);
        library->procedures.push_back(std::make_unique<CLibProcedure_tiger>("FILTER", 0, 0x6000));
        filter = library->procedures.back().get();
        library->functions.push_back(std::make_unique<CLibFunction_tiger>("MEAN", 0, 3, 0x6000));
        mean = library->functions.back().get();
        // The result registers differ per variant, so a move out of YR15 shows that the LOW one
        // was used. The callee name lets a call of FILTER mark MEAN as well.
        for (bool h : {true, false}) {
            mean->Set(h).resultRegister = h ? "YR29" : "YR15";
            filter->Set(h).calleeNames = {"MEAN"};
        }
    }
    void TearDown() override {
        g_BuildingLibrary_tiger = 0;
        EndState();
    }
    // An empty reg means the argument is passed in memory, so inRegister becomes 0.
    void Parameter(CLibObject_tiger& r, bool high, int dataType, int byValue, int isArray,
                   const std::string& reg) {
        auto p = std::make_unique<CLibParameter_tiger>("P", 1, dataType, byValue, isArray, 0, 0, -4);
        p->inRegister = reg.empty() ? 0 : 1;
        p->registerName = reg;
        r.Set(high).parameters.push_back(std::move(p));
    }
    std::string Call(const std::string& line) {
        ArgumentList_tiger args;
        return filter->EvaluateArguments(line, args) + filter->Generate(line, args);
    }
    CLibrary_tiger* library = nullptr;
    // Both pointers only observe: the library's unique_ptrs own the objects, and growth of those
    // vectors moves the owners, not the objects.
    CLibProcedure_tiger* filter = nullptr;
    CLibFunction_tiger* mean = nullptr;
};

// J4 is both claimed and the parameter's register, so it needs a save before 5 can be loaded. The
// restores run in reverse: J4 and CJMP are saved, then CJMP and J4 come back.
TEST_F(TigerLibraryCall, TheCallIsFramedBySavesOfLiveRegistersAndCjmp) {
    Parameter(*filter, true, 3, 1, 0, "J4");
    g_TigerRegisterAllocator->ClaimRegister("J4");
    g_TigerRegisterAllocator->ReserveCjmp();
    const std::string code = Call("FILTER(5)");
    const std::string saves = "@ILN@2@@TempInt1;\n.V_ALLIGN(4,2);;\n[J29 + @ILN@2@@TempInt1] = J4;;\n"
                              "@ILN@2@@TempInt2;\n.V_ALLIGN(4,2);;\n[J29 + @ILN@2@@TempInt2] = CJMP;;\n";
    ASSERT_EQ(code.substr(0, saves.size()), saves) << code;
    const std::string tail = "CALL @CALL@LIBPROC@FILTERHIGH_EVENT(NP);;\nCJMP = [J29 + @ILN@2@@TempInt2];;\n"
                             "J4 = [J29 + @ILN@2@@TempInt1];;\n";
    // Without this guard a short text would make the unsigned subtraction below wrap and substr
    // throw. The sum also keeps the two matched pieces from overlapping.
    ASSERT_GE(code.size(), saves.size() + tail.size());
    EXPECT_EQ(code.substr(code.size() - tail.size()), tail) << code;
    EXPECT_EQ(filter->high.calledInSection[3], 1);
    // MEAN is marked through the callee list of FILTER, and only in the priority of the call.
    EXPECT_EQ(mean->high.calledInSection[3], 1);
    EXPECT_EQ(mean->low.calledInSection[3], 0);
}

TEST_F(TigerLibraryCall, LabelsNameTheSectionAndPriorityOrNothing) {
    g_HighPriorityProcess = 0;
    g_CurrentSection_tiger = 2;
    ArgumentList_tiger args;
    std::string code = mean->Generate("MEAN()", "YR3", 1, 0, args);
    EXPECT_NE(code.find("CALL @CALL@LIB@MEANLOW_INIT(NP);;\nYR3 = YR15;;\n"), std::string::npos) << code;
    EXPECT_EQ(mean->low.calledInSection[2], 1);
    // The destination is the result register: no move.
    code = mean->Generate("MEAN()", "YR15", 1, 0, args);
    EXPECT_EQ(code.find("YR15 = YR15"), std::string::npos);
    g_BuildingLibrary_tiger = 1;
    // Section 0 is accepted here and leaves nothing after the underscore: MEANLOW_ instead of
    // MEANLOW_INIT.
    g_CurrentSection_tiger = 0;
    code = mean->Generate("MEAN()", "YR15", 1, 0, args);
    EXPECT_NE(code.find("CALL @CALL@LIB@MEANLOW_(NP);;\n"), std::string::npos) << code;
    EXPECT_EQ(mean->low.calledInSection[0], 1);
    // Outside a library build a call needs a section.
    g_BuildingLibrary_tiger = 0;
    EXPECT_EQ(LibErrorOf([&] { mean->Generate("MEAN()", "YR15", 1, 0, args); }), 1);
    g_CurrentSection_tiger = 5;
    EXPECT_EQ(LibErrorOf([&] { Call("FILTER"); }), 1);
    // In a constant-false IF a sub call is nothing at all.
    g_CurrentSection_tiger = 3;
    g_SkipCodeGeneration_tiger = 1;
    EXPECT_EQ(Call("FILTER"), "");
    // Still 0, because the earlier FILTER call ended in an error under section 5 and this one was
    // skipped.
    EXPECT_EQ(filter->high.calledInSection[3], 0);
}

TEST_F(TigerLibraryCall, ArgumentsAreChecked) {
    // A name is known through its entry in this map; NOPE has none. Its error depends on the
    // parameter and the index: 10 for a plain reference, 5 for an array without an index, 91 with
    // one.
    g_VariableMap_tiger["F"] = "@FLN@2@F";
    g_VariableMap_tiger["I"] = "@ILA@2@I";
    g_VariableMap_tiger["DATA"] = "@IGA@0@DATA";
    struct Row {
        int dataType, byValue, isArray;
        const char* line;
        int error;
    } rows[] = {
        {3, 0, 0, "FILTER(5)", 65},    {3, 0, 0, "FILTER(F)", 72},       {3, 0, 1, "FILTER(I[2])", 91},
        {7, 0, 1, "FILTER(F[2])", 91}, {7, 0, 1, "FILTER(F)", 66},       {7, 0, 1, "FILTER(NOPE)", 5},
        {3, 0, 0, "FILTER(NOPE)", 10}, {3, 0, 1, "FILTER(NOPE[2])", 91}, {3, 0, 1, "FILTER(DATA[3][1])", 91},
        {3, 1, 0, "FILTER 5", 8},      {3, 1, 0, "FILTER(1, 2)", 49},    {6, 1, 0, "FILTER(1)", 1},
    };
    for (const Row& r : rows) {
        // Parameters accumulate, so each row must start from an empty list to be checked against
        // its own one.
        filter->high.parameters.clear();
        Parameter(*filter, true, r.dataType, r.byValue, r.isArray, "K15");
        EXPECT_EQ(LibErrorOf([&] { Call(r.line); }), r.error) << r.line;
    }
}

// V lives in a register but is passed by reference, which needs an address. Its value is stored to
// a temporary, the push follows, and after the call the register is reloaded, so a change made by
// the routine reaches V.
TEST_F(TigerLibraryCall, AVariableInABoundRegisterGoesThroughATransferTemporary) {
    g_VariableMap_tiger["V"] = "@ILN@2@V";
    g_TigerRegisterAllocator->LockRegisterToVariable("J5", "@ILN@2@V", 3);
    std::string bound;
    ASSERT_TRUE(IsBoundToRegister_tiger("V", bound));
    // Passed in memory: the temporary's address is pushed like any other.
    Parameter(*filter, true, 3, 0, 0, "");
    const std::string code = Call("FILTER(V)");
    const size_t store = code.find("[J29 + @ILN@2@@TempUebergabeIntV] = " + bound + ";;\n");
    const size_t push = code.find("[ J30 += 4] = ");
    const size_t call = code.find("CALL @CALL@LIBPROC@FILTERHIGH_EVENT(NP);;\n");
    const size_t back = code.find(bound + " = [J29 + @ILN@2@@TempUebergabeIntV];;\n");
    // npos is the largest size_t, so a missing piece breaks the chain store < push < call < back
    // once back is known to be found.
    EXPECT_NE(store, std::string::npos) << code;
    EXPECT_LT(store, push) << code;
    EXPECT_LT(push, call) << code;
    EXPECT_NE(back, std::string::npos) << code;
    EXPECT_LT(call, back) << code;
}

} // namespace
