// Make Lib File's two passes: the calling convention of the headers, the
// errors of a source, the stack measurement and the save/restore frame.
#include "build_settings.h"
#include "diagnostics.h"
#include "tiger/expr/expr_state.h"
#include "tiger/front/front.h"
#include "tiger/lib/assembler.h"
#include "tiger/lib/builder.h"
#include "tiger/lib/library.h"
#include "tiger/state.h"
#include "tiger/tests/lib/lib_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Lines = std::vector<std::string>;

// Registers itself as the main frame for as long as it lives, so that errors reported and not
// thrown are counted here; the destructor takes the pointer back before the object is gone.
class Frame : public CDiagnostics {
public:
    Frame() { SetMainFrame(this); }
    ~Frame() override { SetMainFrame(nullptr); }
};

// Runs the two passes on a source text. Build() leaves its result in the global library, where the
// tests read the HIGH and LOW sets or hand it on to AssembleLibrary_tiger. A test that builds
// again resets the compiler state itself in between, except where a failed build has to have
// cleaned up on its own.
class TigerLibraryBuilder : public ::testing::Test {
protected:
    void TearDown() override { ResetCompilerState_tiger(); }
    // Builds the source; the library stays in g_CurrentLibrary_tiger.
    int Build(const std::string& body) {
        const std::string base = ScratchStem("tiger_builder");
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the build opens it. Binary mode keeps the line ends as written.
        std::ofstream(base + ".BAS", std::ios::binary) << body;
        return LibErrorOf([&] { BuildLibrary_tiger(context, base, 0x6000, 1000000, 0, 0); });
    }
    // The context of the builds Build() runs.
    BuildContext context;
    // Looks at the first SUB and takes the first FUNCTION if there is no SUB, so a source read
    // through it should hold one routine.
    const CLibParameter_tiger& Parameter(bool high, size_t k) {
        const CLibObject_tiger* r =
            g_CurrentLibrary_tiger->procedures.empty()
                ? static_cast<CLibObject_tiger*>(g_CurrentLibrary_tiger->functions[0].get())
                : g_CurrentLibrary_tiger->procedures[0].get();
        return *r->Set(high).parameters.at(k);
    }
    Frame frame;
};

// BYVAL and BYREF parameters count apart, from a first register that depends on the pass: YR28 and
// K15 in HIGH, YR14 and K27 in LOW.
TEST_F(TigerLibraryBuilder, HeadersGetTheRegistersOfTheirPass) {
    ASSERT_EQ(Build("LIB_SUB S(BYVAL A AS LONG, BYREF B[] AS FLOAT)\nLIB_ENDSUB\n"), 0);
    EXPECT_EQ(Parameter(true, 0).registerName, "YR28");
    EXPECT_EQ(Parameter(true, 1).registerName, "K15");
    EXPECT_EQ(Parameter(false, 0).registerName, "YR14");
    EXPECT_EQ(Parameter(false, 1).registerName, "K27");
    EXPECT_EQ(Parameter(true, 1).isArray, 1);
    EXPECT_EQ(Parameter(true, 1).dataType, 7);
    // Parameter() prefers a SUB, so the library of the last build has to go before a FUNCTION is
    // read.
    TearDown();
    ASSERT_EQ(Build("LIB_FUNCTION F(BYVAL X AS FLOAT) AS FLOAT\nLIB_ENDFUNCTION\n"), 0);
    EXPECT_EQ(g_CurrentLibrary_tiger->functions[0]->high.resultRegister, "FYR29:28");
    EXPECT_EQ(g_CurrentLibrary_tiger->functions[0]->low.resultRegister, "FYR15:14");
    EXPECT_EQ(Parameter(true, 0).registerName, "FXR29:28");
    TearDown();
    ASSERT_EQ(Build("LIB_FUNCTION G(BYVAL A AS LONG) AS INT64\nLIB_ENDFUNCTION\n"), 0);
    EXPECT_EQ(Parameter(true, 0).registerName, "YR27");
    TearDown();
    // Six BYVAL and one BYREF: the sixth BYVAL goes to a slot; the quotas are apart.
    ASSERT_EQ(Build("LIB_SUB Q(BYVAL A AS LONG, BYVAL B AS LONG, BYVAL C AS LONG, BYVAL D AS LONG, "
                    "BYVAL E AS LONG, BYVAL F AS LONG, BYREF G AS LONG, BYVAL H AS LONG)\nLIB_ENDSUB\n"),
              0);
    // Five BYVAL registers run from YR28 down to YR24. F, the sixth, gets slot 0, G still gets the
    // first BYREF register, and H takes the next slot, four words on.
    EXPECT_EQ(Parameter(true, 4).registerName, "YR24");
    EXPECT_EQ(Parameter(true, 5).inRegister, 0);
    EXPECT_EQ(Parameter(true, 5).blockOffset, 0);
    EXPECT_EQ(Parameter(true, 6).registerName, "K15");
    EXPECT_EQ(Parameter(true, 7).blockOffset, 4);
    // Two stack parameters pop 8 words with the return.
    const Lines& code = g_CurrentLibrary_tiger->procedures[0]->high.codeLines;
    EXPECT_NE(std::find(code.begin(), code.end(), "CJMP(ABS)(NP) ; J30 = J30 + - 08;;\n"), code.end());
}

TEST_F(TigerLibraryBuilder, SourceFaultsHaveTheirErrors) {
    // Some rows are near misses: a REM after NOP needs the colon, error 8 without it and 0 with
    // it, and AT DM_LOCAL is refused for a scalar but accepted for an array.
    const struct Row {
        const char* source;
        int error;
    } rows[] = {
        {"LIB_SUB S(BYVAL A AS STRING)\nLIB_ENDSUB\n", 60},
        {"LIB_SUB S(BYVAL A[] AS LONG)\nLIB_ENDSUB\n", 78},
        {"LIB_SUB S(BYREF D AS DOUBLE)\nLIB_ENDSUB\n", 1},
        {"LIB_SUB S(BYREF A AS LONG AT DM_LOCAL)\nLIB_ENDSUB\n", 8},
        {"LIB_SUB S(A AS LONG)\nLIB_ENDSUB\n", 74},
        {"LIB_SUB S(BYVAL A LONG)\nLIB_ENDSUB\n", 83},
        {"LIB_SUB S(BYVAL A AS WORD)\nLIB_ENDSUB\n", 9},
        {"LIB_FUNCTION F() AS DOUBLE\nLIB_ENDFUNCTION\n", 82},
        {"LIB_FUNCTION F() AS STRING\nLIB_ENDFUNCTION\n", 81},
        {"LIB_FUNCTION F() AS WORD\nLIB_ENDFUNCTION\n", 80},
        {"LIB_FUNCTION F()\nLIB_ENDFUNCTION\n", 75},
        {"LIB_SUB S()\n  NOP REM note\nLIB_ENDSUB\n", 8},
        {"LIB_SUB S()\n", 76},
        {"NOP\n", 77},
        {"LIB_SUB S()\n  NOP : REM note\nLIB_ENDSUB\n", 0},
        {"LIB_SUB S(BYREF A[] AS LONG AT DM_LOCAL)\nLIB_ENDSUB\n", 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Build(r.source), r.error) << r.source;
        TearDown();
    }
    // An #ERROR line is reported in each pass and stops nothing.
    ASSERT_EQ(Build("#ERROR(\"Not yet\")\nLIB_SUB S()\nLIB_ENDSUB\n"), 0);
    EXPECT_EQ(frame.ErrorCount(), 2);
}

TEST_F(TigerLibraryBuilder, StackDataIsMeasured) {
    // The digit after the second @ picks the stack. An @ISN scalar takes one word and a @DSN one
    // two, 1 + 2 = 3, while the @ILN one adds nothing to the sum. The alignment rounds up the
    // count reached so far, here from 1 to 4.
    const struct Row {
        Lines code;
        int stack1, stack2;
    } rows[] = {
        {{"@ISA@1A[10];\n"}, 14, 0},
        {{"@DSA@1A[10];\n"}, 25, 0},
        {{"@ISD@1A[2][3];\n"}, 12, 0},
        {{"@ISN@2A;\n@DSN@2B;\n"}, 0, 3},
        {{"@ISN@1A;\n@ILN@1B;\n"}, 1, 0},
        {{"@SSA@1S[10];\n"}, 16, 0},
        {{"@ISN@1A;\n.V_ALLIGN(4,T);;\n"}, 4, 0},
    };
    for (const Row& r : rows) {
        int s1 = 0, s2 = 0;
        MeasureRoutineStackWords_tiger(r.code, s1, s2);
        EXPECT_EQ(s1, r.stack1) << r.code[0];
        EXPECT_EQ(s2, r.stack2) << r.code[0];
    }
    // The counts go in and out: measuring continues from what the caller passes, so 5 words
    // aligned to 4 become 8.
    int s1 = 5, s2 = 0;
    MeasureRoutineStackWords_tiger({".V_ALLIGN(4,T);;\n"}, s1, s2);
    EXPECT_EQ(s1, 8);
    EXPECT_EQ(LibErrorOf([&] { MeasureRoutineStackWords_tiger({".V_ALLIGN(4,Q);;\n"}, s1, s2); }), 1);
    EXPECT_EQ(LibErrorOf([&] { MeasureRoutineStackWords_tiger({"@ISN@3A;\n"}, s1, s2); }), 1);
}

TEST_F(TigerLibraryBuilder, TheFrameSavesTheUsedRegistersInPairs) {
    g_Stack1Pointer_tiger = "K30";
    g_Stack2Pointer_tiger = "J30";
    // Builds the frame around a fixed body and returns copies, since the routine ends with the
    // call. The return is in lower case with a label behind it, to show that it is found all the
    // same and that code after it stays in place.
    const auto frame = [](Lines used, int function = 0, const std::string& result = "") {
        CLibProcedure_tiger routine("S", 0, 0x6000);
        routine.high.usedRegisters = std::move(used);
        routine.high.codeLines = {"NOP;;\n", "cjmp(ABS)(NP);;\n", "MA1:\n"};
        EmitSaveRestoreFrame_tiger(1, routine, function, result);
        struct Made {
            Lines codeLines;
            int ownStack1Words, ownStack2Words, savedStack2Words;
        };
        return Made{routine.high.codeLines, routine.high.ownStack1Words, routine.high.ownStack2Words,
                    routine.high.savedStack2Words};
    };
    const auto example = frame({"XR0", "XR1", "XR2", "XR3", "YR5"});
    // XR0 to XR3 go as one quad through K30 and YR5 alone through J30 in the same line. Both saves
    // move their pointer by 4 words whatever their width, so the restore reads at -4 before the
    // pointers drop, J30 in the return line itself.
    const Lines want = {"Q[K30 += 4] = XR3:0;[J30 += 4] = YR5;;\n",
                        "MA_@INTERN@_SAVE_END:\n",
                        "NOP;;\n",
                        "MA_@INTERN@_SAVE_RESTORE:\n",
                        "XR3:0 = Q[K30 + -04];YR5 = [J30 + -04];;\n",
                        "K30 = K30 + - 04;;\n",
                        "CJMP(ABS)(NP) ; J30 = J30 + - 04;;\n",
                        "MA1:\n"};
    EXPECT_EQ(example.codeLines, want);
    EXPECT_EQ(example.ownStack1Words, 4);
    EXPECT_EQ(example.ownStack2Words, 4);
    // The amount saved on stack 2 is also kept by itself: the text builder subtracts it to reach
    // the parameters pushed before the frame.
    EXPECT_EQ(example.savedStack2Words, 4);
    // With nothing to save, the return line stays as it was, but both markers are still written:
    // the text builder sets its own pointer steps beside them.
    const auto none = frame({});
    EXPECT_EQ(none.codeLines, (Lines{"MA_@INTERN@_SAVE_END:\n", "NOP;;\n", "MA_@INTERN@_SAVE_RESTORE:\n",
                                     "cjmp(ABS)(NP);;\n", "MA1:\n"}));
    // XR4, XR5, XR6: a pair and a single; XR1 and XR2 do not merge.
    EXPECT_EQ(frame({"XR4", "XR5", "XR6"}).codeLines[0], "L[J30 += 4] = XR5:4;;\n");
    // A pair starts at an even number, so XR1 and XR2 are two singles and the second line saves
    // XR2; XR2 and XR3 below do form a pair.
    EXPECT_EQ(frame({"XR1", "XR2"}).codeLines[1], "[J30 += 4] = XR2;;\n");
    EXPECT_EQ(frame({"XR2", "XR3"}).codeLines[0], "L[J30 += 4] = XR3:2;;\n");
    EXPECT_EQ(frame({"J5", "K7"}).codeLines[0], "[K30 += 4] = J5;[J30 += 4] = K7;;\n");
    EXPECT_EQ(frame({"XR1", "J1"}).codeLines[1], "[J30 += 4] = J1;;\n");
    // A function's result registers are neither saved nor restored.
    EXPECT_EQ(frame({"YR28", "YR29", "XR3"}, 1, "FYR29:28").codeLines[0], "[J30 += 4] = XR3;;\n");
    // The restore is put before the return, so a body without a return line is an error.
    CLibProcedure_tiger noReturn("S", 0, 0x6000);
    noReturn.high.codeLines = {"NOP;;\n"};
    EXPECT_EQ(LibErrorOf([&] { EmitSaveRestoreFrame_tiger(1, noReturn, 0, ""); }), 1);
}

TEST_F(TigerLibraryBuilder, TwoImportedLibrariesWithOneRoutineNameAreError70) {
    const std::string dir = ScratchStem("tiger_twins") + "/";
    std::filesystem::create_directories(dir);
    for (const char* name : {"TWIN_A.LIB", "TWIN_B.LIB"}) {
        CLibrary_tiger library;
        library.procedures.push_back(std::make_unique<CLibProcedure_tiger>("R", 0, 0x6000));
        std::FILE* f = std::fopen((dir + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(library.Write(f));
        std::fclose(f);
    }
    context.libraryDirectory = dir;
    EXPECT_EQ(Build("IMPORT TWIN_A.LIB\nLIB_SUB S()\nLIB_ENDSUB\n"), 0);
    TearDown();
    EXPECT_EQ(Build("IMPORT TWIN_A.LIB\nIMPORT TWIN_B.LIB\nLIB_SUB S()\nLIB_ENDSUB\n"), 70);
    // The failed build has to release the imported libraries and the one it was building. No
    // TearDown() follows, so the next Build() also starts from what the failure left.
    EXPECT_TRUE(g_ImportedLibraries_tiger.empty());
    EXPECT_EQ(g_CurrentLibrary_tiger, nullptr);
    EXPECT_EQ(Build("IMPORT MISSING.LIB\n"), 43);
    std::filesystem::remove(dir + "TWIN_A.LIB");
    std::filesystem::remove(dir + "TWIN_B.LIB");
}

TEST_F(TigerLibraryBuilder, TheWrittenLibraryHoldsTheCallTree) {
    const std::string base = ScratchStem("tiger_builder");
    ASSERT_EQ(Build("LIB_FUNCTION MEAN(BYVAL N AS LONG) AS FLOAT\n  MEAN = N\nLIB_ENDFUNCTION\n"
                    "LIB_SUB FILTER(BYREF X AS FLOAT, BYVAL K AS FLOAT)\n  X = K * MEAN(3)\nLIB_ENDSUB\n"),
              0);
    // Writes the global library to a file and releases it, so the checks run on a copy read back
    // and not on the build's own objects.
    ASSERT_TRUE(AssembleLibrary_tiger(BuildContext{}, base, 0x6000));
    std::FILE* f = std::fopen((base + ".BIN").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    CLibrary_tiger back;
    back.Read(f);
    std::fclose(f);
    std::filesystem::remove(base + ".BIN");
    EXPECT_EQ(back.version, 3000000);
    EXPECT_EQ(back.format, 3);
    EXPECT_EQ(back.processorCode, 0x6000);
    ASSERT_EQ(back.functions.size(), 1u);
    ASSERT_EQ(back.procedures.size(), 1u);
    const CLibObject_tiger& mean = *back.functions[0];
    const CLibObject_tiger& filter = *back.procedures[0];
    for (bool high : {true, false}) {
        SCOPED_TRACE(high ? "HIGH" : "LOW");
        EXPECT_EQ(filter.Set(high).calleeNames, (Lines{"MEAN"}));
        EXPECT_EQ(filter.Set(high).callDepth, 1);
        EXPECT_EQ(mean.Set(high).callDepth, 0);
        EXPECT_EQ(filter.Set(high).callTargets,
                  (Lines{std::string("@CALL@LIB@MEAN") + (high ? "HIGH_" : "LOW_")}));
        // The tree sums were taken before the data layout added the routine's own areas.
        EXPECT_GE(filter.Set(high).treeStack1Words, mean.Set(high).treeStack1Words);
        EXPECT_GE(filter.Set(high).treeStack2Words, mean.Set(high).treeStack2Words);
        for (const CLibObject_tiger* r : {&mean, &filter}) {
            EXPECT_FALSE(r->Set(high).machineCode.empty());
            EXPECT_EQ(r->Set(high).machineCode.size() % 4, 0u);
        }
    }
}

TEST_F(TigerLibraryBuilder, BothPassesDeclareTheUnpackingBuffer) {
    const std::string base = ScratchStem("tiger_builder");
    ASSERT_EQ(Build("LIB_SUB R(BYVAL N AS LONG)\n  DIM BUF[16] AS INTEGER\n  DIM HIST[16] AS INTEGER\n  "
                    "READ_FAST_BUS_UNPACKED2(BUF[1], HIST[1], N)\nLIB_ENDSUB\n"),
              0);
    for (bool high : {true, false}) {
        SCOPED_TRACE(high ? "HIGH" : "LOW");
        const Lines& code = g_CurrentLibrary_tiger->procedures.at(0)->Set(high).codeLines;
        // HIGH and LOW code are separate line lists, so the buffer has to be declared in both;
        // counting shows that it is there once and not repeated.
        int declared = 0;
        for (const std::string& line : code)
            declared += line.find("TEMP1[260]") != std::string::npos;
        EXPECT_EQ(declared, 1);
    }
    EXPECT_TRUE(AssembleLibrary_tiger(BuildContext{}, base, 0x6000));
    std::filesystem::remove(base + ".BIN");
}

TEST_F(TigerLibraryBuilder, TheListingShowsEveryRoutineTwice) {
    const std::string base = ScratchStem("tiger_builder");
    // A listing left by an earlier run would make the check below fail, since the first build runs
    // without extended output and must write none.
    std::filesystem::remove(base + ".ASM");
    ASSERT_EQ(Build("LIB_SUB S()\nLIB_ENDSUB\n"), 0);
    EXPECT_FALSE(std::filesystem::exists(base + ".ASM"));
    TearDown();
    context.extendedOutput = 1;
    const int error = Build("LIB_SUB S()\nLIB_ENDSUB\nLIB_FUNCTION F() AS LONG\nLIB_ENDFUNCTION\n");
    ASSERT_EQ(error, 0);
    std::ifstream in(base + ".ASM");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (line == "FHIGH" || line == "FLOW" || line == "SHIGH" || line == "SLOW" ||
            line == std::string(56, '*'))
            names.push_back(line);
    const std::string stars(56, '*');
    // FUNCTIONs come before SUBs although S stands first in the source, and HIGH before LOW, with
    // a row of stars ahead of a title.
    EXPECT_EQ(names, (Lines{stars, "FHIGH", stars, "FLOW", stars, "SHIGH", stars, "SLOW"}));
    std::filesystem::remove(base + ".ASM");
    std::filesystem::remove(base + ".POR");
}

} // namespace

namespace {

// The system variables have fixed addresses: a routine reaches PAR_n and
// FPAR_n as a process does.
TEST_F(TigerLibraryBuilder, RoutinesReachTheParameters) {
    const std::string base = ScratchStem("tiger_builder");
    const char* bodies[] = {
        "LIB_SUB NOP0()\n  PAR_11 = 1\nLIB_ENDSUB\n",
        "LIB_SUB COPY()\n  FPAR_2 = FPAR_1 * 2.0\n  PAR_3 = PAR_1 + PAR_2\nLIB_ENDSUB\n",
        "LIB_FUNCTION GETP(BYVAL N AS LONG) AS LONG\n  GETP = PAR_5 + N\nLIB_ENDFUNCTION\n",
    };
    for (const char* body : bodies) {
        ASSERT_EQ(Build(body), 0) << body;
        // A symbol without an address comes out when the text is assembled, so Build() alone would
        // not show it; the outer macro turns an exception into a failure that names the body.
        EXPECT_NO_THROW(EXPECT_TRUE(AssembleLibrary_tiger(BuildContext{}, base, 0x6000))) << body;
        std::filesystem::remove(base + ".BIN");
        ResetCompilerState_tiger();
    }
}

} // namespace

namespace {

// A program SUB's BYREF argument whose index calls a library routine: the
// argument's test compiles the call and throws its code away, the
// declaration of the temporary that keeps CJMP around the call with it, so
// the line itself declares it again (the routine's code named a temporary
// nothing declared: "Generic!").
TEST_F(TigerLibraryBuilder, ArgumentTestsLeaveTheLineItsTemporaries) {
    // RUN is left open here; the loop adds the tested call and LIB_ENDSUB.
    const std::string routines = "SUB SP(BYREF VA)\nVA = 1\nENDSUB\n"
                                 "LIB_FUNCTION LI(BYVAL A AS INTEGER, BYVAL B AS INTEGER) AS INTEGER\n"
                                 "  LI = A - B * 3\nLIB_ENDFUNCTION\n"
                                 "LIB_SUB RUN()\nDIM I AS INTEGER\nDIM R[8] AS INTEGER\n";
    const char* const calls[] = {
        "SP(R[LI(1, 2) AND 7])",
        "SP(R[(LI(1, 2) + LI(3, 4)) AND 7])",
        "FOR I = 0 TO 1\nSP(R[I + LI(1, 2) AND 7])\nNEXT",
    };
    const std::string base = ScratchStem("tiger_builder");
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        ASSERT_EQ(Build(routines + call + "\nLIB_ENDSUB\n"), 0);
        // An undeclared temporary has no stack address, so a missing declaration comes out when
        // the routine is assembled.
        EXPECT_NO_THROW(EXPECT_TRUE(AssembleLibrary_tiger(BuildContext{}, base, 0x6000)));
        std::filesystem::remove(base + ".BIN");
        ResetCompilerState_tiger();
    }
}

} // namespace
