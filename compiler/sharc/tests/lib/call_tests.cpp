/*
 * Compares the assembly text that Generate writes for calls of library procedures and functions,
 * and the global state it leaves behind. A test builds a routine by hand, sets its workspace
 * words, parameters and used registers, then passes Generate a source call and matches the result
 * whole or by fragments. The priority flag picks the HIGH or LOW set, g_VariableMap describes the
 * arguments, and the register pool decides what must be saved. Because one Generate changes the
 * pool for the next, the marks and calls inside a test have to keep their order.
 */
#include "sharc/tests/lib/call_fixture.h"

#include "sharc/lib/library_call.h"

namespace {

using LibraryCallText = SharcCallTest;

// With tree words 0 and a return by RTS there is no block to open and no return address to store,
// so a bare CALL is the whole text. Only the set that was called is marked.
TEST_F(LibraryCallText, HighRoutineReturningByRtsWithoutTreeIsOneCall) {
    CLibProcedure foo("FOO", 0, 21062);
    Words(foo, 3, 0);
    foo.returnsByRts = 1;
    EXPECT_EQ(foo.Generate("FOO()"), "CALL (PC , @CALL@LIBPROC@FOOHIGH );\n");
    EXPECT_EQ(foo.high.called, 1);
    EXPECT_EQ(foo.low.called, 0);
    EXPECT_EQ(g_CallNestingDepth, 0);
}

TEST_F(LibraryCallText, LowCallWithArgumentBlock) {
    CLibProcedure foo("FOO", 0, 21062);
    // Three fixed words plus one argument make 4, so the argument lands in slot 3 and the free
    // pointer in word 10 moves on by 04.
    Words(foo, 4, 4);
    AddParameter(foo, "A", 3, 1, 0, "");
    g_HighPriorityProcess = 0;
    g_VariableMap["X"] = "@ILN@LDX";
    const std::string text = foo.Generate("FOO X");
    // The old free pointer becomes the block. Word 10 is advanced before the argument is
    // evaluated, word 0 keeps the caller's I0 and word 1 the PC. After the jump the block address
    // in I0 goes back into word 10, which releases the block, and I0 is reloaded last because the
    // release still needs it.
    EXPECT_EQ(text, "I1  = @IGN@LD@@PROCESSSTRUKTGL;\n"
                    "R0  = DM( M5 , I1 );\n"
                    "I1  = R0 ;\n"
                    "R0 = DM( 10 , I1 );\n"
                    "R1 = 04;\n"
                    "R1 = R1 + R0;\n"
                    "DM( 10 , I1 ) = R1;\n"
                    "I1  = R0 ;\n"
                    "R0 = DM(@ILN@LDX,I0);\n"
                    "M0 = 03;\n"
                    "DM( M0 , I1 ) = R0;\n"
                    "R0 = I0  ;\n"
                    "DM( 0 , I1) = R0 ;\n"
                    "I0 = I1 ;\n"
                    "DM( 1 , I1) = PC ;\n"
                    "JUMP (PC , @CALL@LIBPROC@FOOLOW ) ;\n"
                    "R0 = I0 ;\n"
                    "I0 = DM( @IGN@LD@@PROCESSSTRUKT );\n"
                    "DM( 10 , I0 ) = R0 ;\n"
                    "I0 = DM( @IGN@LD@LOKALER_WRKSPC );\n");
    EXPECT_EQ(g_CallNestingDepth, 0);
    // Scratch registers of the call sequence must all be returned to the pool.
    for (const char* r : {"R0", "R1", "I1", "M0"})
        EXPECT_TRUE(IsRegisterFree_adsp(r)) << r;
}

TEST_F(LibraryCallText, SavesOnlyLiveRegistersOfTheList) {
    CLibProcedure foo("FOO", 0, 21062);
    Words(foo, 3, 3);
    // The list mixes three kinds: R3 and I9, which are marked live below, the frame registers the
    // fixture holds, and R4, which is free.
    for (CLibRoutineSet_adsp* set : {&foo.high, &foo.low})
        set->usedRegisters() = {"R3", "I9", "I0", "M5", "I8", "M8", "R4"};
    for (const char* r : {"R3", "I9"})
        MarkRegisterInUse_adsp(r);
    g_HighPriorityProcess = 0;
    const std::string low = foo.Generate("FOO()");
    EXPECT_NE(low.find("DM( M0 ,I0 ) = R3 ;\n"), std::string::npos) << low;
    EXPECT_NE(low.find("R0 = I9 ;\nDM( M0 ,I0 ) = R0 ;\n"), std::string::npos) << low;
    EXPECT_NE(low.find("R3 = DM( M0 , I0 ) ;\n"), std::string::npos) << low;
    EXPECT_NE(low.find("R0 = DM( M0 , I0 ) ;\nI9 = R0 ;\n"), std::string::npos) << low;
    // The I0 pattern includes the store that would follow, because the end of a LOW call contains
    // a plain "R0 = I0 ;" that is not a save.
    for (const char* never : {"= I0 ;\nDM( M", "= I8 ", "= M8 ", "= M5 ", "R4 ;"})
        EXPECT_EQ(low.find(never), std::string::npos) << never;
    // The HIGH set saves a live I8; the function variant writes "  =".
    CLibFunction fn("FN", 0, 3, 21062);
    fn.resultRegister = "R15";
    Words(fn, 3, 3);
    fn.high.usedRegisters() = {"I8", "R15", "R2"};
    // The LOW call freed the listed registers it did not save (I8 too).
    MarkRegisterInUse_adsp("R2");
    MarkRegisterInUse_adsp("I8");
    g_HighPriorityProcess = 1;
    const std::string high = fn.Generate("FN()", "R2");
    EXPECT_NE(high.find("  = I8 ;\n"), std::string::npos) << high;
    // R2 is live and listed, yet it is the target of the result: saving and restoring it would
    // overwrite the value just returned.
    EXPECT_EQ(high.find("= R2 ;"), std::string::npos) << high;
    EXPECT_NE(high.find("R2 = R15 ;\n"), std::string::npos) << high;
}

TEST_F(LibraryCallText, FunctionValueMovesOnlyWhenRegistersDiffer) {
    CLibFunction fn("FN", 0, 5, 21062);
    fn.resultRegister = "F15";
    Words(fn, 3, 0);
    fn.returnsByRts = 1;
    // The target F3 is in the used list on purpose: it must neither be saved nor end up free after
    // the call.
    fn.high.usedRegisters() = {"F3", "R3"};
    EXPECT_EQ(fn.Generate("FN()", "F3"), "CALL (PC , @CALL@LIB@FNHIGH );\nF3 = F15 ;\n");
    fn.resultRegister = "F3";
    EXPECT_EQ(fn.Generate("FN()", "F3"), "CALL (PC , @CALL@LIB@FNHIGH );\n");
    // The test never marks F3 itself, so it is Generate that leaves the target in use for whoever
    // reads the value.
    EXPECT_FALSE(IsRegisterFree_adsp("F3"));
}

TEST_F(LibraryCallText, ByRefArgumentErrors) {
    g_VariableMap["V"] = "@ILN@LDV";
    g_VariableMap["F"] = "@KLN@LDF";
    g_VariableMap["A"] = "@ILA@LDA[9]";
    g_VariableMap["Q"] = "@ILB@LDQ";
    struct Case {
        const char* call;
        int isArray;
        int error;
    };
    // Each row gives the call, whether the parameter is an array, and the expected error. The same
    // argument can fail differently by parameter: A[3] gives 91 for an array parameter because of
    // its index, while a bare A gives 79 for a scalar one because the index is absent.
    const Case cases[] = {
        {"FOO 5", 0, 65},   {"FOO F", 0, 72},   {"FOO A[3]", 1, 91},
        {"FOO V", 1, 66},   {"FOO A", 0, 79},   {"FOO V[1]", 0, 73},
        {"FOO A[3", 0, 13}, {"FOO A[]", 0, 79}, {"FOO DATA[3][1]", 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        CLibProcedure foo("FOO", 0, 21062);
        Words(foo, 3, 3);
        // Passed ByRef (byValue 0), so a literal such as 5 has no address to hand over and gives
        // 65.
        AddParameter(foo, "P", 3, 0, c.isArray, "I7");
        EXPECT_EQ(LibErrorOf([&] { foo.Generate(c.call); }), c.error);
    }
    const struct {
        int error;
        const char* text;
    } texts[] = {{65, "The passed parameter must be a variable or an array element."},
                 {72, "Data types must match if you pass them ByRef."},
                 {91, "Array must be passed without an index."},
                 {66, "The passed parameter is not an array."},
                 {79, "Array index missing."},
                 {73, "The variable is not an array."},
                 {13, "] missing"}};
    for (const auto& t : texts)
        EXPECT_STREQ(CompileErrorText(t.error, true), t.text) << t.error;
}

TEST_F(LibraryCallText, DataArraysReadTheTableWord) {
    g_VariableMap["DATA"] = "@JGD@LD@DATA";
    g_VariableMap["DATA[5]"] = "@IGA@LD@DATA[5]";
    for (int code : {21062, 21160}) {
        CLibProcedure foo("FOO", 0, code);
        Words(foo, 3, 0);
        foo.returnsByRts = 1;
        AddParameter(foo, "P", 3, 0, 1, "I7");
        const std::string text = foo.Generate("FOO DATA[5]");
        // I7 receives the content of the table word, not its address. The index is added to a base
        // that depends on the processor: DATA[5] is 030130 + 5 on the 21062 and 050130 + 5 on the
        // 21160.
        EXPECT_EQ(text, std::string("I7 = DM( ") + (code == 21062 ? "030135" : "050135") +
                            " ) ;\nCALL (PC , @CALL@LIBPROC@FOOHIGH );\n");
    }
    // The index is decimal text and the address hexadecimal: 12 is 0c, so 030130 becomes 03013c.
    EXPECT_EQ(DataTableAddress_adsp("12", 21062), "03013c");
}

TEST_F(LibraryCallText, BlockSlotsCountInHexadecimal) {
    CLibProcedure foo("FOO", 0, 21062);
    // Three fixed words and eight arguments use 11 of the 12 words, slots 3 to 10. The last slot
    // is therefore 0a, and 0b would be one too many.
    Words(foo, 12, 12);
    std::string call = "FOO(";
    for (int k = 0; k < 8; ++k) {
        AddParameter(foo, "P", 3, 1, 0, "");
        call += k ? ",1" : "1";
    }
    const std::string text = foo.Generate(call + ")");
    EXPECT_NE(text.find("M0 = 0a;\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("M0 = 0b;\n"), std::string::npos) << text;
    // The block is opened once.
    EXPECT_EQ(text.find("PROCESSSTRUKTGL"), text.rfind("PROCESSSTRUKTGL"));
}

TEST_F(LibraryCallText, MarksTheCalleesOfTheSet) {
    auto library = std::make_unique<CLibrary>();
    library->procedures.push_back(std::make_unique<CLibProcedure>("BAR", 0, 21062));
    library->functions.push_back(std::make_unique<CLibFunction>("BAR", 0, 3, 21062));
    // The list borrows the library, which the test body keeps owning.
    g_ImportedLibraries.push_back(library.get());
    CLibProcedure foo("FOO", 0, 21062);
    Words(foo, 3, 3);
    // The suffix selects the set and the rest the routine. BAR exists as both procedure and
    // function, and the procedure is the one marked. A name that matches nothing is passed over
    // without an error.
    foo.high.calleeNames = {"BARHIGH", "NOWHEREHIGH"};
    foo.Generate("FOO()");
    EXPECT_EQ(library->procedures[0]->high.called, 1);
    EXPECT_EQ(library->functions[0]->high.called, 0);
    EXPECT_EQ(library->procedures[0]->low.called, 0);
}

TEST_F(LibraryCallText, NestedCallsDeferParameterRegisters) {
    // Depth 1 makes FOO look like a call inside another call's argument.
    g_CallNestingDepth = 1;
    g_VariableMap["V"] = "@IGN@LD@V";
    CLibProcedure foo("FOO", 0, 21062);
    Words(foo, 3, 5);
    AddParameter(foo, "P", 3, 0, 0, "I7");
    AddParameter(foo, "N", 3, 1, 0, "R14");
    const std::string text = foo.Generate("FOO(V, 7)");
    EXPECT_NE(text.find("R0 = @IGN@LD@V ;\n"), std::string::npos) << text;
    // Both arguments are first worked out in R0 and R1. The parameter registers are loaded
    // together afterwards, so evaluating the second argument cannot disturb the first one's
    // register.
    EXPECT_NE(text.find("I7 = R0 ;\nR14 = R1 ;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("I0 = @IGN@LD@@PROCESSSTRUKTGL;\n"), std::string::npos) << text;
    // The depth returns to its value before the call, not to 0.
    EXPECT_EQ(g_CallNestingDepth, 1);
}

TEST_F(LibraryCallText, HighBlockGetsItsOwnFrameWhenALaterArgumentCallsALibraryFunction) {
    CLibFunction inner("INNER", 0, 3, 21062);
    inner.resultRegister = "R15";
    Words(inner, 4, 4);
    AddParameter(inner, "Q", 3, 1, 0, "");
    // The map refers to a local object and the fixture does not clear this map, so the entry is
    // removed again right after Generate.
    g_FunctionMap.Lend("INNER", &inner);
    CLibProcedure foo("FOO", 0, 21062);
    Words(foo, 5, 5);
    AddParameter(foo, "A", 3, 1, 0, "");
    AddParameter(foo, "B", 3, 1, 0, "");
    g_VariableMap["X"] = "@ILN@LDX";
    const std::string text = foo.Generate("FOO X, INNER(X)");
    g_FunctionMap.Remove("INNER");
    // The block moves the free pointer behind FOO's words before INNER takes
    // its frame, and the call enters FOO with the block as its workspace.
    const size_t advance = text.find("R1 = 05;\nR1 = R1 + R0;\nDM( 10 , I1 ) = R1;\n");
    ASSERT_NE(advance, std::string::npos) << text;
    EXPECT_LT(advance, text.find("@CALL@LIB@INNERHIGH")) << text;
    EXPECT_NE(text.find("I0 = I1 ;\nDM( 1 , I1) = PC ;\nJUMP (PC , @CALL@LIBPROC@FOOHIGH ) ;\n"),
              std::string::npos)
        << text;
    // Since the free pointer was advanced, the HIGH call also has to put it back and reload I0.
    EXPECT_NE(text.rfind("DM( 10 , I0 ) = R0 ;\nI0 = DM( @IGN@LD@LOKALER_WRKSPC );\n"), std::string::npos)
        << text;
    // Without such an argument the HIGH text is unchanged: no advance.
    CLibProcedure bar("BAR", 0, 21062);
    // Same word count as FOO, so the missing advance can only come from the arguments.
    Words(bar, 5, 5);
    AddParameter(bar, "A", 3, 1, 0, "");
    EXPECT_EQ(bar.Generate("BAR X").find("+ R0;"), std::string::npos);
}

TEST_F(LibraryCallText, ElementAddressesOfDataAndParameterArraysOnThe21160) {
    g_VariableMap["DATA"] = "@JGD@LD@DATA";
    g_VariableMap["DATA[3]"] = "@IGA@ED@DATA[3]";
    g_VariableMap["K"] = "@IGN@LD@K";
    CLibProcedure foo("FOO", 0, 21160);
    Words(foo, 3, 0);
    foo.returnsByRts = 1;
    AddParameter(foo, "P", 3, 0, 0, "I7");
    // The parameter is a scalar ByRef, so an element address is needed: the table word plus twice
    // K. With K = 4 that is the table word plus 8.
    const std::string data = foo.Generate("FOO DATA[3][K]");
    // The index, the table word 050133, the doubling for external memory, the sum.
    const size_t table = data.find("R1 = DM(050133 ) ;\n");
    ASSERT_NE(table, std::string::npos) << data;
    EXPECT_NE(data.find("R0 = LSHIFT R0 BY 1 ;\nR1 = R0 + R1 ;\nI7 = R1 ;\n", table), std::string::npos)
        << data;

    // An array parameter of the routine being compiled without a memory
    // class: the index is doubled when the array lies at or above 10800000H.
    g_CallNestingDepth = 1;
    // The base is known only at run time, in I6, so the comparison is part of the generated code.
    // For BUF[2] the offset is 4 at or above the limit and 2 below it.
    g_VariableMap["BUF"] = "@IRA@UDBUF";
    MapVariableToRegister_adsp("BUF", "I6");
    const std::string element = foo.Generate("FOO BUF[2]");
    EXPECT_NE(element.find("R1 = I6;\nR2 = 10800000H ;\nCOMP( R1 , R2 );\nIF GE R0 = LSHIFT R0 BY 1 ;\n"
                           "R1 = R1 + R0;\nR2 = R1 ;\n"),
              std::string::npos)
        << element;
    // The depth is still 1, so the address waits in R2 before it is moved to I7.
    EXPECT_NE(element.find("I7 = R2 ;\n"), std::string::npos) << element;
    // A local array without a class has no address on the 21160.
    g_VariableMap["LOC"] = "@ILA@UDLOC";
    EXPECT_EQ(LibErrorOf([&] { foo.Generate("FOO LOC[1]"); }), 1);
}

} // namespace
