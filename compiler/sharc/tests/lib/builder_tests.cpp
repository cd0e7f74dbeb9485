/*
 * These tests drive the library builder from a routine header's text up to a finished binary that
 * is read back. The stages talk through globals: the line tables feed the source reader, parameter
 * declarations fill g_VariableMap and the register pool, and g_CurrentLibrary carries the routines
 * from the build to the assembler. The fixtures build on each other, adding in turn prepared
 * source lines, a library filled by hand, a temporary folder and whole source files. Since the
 * globals outlive a call, a test that declares or builds more than once has to clear them in
 * between. Most routine data exists twice, as a HIGH and a LOW set, and many checks tell the two
 * apart.
 */
#include "sharc/tests/lib/call_fixture.h"
#include "source_header.h"

#include "build_settings.h"
#include "main_frame.h"
#include "port.h"
#include "preprocessor.h"
#include "sharc/lib/builder.h"
#include "sharc/lib/call_tree.h"
#include "sharc/opt/opt_state.h"
#include "sharc/state.h"

#include <filesystem>

namespace {

class LibraryBuilder : public SharcCallTest {
protected:
    BuildContext context; // of the builds these tests run
    // Imported libraries are held in a global, so they are released here before the base fixture's
    // own teardown, or they would reach the next test.
    void TearDown() override {
        ReleaseImportedLibraries();
        SharcCallTest::TearDown();
    }
    // Wraps a header as a one-line source block. The 14 is the line number that a message about
    // this header carries, which the keyword warning test relies on.
    CLineSet_adsp Block(const std::string& header) {
        CLineSet_adsp block;
        block.Append(header, 14, 0);
        return block;
    }
    // Header and parameters of one routine in the HIGH pass.
    std::unique_ptr<CLibRoutine_adsp> Declare(const std::string& header, int processorCode,
                                              std::vector<std::string>* lines = nullptr) {
        // The parsed header decides between a function and a procedure. The caller owns the
        // returned routine, but the variable names and registers it took stay in the globals until
        // they are reset.
        LibraryHeader_adsp h = ParseLibraryRoutineHeader_adsp(header);
        std::unique_ptr<CLibRoutine_adsp> routine;
        if (h.function) {
            auto fn = std::make_unique<CLibFunction>(h.name, h.inlineFlag, h.resultType, processorCode);
            // Result type 5 is what AS FLOAT parses to, so a float result lies in F15 and other
            // results in R15. It has to be set before the parameters are declared, because that
            // call receives the routine.
            fn->resultRegister = h.resultType == 5 ? "F15" : "R15";
            routine = std::move(fn);
        } else {
            routine = std::make_unique<CLibProcedure>(h.name, h.inlineFlag, processorCode);
        }
        // The returned strings are the declarations of parameters that found no free register; the
        // list is empty when each one got its own.
        std::vector<std::string> made =
            DeclareLibraryParameters_adsp(h.parameterText, processorCode, routine.get(), true, Block(header));
        if (lines) *lines = made;
        return routine;
    }
    // The subscript on g_VariableMap adds an empty entry when the name is unknown, so asking for a
    // missing variable changes the map.
    std::string RegisterOf(const std::string& name) {
        std::string reg;
        LookupVariableRegister_adsp(g_VariableMap[name], reg);
        return reg;
    }
};

// BYVAL parameters share one run of registers counting down from 14, and the type only picks the
// prefix: A is R14 and B is F13, not F14. BYREF parameters count down from I7 on their own.
// Positions start at 1, so BUF, the third parameter, has position 3.
TEST_F(LibraryBuilder, HeaderExamplesGetSymbolsRegistersAndParameters) {
    std::vector<std::string> lines;
    auto scale =
        Declare("LIB_SUB SCALE(BYVAL A AS INTEGER, BYVAL B AS FLOAT, BYREF BUF[] AS INTEGER)", 21062, &lines);
    EXPECT_EQ(g_VariableMap["A"], "@ILN@LDA");
    EXPECT_EQ(g_VariableMap["B"], "@KLN@LDB");
    EXPECT_EQ(g_VariableMap["BUF"], "@IRA@LDBUF");
    EXPECT_EQ(RegisterOf("A"), "R14");
    EXPECT_EQ(RegisterOf("B"), "F13");
    EXPECT_EQ(RegisterOf("BUF"), "I7");
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(scale->parameters.size(), 3u);
    EXPECT_EQ(scale->parameters[2]->position, 3);
    EXPECT_EQ(scale->parameters[2]->isArray, 1);

    // The same header gives a different variable code for the external array on the 21160. Map and
    // pool are emptied in each round, otherwise the second one would start below I7 and R14.
    for (int code : {21160, 21062}) {
        g_VariableMap.clear();
        ResetRegisterPool_adsp();
        auto mean = Declare(
            "LIB_FUNCTION _INLINE MEAN(BYREF X[] AS FLOAT AT SRAM_EXTERN, BYVAL N AS INTEGER) AS FLOAT",
            code);
        EXPECT_EQ(mean->inlineFlag, 1);
        EXPECT_EQ(static_cast<CLibFunction&>(*mean).GetResultType(), 5);
        EXPECT_EQ(static_cast<CLibFunction&>(*mean).resultRegister, "F15");
        // The function's own name is declared as a variable bound to the result register, which is
        // how an assignment to MEAN in the body reaches F15.
        EXPECT_EQ(g_VariableMap["MEAN"], "@KLN@LDMEAN");
        EXPECT_EQ(RegisterOf("MEAN"), "F15");
        EXPECT_EQ(g_VariableMap["X"], code == 21160 ? "@KRA@FDX" : "@KRA@LDX");
        EXPECT_EQ(mean->parameters[0]->memoryClass, 20);
        EXPECT_EQ(RegisterOf("X"), "I7");
        EXPECT_EQ(RegisterOf("N"), "R14");
    }
}

TEST_F(LibraryBuilder, RegistersRunOutAfterFiveByValAndTwoByRef) {
    std::vector<std::string> lines;
    Declare("LIB_SUB S(BYVAL A AS INTEGER, BYVAL B AS INTEGER, BYVAL C AS INTEGER, BYVAL D AS INTEGER, "
            "BYVAL E AS INTEGER, BYVAL F AS INTEGER, BYREF P AS INTEGER, BYREF Q AS LONG, BYREF R AS FLOAT, "
            "BYREF T[] AS SHORT, BYREF U AS DOUBLE)",
            21160, &lines);
    // A to E use up R14 to R10, and P and Q use up I7 and I6. F, R, T and U come too late and are
    // returned as declarations, in header order.
    EXPECT_EQ(RegisterOf("E"), "R10");
    EXPECT_EQ(RegisterOf("Q"), "I6");
    EXPECT_EQ(lines, (std::vector<std::string>{"@ILN@LDF;\n", "@KRN@LDR;\n", "@JRA@LDT;\n", "@DRN@LDU;\n"}));
}

// A reserved word as a parameter name is a warning, not an error: the parameter is still declared.
// The word is taken out of the global set again before the checks, so a failing assertion cannot
// leave it there.
TEST_F(LibraryBuilder, ParameterNamedLikeAKeywordIsDeclaredWithAWarning) {
    g_ReservedWords.insert("COUNT");
    const int before = MainFrame().WarningCount();
    auto routine = Declare("LIB_SUB S(BYVAL COUNT AS INTEGER)", 21062);
    g_ReservedWords.erase("COUNT");
    EXPECT_EQ(MainFrame().WarningCount(), before + 1);
    ASSERT_FALSE(MainFrame().Messages().empty());
    EXPECT_EQ(MainFrame().Messages().back().lineNumber, 14);
    EXPECT_EQ(g_VariableMap["COUNT"], "@ILN@LDCOUNT");
    EXPECT_EQ(routine->parameters.size(), 1u);
}

class SourceReading : public LibraryBuilder {
protected:
    // The lines as the preprocessor leaves them, numbered from 14.
    void Lines(std::initializer_list<const char*> lines) {
        // The three tables run in parallel, one entry per source line, so they are cleared
        // together and grow together.
        ClearLineTables();
        int number = 14;
        for (const char* line : lines) {
            g_SourceLines.push_back(line);
            g_LineNumbers.push_back(number++);
            g_LineFileIndex.push_back(0);
        }
    }
};

TEST_F(SourceReading, AssemblyBlocksCommentsAndStructure) {
    Lines({"LIB_SUB A()", "  ASM{", "    R0 = R1 + R2;   ", "", "    MAX: R1 = 2;", "  }END_ASM", "  asm{",
           "  X = 1 : REM the rest", "  FOOREM 1", "  Y = 2 ' comment", "LIB_ENDFUNCTION"});
    LibraryRoutineBlocks_adsp blocks;
    ReadLibrarySource_adsp(context, true, 21062, blocks);
    ASSERT_EQ(blocks.size(), 1u);
    const std::vector<std::string>& t = blocks[0].texts;
    // Eleven lines shrink to eight texts: the ASM{ and }END_ASM lines and the blank line inside
    // the block are dropped. The lower-case asm{ opens no block; it comes out in capitals as an
    // ordinary line, so X = 1 after it has no @asm@ prefix.
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[1], "@asm@R0 = R1 + R2;");
    EXPECT_EQ(t[2], "@asm@MAX: R1 = 2;");
    EXPECT_EQ(t[3].substr(0, 4), "ASM{");
    EXPECT_EQ(t[4].rfind("X = 1", 0), 0u) << t[4];
    EXPECT_EQ(t[5].rfind("FOOREM", 0), 0u) << t[5];
    EXPECT_EQ(t[6].find('\''), std::string::npos) << t[6];
    // Dropped lines must not shift the numbering: the MAX line is the third text but the fifth
    // source line, so it keeps 14 + 4 = 18.
    EXPECT_EQ(blocks[0].numbers[2], 18);
    // A reading that succeeds uses up the line table, so Lines has to fill it again before the
    // next one.
    EXPECT_TRUE(g_SourceLines.empty());

    struct Case {
        std::initializer_list<const char*> lines;
        bool first;
        int error;
    };
    // The flag selects the first or the second reading. Error 1 stands for code outside a routine
    // or a routine that is never closed, error 8 for malformed text such as a REM without its
    // colon.
    const Case cases[] = {
        {{"ASM{", "R0 = 1;", "}END_ASM"}, true, 1},
        {{"LIB_SUB A()", "X = 1 REM no colon", "LIB_ENDSUB"}, true, 8},
        {{"{ PRINT X }"}, true, 8},
        {{"{ IMPORT X.LI9"}, true, 8},
        {{"#ERROR(NO QUOTE)"}, true, 8},
        {{"X = 1"}, false, 1},
        {{"LIB_SUB A()"}, false, 1},
    };
    for (const Case& c : cases) {
        Lines(c.lines);
        LibraryRoutineBlocks_adsp none;
        EXPECT_EQ(LibErrorOf([&] { ReadLibrarySource_adsp(context, c.first, 21062, none); }), c.error)
            << *c.lines.begin();
    }
    // The second reading drops imports and stack sizes unread.
    Lines({"IMPORT NOWHERE.LI9", "{ STACKSIZE 10 }", "LIB_SUB A()", "LIB_ENDSUB"});
    // NOWHERE.LI9 does not exist and would raise error 43 if it were looked up, so getting one
    // block proves that the import was skipped.
    LibraryRoutineBlocks_adsp second;
    ReadLibrarySource_adsp(context, false, 21062, second);
    EXPECT_EQ(second.size(), 1u);
}

TEST_F(LibraryBuilder, HeaderErrors) {
    struct Case {
        const char* header;
        int error;
    };
    // The rows with 0 must pass: an empty list, a comma after the last parameter and text behind
    // the closing bracket are all accepted.
    const Case cases[] = {
        {"LIB_SUB S(A AS INTEGER)", 74},
        {"LIB_SUB S(BYVAL A INTEGER)", 83},
        {"LIB_SUB S(BYVAL A AS WORD)", 9},
        {"LIB_SUB S(BYVAL A AS INTEGERX)", 8},
        {"LIB_SUB S(BYREF A[10] AS INTEGER)", 8},
        {"LIB_SUB S(BYVAL A[] AS INTEGER)", 78},
        {"LIB_SUB S(BYREF A AS INTEGER AT DM_LOCAL)", 8},
        {"LIB_SUB S(BYVAL S AS STRING)", 60},
        {"LIB_SUB S(BYVAL D AS DOUBLE)", 69},
        {"LIB_FUNCTION F(BYVAL A AS INTEGER) AS DOUBLE", 82},
        {"LIB_FUNCTION F(BYVAL A AS INTEGER) AS STRING", 81},
        {"LIB_FUNCTION F(BYVAL A AS INTEGER) AS BYTE", 80},
        {"LIB_FUNCTION F(BYVAL A AS INTEGER)", 75},
        {"LIB_SUB S()", 0},
        {"LIB_SUB S(BYVAL A AS INTEGER,)", 0},
        {"LIB_SUB S(BYVAL A AS INTEGER) EXTRA", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // Each row starts with an empty map and a full pool, since Declare fills both and may
        // throw halfway through the row before.
        g_VariableMap.clear();
        ResetRegisterPool_adsp();
        EXPECT_EQ(LibErrorOf([&] { Declare(c.header, 21062); }), c.error);
    }
}

TEST_F(LibraryBuilder, LocalDataWordsOfTheDeclarations) {
    // Three words are counted even with no declarations, which matches the first local's address
    // of 3 in the assembler tests.
    EXPECT_EQ(CountLocalDataWords_adsp({}), 3);
    // P takes 1 word, D as a double 2 and A[9] ten, for indexes 0 to 9: 3 + 1 + 2 + 10 = 16. The G
    // and S declarations and the last X add nothing.
    EXPECT_EQ(CountLocalDataWords_adsp({"@IRN@LDP;\n", "@DLN@LDD;\n@ILA@LDA[9];\n", "@IGN@LDG;\n",
                                        "@SLN@LDS;\n", "R0 = 1; @SLN@LDX;"}),
              16);
    // Both dimensions include index 0, so T[2][3] takes 3 * 4 = 12 words on top of the 3.
    EXPECT_EQ(CountLocalDataWords_adsp({"@ILD@LDT[2][3];\n"}), 15);
    // None of these is counted: the first text opens with line breaks and has a tab after its ";",
    // and the other declaration stands behind a brace.
    EXPECT_EQ(CountLocalDataWords_adsp({"\n\n@ILN@LDX;\t@ILN@LDY;", "R0 = 1; { @ILN@LDZ; }"}), 3);
    // Blanks and line breaks after a ";" go before the declaration is read.
    EXPECT_EQ(CountLocalDataWords_adsp({"R0 = 1; @ILN@LDX;", "R1 = 2; \n @ILN@LDY;"}), 5);
}

class CallTree : public LibraryBuilder {
protected:
    // Adds a procedure with the same depth and tree size in both sets. The library holds it
    // through a unique_ptr, so the returned pointer stays valid when later calls make the vector
    // grow.
    CLibProcedure* Add(const std::string& name, int depth, int tree) {
        g_CurrentLibrary->procedures.push_back(std::make_unique<CLibProcedure>(name, 0, 21062));
        CLibProcedure* p = g_CurrentLibrary->procedures.back().get();
        p->high.callDepth = p->low.callDepth = depth;
        p->high.treeWorkspaceWords() = p->low.treeWorkspaceWords() = tree;
        return p;
    }
    void SetUp() override {
        LibraryBuilder::SetUp();
        // The call tree functions get only the routine itself and find its callees by name through
        // this global, so the library must exist before Add runs.
        g_CurrentLibrary = new CLibrary;
    }
};

TEST_F(CallTree, DepthSumsAndCallees) {
    Add("A", 0, 4);
    Add("B", 2, 7);
    CLibProcedure* r = Add("R", 0, 0);
    r->high.codeLines = {"CALL (PC , @CALL@LIB@XHIGH ) (DB);\nCALL (PC , @CALL@LIBPROC@AHIGH );\n",
                         "JUMP (PC , @CALL@LIBPROC@BHIGH ) ;\nJUMP (PC , @CALL@LIBPROC@AHIGH ) ;\n",
                         "CALL (PC , @CALL@LIBPROC@RHIGH );\n"};
    // Jumps count as calls too. The second AHIGH is dropped as a duplicate and RHIGH because a
    // routine is not its own callee.
    CollectLibraryCallees_adsp(*r, 1);
    EXPECT_EQ(r->high.calleeNames, (std::vector<std::string>{"XHIGH", "AHIGH", "BHIGH"}));
    // Depth is one more than the deepest callee: A has 0 and B has 2, so R gets 3. XHIGH is in no
    // library here and does not disturb the result.
    ComputeCallTreeMax_adsp(*r, 1);
    EXPECT_EQ(r->high.callDepth, 3);
    // Only the largest callee tree is added, because callees run one after another: 5 + max(4, 7)
    // = 12, not 5 + 4 + 7.
    r->high.ownWorkspaceWords() = 5;
    ComputeCallTreeSum_adsp(*r, 1);
    EXPECT_EQ(r->high.treeWorkspaceWords(), 12);
    ClearCalleeList_adsp(*r, 1);
    EXPECT_TRUE(r->high.calleeNames.empty());

    CLibProcedure* leaf = Add("L", 0, 0);
    leaf->high.ownWorkspaceWords() = leaf->low.ownWorkspaceWords() = 3;
    // A leaf that returns by RTS needs no workspace in its HIGH set, so its sum drops from 3 to 0.
    // The LOW set keeps its 3 words whatever the flag says.
    for (int rts : {1, 0}) {
        leaf->returnsByRts = rts;
        ComputeCallTreeSum_adsp(*leaf, 1);
        ComputeCallTreeSum_adsp(*leaf, 0);
        EXPECT_EQ(leaf->high.treeWorkspaceWords(), rts ? 0 : 3);
        EXPECT_EQ(leaf->low.treeWorkspaceWords(), 3);
    }
}

TEST_F(CallTree, RtsReturnUpToDepthNine) {
    const std::string ret =
        std::string("M9 = 2;\nI9 = DM( 1 , I0 );\nJUMPR( M9 , I9 ) ; ") + kRtsMarker_adsp + "\n";
    for (int depth : {9, 10}) {
        CLibProcedure* r = Add("R", 0, 0);
        // Only the text that carries the marker is a return. The JUMPR in the first entry has none
        // and must survive at either depth.
        r->high.codeLines = {"R0 = 2;\nJUMPR( M1 , I1 ) ;\n", ret};
        // I8 and M8 leave the list, including the repeated I8, while I9 stays although the
        // replaced return sequence used it.
        r->high.usedRegisters() = {"I8", "R0", "M8", "I9", "I8"};
        r->high.callDepth = depth;
        UseRtsReturn_adsp(*r, 1);
        EXPECT_EQ(r->returnsByRts, depth == 9 ? 1 : 0);
        EXPECT_EQ(r->high.codeLines[1], depth == 9 ? "RTS;\n" : ret);
        EXPECT_EQ(r->high.codeLines[0], "R0 = 2;\nJUMPR( M1 , I1 ) ;\n");
        if (depth == 9) {
            EXPECT_EQ(r->high.usedRegisters(), (std::vector<std::string>{"R0", "I9"}));
        }
    }
    // Without the marker nothing is rewritten.
    CLibProcedure* r = Add("N", 0, 0);
    // This looks like a return sequence but has no marker, so even at depth 0 both the code and
    // the flag stay as they are.
    r->high.codeLines = {"M9 = 2;\nJUMPR( M9 , I9 ) ;\n"};
    UseRtsReturn_adsp(*r, 1);
    EXPECT_EQ(r->returnsByRts, 0);
    EXPECT_EQ(r->high.codeLines[0], "M9 = 2;\nJUMPR( M9 , I9 ) ;\n");
}

class LibraryFiles : public LibraryBuilder {
protected:
    void SetUp() override {
        LibraryBuilder::SetUp();
        // mkdtemp writes the chosen name over the X characters, so the template has to be a
        // writable array and not a string literal.
        char tmpl[] = "/tmp/tarvo-lib-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        LibraryBuilder::TearDown();
    }
    // Reads back what AssembleLibrary_adsp wrote. The checks need this copy because the assembler
    // leaves g_CurrentLibrary null.
    std::unique_ptr<CLibrary> ReadBinary(const std::string& base) {
        std::string bytes;
        EXPECT_TRUE(port::ReadFileBytes(base + ".BIN", bytes));
        auto library = std::make_unique<CLibrary>();
        library->Read(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        return library;
    }
    std::filesystem::path dir;
};

TEST_F(LibraryFiles, AssemblerLaysOutLocalsAndRecordsCalls) {
    g_CurrentLibrary = new CLibrary;
    auto proc = std::make_unique<CLibProcedure>("P", 0, 21062);
    proc->high.codeLines = {"@IRN@LDA;\n",    "@ILN@LDX;\n@DLN@LDD;\n",
                            "@ILA@LDV[9];\n", "@SLA@LDS[4];\n",
                            "@KLN@LPQ;\n",    "R0 = DM( @ILN@LDX , I0 );\nR1 = DM( @DLN@LDD , I0 );\n",
                            "MAHERE:\n",      "R2 = DM( @ILA@LDV , I0 );\n",
                            "RTS;\n"};
    proc->high.treeWorkspaceWords() = 0;
    proc->low.codeLines = {"R0 = 1;\nR1 = 2;\nR2 = 3;\nR3 = 4;\n", "JUMP @CALL_ADDRESS@5;\n"};
    g_CurrentLibrary->procedures.push_back(std::move(proc));
    const std::string base = (dir / "asm").string();
    ASSERT_TRUE(AssembleLibrary_adsp(context, base, 21062));
    EXPECT_EQ(g_CurrentLibrary, nullptr);
    EXPECT_TRUE(g_LocalAddressMap.empty());
    auto library = ReadBinary(base);
    CLibProcedure& p = *library->procedures[0];
    // The words are 3 to start with, then A 1, X 1, D 2 and V[9] 10, which makes 17; S[4] and Q
    // account for the other 7.
    EXPECT_EQ(p.high.ownWorkspaceWords(), 24);
    EXPECT_EQ(p.high.treeWorkspaceWords(), 24);
    // An instruction takes six bytes. The HIGH set has four of them, the three loads and the RTS;
    // declarations and the MAHERE label produce no code.
    EXPECT_EQ(p.high.machineCode.size(), 4u * 6);
    EXPECT_EQ(p.low.machineCode.size(), 5u * 6);
    EXPECT_EQ(p.low.ownWorkspaceWords(), 3);
    EXPECT_EQ(p.low.treeWorkspaceWords(), 3);
    // The JUMP is the fifth LOW instruction, so its fixup records position 4, counted in
    // instructions from 0, and the routine number 5 from its text.
    ASSERT_EQ(p.low.runtimeCallFixups.size(), 1u);
    EXPECT_EQ(p.low.runtimeCallFixups[0]->m_Position, 4);
    EXPECT_EQ(p.low.runtimeCallFixups[0]->m_Routine, 5);
}

TEST_F(LibraryFiles, AssemblerAddressesOfTheDeclarations) {
    g_CurrentLibrary = new CLibrary;
    auto proc = std::make_unique<CLibProcedure>("P", 0, 21062);
    // A two-dimensional array takes (rows + 1) * (columns + 1) words.
    proc->high.codeLines = {"@IRN@LDA;\n@ILN@LDX;\n@DLN@LDD;\n@ILA@LDV[9];\n@ILD@LDT[2][3];\n@ILN@LDY;\n"};
    // Each address lands in an instruction word; decode the offsets back.
    proc->high.codeLines.push_back("R0 = DM( @IRN@LDA , I0 );\nR0 = DM( @ILN@LDX , I0 );\n"
                                   "R0 = DM( @DLN@LDD , I0 );\nR0 = DM( @ILA@LDV , I0 );\n"
                                   "R0 = DM( @ILN@LDY , I0 );\n");
    g_CurrentLibrary->procedures.push_back(std::move(proc));
    const std::string base = (dir / "addr").string();
    ASSERT_TRUE(AssembleLibrary_adsp(context, base, 21062));
    auto library = ReadBinary(base);
    const std::vector<uint8_t>& code = library->procedures[0]->high.machineCode;
    ASSERT_EQ(code.size(), 30u);
    // A lies at 3, X at 4, D at 5 and 6, V at 7 to 16 and T at 17 to 28, so Y lands at 29 and the
    // workspace ends at 30 words.
    const int expected[] = {3, 4, 5, 7, 29};
    // The offset is read from the last of an instruction's six bytes, which is enough while the
    // addresses stay below 256.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(code[6 * k + 5], expected[k]) << k;
    EXPECT_EQ(library->procedures[0]->high.ownWorkspaceWords(), 30);
}

} // namespace

namespace {

class LibrarySources : public LibraryFiles {
protected:
    std::string Write(const std::string& name, const std::string& body) {
        const std::string base = (dir / name).string();
        EXPECT_TRUE(port::WriteFileBytes(base + ".BAS", std::string(kSourceHeader) + body));
        return base;
    }
    // A build from the state the target's reset leaves.
    std::string Build(const std::string& base) {
        // The reset drops whatever an earlier build left. A successful build leaves its library in
        // g_CurrentLibrary, where the assembler expects it.
        ResetSharcTarget();
        StartCoreBuildState(context);
        return BuildLibrary_adsp(context, base, 21062, 0, 0, 0);
    }
    CCompilerexception Fails(const std::string& base) {
        try {
            Build(base);
        } catch (const CCompilerexception& e) {
            ResetSharcTarget(); // as the build command does on every way out
            return e;
        }
        // Reached only when the build did not throw; error number 0 then matches no row of the
        // table, so the test fails.
        return CCompilerexception(0);
    }
    // Meant for use after Fails, whose reset has run by then. A build that wrongly succeeded gets
    // no reset and shows up here as well, through its library.
    void ExpectNothingLeft() {
        EXPECT_EQ(g_CurrentLibrary, nullptr);
        EXPECT_TRUE(g_ImportedLibraries.empty());
        EXPECT_TRUE(g_StatementMap.Empty());
        EXPECT_TRUE(g_FunctionMap.Empty());
        EXPECT_TRUE(g_SourceLines.empty());
        EXPECT_TRUE(g_VariableMap.empty());
    }
};

TEST_F(LibrarySources, StructureErrorsAtTheirLines) {
    struct Case {
        const char* body;
        int error;
        int line;
    };
    // A line of -1 is not checked. Nested and unclosed routines both give 76, here on the second
    // body line, 15; 77 is for statements or an end outside a routine.
    const Case cases[] = {
        {"PAR_1 = 1\r\nLIB_SUB A()\r\nLIB_ENDSUB\r\n", 77, 14},
        {"LIB_SUB A()\r\nLIB_SUB B()\r\nLIB_ENDSUB\r\n", 76, 15},
        {"LIB_SUB A()\r\nPAR_1 = 1\r\n", 76, 15},
        {"LIB_ENDSUB\r\n", 77, 14},
        {"IMPORT NOWHERE.LI9\r\nLIB_SUB A()\r\nLIB_ENDSUB\r\n", 43, -1},
        {"LIB_SUB A()\r\nDIM I AS INTEGER\r\nFOR I = 1 TO 2\r\nLIB_ENDSUB\r\n", 34, -1},
        {"LIB_SUB A(BYVAL X AS WORD)\r\nLIB_ENDSUB\r\n", 9, 14},
        // Only the LOW pass sees the open FOR.
        {"LIB_SUB A()\r\nDIM I AS INTEGER\r\n#IF PRIORITAET = LOW\r\nFOR I = 1 TO "
         "2\r\n#ENDIF\r\nLIB_ENDSUB\r\n",
         34, -1},
        {"IMPORT L1.LI9\r\nIMPORT L2.LI9\r\nLIB_SUB A()\r\nLIB_ENDSUB\r\n", 70, -1},
    };
    // Two libraries that both hold a LIB_SUB named TWIN.
    for (const char* file : {"L1.LI9", "L2.LI9"}) {
        // The import files are made with the library's own Serialize, so the last row gets past
        // reading them and fails on the name they share.
        CLibrary twin;
        twin.procedures.push_back(std::make_unique<CLibProcedure>("TWIN", 0, 21062));
        const std::vector<uint8_t> bytes = twin.Serialize();
        ASSERT_TRUE(port::WriteFileBytes(dir / file, std::string(bytes.begin(), bytes.end())));
    }
    // Without this folder the imports of L1.LI9 and L2.LI9 would not be found, and the last row
    // could not reach error 70.
    context.libraryDirectory = dir.string() + "/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const CCompilerexception e = Fails(Write("bad", c.body));
        EXPECT_EQ(e.m_ErrorNumber, c.error);
        if (c.line >= 0) {
            EXPECT_EQ(e.m_LineNumber, c.line);
        }
        ExpectNothingLeft();
    }
}

TEST_F(LibrarySources, RoutinesGetBothSetsAndTheHighReturnByRts) {
    const std::string base =
        Write("good", "'ORVEL-SYSTEM-FILE\r\n"
                      "LIB_SUB SETPAR(BYVAL A AS INTEGER)\r\n  PAR_2 = A\r\nLIB_ENDSUB\r\n"
                      "LIB_FUNCTION TWICE(BYVAL X AS INTEGER) AS INTEGER\r\n"
                      "  SETPAR(X)\r\n  TWICE = X + X\r\nLIB_ENDFUNCTION\r\n");
    EXPECT_EQ(Build(base), base);
    ASSERT_NE(g_CurrentLibrary, nullptr);
    EXPECT_TRUE(g_StatementMap.Empty());
    EXPECT_EQ(g_CurrentLibrary->systemLibrary, 1);
    ASSERT_EQ(g_CurrentLibrary->procedures.size(), 1u);
    ASSERT_EQ(g_CurrentLibrary->functions.size(), 1u);
    CLibProcedure& setpar = *g_CurrentLibrary->procedures[0];
    CLibFunction& twice = *g_CurrentLibrary->functions[0];
    // SETPAR calls nothing, so its depth of 0 is well inside the limit of 9 and the HIGH return
    // becomes RTS. The LOW set keeps its JUMPR.
    EXPECT_EQ(setpar.returnsByRts, 1);
    EXPECT_EQ(setpar.high.codeLines.back(), "RTS;\n");
    EXPECT_NE(setpar.low.codeLines.back().find("JUMPR("), std::string::npos);
    EXPECT_EQ(setpar.high.callDepth, 0);
    // TWICE calls SETPAR, so its depth is 0 + 1 in both sets.
    EXPECT_EQ(twice.high.callDepth, 1);
    EXPECT_EQ(twice.low.callDepth, 1);
    EXPECT_EQ(twice.parameters[0]->registerName, "R14");
    // setpar and twice refer into the library that this call takes out of g_CurrentLibrary, so
    // from here on only the copy read from disk is used.
    ASSERT_TRUE(AssembleLibrary_adsp(context, base, 21062));
    auto library = ReadBinary(base);
    const CLibFunction& fn = *library->functions[0];
    // Callee names carry the set as a suffix: HIGH code calls SETPARHIGH and LOW code SETPARLOW,
    // and the single call has one recorded position.
    EXPECT_EQ(fn.high.calleeNames, std::vector<std::string>{"SETPARHIGH"});
    EXPECT_EQ(fn.low.callTargets, std::vector<std::string>{"SETPARLOW"});
    EXPECT_EQ(fn.low.callPositions.size(), 1u);
    EXPECT_FALSE(fn.high.machineCode.empty());
}

} // namespace
