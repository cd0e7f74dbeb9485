// Exact assembly texts of the expression token emitters: DOUBLE conversions
// and library calls, power, division, strings, register-held, AT REGISTER and
// MAP_REGISTER operands, FIFO reads, arrays, 21160 variants, Debug Mode.
#include <gtest/gtest.h>

#include <memory>

#include "sharc/expr/ausdruck.h"
#include "sharc/expr/expression.h"
#include "sharc/tests/expr/expr_fixture.h"

namespace {

// Drives the expression token emitters and compares the assembly text they return, whole or in
// decisive parts. A test fills the global symbol map, lends library routines to the statement and
// function maps, marks the registers a caller would hold, then builds a token and asks it for
// code. The emitters take whatever scratch registers, temporaries and label numbers are free, so
// that shared state shapes the expected text as much as the token does. Tests that run several
// cases therefore reset the pool or counters between them, and many finish by counting free
// registers to catch leaks.
class EmitterTest : public ::testing::Test {
protected:
    // Resets before filling the map, because registers, temporaries or labels left over from an
    // earlier test would shift the names in the expected texts.
    void SetUp() override {
        ResetExpressionGlobals();
        // The symbol text appears unchanged in the emitted code: loading A into R2 gives
        // "R2=DM(@IGN@LD@A);".
        g_VariableMap["A"] = "@IGN@LD@A";
        g_VariableMap["B"] = "@IGN@LD@B";
        g_VariableMap["DATA"] = "@JGD@LD@DATA";
    }
    // The global maps hold plain pointers to routines owned by this fixture, so the entries must
    // go before the members are destroyed. A test may already have removed a name itself, so
    // Remove also has to accept a name that is no longer there.
    void TearDown() override {
        for (auto& [name, sub] : m_Subs)
            g_StatementMap.Remove(name);
        for (auto& [name, function] : m_Functions)
            g_FunctionMap.Remove(name);
        ResetExpressionGlobals();
    }
    // Registers a library routine under both priorities with the same register list and word
    // count. The two can then be told apart only by the LOW or HIGH suffix in the call and by
    // their separate called counters.
    LibSub& AddSub(const std::string& name, int words, std::vector<std::string> registers = {}) {
        auto& sub = m_Subs[name];
        sub = std::make_unique<LibSub>(name, 2);
        for (CLibPrioritySet_adsp* set : {&sub->high, &sub->low}) {
            set->registers = registers;
            // Entry 0 is the routine's own local word count and becomes the frame size in the
            // emitted code: 3 appears as "R1 = 03", 26 as "R1 = 01a".
            set->values[0] = words;
        }
        // Only a pointer is lent and the fixture stays the owner. Tests rely on this when they
        // change rts or values on the returned object afterwards and expect the emitter to notice.
        g_StatementMap.Lend(name, sub.get());
        return *sub;
    }
    LibFunction& AddFunction(const std::string& name, int words, std::vector<std::string> registers = {}) {
        auto& function = m_Functions[name];
        function = std::make_unique<LibFunction>(name, 1);
        for (CLibPrioritySet_adsp* set : {&function->high, &function->low}) {
            set->registers = registers;
            set->values[0] = words;
        }
        g_FunctionMap.Lend(name, function.get());
        return *function;
    }
    // Plays the part of a caller that already holds operands, so the allocator passes over these
    // registers. With R0, R1 and R2 marked, the next scratch register is R3.
    static void InUse(std::initializer_list<const char*> names) {
        for (const char* n : names)
            MarkRegisterInUse_adsp(n);
    }
    static std::string Load(const char* text, int wanted, const char* target, int processor = 21062) {
        int w = wanted;
        CAusdruck_adsp t(text, w, processor);
        return t.LoadIntoRegister(wanted, target, "", "");
    }
    static std::string Operator(const char* op, int wanted, const char* d, const char* l, const char* r) {
        int w = wanted;
        CAusdruck_adsp t(op, w, 21062);
        return t.EmitArithmetic(wanted, d, l, r);
    }

    // The unique_ptr keeps each routine at a fixed address while the maps grow, which the lent
    // pointers depend on.
    std::map<std::string, std::unique_ptr<LibSub>> m_Subs;
    std::map<std::string, std::unique_ptr<LibFunction>> m_Functions;
};

// ---- DOUBLE operands and conversions ----

TEST_F(EmitterTest, DoubleVariableCopiedWordByWord) {
    // The part of the symbol after the second @ selects the base register: LD uses I0, ED uses I1
    // and FD uses I2.
    struct Case {
        const char* symbol;
        const char* base;
    } cases[] = {{"@DLN@LDDL", "R1 = I0;\n"}, {"@DLN@EDDE", "R1 = I1;\n"}, {"@DLN@FDDF", "R1 = I2;\n"}};
    for (auto& c : cases) {
        // Without a fresh pool, each pass would depend on what the previous one left, and the
        // scratch names R0, R1 and I1 would not be certain.
        ResetRegisterPool_adsp();
        InUse({"I0", "I5"});
        g_VariableMap["DV"] = c.symbol;
        // The address is formed as symbol plus base and placed in I1. The two words then travel
        // through R0, with M0 first 0 and then 1 as the offset for both source and destination.
        EXPECT_EQ(Load("DV", 6, "I5"), std::string("M0 = 0;\nR0 = ") + c.symbol + " ;\n" + c.base +
                                           "R0 = R0 + R1 ;\nI1 = R0 ;\nR0 = DM( M0 , I1 );\n"
                                           "DM( M0 , I5 ) = R0;\nM0 = 1;\nR0 = DM( M0 , I1 );\n"
                                           "DM( M0 , I5 ) = R0;\n")
            << c.symbol;
        EXPECT_EQ(CountFreeRRegisters_adsp(), 16);
        EXPECT_EQ(IsRegisterFree_adsp("I1"), 1);
    }
}

TEST_F(EmitterTest, DoubleAtRegisterVariable) {
    InUse({"I0", "I5"});
    g_VariableMap["DP"] = "@DRN@LDDP";
    g_VariableMap["DQ"] = "@DRN@LDDQ";
    // DP is mapped, so I3 already holds its address and the copy can start at once. DQ is not, so
    // its pointer is first fetched from the workspace into I1, which has to be given back
    // afterwards.
    MapVariableToRegister_adsp("DP", "I3");
    EXPECT_EQ(Load("DP", 6, "I5"),
              "R0 = DM( 0 , I3 );\nDM( 0 , I5 ) = R0;\nR0 = DM( 1 , I3 );\nDM( 1 , I5 ) = R0;\n");
    EXPECT_EQ(Load("DQ", 6, "I5"), "R0 = DM( @DRN@LDDQ , I0 );\nI1 = R0 ;\nR0 = DM( 0 , I1 );\n"
                                   "DM( 0 , I5 ) = R0;\nR0 = DM( 1 , I1 );\nDM( 1 , I5 ) = R0;\n");
    EXPECT_EQ(IsRegisterFree_adsp("I1"), 1);
}

TEST_F(EmitterTest, FloatToDoubleThroughLibrarySub) {
    g_HighPriorityProcess = 0;
    // R2 and I4 are both in this list and in use, so they are saved around the call. R0 is listed
    // but free, so it needs no save; I0 is not saved to a temporary either but reloaded after the
    // call.
    LibSub& sub = AddSub("FLOAT_TO_DOUBLE", 3, {"R0", "R2", "I0", "I4"});
    g_VariableMap["FL"] = "@KLN@LDFL";
    InUse({"I0", "I5", "R2", "I4"});
    // Order matters here. The temporaries are addressed through I0, so the saves come before I0
    // moves to the new frame and the restores come after it is reloaded from LOKALER_WRKSPC. Word
    // 10 of the process structure is the stack top: it is raised by 3, the old value becomes the
    // frame, and writing I0 back releases it. I4 goes through R0 on the way to and from memory.
    EXPECT_EQ(Load("FL", 6, "I5"),
              "@ILN@LD@@TempInt1;\nM0 = @ILN@LD@@TempInt1 ;\nDM( M0 ,I0 ) = R2 ;\n"
              "@ILN@LD@@TempInt2;\nM0 = @ILN@LD@@TempInt2 ;\nR0 = I4 ;\nDM( M0 ,I0 ) = R0 ;\n"
              "I7 = I5;\nF14 = DM(@KLN@LDFL,I0);\n"
              "I0 = DM( @IGN@LD@@PROCESSSTRUKT );\nR1 = 03 ;\nR0 = DM( 10 , I0 );\nR1 = R0 + R1 ;\n"
              "DM( 10 , I0 ) = R1 ;\nI0 = R0 ;\n"
              "DM( 1 , I0 ) = PC ;\nJUMP (PC , @CALL@LIBPROC@FLOAT_TO_DOUBLELOW ) ;\n"
              "R0 = I0 ;\nI0 = DM( @IGN@LD@@PROCESSSTRUKT );\nDM( 10 , I0 ) = R0 ;\n"
              "I0 = DM( @IGN@LD@LOKALER_WRKSPC );\n"
              "M0 = @ILN@LD@@TempInt1 ;\nR2 = DM( M0 , I0 ) ;\n"
              "M0 = @ILN@LD@@TempInt2 ;\nR0 = DM( M0 , I0 ) ;\nI4 = R0 ;\n");
    EXPECT_EQ(sub.low.called, 1);
    EXPECT_EQ(sub.high.called, 0);
    EXPECT_EQ(sub.argumentCount, 2);
    // The depth must return to its starting value, since it decides how the next call saves and
    // restores I0.
    EXPECT_EQ(g_CallNestingDepth, 0);
    // The free register of the routine's list is marked used for the context save.
    EXPECT_NE(g_RegisterUsed_adsp[0], 0);
    EXPECT_EQ(IsRegisterFree_adsp("R0"), 1);
    EXPECT_EQ(IsRegisterFree_adsp("R2"), 0);
}

TEST_F(EmitterTest, FloatToDoubleInsideAnOpenFrame) {
    AddSub("FLOAT_TO_DOUBLE", 3);
    g_VariableMap["FG"] = "@KGN@LD@FG";
    InUse({"I0", "I5"});
    // With a call already open, I0 points to that call's frame and cannot be reloaded from
    // LOKALER_WRKSPC. The old I0 is therefore carried in R2, kept in word 0 of the new frame and
    // put back from there after the call.
    g_CallNestingDepth = 1;
    EXPECT_EQ(Load("FG", 6, "I5"),
              "I7 = I5;\nF14=DM(@KGN@LD@FG);\n"
              "R2 = I0 ;\nI0 = @IGN@LD@@PROCESSSTRUKTGL;\nR1 = DM( M5 , I0 );\nI0 = R1 ;\n"
              "R1 = 03 ;\nR0 = DM( 10 , I0 );\nR1 = R0 + R1 ;\nDM( 10 , I0 ) = R1 ;\nI0 = R0 ;\n"
              "DM( 0 , I0 ) = R2 ;\n"
              "DM( 1 , I0 ) = PC ;\nJUMP (PC , @CALL@LIBPROC@FLOAT_TO_DOUBLEHIGH ) ;\n"
              "R2 = DM( 0 , I0 );\nR0 = I0 ;\nI0 = @IGN@LD@@PROCESSSTRUKTGL;\nR1 = DM( M5 , I0 );\n"
              "I0 = R1 ;\nDM( 10 , I0 ) = R0 ;\nI0 = R2 ;\n");
    EXPECT_EQ(g_CallNestingDepth, 1);
    // No frame for a routine of one local word.
    m_Subs["FLOAT_TO_DOUBLE"]->high.values[0] = 1;
    // Depth 0 again, so the missing frame comes from the word count alone and not from nesting.
    g_CallNestingDepth = 0;
    EXPECT_EQ(Load("FG", 6, "I5"), "I7 = I5;\nF14=DM(@KGN@LD@FG);\nDM( 1 , I0 ) = PC ;\n"
                                   "JUMP (PC , @CALL@LIBPROC@FLOAT_TO_DOUBLEHIGH ) ;\n");
}

TEST_F(EmitterTest, DoubleToIntegerAndFloatThroughLibraryFunction) {
    LibFunction& function = AddFunction("DOUBLE_TO_FLOAT", 0, {"R15", "R1"});
    // With rts set, the expected text branches with CALL; the routines above, which leave it
    // alone, are reached with JUMP.
    function.rts = 1;
    g_VariableMap["DV"] = "@DLN@LDDV";
    InUse({"I0", "R1", "R3"});
    // The DOUBLE is first copied into a temporary whose address is passed in I7, and the result
    // comes back in F15. The first line declares the temporary and the rest uses it, which the
    // second load below depends on.
    const std::string call = "@DLN@LD@@TempDouble1;\n"
                             "R0 = @DLN@LD@@TempDouble1;\nR2 = I0;\nR2 = R0 + R2;\nI7 = R2;\n"
                             "M0 = 0;\nR0 = @DLN@LDDV ;\nR2 = I0;\nR0 = R0 + R2 ;\nI1 = R0 ;\n"
                             "R0 = DM( M0 , I1 );\nDM( M0 , I7 ) = R0;\nM0 = 1;\nR0 = DM( M0 , I1 );\n"
                             "DM( M0 , I7 ) = R0;\n"
                             "DM( 1 , I0 ) = PC ;\nCALL (PC , @CALL@LIB@DOUBLE_TO_FLOATHIGH ) ;\n";
    // R1 is the only register both in the routine's list and in use, so it alone is saved; R15 is
    // free and carries the result.
    const std::string save = "@ILN@LD@@TempInt1;\nM0 = @ILN@LD@@TempInt1 ;\nDM( M0 ,I0 ) = R1 ;\n";
    const std::string restore = "M0 = @ILN@LD@@TempInt1 ;\nR1 = DM( M0 , I0 ) ;\n";
    // Both conversions share the same call and differ only in the last step: an integer target
    // truncates F15, a FLOAT target takes it with a plain move.
    EXPECT_EQ(Load("DV", 3, "R3"), save + call + restore + "R3 = TRUNC F15;\n");
    EXPECT_EQ(function.high.called, 1);
    // The next statement reuses both temporaries.
    g_IntTempsInUse_adsp = 0;
    g_DoubleTempsInUse_adsp = 0;
    InUse({"F3"});
    // A temporary is declared only on its first use. Clearing the two counters makes the same
    // names available again, so the expected text drops both declaration lines; the substr cuts
    // the one at the head of the call text.
    EXPECT_EQ(Load("DV", 5, "F3"), "M0 = @ILN@LD@@TempInt1 ;\nDM( M0 ,I0 ) = R1 ;\n" +
                                       call.substr(call.find('\n') + 1) + restore + "F3 = F15;\n");
    // Without the library the conversions are syntax errors; a STRING is never a DOUBLE.
    g_FunctionMap.Remove("DOUBLE_TO_FLOAT");
    EXPECT_EQ(ErrorOf([] { Load("DV", 3, "R3"); }), 8);
    g_VariableMap["FG"] = "@KGN@LD@FG";
    EXPECT_EQ(ErrorOf([] { Load("FG", 6, "I5"); }), 8);
    g_VariableMap["SV"] = "@JGN@LD@SV";
    // The routine is now present, so the error below can only come from the STRING type and not
    // from a missing library entry as in the FLOAT case above.
    AddSub("FLOAT_TO_DOUBLE", 3);
    EXPECT_EQ(ErrorOf([] { Load("SV", 6, "I5"); }), 8);
}

// ---- DOUBLE arithmetic library calls ----

TEST_F(EmitterTest, DoubleAdditionLowPriority) {
    g_HighPriorityProcess = 0;
    // 26 words appear as hexadecimal 01a in the frame code. R2 is the one listed register that is
    // in use and gets saved.
    LibSub& sub = AddSub("DOUBLE_ADD", 26, {"R0", "I8", "M8", "I0", "R2"});
    InUse({"I0", "R2", "I3", "I4", "I5"});
    // The operand addresses go in I7 and I6, while the destination address goes into word 3 of the
    // new frame. The frame is therefore prepared through I1 while I0 still points to the caller's
    // workspace. The old I0 is stored in word 0 before I0 switches over.
    EXPECT_EQ(Operator("+", 6, "I3", "I4", "I5"),
              "@ILN@LD@@TempInt1;\nM0 = @ILN@LD@@TempInt1 ;\nDM( M0 ,I0 ) = R2 ;\n"
              "I7 = I4;\nI6 = I5;\n"
              "I1 = @IGN@LD@@PROCESSSTRUKTGL;\nR0  = DM( M5 , I1 );\nI1  = R0 ;\nR0 = DM( 10 , I1 );\n"
              "R1 = 01a;\nR1 = R1 + R0;\nDM( 10 , I1 ) = R1;\n"
              "I1 = R0;\nR0 = I3;\nDM( 3 , I1 ) = R0;\n"
              "R0 = I0  ;\nDM( 0 , I1) = R0 ;\nI0 = I1 ;\nDM( 1 , I1) = PC ;\n"
              "JUMP (PC , @CALL@LIBPROC@DOUBLE_ADDLOW ) ;\n"
              "R0 = I0 ;\nI0 = DM( @IGN@LD@@PROCESSSTRUKT );\nDM( 10 , I0 ) = R0 ;\n"
              "I0 = DM( @IGN@LD@LOKALER_WRKSPC );\n"
              "M0 = @ILN@LD@@TempInt1 ;\nR2 = DM( M0 , I0 ) ;\n");
    EXPECT_EQ(sub.low.called, 1);
    EXPECT_EQ(g_CallNestingDepth, 0);
    EXPECT_NE(g_RegisterUsed_adsp[24], 0); // I8 marked used, never saved
    // I1, I6 and I7 are borrowed only for the call and must be free again for the next operator.
    EXPECT_EQ(IsRegisterFree_adsp("I1"), 1);
    EXPECT_EQ(IsRegisterFree_adsp("I6"), 1);
    EXPECT_EQ(IsRegisterFree_adsp("I7"), 1);
}

TEST_F(EmitterTest, DoubleArithmeticHighPriorityForms) {
    // All four operators pass their arguments alike: operand addresses in I7 and I6, and the
    // destination in word 3 above the current stack top. The top itself is not raised here;
    // whether that happens is decided in the body that follows.
    const std::string args = "I7 = I4;\nI6 = I5;\n"
                             "I1 = @IGN@LD@@PROCESSSTRUKTGL;\nR0  = DM( M5 , I1 );\nI1  = R0 ;\n"
                             "R0 = DM( 10 , I1 );\nI1 = R0;\nR0 = I3;\nDM( 3 , I1 ) = R0;\n";
    struct Case {
        const char* op;
        const char* routine;
        // These three values choose the call form. A treeWords larger than words (5 against 3)
        // raises the stack top, equal values (3 against 3) leave it alone, and rts selects CALL
        // instead of storing PC and jumping. In the (DB) forms the two instructions after the CALL
        // still run before the routine starts, so they can finish setting I0.
        int words, treeWords, rts;
        std::string body;
    } cases[] = {
        // The direct call: no frame, no return-address word, no release.
        {"+", "DOUBLE_ADD", 3, 0, 1, "CALL (PC , @CALL@LIBPROC@DOUBLE_ADDHIGH );\n"},
        {"-", "DOUBLE_SUB", 3, 5, 1,
         "I0 = DM( @IGN@LD@@PROCESSSTRUKT );\nR1 = 03 ;\nR0 = DM( 10 , I0 );\nR1 = R0 + R1 ;\n"
         "CALL (PC , @CALL@LIBPROC@DOUBLE_SUBHIGH ) (DB);\nDM( 10 , I0 ) = R1 ;\nI0 = R0 ;\n"
         "R0 = I0 ;\nI0 = DM( @IGN@LD@@PROCESSSTRUKT );\nDM( 10 , I0 ) = R0 ;\n"
         "I0 = DM( @IGN@LD@LOKALER_WRKSPC );\n"},
        // Own words only: the stack top stays where it was.
        {"*", "DOUBLE_MUL", 3, 3, 0,
         "I0 = DM( @IGN@LD@@PROCESSSTRUKT );\nR0 = DM( 10 , I0 );\nI0 = R0 ;\n"
         "DM( 1 , I0 ) = PC ;\nJUMP (PC , @CALL@LIBPROC@DOUBLE_MULHIGH ) ;\n"
         "I0 = DM( @IGN@LD@LOKALER_WRKSPC );\n"},
        {"/", "DOUBLE_DIV", 3, 3, 1,
         "I0 = DM( @IGN@LD@@PROCESSSTRUKT );\nCALL (PC , @CALL@LIBPROC@DOUBLE_DIVHIGH ) (DB);\n"
         "R0 = DM( 10 , I0 );\nI0 = R0 ;\nI0 = DM( @IGN@LD@LOKALER_WRKSPC );\n"},
    };
    for (auto& c : cases) {
        ResetRegisterPool_adsp();
        InUse({"I0", "I3", "I4", "I5"});
        LibSub& sub = AddSub(c.routine, c.words);
        // Changes only the high set, which is the one used because the test leaves the process at
        // high priority.
        sub.high.values[1] = c.treeWords;
        sub.rts = c.rts;
        EXPECT_EQ(Operator(c.op, 6, "I3", "I4", "I5"), args + c.body) << c.routine;
        EXPECT_EQ(sub.high.called, 1) << c.routine;
        EXPECT_EQ(g_CallNestingDepth, 0) << c.routine;
        EXPECT_EQ(CountFreeRRegisters_adsp(), 16) << c.routine;
    }
    g_StatementMap.Remove("DOUBLE_ADD");
    EXPECT_EQ(ErrorOf([] { Operator("+", 6, "I3", "I4", "I5"); }), 8);
}

TEST_F(EmitterTest, DoubleCallNestedAndWithI1Borrowed) {
    LibSub& sub = AddSub("DOUBLE_ADD", 3, {"M2"});
    sub.high.values[1] = 5;
    InUse({"I0", "I1", "I2", "I3", "I4", "I5", "I6", "I7", "M2"});
    g_CallNestingDepth = 1;
    // I1 is parked in TempInt2 and restored as soon as the destination address is stored. That
    // must happen before I0 moves to the new frame, because TempInt2 is reached through I0. M2 is
    // saved by way of R0, and the old I0 travels in R2 because a call is already open.
    EXPECT_EQ(Operator("+", 6, "I3", "I4", "I5"),
              "@ILN@LD@@TempInt1;\nM0 = @ILN@LD@@TempInt1 ;\nR0 = M2 ;\nDM( M0 ,I0 ) = R0 ;\n"
              "I7 = I4;\nI6 = I5;\n@ILN@LD@@TempInt2;\nR0 = I1 ;\nDM( @ILN@LD@@TempInt2 ,I0 ) = R0 ;\n"
              "I1 = @IGN@LD@@PROCESSSTRUKTGL;\nR0  = DM( M5 , I1 );\nI1  = R0 ;\nR0 = DM( 10 , I1 );\n"
              "I1 = R0;\nR0 = I3;\nDM( 3 , I1 ) = R0;\nR0 = DM( @ILN@LD@@TempInt2 ,I0 ) ;\nI1 = R0 ;\n"
              "R2 = I0 ;\nI0 = @IGN@LD@@PROCESSSTRUKTGL;\nR1 = DM( M5 , I0 );\nI0 = R1 ;\nR1 = 03 ;\n"
              "R0 = DM( 10 , I0 );\nR1 = R0 + R1 ;\nDM( 10 , I0 ) = R1 ;\nI0 = R0 ;\nDM( 0 , I0 ) = R2 ;\n"
              "DM( 1 , I0 ) = PC ;\nJUMP (PC , @CALL@LIBPROC@DOUBLE_ADDHIGH ) ;\n"
              "R2 = DM( 0 , I0 );\nR0 = I0 ;\nI0 = @IGN@LD@@PROCESSSTRUKTGL;\nR1 = DM( M5 , I0 );\n"
              "I0 = R1 ;\nDM( 10 , I0 ) = R0 ;\nI0 = R2 ;\n"
              "M0 = @ILN@LD@@TempInt1 ;\nR0 = DM( M0 , I0 ) ;\nM2 = R0 ;\n");
    EXPECT_EQ(g_CallNestingDepth, 1);
}

// ---- power ----

TEST_F(EmitterTest, IntegerPowerThroughRoutine22) {
    InUse({"R0", "R1", "R2"});
    // The zero exponent is tested after the conversion, which works because 0 converted to FLOAT
    // has all bits clear. In that case the call is skipped and the result is 1. Otherwise the
    // result arrives in F0 and must be moved to F2 before R0 is restored, as both names mean the
    // same register.
    EXPECT_EQ(Operator("^", 3, "R2", "R0", "R1"),
              "F0 = FLOAT R0;\nF1 = FLOAT R1;\nR3 = 0 ;\ncomp(R3 , R1 ) ;\n"
              "IF EQ JUMPR(PC , MASPRUNGINTERN0 ) ;\n"
              "@ILN@LD@@TempInt1;\nM0 = @ILN@LD@@TempInt1 ;\nDM( M0 ,I0 ) = R0 ;\n"
              "@ILN@LD@@TempInt2;\nM0 = @ILN@LD@@TempInt2 ;\nDM( M0 ,I0 ) = R1 ;\n"
              "M13 = 2;\nI13 = PC;\nJUMP @CALL_ADDRESS@22;\nF2 = F0;\n"
              "M0 = @ILN@LD@@TempInt1 ;\nR0 = DM( M0 , I0 ) ;\n"
              "M0 = @ILN@LD@@TempInt2 ;\nR1 = DM( M0 , I0 ) ;\n"
              "R2 = FIX F2;\nJUMPR(PC , MASPRUNGINTERN1 ) ;\nMASPRUNGINTERN0: ;\nR2 = 1 ;\n"
              "MASPRUNGINTERN1: ;\n");
    for (const char* r : {"R3", "R15", "I3", "M5", "M13", "I13"})
        EXPECT_EQ(IsRegisterFree_adsp(r), 1) << r;
    for (int slot : {3, 15, 19, 37, 45, 29})
        EXPECT_NE(g_RegisterUsed_adsp[slot], 0) << slot;
}

TEST_F(EmitterTest, PowerArgumentMovesAndCarriers) {
    // The operands sit in each other's argument registers.
    InUse({"R0", "R1", "R3"});
    std::string code = Operator("^", 3, "R3", "R1", "R0");
    EXPECT_NE(code.find("F1 = FLOAT R1;\nF0 = FLOAT R0;\n"), std::string::npos) << code;
    // The left operand belongs in F0 and the right one in F1, but here they lie the other way
    // round. Two moves alone would lose one value, so F2 carries it across the exchange.
    EXPECT_NE(code.find("F2 = F1 ;\nF1 = F0 ;\nF0 = F2;\nM13 = 2;\n"), std::string::npos) << code;
    EXPECT_NE(code.find("F3 = F0;\n"), std::string::npos) << code;
    // A live I3 travels through R15, or R14 when R15 is the destination.
    ResetRegisterPool_adsp();
    // Temporaries start again from 1, so the saved I3 lands in TempInt3. The label counter is not
    // reset, which is why this power uses labels 2 and 3.
    g_IntTempsInUse_adsp = 0;
    InUse({"F0", "F1", "F2", "I3"});
    code = Operator("^", 5, "F2", "F0", "F1");
    EXPECT_NE(code.find("M0 = @ILN@LD@@TempInt3 ;\nR15 = I3 ;\nDM( M0 ,I0 ) = R15 ;\n"), std::string::npos)
        << code;
    EXPECT_NE(code.find("M0 = @ILN@LD@@TempInt3 ;\nR3 = DM( M0 ,I0 )  ;\nI3 = R3 ;\n"), std::string::npos)
        << code;
    // The 10 is the length of the searched text, so this compares everything after the restore. If
    // the low four bits of the FLOAT result are all set, its bit pattern is raised by one:
    // 3F7FFFFF becomes 3F800000, which is exactly 1.0.
    EXPECT_EQ(code.substr(code.find("I3 = R3 ;\n") + 10),
              "R3 = 0F;\nR4 = R3 AND R2;\nCOMP( R3 , R4 );\nIF EQ R2 = R2 + 1;\n"
              "JUMPR(PC , MASPRUNGINTERN3 ) ;\nMASPRUNGINTERN2: ;\nR2 = 1 ;\nF2 = FLOAT R2 ;\n"
              "MASPRUNGINTERN3: ;\n");
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(code.rfind("F3 = 0 ;\ncomp(F3 , F1 ) ;\nIF EQ JUMPR(PC , MASPRUNGINTERN2 ) ;\n", 0), 0u)
        << code;
    ResetRegisterPool_adsp();
    InUse({"R0", "R1", "R15", "I3"});
    code = Operator("^", 3, "R15", "R0", "R1");
    EXPECT_NE(code.find("R14 = I3 ;\nDM( M0 ,I0 ) = R14 ;\n"), std::string::npos) << code;
    EXPECT_EQ(ErrorOf([] { Operator("^", 10, "I1", "I2", "I3"); }), 87);
}

// ---- division ----

TEST_F(EmitterTest, DivisionSequences) {
    InUse({"F0", "F1", "F2"});
    const std::string floatBody = "F3 = F5 * F3;\nF4 = F5 * F4;\nF5 = F2 - F3;\n";
    // RECIPS gives a first estimate of the reciprocal. Each round multiplies divisor and dividend
    // by the same factor and takes 2.0 minus the new divisor as the next one: a divisor of 0.99
    // gives 1.01. The divisor approaches 1 and the dividend approaches the quotient. F2 holds 2.0
    // until the last line overwrites it with the result.
    EXPECT_EQ(Operator("/", 5, "F2", "F0", "F1"), "F3 = F1 ;\nF2 = 40000000;\nF5 = RECIPS F3 , F4 = F0;\n" +
                                                      floatBody + floatBody + floatBody + "F2 = F5 * F4;\n");
    // Destination and dividend in one register: 2.0 goes to a register of its own.
    ResetRegisterPool_adsp();
    InUse({"F0", "F1"});
    // The 2.0 is loaded before F4 = F0 reads the dividend, so placing it in the destination F0
    // would destroy the dividend.
    std::string code = Operator("/", 5, "F0", "F0", "F1");
    EXPECT_EQ(code.rfind("F2 = F1 ;\nF3 = 40000000;\nF5 = RECIPS F2 , F4 = F0;\nF2 = F5 * F2;\n", 0), 0u)
        << code;
    // The last 28 characters are exactly the two closing lines, 14 characters each.
    EXPECT_EQ(code.substr(code.size() - 28), "F5 = F3 - F2;\nF0 = F5 * F4;\n");
    EXPECT_EQ(CountFreeRRegisters_adsp(), 14);
    // The integer sequence is exact with 32-bit registers too: a low-priority
    // process runs it as it is, with interrupts enabled.
    ResetRegisterPool_adsp();
    InUse({"R0", "R1", "R2"});
    const std::string high = Operator("/", 3, "R2", "R0", "R1");
    ResetRegisterPool_adsp();
    InUse({"R0", "R1", "R2"});
    g_HighPriorityProcess = 0;
    // Both runs start from the same pool state, so any difference in the text could come only from
    // the priority.
    EXPECT_EQ(Operator("/", 3, "R2", "R0", "R1"), high);
    EXPECT_EQ(high.find("MODE1"), std::string::npos) << high;
    // Back to high priority, so the remaining cases run under the setting the test began with.
    g_HighPriorityProcess = 1;
    // A dividend outside the R registers is read from a copy; so is one that
    // shares the result register, whose quotient is moved there at the end.
    ResetRegisterPool_adsp();
    InUse({"R0", "R1", "R2"});
    code = Operator("/", 3, "R2", "I3", "R1");
    EXPECT_EQ(code.rfind("R7 = I3;\n", 0), 0u) << code;
    EXPECT_NE(code.find("R4 = ABS R7;\n"), std::string::npos) << code;
    // The quotient is worked out from absolute values and gets its sign at the end. The XOR of
    // dividend and divisor is negative just when their signs differ, so both must still be intact
    // at that point.
    EXPECT_NE(code.find("XOR R1;\nIF LT R2 = -R2;\n"), std::string::npos) << code;
    ResetRegisterPool_adsp();
    InUse({"R0", "R1"});
    code = Operator("/", 3, "R0", "R0", "R1");
    EXPECT_EQ(code.substr(code.find("XOR")), "XOR R1;\nIF LT R6 = -R6;\nR0 = R6;\n") << code;
    EXPECT_EQ(CountFreeRRegisters_adsp(), 14);
}

TEST_F(EmitterTest, DebugModeZeroDivisorTest) {
    g_ExprState_adsp.debugMode = 1;
    InUse({"R0", "R1", "R2"});
    std::string code = Operator("/", 3, "R2", "R0", "R1");
    // Cuts the text where the normal division begins. R2 serves in turn as the zero to compare
    // with, the error value 1 and the substitute result, so the test needs no extra register.
    EXPECT_EQ(code.substr(0, code.find("R3 = ABS R1;")),
              "R2 = 0 ;\ncomp( R1 , R2 ) ;\nIF NE JUMPR(PC , MASPRUNGINTERN0 ) ;\nR2 = 1 ;\n"
              "DM(@IGN@LD@PROZESS_FEHLER)  = R2 ;\nR2 = 7FFFFFFF ;\nJUMPR(PC , MASPRUNGINTERN1 ) ;\n"
              "MASPRUNGINTERN0: ;\n");
    // The skip label stands after the sign correction, so the substitute result is not negated.
    EXPECT_EQ(code.substr(code.size() - 35), "IF LT R2 = -R2;\nMASPRUNGINTERN1: ;\n");
    ResetRegisterPool_adsp();
    InUse({"F0", "F1", "F2"});
    code = Operator("/", 5, "F2", "F0", "F1");
    // A FLOAT division uses a different substitute word from the 7FFFFFFF of the integer form. Its
    // labels continue at 2 because the integer division took 0 and 1.
    EXPECT_NE(code.find("F2 = 0FFFFFFFF ;\n"), std::string::npos) << code;
    EXPECT_NE(code.find("MASPRUNGINTERN2: ;\nF3 = F1 ;\n"), std::string::npos) << code;
}

// ---- plain, bitwise, product and concatenation ----

TEST_F(EmitterTest, ArithmeticForms) {
    InUse({"R0", "R1", "R2"});
    struct Case {
        const char* op;
        int type;
        const char *d, *l, *r, *code;
    } cases[] = {
        {"+", 3, "R2", "R0", "R1", "R2=R0+R1;\n"},    {"+", 5, "F2", "F0", "F1", "F2=F0+F1;\n"},
        {"-", 4, "R2", "R0", "R1", "R2=R0-R1;\n"},    {"*", 3, "R2", "R0", "R1", "R2=R0*R1(SSI);\n"},
        {"*", 5, "F2", "F0", "F1", "F2=F0*F1;\n"},    {"&", 3, "R2", "R0", "R1", "R2=R0 AND R1;\n"},
        {"|", 2, "R2", "R0", "R1", "R2=R0 OR R1;\n"}, {"%", 3, "R2", "R0", "R1", "R2=R0 XOR R1;\n"},
    };
    for (auto& c : cases)
        EXPECT_EQ(Operator(c.op, c.type, c.d, c.l, c.r), c.code) << c.op << c.type;
    int w = 5;
    CAusdruck_adsp floatReciprocal("*", w, 21062);
    // The mark adds a rounding step after the product; the unmarked FLOAT "*" in the table above
    // has none.
    floatReciprocal.MarkFloatReciprocal();
    EXPECT_EQ(floatReciprocal.EmitArithmetic(5, "F2", "F0", "F1"), "F2=F0*F1;\nF2 = RND F2;\n");
    // Division by a constant: R1 holds the multiplier, or the mask of a power of two.
    struct Divisor {
        int32_t divisor;
        // Shift counts are hexadecimal, so BY -1F moves right by 31 bits and leaves just the sign
        // bit, or copies of it with ASHIFT.
        const char* code;
    } divisors[] = {
        {3, "MRF = R0 * R1 (SSI);\nR3 = MR1F;\nR2 = LSHIFT R3 BY -1F;\nR2 = R2 + R3;\n"},
        {7, "MRF = R0 * R1 (SSI);\nR3 = MR1F;\nR3 = R3 + R0;\nR3 = ASHIFT R3 BY -2;\nR2 = LSHIFT R3 BY "
            "-1F;\nR2 = R2 + R3;\n"},
        {-7, "MRF = R0 * R1 (SSI);\nR3 = MR1F;\nR3 = R3 - R0;\nR3 = ASHIFT R3 BY -2;\nR2 = LSHIFT R3 BY "
             "-1F;\nR2 = R2 + R3;\n"},
        {4, "R3 = ASHIFT R0 BY -1F;\nR3 = R3 AND R1;\nR3 = R3 + R0;\nR2 = ASHIFT R3 BY -2;\n"},
        {-16, "R3 = ASHIFT R0 BY -1F;\nR3 = R3 AND R1;\nR3 = R3 + R0;\nR3 = ASHIFT R3 BY -4;\nR2 = -R3;\n"},
    };
    // For 3, the high word of the product is the quotient rounded down and the sign bit corrects
    // it towards zero: -7 gives -3, then -2. For 7 and -7 the dividend is added to or subtracted
    // from the high word before the shift.
    for (const Divisor& c : divisors) {
        int type = 3;
        CAusdruck_adsp division("/", type, 21062);
        // For a power of two, the mask is added to negative dividends only, so that the shift
        // rounds towards zero. With divisor 4, -7 becomes -7 + 3 = -4 and then -1, where a bare
        // shift would give -2. A negative divisor adds a final negation: 40 by -16 gives 2, then
        // -2.
        division.MarkConstantDivisor(c.divisor);
        EXPECT_EQ(division.EmitArithmetic(3, "R2", "R0", "R1"), c.code) << c.divisor;
        EXPECT_EQ(IsRegisterFree_adsp("R3"), 1);
        // The multiplier form also occupies the MR register, which must be released along with R3.
        EXPECT_EQ(IsMRFree_adsp(), 1);
    }
    struct Bad {
        const char* op;
        int type, error;
    } bad[] = {{"*", 4, 9}, {"/", 4, 9}, {"%", 5, 54}, {"&", 6, 54}, {"|", 4, 9}};
    // In these cases type 4 is refused with error 9, while the bitwise operators on types 5 and 6
    // give error 54.
    for (auto& b : bad)
        EXPECT_EQ(ErrorOf([&] { Operator(b.op, b.type, "R2", "R0", "R1"); }), b.error) << b.op << b.type;
    CAusdruck_adsp unknown;
    EXPECT_EQ(ErrorOf([&] { unknown.EmitArithmetic(3, "R2", "R0", "R1"); }), 1);
    // Anything but "+" on strings gives the named registers back first.
    EXPECT_EQ(ErrorOf([] { Operator("-", 10, "R2", "R0", "R1"); }), 87);
    // Both were marked in use at the top of the test, so finding them free shows that the failing
    // call released them.
    EXPECT_EQ(IsRegisterFree_adsp("R0"), 1);
    EXPECT_EQ(IsRegisterFree_adsp("R2"), 1);
}

TEST_F(EmitterTest, ConcatenationOfTwoStrings) {
    InUse({"I2", "I3", "I4"});
    // A string is a length word, its characters and a closing word. For "AB" and "C" the length 2
    // + 1 = 3 is written first, then two characters and one. The closing word comes from the right
    // string only. DM(I3 , M0 ) moves I3 on by M0 after each access, so no address arithmetic is
    // needed. A length of zero or less skips its loop, which would otherwise run at least once.
    EXPECT_EQ(Operator("+", 10, "I2", "I3", "I4"),
              "M0 =  1;\nR0 = DM(I3 , M0 );\nR2 = DM(I4 , M0 );\nR1 = R0 + R2;\nDM(I2 , M0 ) = R1 ;\n"
              "R1 = 0 ;\ncomp( R0 , R1 ) ;\nIF LE jumpr(PC,MASPRUNGINTERN1 );\nMASPRUNGINTERN0:;\n"
              "R1 = DM(I3 , M0 );\nDM(I2 , M0 ) = R1 ;\nR0 = R0 - 1;\nIF NE jumpr(PC, MASPRUNGINTERN0 );\n"
              "MASPRUNGINTERN1:;\nR1 = 0 ;\ncomp( R2 , R1 ) ;\nIF LE jumpr(PC,MASPRUNGINTERN2 );\n"
              "MASPRUNGINTERN3:;\nR1 = DM(I4 , M0 );\nDM(I2 , M0 ) = R1 ;\nR2 = R2 - 1;\n"
              "IF NE jumpr(PC, MASPRUNGINTERN3 );\nMASPRUNGINTERN2:;\nR1 = DM(I4 , M0 );\n"
              "DM(I2 , M0 ) = R1 ;\n");
    EXPECT_EQ(CountFreeRRegisters_adsp(), 16);
}

// ---- constants, literals, scalars ----

TEST_F(EmitterTest, ConstantsLiteralsAndScalars) {
    InUse({"R2", "I2"});
    g_VariableMap["PV"] = "@ILN@LPPV";
    g_VariableMap["SV"] = "@JGN@LD@SV";
    g_VariableMap["FV"] = "@KLN@EDFV";
    struct Case {
        const char* text;
        int wanted;
        const char *target, *code;
    } cases[] = {
        {"5", 3, "R2", "R2=05;\n"},
        {"10", 5, "F2", "F2= 041200000;\n"},
        {"1.5", 5, "F2", "F2= 03fc00000;\n"},
        {"0", 5, "F2", "F2= 00;\n"},
        {"1.0", 6, "I2", "R0 = 03ff00000;\nDM( 0 , I2 ) = R0;\nR0 = 00;\nDM( 1 , I2 ) = R0;\n"},
        {"7", 4, "R2", ""},
        {"A", 3, "R2", "R2=DM(@IGN@LD@A);\n"},
        {"A", 5, "F2", "F2=DM(@IGN@LD@A);\nF2= FLOAT R2;\n"},
        {"PV", 3, "R2", "R2 = DM(@ILN@LPPV,I9);\n"},
        {"FV", 3, "R2", "R2 = DM(@KLN@EDFV,I1);\n"},
    };
    // FLOAT constants are written as their bit pattern in hexadecimal with a leading 0: 10 becomes
    // 041200000. A DOUBLE 1.0 is stored with its high word at offset 0 and its low word at offset
    // 1. Integer A goes into F2 as it is and is converted there, since F2 and R2 are the same
    // register.
    for (auto& c : cases)
        EXPECT_EQ(Load(c.text, c.wanted, c.target), c.code) << c.text << " " << c.wanted;
    // A negated FLOAT constant.
    int w = 5;
    CAusdruck_adsp minusOne("1.0", w, 21062);
    // Only the sign bit of the constant changes: 3f800000 becomes bf800000.
    minusOne.NegateConstant();
    EXPECT_EQ(minusOne.LoadIntoRegister(5, "F2", "", ""), "F2= 0bf800000;\n");
    EXPECT_EQ(ErrorOf([] { Load("5", 10, "I2"); }), 8);
    EXPECT_EQ(ErrorOf([] { Load("SV", 5, "F2"); }), 1);
    EXPECT_EQ(ErrorOf([] {
                  int type = 3;
                  CAusdruck_adsp open("(", type, 21062);
                  open.LoadIntoRegister(3, "R2", "", "");
              }),
              1);
}

TEST_F(EmitterTest, StringLiteralsWrittenWordByWord) {
    g_StringLiteralTable = {"", "A\xE4", "HI"};
    InUse({"I2"});
    EXPECT_EQ(Load("@TEXT@0", 10, "I2"), "M0 = 1;\nDM( I2 , M0 ) = 00;\nDM( I2 , M0 ) = 0;\n");
    // The number after @TEXT@ is the index into the table. The character E4 must come out as 0e4,
    // so it has to be treated as unsigned and not extended with its sign.
    EXPECT_EQ(
        Load("@TEXT@1", 10, "I2"),
        "M0 = 1;\nDM( I2 , M0 ) = 02;\nDM( I2 , M0 ) = 041;\nDM( I2 , M0 ) = 0e4;\nDM( I2 , M0 ) = 0;\n");
    // The 21160 target flags decide the step; the 21062 never looks at them.
    g_TargetExternal21160 = 1;
    EXPECT_EQ(Load("@TEXT@2", 10, "I2", 21062).substr(0, 8), "M0 = 1;\n");
    EXPECT_EQ(Load("@TEXT@2", 10, "I2", 21160).substr(0, 8), "M0 = 2;\n");
    g_TargetExternal21160 = 0;
    g_TargetMemoryU21160 = 1;
    // With this flag the step is not known in advance, so the code compares the target address
    // with 10800000 at run time: from that limit on the step is 2, below it 1.
    EXPECT_EQ(Load("@TEXT@2", 10, "I2", 21160),
              "R0 = 10800000;\nR1 = I2 ;\nR2 = 1 ;\nCOMP( R1 , R0 ) ;\nIF GE R2 = R2 + 1 ;\nM0 = R2;\n"
              "DM( I2 , M0 ) = 02;\nDM( I2 , M0 ) = 048;\nDM( I2 , M0 ) = 049;\nDM( I2 , M0 ) = 0;\n");
    EXPECT_EQ(CountFreeRRegisters_adsp(), 16);
}

// ---- register-held, AT REGISTER and MAP_REGISTER operands ----

TEST_F(EmitterTest, RegisterHeldTokens) {
    InUse({"R0", "R1", "R2"});
    std::string decl;
    // This constructor takes a free register of the given type and becomes a token for it. R0 to
    // R2 are in use, so the FLOAT gets F3 and the integer token built next gets R4.
    CAusdruck_adsp f3(5, 21062, decl);
    ASSERT_EQ(f3.GetText(), "F3");
    // Only text is produced and the token keeps its register, so the same token can be loaded
    // again below. When the value already sits in the target, the text is empty.
    EXPECT_EQ(f3.LoadIntoRegister(3, "R3", "", ""), "F3 = RND F3;\nR3 = TRUNC F3;\n");
    EXPECT_EQ(f3.LoadIntoRegister(5, "F3", "", ""), "");
    CAusdruck_adsp r4(3, 21062, decl);
    ASSERT_EQ(r4.GetText(), "R4");
    EXPECT_EQ(r4.LoadIntoRegister(5, "F5", "", ""), "F5 = FLOAT R4;\n");
    EXPECT_EQ(r4.LoadIntoRegister(3, "R5", "", ""), "R5 = R4;\n");
}

TEST_F(EmitterTest, AtRegisterScalars) {
    InUse({"I0", "R2"});
    g_VariableMap["P"] = "@KRN@LDP";
    g_VariableMap["Q"] = "@IRN@LDQ";
    // P's address is already in I3, so it is read at offset 0 directly. Q's pointer must first be
    // fetched from the workspace through R0 into I1.
    MapVariableToRegister_adsp("P", "I3");
    struct Case {
        const char *text, *target, *code;
    } cases[] = {
        {"P", "F2", "F2 = DM( 0 , I3 ) ;\n"},
        {"P", "R2", "F2 = DM( 0 , I3 ) ;\nF2 = RND F2;\nR2 = TRUNC F2;\n"},
        {"Q", "F2", "R0 = DM( @IRN@LDQ , I0 );\nI1 = R0 ;\nR2 = DM( 0 , I1 ) ;\nF2 = FLOAT R2;\n"},
        {"Q", "R2", "R0 = DM( @IRN@LDQ , I0 );\nI1 = R0 ;\nR2 = DM( 0 , I1 ) ;\n"},
    };
    for (auto& c : cases)
        EXPECT_EQ(Load(c.text, c.target[0] == 'F' ? 5 : 3, c.target), c.code) << c.text << c.target;
    EXPECT_EQ(IsRegisterFree_adsp("I1"), 1);
    EXPECT_EQ(IsRegisterFree_adsp("R0"), 1);
}

TEST_F(EmitterTest, AtRegisterArrayElements) {
    InUse({"I0", "R3"});
    g_VariableMap["AE"] = "@IRA@EDAE";
    g_VariableMap["AU"] = "@KRA@UDAU";
    MapVariableToRegister_adsp("AU", "I3");
    // Class E on the 21160: the index doubled; on the 21062 not.
    const std::string unmapped = "M0 = @IRA@EDAE;\nR0 = DM( M0 , I0 ) ;\nR3=DM(@IGN@LD@B);\n";
    EXPECT_EQ(Load("AE[B]", 3, "R3", 21160),
              unmapped + "R3 = LSHIFT R3 BY 1 ;\nM0 = R3;\nI1 = R0;\nR3 = DM( M0 , I1 ) ;\n");
    EXPECT_EQ(Load("AE[B]", 3, "R3", 21062), unmapped + "M0 = R3;\nI1 = R0;\nR3 = DM( M0 , I1 ) ;\n");
    // Class U: the limit goes into the target itself when it is an R register.
    EXPECT_EQ(Load("AU[B]", 3, "R3", 21160),
              "R0=DM(@IGN@LD@B);\nR3 = 10800000H ;\nR1 = I3;\nCOMP( R1 , R3 );\n"
              "IF GE R0 = LSHIFT R0 BY 1 ;\nM0 = R0;\nR3 = DM( M0 , I3 ) ;\nF3 = RND F3;\nR3 = TRUNC F3;\n");
    InUse({"F4"});
    // With an F target the limit cannot go into the target, so it takes R1 and the copy of the
    // pointer moves to R2.
    EXPECT_EQ(Load("AU[2]", 5, "F4", 21160),
              "R0=02;\nR1 = 10800000H ;\nR2 = I3;\nCOMP( R2 , R1 );\nIF GE R0 = LSHIFT R0 BY 1 ;\n"
              "M0 = R0;\nF4 = DM( M0 , I3 ) ;\n");
    EXPECT_EQ(ErrorOf([] { Load("AE[]", 3, "R3"); }), 79);
    EXPECT_EQ(CountFreeRRegisters_adsp(), 14);
}

TEST_F(EmitterTest, MappedVariablesAndFifoReads) {
    g_VariableMap["MF"] = "@KLN@LDMF";
    g_VariableMap["MR"] = "@ILN@LDMR";
    g_VariableMap["MI"] = "@ILN@LDMI";
    MapVariableToRegister_adsp("MF", "F5");
    MapVariableToRegister_adsp("MR", "R6");
    MapVariableToRegister_adsp("MI", "I4");
    InUse({"R2"});
    struct Case {
        const char *text, *target, *code;
    } mapped[] = {{"MF", "R2", "R2= TRUNC F5;\n"}, {"MF", "F5", ""},         {"MR", "F2", "F2= FLOAT R6;\n"},
                  {"MR", "R2", "R2=R6;\n"},        {"MI", "R2", "R2=I4;\n"}, {"MF", "F2", "F2=F5;\n"}};
    // If the variable already lives in the target register, as MF does in F5, no code is needed.
    for (auto& c : mapped)
        EXPECT_EQ(Load(c.text, c.target[0] == 'F' ? 5 : 3, c.target), c.code) << c.text << c.target;

    g_VariableMap["DATA[7]"] = "@IGB@ED@DATA[7]";
    g_VariableMap["DATA[10]"] = "@KGB@LD@DATA[10]";
    // Advances the read position in word 3 of the FIFO's descriptor and wraps it to 1 once it
    // passes the size in word 1: with size 10, position 10 becomes 11 and then 1. The new position
    // is written back before the element is fetched.
    const std::string head = "R0 = DM( 3 , I0 );\nR0 = R0 + 1 , R1 = DM( 1 , I0 );\nCOMP( R0 , R1 );\n"
                             "R1 =  1 ;\nIF GT R0 = R1;\nDM( 3 , I0 ) = R0;\n";
    const std::string tail = "M0 = R0;\nR0 = DM( 0, I0 ) ;\nI1 = R0;\n";
    EXPECT_EQ(Load("DATA[7]", 3, "R2"), "I0 = DM(30137 ) ;\n" + head + tail + "R2=DM( M0 , I1 ) ;\n");
    // The position is doubled only after it has been stored, so the descriptor keeps counting
    // elements and not addresses. The descriptor address ends in the FIFO number in hexadecimal, 7
    // here and a for DATA[10].
    EXPECT_EQ(Load("DATA[7]", 5, "F2", 21160), "I0 = DM(50137 ) ;\n" + head + "R0 = LSHIFT R0 BY 1 ;\n" +
                                                   tail + "F2=DM( M0 , I1 ) ;\nF2= FLOAT R2;\n");
    EXPECT_EQ(Load("DATA[10]", 5, "F2", 21160), "I0 = DM(5013a ) ;\n" + head + tail + "F2=DM( M0 , I1 ) ;\n");
    EXPECT_EQ(ErrorOf([] { Load("DATA[7][2]", 3, "R2"); }), 113);
    EXPECT_EQ(CountFreeRRegisters_adsp(), 13);
    EXPECT_EQ(CountFreeIRegisters_adsp(), 7);
}

// ---- arrays and element addresses ----

TEST_F(EmitterTest, ArrayElementReads) {
    InUse({"R3", "I0"});
    g_VariableMap["GA"] = "@IGA@LD@GA";
    g_VariableMap["GS"] = "@JGA@LD@GS";
    g_VariableMap["LA"] = "@ILA@LDLA";
    g_VariableMap["EA"] = "@ILA@EDEA";
    g_VariableMap["PA"] = "@ILA@LPPA";
    struct Case {
        const char* text;
        int wanted, processor;
        const char *target, *code;
    } cases[] = {
        {"GA[B]", 3, 21062, "R3", "R3=DM(@IGN@LD@B);\nI1 = @IGA@LD@GA;\nM0 = R3;\nR3 = DM(M0,I1);\n"},
        {"GS[1]", 5, 21062, "F3", "R3=01;\nI1 = @JGA@LD@GS;\nM0 = R3;\nF3 = DM(M0,I1);\n"},
        {"LA[5]", 3, 21062, "R3", "M0 = @ILA@LDLA + 05;\nR3 = DM(M0,I0);\n"},
        {"LA[5]", 5, 21062, "F3", "M0 = @ILA@LDLA + 05;\nF3 = DM(M0,I0);\nF3= FLOAT R3;\n"},
        {"EA[3]", 3, 21160, "R3", "M0 = @ILA@EDEA + 06;\nR3 = DM(M0,I1);\n"},
        {"EA[3]", 3, 21062, "R3", "M0 = @ILA@EDEA + 03;\nR3 = DM(M0,I1);\n"},
        {"EA[B]", 3, 21160, "R3",
         "R3=DM(@IGN@LD@B);\nR0 = @ILA@EDEA;\nR3 = LSHIFT R3 BY 1 ;\nR3 = R3 + R0;\nM0 = R3;\nR3 = "
         "DM(M0,I1);\n"},
        {"PA[2]", 3, 21160, "R3", "M9 = @ILA@LPPA + 02;\nR3 = DM(M9,I9);\n"},
        {"PA[B]", 3, 21062, "R3",
         "R3=DM(@IGN@LD@B);\nR0 = @ILA@LPPA;\nR3 = R3 + R0;\nM9 = R3;\nR3 = DM(M9,I9);\n"},
    };
    // A constant index into a local array is folded into the offset, while a variable one is
    // computed in the target register itself. On the 21160 an ED element takes two addresses, so
    // EA[3] becomes offset 06 instead of 03. LP arrays use M9 with I9, because I8 to I15 can only
    // be paired with M8 to M15.
    for (auto& c : cases)
        EXPECT_EQ(Load(c.text, c.wanted, c.target, c.processor), c.code) << c.text << " " << c.processor;
    EXPECT_EQ(ErrorOf([] { Load("LA[]", 3, "R3"); }), 79);
    EXPECT_EQ(CountFreeRRegisters_adsp(), 15);
}

TEST_F(EmitterTest, DebugModeArrayBoundsCheck) {
    g_ExprState_adsp.debugMode = 1;
    InUse({"R3", "I0"});
    g_VariableMap["LA"] = "@ILA@LDLA";
    // The dimension is stored as text under the variable's symbol, not its name.
    g_ArrayDimensions["@ILA@LDLA"] = "10";
    // Even a constant index goes through a register, because the check runs in the emitted code.
    // An index of 12 reports 0C and is replaced by 10, and an index of 0 reports 0D and is
    // replaced by 1. The access then carries on with the corrected index.
    EXPECT_EQ(Load("LA[5]", 3, "R3"),
              "R3=05;\nR0 = 0a ;\ncomp( R0 , R3 ) ;\nIF GE JUMPR(PC , MASPRUNGINTERN0 ) ;\nR3 = 0C ;\n"
              "DM(@IGN@LD@PROZESS_FEHLER)  = R3 ;\nR3 = R0 ;\nMASPRUNGINTERN0 : ;\nR0 = 1 ;\n"
              "comp( R0 , R3 ) ;\nIF LE JUMPR(PC , MASPRUNGINTERN1 ) ;\nR3 = 0D ;\n"
              "DM(@IGN@LD@PROZESS_FEHLER)  = R3 ;\nR3 = R0 ;\nMASPRUNGINTERN1 : ;\n"
              "R0 = @ILA@LDLA;\nR3 = R3 + R0;\nM0 = R3;\nR3 = DM(M0,I0);\n");
    // Without a known dimension the check cannot be built, so the load fails instead of leaving it
    // out.
    g_ArrayDimensions.clear();
    EXPECT_EQ(ErrorOf([] { Load("LA[5]", 3, "R3"); }), 1);
}

TEST_F(EmitterTest, ElementAddresses) {
    InUse({"I0", "R3"});
    g_VariableMap["S"] = "@SLA@LDS";
    g_VariableMap["SE"] = "@SLA@EDSE";
    g_VariableMap["SU"] = "@SRA@UDSU";
    g_VariableMap["SP"] = "@SLA@LPSP";
    g_VariableMap["GA"] = "@IGA@LD@GA";
    g_VariableMap["DV"] = "@DLN@LDDV";
    g_VariableMap["X"] = "@ILN@LDX";
    g_VariableMap["DATA[5]"] = "@SGD@ED@DATA[5]";
    g_VariableMap["DATA[6]"] = "@IGD@LD@DATA[6]";
    g_VariableMap["DATA[8]"] = "@IGB@LD@DATA[8]";
    struct Case {
        const char *text, *dest;
        int processor;
        const char *code, *access;
    } cases[] = {
        {"S", "I2", 21062, "R0 = I0;\nR1 = @SLA@LDS ;\nR0 = R0 + R1 ;\nR0 = R0 + 1 ;\nI2 = R0 ;\n", ""},
        {"SE", "I2", 21160,
         "R0 = I1;\nR1 = @SLA@EDSE ;\nR0 = R0 + R1 ;\nR0 = R0 + 1 ;\nR0 = R0 + 1 ;\nI2 = R0 ;\n", ""},
        {"SE", "I2", 21062, "R0 = I1;\nR1 = @SLA@EDSE ;\nR0 = R0 + R1 ;\nR0 = R0 + 1 ;\nI2 = R0 ;\n", ""},
        {"SU", "I2", 21160,
         "R0 = DM( @SRA@UDSU , I0 );\nR0 = R0 + 1;\nR1 = 10800000;\nCOMP( R0 , R1 ) ;\nIF GE R0 = R0 + 1 ;\n"
         "I2 = R0 ;\n",
         ""},
        {"DATA[5]", "I2", 21062, "R0 = DM(30135 );\nR0 = R0 + 1;\nI2 = R0;\n", ""},
        {"DATA[5]", "I2", 21160, "R0 = DM(50135 );\nR0 = R0 + 1;\nR0 = R0 + 1;\nI2 = R0;\n", ""},
        {"GA[B]", "R3", 21062, "R3=DM(@IGN@LD@B);\nR0 = @IGA@LD@GA;\nR3 = R3 + R0;\nM0 = R3;\n",
         "R3 = DM(M0,I0);\n"},
        {"GA[5]", "F3", 21062, "M0 = @IGA@LD@GA + 05;\n", "F3 = DM(M0,I0);\nF3 = FLOAT R3 ;\n"},
        {"DV", "I7", 21062, "", "R0 = @DLN@LDDV;\nR1 = I0;\nR1 = R0 + R1;\nI7 = R1;\n"},
        {"X", "I2", 21062, "", "R0 = DM(@ILN@LDX,I0);\nI2 = R0;\n"},
        {"X", "F3", 21062, "", "F3 = DM(@ILN@LDX,I0);\nF3 = FLOAT R3 ;\n"},
    };
    // The returned code computes an address, while access receives the instruction that reads the
    // element or fetches the address. Strings use only the first and plain variables only the
    // second. A string address lies one element past the variable's start, which on the 21160
    // means two additions for ED.
    for (auto& c : cases) {
        int w = 10;
        CAusdruck_adsp t(c.text, w, c.processor);
        // The marker text distinguishes an access string that was never touched from one that was
        // cleared.
        std::string access = "unchanged", index;
        EXPECT_EQ(t.EmitElementAddress(c.dest, access, index), c.code) << c.text << " " << c.processor;
        EXPECT_EQ(access, *c.access ? c.access : "unchanged") << c.text << " " << c.processor;
        // The caller has to release the index register after the access; this is what lets both GA
        // cases use M0.
        FreeRegister_adsp(index);
    }
    EXPECT_EQ(CountFreeRRegisters_adsp(), 15);
    for (const char* bad : {"DATA[6][1]", "DATA[8]", "SP"}) {
        int w = 10;
        CAusdruck_adsp t(bad, w, 21062);
        std::string access, index;
        EXPECT_EQ(ErrorOf([&] { t.EmitElementAddress("I2", access, index); }),
                  std::string(bad) == "SP" ? 1 : 8)
            << bad;
    }
}

// ---- string operands copied into a string target ----

TEST_F(EmitterTest, StringOperandCopyLoop) {
    InUse({"I0", "I5"});
    g_VariableMap["S"] = "@SLA@LDS";
    g_VariableMap["SE"] = "@SLA@EDSE";
    g_VariableMap["SP"] = "@SLA@LPSP";
    g_VariableMap["SR"] = "@SRA@LDSR";
    g_VariableMap["DATA[10]"] = "@SGD@ED@DATA[10]";
    g_VariableMap["DATA[11]"] = "@SGD@LD@DATA[11]";
    MapVariableToRegister_adsp("SR", "I3");
    // The source always steps by M0, while the destination step is a parameter because the two
    // strings may lie in memory with different spacing. The length word is copied first and also
    // counts the loop down, and the last pair copies the closing word.
    auto loop = [](const char* destinationStep) {
        std::string d = destinationStep;
        return "R0 = DM(I2 , M0 );\nDM(I1 , " + d +
               " ) = R0 ;\nR1 = 0 ;\ncomp( R0 , R1 ) ;\nIF LE jumpr(PC,MASPRUNGINTERN1 );\n"
               "MASPRUNGINTERN0:;\nR1 = DM(I2 , M0 );\nDM(I1 , " +
               d + " ) = R1 ;\nR0 = R0 - 1;\nIF NE jumpr(PC, MASPRUNGINTERN0 );\nMASPRUNGINTERN1:;\n" +
               "R1 = DM(I2 , M0 );\nDM(I1 , " + d + " ) = R1 ;\n";
    };
    struct Case {
        const char* text;
        // With targetExternal set, the destination step on the 21160 is 2 for the local source S.
        // An ED source also steps by 2, so M1 is needed only when source and destination steps
        // differ, and M0 serves both otherwise.
        int processor, targetExternal;
        std::string code;
    } cases[] = {
        {"S", 21062, 0,
         "M0 = 1;\nI1 = I5;\nR0 = I0;\nR1 = @SLA@LDS ;\nR0 = R0 + R1 ;\nR0 = R0 + 1 ;\nI2 = R0 ;\n" +
             loop("M0")},
        {"SE", 21160, 0,
         "M0 = 1;\nI1 = I5;\nM0 = 2;\nI1 = I5;\nR0 = I1;\nM1 = 1;\nR1 = @SLA@EDSE ;\nR0 = R0 + R1 ;\n"
         "R0 = R0 + 1 ;\nR0 = R0 + 1 ;\nI2 = R0 ;\n" +
             loop("M1")},
        {"SE", 21160, 1,
         "M0 = 1;\nI1 = I5;\nM0 = 2;\nI1 = I5;\nR0 = I1;\nR1 = @SLA@EDSE ;\nR0 = R0 + R1 ;\n"
         "R0 = R0 + 1 ;\nR0 = R0 + 1 ;\nI2 = R0 ;\n" +
             loop("M0")},
        {"S", 21160, 1,
         "M0 = 1;\nI1 = I5;\nM1 = 2;\nR0 = I0;\nR1 = @SLA@LDS ;\nR0 = R0 + R1 ;\nR0 = R0 + 1 ;\nI2 = R0 ;\n" +
             loop("M1")},
        {"DATA[10]", 21062, 0, "M0 = 1;\nI1 = I5;\nR0 = DM(3013a );\nR0 = R0 + 1;\nI2 = R0;\n" + loop("M0")},
        {"DATA[10]", 21160, 0,
         "M0 = 1;\nI1 = I5;\nM0 = 2;\nI1 = I5;\nM1 = 1;\nR0 = DM(5013a );\nR0 = R0 + 1;\nR0 = R0 + 1;\n"
         "I2 = R0;\n" +
             loop("M1")},
        {"DATA[11]", 21160, 1,
         "M0 = 1;\nI1 = I5;\nM1 = 2;\nR0 = DM(5013b );\nR0 = R0 + 1;\nI2 = R0;\n" + loop("M1")},
        {"SR", 21160, 1, "R0 = I3;\nR0 = R0 + 1 ;\nI2 = R0;\nM0 = 1;\nI1 = I5;\n" + loop("M0")},
    };
    for (auto& c : cases) {
        // The loop text has labels 0 and 1 built in, so the counter must start from zero in every
        // case.
        g_InternalLabelCounter = 0;
        g_TargetExternal21160 = c.targetExternal;
        EXPECT_EQ(Load(c.text, 10, "I5", c.processor), c.code)
            << c.text << " " << c.processor << " " << c.targetExternal;
        EXPECT_EQ(CountFreeRRegisters_adsp(), 16);
        EXPECT_EQ(CountFreeMRegisters_adsp(), 8);
        // I0 and I5 are held by the caller and I3 by the mapped SR, which leaves five of eight.
        EXPECT_EQ(CountFreeIRegisters_adsp(), 5);
    }
    g_TargetExternal21160 = 0;
    EXPECT_EQ(ErrorOf([] { Load("SP", 10, "I5"); }), 1);
    g_InternalLabelCounter = 0;
    EXPECT_EQ(ErrorOf([] { Load("A", 10, "I5"); }), 54);
    // The type is rejected before any label number is drawn, so a failed load leaves the numbering
    // unchanged.
    EXPECT_EQ(g_InternalLabelCounter, 0);
}

} // namespace
