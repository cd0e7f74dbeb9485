// The driver: line distribution, the process frame, the statement walk and
// the state a build leaves behind.
#include "tiger/state.h"
#include "tiger/tests/front/front_fixture.h"

#include "tiger/front/token.h"
#include "tiger/regs/regs_state.h"

#include "tiger/expr/expr_state.h"
#include "tiger/front/front_state.h"
#include "tiger/program.h"

#include "normalize.h"

namespace {

using Lines = std::vector<std::string>;

TEST_F(TigerFront, LineDistribution) {
    struct Case {
        const char* source;
        int error;
        int errorLine; // line of the error (0: none)
    };
    const Case cases[] = {
        {"INIT\n", 29, 1},
        {"INIT:\nLOWINIT\n", 29, 2},
        {"A = 1\nEVENT:\n", 68, 2},
        {"INIT:\nA = 1\nDIM A AS LONG\n", 21, 3},
        {"INIT:\nA = 1\n@DIM B AS LONG\n", 0, 0},
        {"A = 1 REM SET\n", 8, 1},
        {"IMPORT MYLIB.LI9\n", 100, 1},
        {"{IMPORT MYLIB.LIB\n", 8, 1},
        {"{STACKSIZE 100}\n", 8, 1},
        {"IMPORT NOWHERE.LIB\n", 43, 1},
        {"INIT:\nLOWINIT:\n", 0, 0},
        // Blanks aside: the bare word, a label, a word with more behind it,
        // and longer lines that hold a word without a colon.
        {"LOWINIT \n", 29, 1},
        {"INIT:\nEVENT :\nA = 1\nEVENT:\n", 68, 4},
        {"INIT:\nEVENT IS\nEVENT:\n", 0, 0},
        {"DIM INITIALS AS LONG\nDIM EVENTS AS LONG\nINIT:\nINITIALS = 1\nEVENTS = 1\nEVENT:\n", 0, 0},
        // A line met again, then one the normaliser refuses.
        {"DIM A[3] AS LONG\nINIT:\nA[1] = 2\nA[1] = 2\nA[1 = 2\n", 13, 5},
    };
    for (const Case& c : cases) {
        int line = 0;
        try {
            ResetCompilerState_tiger();
            const std::filesystem::path base = dir / "p";
            ASSERT_TRUE(port::WriteFileBytes(base.string() + ".BAS", c.source));
            settings.baseName = base.string();
            g_HighPriorityProcess = 1;
            CompileSource_tiger(context, settings);
            EXPECT_EQ(c.error, 0) << c.source;
        } catch (const CCompilerexception& e) {
            EXPECT_EQ(e.m_ErrorNumber, c.error) << c.source;
            line = e.m_LineNumber;
            EXPECT_EQ(e.m_FileName, (dir / "p.BAS").string());
        }
        EXPECT_EQ(line, c.errorLine) << c.source;
    }
    // LOWINIT only in a high-priority process.
    EXPECT_EQ(Build("LOWINIT:\n", 1, 0, 0), 8);
}

TEST_F(TigerFront, ColonsCommentsAndSectionClasses) {
    AppendSourceLine("A = 1 : REM SET", 1, 0);
    AppendSourceLine("A = 1 : B = 2:", 2, 0);
    AppendSourceLine("PREMIUM = 2 ' note", 3, 0);
    AppendSourceLine("INIT: AT DM_LOCAL", 4, 0);
    AppendSourceLine("PAR_1 = INITVALUE", 5, 0);
    AppendSourceLine("ASM{", 6, 0);
    AppendSourceLine("  R0 = R1;; x: y", 7, 0);
    AppendSourceLine("}END_ASM", 8, 0);
    AppendSourceLine("LOOP1:", 9, 0);
    g_HighPriorityProcess = 1;
    SectionLineSets_tiger sets;
    DistributeSourceLines_tiger(sets, 0x6000);
    SplitStatementColons_tiger(sets);
    EXPECT_TRUE(g_SourceLines.empty());
    // The normaliser drops the blank the comment left; the split keeps the
    // one before the colon.
    EXPECT_EQ(sets.event.texts, (Lines{"A = 1", "A = 1 ", "B = 2", "PREMIUM = 2"}));
    EXPECT_EQ(sets.event.numbers, (std::vector<int32_t>{1, 2, 2, 3}));
    EXPECT_EQ(sets.init.texts, (Lines{"PAR_1 = INITVALUE", "@asm@R0 = R1;; x: y", "LOOP1"}));
    EXPECT_EQ(g_SectionMemoryClass_tiger[1], 2);
    EXPECT_EQ(g_InitLine_tiger, 4);
}

TEST_F(TigerFront, RepeatedLinesAreNormalisedAsEachAlone) {
    // Lines met again, and more different ones than the distribution keeps
    // for a while, so that later ones take over their places.
    Lines raw, expected;
    for (int k = 0; k < 3000; ++k)
        raw.push_back(k % 3 == 0   ? "X=X+1"
                      : k % 3 == 1 ? "IF (X>" + std::to_string(k) + ") THEN"
                                   : "Y  =  Y-" + std::to_string(k % 700));
    for (size_t k = 0; k < raw.size(); ++k) {
        AppendSourceLine(raw[k], static_cast<int32_t>(k + 1), 0);
        expected.push_back(NormalizeSourceLine(raw[k]));
    }
    SectionLineSets_tiger sets;
    DistributeSourceLines_tiger(sets, 0x6000);
    EXPECT_EQ(sets.event.texts, expected);

    // A line met before and again inside an assembly block is assembly
    // there; one with a comment and small letters loses them each time.
    const char* again[] = {"A = 1",        "ASM{", "A = 1",        "}END_ASM", "A = 1",
                           "b = 2 ' note", "",     "b = 2 ' note", ""};
    for (size_t k = 0; k < std::size(again); ++k)
        AppendSourceLine(again[k], static_cast<int32_t>(k + 1), 0);
    SectionLineSets_tiger block;
    DistributeSourceLines_tiger(block, 0x6000);
    EXPECT_EQ(block.event.texts, (Lines{"A = 1", "@asm@A = 1", "A = 1", "B = 2", "B = 2"}));
}

// The frame templates: the fixed points the Done-when names.
TEST_F(TigerFront, ProcessFrames) {
    ASSERT_EQ(Build("INIT:\nEVENT:\nFINISH:\n", 3, 0), 0);
    Lines init = Between("@INITPOINTER:\n", ".C_ALLIGN(4);;\n");
    ASSERT_GT(init.size(), 10u);
    const auto exit = std::find(init.begin(), init.end(), "j30 = 3;;\n");
    ASSERT_NE(exit, init.end());
    EXPECT_EQ(*(exit + 1), "CALL @CALL_ADDRESS@0(ABS)(NP);;\n");
    EXPECT_EQ(init.back(), "cjmp(ABS)(NP);IMASKH = XR31;;\n");
    EXPECT_TRUE(Has("R0 = STAT;XR1 = CJMP;J31:28 = Q[j31 + 100098];;\n"));
    EXPECT_TRUE(Has("Q[k0 + 38] = R1:0;k31:28 = Q[j31 + 10009c];;\n"));
    const size_t event = IndexOf("JUMP @CALL_ADDRESS@2(ABS)(NP);;\n");
    ASSERT_NE(event, std::string::npos);
    EXPECT_EQ(g_AsmLines_tiger[event - 1], "j29 = 03;;\n");
    // The timer entry jumps to its early exit, which follows EVENT.
    EXPECT_TRUE(Has("MAINTERNNOT_AUSGANG:\n"));
    EXPECT_TRUE(Has("MAINTERNEVNENTTIMEOUT:\n"));

    ASSERT_EQ(Build("INIT:\n", 12, 0), 0);
    EXPECT_TRUE(Has("XR27 = 0c;;\n"));
    EXPECT_TRUE(Has("XR27 = 09000000c;;\n"));
    EXPECT_TRUE(Has("j30 = 0c;;\n"));

    // External: no timer reload, bit 9 set, no early exit.
    ASSERT_EQ(Build("INIT:\n", 1, 1), 0);
    EXPECT_FALSE(Has("CALL @CALL_ADDRESS@0(ABS)(NP);;\n"));
    EXPECT_TRUE(Has("XR31 = BSET R31 BY 9;;\n"));
    EXPECT_FALSE(Has("MAINTERNNOT_AUSGANG:\n"));
    EXPECT_TRUE(Has("MAINTERNEVNENTTIMEOUT:\n"));
    EXPECT_TRUE(Has("JUMP @CALL_ADDRESS@4(ABS)(NP);;\n"));

    // Event source 2 enters through the timer entry: its early exit is there.
    ASSERT_EQ(Build("INIT:\n", 1, 2), 0);
    EXPECT_TRUE(Has("if NySEQ, jump MAINTERNNOT_AUSGANG(NP); else, TMRIN1L = XR22;;\n"));
    EXPECT_TRUE(Has("MAINTERNNOT_AUSGANG:\n"));

    // Low priority: no save area, MASPRUNGMAINHELP_2 right after FINISH's label.
    ASSERT_EQ(Build("INIT:\n", 1, 0, 0), 0);
    const size_t finish = IndexOf("@FINISHPOINTER:\n");
    ASSERT_NE(finish, std::string::npos);
    EXPECT_EQ(g_AsmLines_tiger[finish + 1], "MASPRUNGMAINHELP_2:\n");
    EXPECT_FALSE(Has("MAINTERNNOT_AUSGANG:\n"));
    EXPECT_FALSE(Has("MAINTERNEVNENTTIMEOUT:\n"));
    EXPECT_FALSE(Has("PRI_HIGH\n"));

    // LOWINIT: its frame first, INIT then leaves through run-time routine 5.
    context.request.optimize = 1;
    ASSERT_EQ(Build("LOWINIT:\nINIT:\nEVENT: AT DRAM_EXTERN\n", 1, 0), 0);
    const size_t low = IndexOf("PRI_LOW\n");
    const size_t high = IndexOf("@INITHIGH:\n");
    ASSERT_TRUE(low != std::string::npos && high != std::string::npos && low < high);
    EXPECT_EQ(g_AsmLines_tiger[high - 1], ".C_ALLIGN(4);;\n");
    EXPECT_EQ(g_AsmLines_tiger[high + 1], "PRI_HIGH\n");
    EXPECT_EQ(g_AsmLines_tiger[high + 2], "@INITPOINTER:\n");
    EXPECT_TRUE(Has("JUMP @CALL_ADDRESS@5(ABS)(NP);IMASKH = XR31;;\n"));
    EXPECT_TRUE(Has("InitEnd\n"));
    EXPECT_TRUE(Has("// EVENT IF-BEREICH;\n"));
    EXPECT_TRUE(Has("@EVENTIFPOINTER:\n"));
    EXPECT_EQ(g_AsmLines_tiger[IndexOf("MAINTENDE:\n") - 1], ".C_ALLIGN(4);;\n");
    EXPECT_EQ(g_ExternBaseRegisters_tiger[2], "J15");
    ASSERT_TRUE(g_EventAllocator_tiger && g_LowInitAllocator_tiger);
    EXPECT_TRUE(g_EventAllocator_tiger->At(2, 15).inUse);
}

TEST_F(TigerFront, ContextRoutines) {
    // Process 1, low priority, X0-7 and Y0-3 used by the sections.
    g_LowInitAllocator_tiger = std::make_unique<CRegisterBelegung_tiger>(0, 0);
    const Lines used = {"XR7:4", "XR1", "YR2"};
    g_LowInitAllocator_tiger->MarkRegistersUsed(&used);
    Lines lines;
    int stack2 = 0, stack1 = 0;
    EmitContextSaveRestore_tiger(lines, 0x6000, 0, &stack2, &stack1, 1);
    const Lines head = {".C_ALLIGN(4);;\n",
                        "@SAVECONTEXTPOINTER:\n",
                        "Q[k30 + 0] = K31:28;Q[j30 + 0] = J31:28;;\n",
                        "Q[j30 + 4] = XR3:0;Q[k30 + 4] = YR3:0;;\n",
                        "R0 = STAT;XR1 = CJMP;;\n",
                        "Q[j30 + 8] = R1:0;;\n",
                        "Q[j30 + 0c] = XR7:4;;\n",
                        "j29 = [j31 + @IGN@2@@PROCESSSTRUKT];;\n"};
    ASSERT_GE(lines.size(), head.size());
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "J31:28 = Q[j31 + 100088];;\n"), lines.end());
    const auto restore = std::find(lines.begin(), lines.end(), "@RESTORECONTEXTPOINTER:\n");
    ASSERT_NE(restore, lines.end());
    EXPECT_EQ(*(restore + 7), "XR7:4 = Q[j30 + 0c];;\n");
    EXPECT_EQ(*(restore + 8), "R1:0 = Q[j30 + 8];;\n");
    EXPECT_EQ(lines.back(), "cjmp(ABS)(NP);cjmp = XR30;YR31 = BCLR R31 BY 6;;\n");
    EXPECT_EQ(stack2, 16);
    EXPECT_EQ(stack1, 8);

    struct Case {
        Lines used;
        int highPriority;
        Lines expected; // the lines between the first pair and the j29 line
    };
    const Case cases[] = {
        // Nothing used: XR3:0 and YR23:20, no further group.
        {{},
         0,
         {"Q[j30 + 4] = XR3:0;Q[k30 + 4] = YR23:20;;\n", "R0 = STAT;XR1 = CJMP;;\n",
          "Q[j30 + 8] = R1:0;;\n"}},
        // Y only: the first Y group again through j30.
        {{"YR5"},
         0,
         {"Q[j30 + 4] = XR3:0;Q[k30 + 4] = YR7:4;;\n", "R0 = STAT;XR1 = CJMP;;\n", "Q[j30 + 8] = R1:0;;\n",
          "Q[j30 + 0c] = YR7:4;;\n"}},
        // "R4 = STAT" would overwrite YR4 before YR7:4 is saved: it goes first.
        {{"YR1", "YR4", "XR4"},
         0,
         {"Q[j30 + 4] = XR7:4;Q[k30 + 4] = YR3:0;;\n", "Q[j30 + 0c] = YR7:4;;\n", "R4 = STAT;XR5 = CJMP;;\n",
          "Q[j30 + 8] = R5:4;;\n"}},
        // J24 alone; the K file has nothing.
        {{"J24", "XR0", "YR0"},
         0,
         {"Q[j30 + 4] = XR3:0;Q[k30 + 4] = YR3:0;;\n", "R0 = STAT;XR1 = CJMP;;\n", "Q[j30 + 8] = R1:0;;\n",
          "Q[j30 + 0c] = J27:24;;\n"}},
    };
    for (const Case& c : cases) {
        ResetCompilerState_tiger();
        g_FinishAllocator_tiger = std::make_unique<CRegisterBelegung_tiger>(0, 0);
        g_FinishAllocator_tiger->MarkRegistersUsed(&c.used);
        // A high-priority EVENT's registers belong to the interrupted code.
        g_EventAllocator_tiger = std::make_unique<CRegisterBelegung_tiger>(0, 1);
        const Lines eventUsed = {"XR12"};
        g_EventAllocator_tiger->MarkRegistersUsed(&eventUsed);
        lines.clear();
        EmitContextSaveRestore_tiger(lines, 0x6000, 1, &stack2, &stack1, 10);
        const auto end = std::find(lines.begin(), lines.end(), "j29 = [j31 + @IGN@2@@PROCESSSTRUKT];;\n");
        EXPECT_EQ(Lines(lines.begin() + 3, end), c.expected);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "J31:28 = Q[j31 + 1000d0];;\n"), lines.end());
    }
}

// A statement prototype that writes its line as code.
class CEcho_tiger : public Ctocken_tiger {
public:
    CEcho_tiger() : Ctocken_tiger("ECHO", 0x6000, 0) {}
    std::string EvaluateArguments(std::string, ArgumentList_tiger& arguments) override {
        auto argument = std::make_unique<CParaOpt_tiger>();
        std::string reg;
        g_TigerRegisterAllocator->AllocRegister(&reg, 1, 1, 3, nullptr, nullptr);
        argument->m_Register = reg;
        arguments.push_back(std::move(argument));
        return "";
    }
    std::string Generate(std::string line, ArgumentList_tiger& arguments) override {
        if (line == "ECHO FAIL") RaiseCompileError(37);
        ReleaseArguments(arguments);
        EmitPush_tiger("XR0", 1, 2);
        EmitPop_tiger("XR0", 1, 2);
        return "// " + line + "\n";
    }
};

TEST_F(TigerFront, StatementWalk) {
    InstallAllocator_tiger(std::make_unique<CRegisterBelegung_tiger>(0, 0));
    g_TigerRegisterAllocator->ReserveSystemRegisters();
    g_StatementMap_tiger["ECHO"] = new CEcho_tiger;
    Lines lines = {"ECHO 1",       "@TESTPRI_LOW",   "@asm@R0 = R1;;",   "ECHO 2",
                   "@TESTPRI_END", "@asm@R2 = R3;;", "IF A THEN ECHO 3", "ECHO FAIL",
                   "UNKNOWN 4",    "ECHO(5)",        "TRACE_MODE_POINT"};
    std::vector<int32_t> numbers = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, files(lines.size(), 0);
    Lines output;
    g_HighPriorityProcess = 1;
    CompileStatementLines_tiger(lines, numbers, files, output, 0);
    EXPECT_EQ(output, (Lines{"// ECHO 1\n", "R2 = R3;;\n", "// ECHO 3\n", "// ECHO(5)\n"}));
    // IF A THEN was split; IF and ENDIF have no prototype here: error 8.
    EXPECT_EQ(lines[6], "IF A THEN");
    EXPECT_EQ(lines[7], "ECHO 3");
    EXPECT_EQ(lines[8], "ENDIF");
    EXPECT_EQ(numbers[8], 7);
    std::vector<std::pair<int, int>> errors;
    for (const BuildMessage& m : messages.Messages())
        errors.push_back({m.lineNumber, m.errorNumber});
    EXPECT_EQ(errors, (std::vector<std::pair<int, int>>{{7, 8}, {7, 8}, {8, 37}, {9, 8}}));
    // The failed line left no register taken; each line's need counts alone.
    EXPECT_EQ(g_TigerRegisterAllocator->CountFreeRegisters(1, 1), 16);
    EXPECT_EQ(g_Stack2MaxUsage_tiger, 4);
    ReleaseKeywordRegistries_tiger();
}

TEST_F(TigerFront, TheWalkStopsAtTheErrorLimit) {
    InstallAllocator_tiger(std::make_unique<CRegisterBelegung_tiger>(0, 0));
    Lines lines(150, "UNKNOWN");
    std::vector<int32_t> numbers(150, 3), files(150, 0);
    Lines output = {"x"};
    EXPECT_EQ(ErrorOf([&] { CompileStatementLines_tiger(lines, numbers, files, output, 0); }), 8);
    EXPECT_EQ(messages.ErrorCount(), 100);
    EXPECT_TRUE(lines.empty() && numbers.empty() && files.empty() && output.empty());
}

TEST_F(TigerFront, BuildsRepeatAndLeaveOnlyWhatTheBackEndReads) {
    const std::string source =
        "DIM A, B[10] AS LONG\nGLOBAL DATA[3][100] AS FLOAT AS FIFO\nINIT:\nASM{\nR0 = 1;;\n"
        "}END_ASM\nEVENT:\nA = 1 : B = 2\nFINISH:\n";
    ASSERT_EQ(Build(source, 3), 0);
    const Lines first = g_AsmLines_tiger;
    EXPECT_TRUE(g_StatementMap_tiger.empty() && g_FunctionMap_tiger.empty());
    // A = 1 compiles; B = 2 stores into an array without index.
    ASSERT_EQ(messages.ErrorCount(), 1);
    EXPECT_EQ(messages.Messages()[0].lineNumber, 8);
    EXPECT_EQ(messages.Messages()[0].errorNumber, 12);
    ASSERT_TRUE(g_InitAllocator_tiger && g_EventAllocator_tiger && g_FinishAllocator_tiger);
    EXPECT_EQ(g_LowInitAllocator_tiger, nullptr);
    EXPECT_EQ(g_TigerRegisterAllocator, nullptr);
    EXPECT_EQ(g_DataStructCount_tiger, 1);
    EXPECT_EQ(g_Stack2MaxUsage_tiger % 4, 0);
    EXPECT_GE(g_Stack2MaxUsage_tiger, 16);
    EXPECT_EQ(Lines(first.begin(), first.begin() + 4),
              (Lines{"@ILN@2A;\n", "@ILA@EB[10];\n", ".V_ALLIGN(4,E);;\n", ".V_ALLIGN(4,2);;\n"}));
    EXPECT_NE(std::find(first.begin(), first.end(), "R0 = 1;;\n"), first.end());

    ResetCompilerState_tiger();
    ResetCoreState();
    ASSERT_EQ(Build(source, 3), 0);
    EXPECT_EQ(g_AsmLines_tiger, first);

    // A failed build leaves nothing.
    EXPECT_EQ(Build("INIT:\nINIT\n", 3), 29);
    EXPECT_TRUE(g_AsmLines_tiger.empty() && g_VariableMap_tiger.empty() && g_StatementMap_tiger.empty());
    EXPECT_EQ(g_InitAllocator_tiger, nullptr);
}

} // namespace
