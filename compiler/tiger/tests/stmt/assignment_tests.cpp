// The "=" statement end to end: value load, address set-up, conversion and
// store, the delays of processes, and the errors of its lines.
#include "tiger/expr/expr_state.h"
#include "tiger/expr/store.h"
#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/regs_state.h"
#include "tiger/stmt/assignment.h"

#include "build_settings.h"
#include "compile_error.h"
#include "tests/test_support.h"
#include "tiger/program.h"
#include "tiger/tests/tiger_state_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture that compiles single assignment lines against hand-made global state. SetUp must fill
// the maps after StartState, and the register cache carries over from one Assign to the next
// within a test.
class TigerAssignment : public TigerStateTest {
protected:
    void SetUp() override {
        StartState(0);
        g_ProcessNumber_tiger = 2;
        g_CurrentSection_tiger = 3;
        // Maps each source name to the tagged name the code generator prints. The letters decide
        // the form the tests expect: an L in second place is addressed from J29, a G from j31, and
        // an R goes through a slot at J30. The 2 matches the process number set above.
        g_VariableMap_tiger = {{"A", "@ILN@2@A"},
                               {"B", "@ILN@2@B"},
                               {"F", "@KLN@2@F"},
                               {"E", "@FLN@2@E"},
                               {"H", "@HLN@2@H"},
                               {"D", "@DLN@2@D"},
                               {"G", "@IGN@2@G"},
                               {"PAR", "@IGA@2@PAR"},
                               {"FPAR", "@FGA@2@FPAR"},
                               {"ARR", "@ILA@2@ARR"},
                               {"EARR", "@FLA@2@EARR"},
                               {"PAR_1", "@IGN@2@PAR_1"},
                               {"PROCESSDELAY", "@IGN@2@PROCESSDELAY"},
                               {"PROZESS3_DELAY", "@IGN@2@PROZESS3_DELAY"},
                               {"PROZESS2_DELAY", "@IGN@2@PROZESS2_DELAY"},
                               {"R", "@IRN@2@R"},
                               {"RA", "@IRA@2@RA"},
                               {"GA", "@IGA@2@GA"}};
        // Dimensions are keyed by the tagged name, not the source name. The bound of 10 is what
        // the Debug Mode test clamps to: 0a for ARR, 014 for EARR with its two words per element.
        g_ArrayDimensions_tiger = {{"@ILA@2@ARR", "10"}, {"@FLA@2@EARR", "10"}};
    }
    void TearDown() override { EndState(); }
    // The code of one assignment line, or "error n".
    std::string Assign(const std::string& line) {
        // A new statement object for each line, so whatever one line passes to the next lives in
        // the global state, above all in the allocator.
        Cgleicht_tiger g(0x6000);
        std::string code;
        const int error = ErrorOf([&] {
            ArgumentList_tiger arguments;
            try {
                code = g.EvaluateArguments(line, arguments);
                code += g.Generate(line, arguments);
            } catch (...) {
                // The records are released before the rethrow because the list goes out of scope
                // with the lambda. The rethrow is needed so that ErrorOf still sees the error
                // number.
                ReleaseArgumentRecords_tiger(arguments);
                throw;
            }
        });
        // ErrorOf gives a negative number when nothing was thrown, so zero would still be reported
        // as an error.
        return error >= 0 ? "error " + std::to_string(error) : code;
    }
    int FreeRegisters() const {
        // Sums the free registers over both compute blocks and both register files. Comparing the
        // sum before and after a line shows whether it gave back what it took.
        int n = 0;
        for (int compute = 0; compute < 2; ++compute)
            for (int file = 0; file < 2; ++file)
                n += g_TigerRegisterAllocator->CountFreeRegisters(compute, file);
        return n;
    }
};

// Each case: the line, the texts its code holds in this order (or the error).
struct Case {
    const char* line;
    std::vector<std::string> inOrder;
    // Text that must not occur anywhere in the code; null skips the check.
    const char* absent = nullptr;
};

// Each search starts behind the previous match, so pieces can't overlap or come in another order.
// The ASSERT leaves only this helper: the calling test goes on with its next check.
void ExpectInOrder(const std::string& code, const Case& c) {
    size_t at = 0;
    for (const std::string& piece : c.inOrder) {
        const size_t found = code.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "missing: " << piece << "\nin:\n" << code;
        at = found + piece.size();
    }
    if (c.absent) {
        // Searches the whole code from its start, not just the part behind the last piece.
        EXPECT_EQ(code.find(c.absent), std::string::npos) << code;
    }
}

TEST_F(TigerAssignment, StoresEachTargetKind) {
    // Offsets are printed in hex words. PAR[5] gives + 05, while FPAR[3] gives + 06 because its
    // elements take two words each. GA accepts the constant index 3 but refuses the variable index
    // B with error 1, whereas RA and ARR take B.
    const std::vector<Case> cases = {
        {"A = B + 1", {"[J29 + @ILN@2@B];;", "=R", "+R", ";;\n[J29 + @ILN@2@A] = XR"}},
        {"G = 7", {" = 07;;\n[j31 + @IGN@2@G] = "}},
        {"PAR[5] = A", {"[J31 + @IGA@2@PAR + 05] = "}},
        {"FPAR[3] = E", {"L[J31 + @FGA@2@FPAR + 06] = "}},
        {"E = F", {" = EXTD R", ";;\nL[J29 + @FLN@2@E] = "}},
        {"F = E", {" = SNGL R", ";;\n[J29 + @KLN@2@F] = "}},
        {"A = F", {" = FIX R", " (T);;\n[J29 + @ILN@2@A] = "}},
        // The high word of an INT64 carries the integer's sign.
        {"H = A", {"XR0 = [J29 + @ILN@2@A];;\nXR1 = ASHIFT R0 BY -1F;;\nL[J29 + @HLN@2@H] = XR1:0;;"}},
        {"ARR[I] = 1", {"error 10"}},
        // Reference variables: the address from the stack slot, then the store through it.
        {"R = 5", {" = [J30 + @IRN@2@R];;\n", "[J31 + J", "] = XR"}},
        {"RA[2] = 5", {" = [J30 + @IRA@2@RA];;\n", " + 02] = XR"}},
        {"RA[B] = 5", {" = [J30 + @IRA@2@RA];;\n", "[J29 + @ILN@2@B];;\n", "[J", " + J"}},
        {"GA[3] = 5", {"[J31 + @IGA@2@GA + 03] = "}},
        {"GA[B] = 5", {"error 1"}},
        {"ARR[B] = 1", {"[J29 + @ILN@2@B];;", "J29 + @ILA@2@ARR;;", "] = XR"}, "0C"},
        {"= 5", {"error 8"}},
        {"A = B + D", {"error 88"}},
        {"D = 1.5", {"error 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Counted anew for each line, so a leak is reported under the line that caused it. The
        // check covers the refused lines too: an error must also give its registers back.
        const int before = FreeRegisters();
        const std::string code = Assign(c.line);
        ExpectInOrder(code, c);
        EXPECT_EQ(FreeRegisters(), before);
        // Without this a later case could find its operand still in a register. RA[B] and ARR[B]
        // both expect to see B loaded from memory, and the second load would be missing.
        g_TigerRegisterAllocator->InvalidateCachedValues();
    }
    // A second A = B finds B still in its register: only the store.
    g_TigerRegisterAllocator->InvalidateCachedValues();
    // With the cache emptied just before, the first A = B has to load B, which gives the second
    // one something to reuse.
    EXPECT_NE(Assign("A = B").find("[J29 + @ILN@2@B]"), std::string::npos);
    const std::string again = Assign("A = B");
    EXPECT_EQ(again.find("@ILN@2@B"), std::string::npos) << again;
    EXPECT_NE(again.find("[J29 + @ILN@2@A] = "), std::string::npos) << again;
    g_TigerRegisterAllocator->InvalidateCachedValues();
    // Both spellings start from an emptied cache. Otherwise the second would skip the load of B
    // and the texts would differ for a reason other than the blanks.
    const std::string spaced = Assign("A = B + 1");
    g_TigerRegisterAllocator->InvalidateCachedValues();
    EXPECT_EQ(Assign("A=B+1"), spaced);
}

TEST_F(TigerAssignment, StoreEntryRefusesWhatHasNoConversionOrForm) {
    // Elements of DATA are entered under their full text with the index, so the map is asked for
    // "DATA[3]" as a whole. The test calls the store functions directly, without a statement
    // around them.
    g_VariableMap_tiger["DATA"] = "@JGD@2@DATA";
    g_VariableMap_tiger["DATA[3]"] = "@IGD@2@DATA_3";
    g_VariableMap_tiger["DATA[5]"] = "@IGB@2@DATA_5";
    std::string base, offset;
    // Gives the error number for storing XR5 into the target. The base and offset strings are
    // captured by reference and shared by the calls.
    const auto store = [&](const std::string& target) {
        return ErrorOf([&] { EmitStoreToVariable_tiger("XR5", 3, target, base, offset, 0x6000); });
    };
    EXPECT_EQ(store("DATA[3]"), 12);     // a DATA array without its index
    EXPECT_EQ(store("DATA[5][3]"), 113); // a FIFO takes no index
    EXPECT_EQ(store("NOTHING[2]"), 10);
    // A DOUBLE value has no conversion into another type; an INT64 none into a float.
    EXPECT_EQ(ErrorOf([&] { EmitConvertedStore_tiger("XR1:0", 6, 1, 1, "A", "", ""); }), 54);
    EXPECT_EQ(ErrorOf([&] { EmitConvertedStore_tiger("XR1:0", 8, 1, 1, "F", "", ""); }), 54);
    // Even though H is itself an INT64, the value is refused here because it is named by one
    // register instead of a pair such as XR1:0.
    EXPECT_EQ(ErrorOf([&] { EmitConvertedStore_tiger("XR1", 8, 1, 1, "H", "", ""); }), 1);
    // An INT64 into an integer takes its low word.
    const std::string low = EmitConvertedStore_tiger("XR1:0", 8, 1, 1, "A", "", "");
    // In the pair XR1:0 the low word is XR0, so the code must start from XR0 and store one word,
    // the reverse of H = A, where XR1 receives the sign.
    EXPECT_NE(low.find(" = XR0;;\n[J29 + @ILN@2@A] = XR"), std::string::npos) << low;
}

TEST_F(TigerAssignment, ATargetBoundToARegisterIsComputedInIt) {
    // The binding uses the tagged name of A. From here on A lives in XR20, so a line that sets it
    // ends with the calculation and has no store to memory.
    g_TigerRegisterAllocator->LockRegisterToVariable("XR20", "@ILN@2@A", 3);
    // The whole text is compared, which also shows that the result goes straight into XR20 and not
    // through a scratch register.
    EXPECT_EQ(Assign("A = B + 1"), "XR0 = [J29 + @ILN@2@B];;\nXR1 = 01;;\nXR20=R0+R1;;\n");
    const std::string read = Assign("B = A * 2");
    // Position 0 means the code opens with the copy from XR20, with nothing loaded before it.
    EXPECT_EQ(read.find("YR1 = XR20;;\n"), 0u) << read;
    EXPECT_EQ(read.find("@ILN@2@A"), std::string::npos) << read;
}

TEST_F(TigerAssignment, LibraryAndExternalSectionsEndStoresWithNop) {
    // The same line without either setting is the baseline that shows the nop comes from the
    // settings and not from the store itself.
    const std::string plain = Assign("G = A");
    EXPECT_EQ(plain.find("nop;;"), std::string::npos);
    g_BuildingLibrary_tiger = 1;
    EXPECT_EQ(Assign("G = A").substr(Assign("G = A").size() - 6), "nop;;\n");
    // The library flag is cleared first, so that the memory class alone has to bring the nop in
    // the next part.
    g_BuildingLibrary_tiger = 0;
    g_CurrentSectionMemoryClass_tiger = 3;
    const std::string external = Assign("G = A");
    EXPECT_EQ(external.substr(external.size() - 6), "nop;;\n");
    // The first nop found is also the last six characters, so there is exactly one.
    EXPECT_EQ(external.find("nop;;"), external.size() - 6);
}

TEST_F(TigerAssignment, DelaysOfTheOwnAndOtherProcesses) {
    // High priority selects the path that writes the timer register tmrin1L. PROZESS2_DELAY takes
    // it as well, because 2 is this process's own number, while PROZESS3_DELAY becomes a call with
    // 3 in J16 and 0 in YR0.
    g_HighPriorityProcess = 1;
    const std::vector<Case> cases = {
        {"PROCESSDELAY = 1000",
         {" = CCNT0;", " = L[j31 + @IGN@2@GLOBALDELAY];;\n", "[j31 + @IGN@2@GLOBALDELAY] = ", " = 0A;;\n",
          " = Max(", "tmrin1L = XR"},
         "@PROCESSDELAY]"},
        {"PROZESS2_DELAY = 5", {"tmrin1L = "}},
        {"PROCESSDELAY = F", {"error 8"}},
        {"PROCESSDELAY = E", {" = Fix R", " (T) ;;\n", "tmrin1L = "}},
        {"PROZESS3_DELAY = 5",
         {" = 05;;", "XR0 = XR", "YR0 = 0;;\nJ16 = 03;;\nCALL @CALL_ADDRESS@8(ABS);;\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const int before = FreeRegisters();
        ExpectInOrder(Assign(c.line), c);
        // Unlike the loop over the target kinds, this one leaves the cached values in place, and
        // the check behind the loop relies on that.
        EXPECT_EQ(FreeRegisters(), before);
        // A line that emits a CALL must not leave CJMP reserved for the lines after it.
        EXPECT_EQ(g_TigerRegisterAllocator->IsCjmpReserved(), 0);
    }
    // The value register ends as 0A: 1000 is loaded again for the next line.
    const std::string again = Assign("G = 1000");
    // 1000 is 03e8 in hex. Were the value register still taken for 1000 after Max had changed it,
    // this load would be missing and G would receive the wrong value.
    EXPECT_NE(again.find(" = 03e8;;\n"), std::string::npos) << again;
    // A low-priority process, and LOWINIT, store the delay word itself.
    g_HighPriorityProcess = 0;
    // The first member stays empty because ExpectInOrder reads only the pieces and the absent
    // text.
    ExpectInOrder(Assign("PROCESSDELAY = 1000"), {"", {"[j31 + @IGN@2@PROCESSDELAY] = "}});
    // The call for another process passes 1 in YR0 now, where the high-priority run passed 0.
    ExpectInOrder(Assign("PROZESS3_DELAY = 5"), {"", {"YR0 = 1;;\nJ16 = 03;;"}});
    // Priority goes back to high, so the plain store that follows can only come from section 1.
    g_HighPriorityProcess = 1;
    g_CurrentSection_tiger = 1;
    ExpectInOrder(Assign("PROCESSDELAY = 1000"), {"", {"[j31 + @IGN@2@PROCESSDELAY] = "}});
}

TEST_F(TigerAssignment, DebugModeClampsConstantIndicesOfLocalArrays) {
    g_DebugMode_tiger = 1;
    // An index above the bound stores 0C and is cut to the last element, one below 1 stores 0D and
    // becomes 1. For EARR[12] the index becomes 10, and 10 times two words is 20, hex 014. ARR[5]
    // is in range and must not touch the error variable. For ARR[B] the same limits are tested at
    // run time with conditional instructions.
    const std::vector<Case> cases = {
        {"ARR[12] = 1", {" = 0C ;;\n[j31 + @IGN@2@PROZESS_FEHLER]  = ", "[J", " + 0a] = "}},
        {"ARR[0] = 1", {" = 0D ;;\n[j31 + @IGN@2@PROZESS_FEHLER]  = ", "[J", " + 01] = "}},
        {"EARR[12] = 1.5", {" = 0C ;;\n", " + 014] = "}},
        {"ARR[5] = 1", {" + 05] = "}, "PROZESS_FEHLER"},
        {"ARR[B] = 1",
         {"comp( J", " , 0a ) ;;\n", "IF NJLE;do, [j31 + @IGN@2@PROZESS_FEHLER]  = ", " = INC ",
          "IF JLT;do, J", " = 01 ;;\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const int before = FreeRegisters();
        ExpectInOrder(Assign(c.line), c);
        EXPECT_EQ(FreeRegisters(), before);
        // Each case must load its own index and value again, as the pieces looked for include
        // those instructions.
        g_TigerRegisterAllocator->InvalidateCachedValues();
    }
}

} // namespace
