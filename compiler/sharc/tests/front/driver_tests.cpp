// The compile driver on small fixture processes: the frame text around the
// sections for both chips and priorities, options, errors and clean-up.
#include "compiler_state.h"
#include "sharc/front/front.h"
#include "sharc/state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "compiler_registry.h"
#include "ide_globals.h"
#include "main_frame.h"
#include "preprocessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// The fallback is a relative path, so without TARVO_TEST_DATA the tests find their fixtures only
// when started in the directory that holds compiler/. "front" is appended in both cases, so the
// variable has to name the data directory above it.
fs::path DataDir() {
    const char* d = std::getenv("TARVO_TEST_DATA");
    return fs::path(d ? d : "compiler/sharc/tests/data") / "front";
}

// The tests fill this by position, so a member inserted in the middle or moved would shift their
// values without a compile error. For example {10, 1, 21160, 1, 1} is process 10, event source 1,
// chip 21160, level 1, high priority, with optimise left at 0. An empty {} is the low-priority
// process 3 on the 21062.
struct Options {
    int process = 3;
    int eventSource = 0;
    int processor = 21062;
    int level = 1;
    int high = 0;
    int optimise = 0;
};

// Each test builds from copies of the fixtures, because a build can write its listing next to the
// source. The members are new for each test, but the compiler's results live in globals, which is
// why the set-up and clean-up here deal with both.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's files.
        // Tests within one program share the path one after the other, so TearDown has to remove
        // it.
        dir = fs::temp_directory_path() / ("front_driver_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The loop doesn't descend, and copy_file throws on a directory, so the fixture folder has
        // to stay flat. Overwriting lets the set-up succeed over files left by an aborted run with
        // the same process id.
        for (const auto& entry : fs::directory_iterator(DataDir()))
            fs::copy_file(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing);
        context.includeDirectory = dir.string() + "/";
        MainFrame().BeginBuild();
    }
    void TearDown() override {
        // These globals outlive the fixture object. Left as they are, they would carry one test's
        // results into the next.
        g_FrontState_adsp = FrontState_adsp{};
        g_Program_adsp = ProgramState_adsp{};
        g_HighPriorityProcess = 0;
        fs::remove_all(dir);
    }
    // Builds fixture `name`; returns the error number that left, 0 if none.
    int Build(const std::string& name, const Options& o, TraceSettings* trace = nullptr) {
        // Every build starts from the state the target's reset leaves.
        ResetSharcTarget();
        // Priority and optimisation travel in the request inside the context, the other options in
        // the arguments below. The request is filled before StartCoreBuildState gets the context.
        context.request.highPriority = o.high;
        context.request.optimize = o.optimise;
        StartCoreBuildState(context);
        FrontArgs_adsp args;
        // The name has no extension. The listing test later looks for this same base name with
        // ".ASM" added.
        args.basePath = (dir / name).string();
        // The cast keeps only the low eight bits, so a test number above 255 would wrap. The 17
        // used for the refusal test arrives unchanged.
        args.processNumber = static_cast<uint8_t>(o.process);
        args.eventSource = o.eventSource;
        args.processorCode = o.processor;
        args.boardMemorySize = 0;
        args.tarvoSorelFlag = 1;
        args.priorityLevel = o.level;
        args.trace = trace;
        try {
            // After a successful build nothing is reset here, so the tests can read the generated
            // text and tables from the globals. Only the next Build or the clean-up discards them.
            CompileSource_adsp(context, args);
        } catch (CCompilerexception& e) {
            // As the build command does on every way out.
            ResetSharcTarget();
            // The copy lets a test look at the position and text after the exception is gone. It
            // is not cleared by a later successful build, so it describes the last failure only.
            error = e;
            return e.m_ErrorNumber;
        }
        return 0;
    }
    // The frame: g_AsmLines before the context save, without the code of the
    // pseudo-statement that ends EVENT.
    Lines Frame() const {
        Lines out;
        // The text ahead of the context save is compared, whatever follows it is ignored. If no
        // line starts with the marker, the whole text is returned and an exact comparison shows
        // the surplus.
        for (const std::string& l : g_AsmLines) {
            if (l.rfind("@SAVECONTEXTPOINTER", 0) == 0) break;
            if (l != "MAINTENDE: ;\n") out.push_back(l);
        }
        return out;
    }

    fs::path dir;
    BuildContext context;
    CCompilerexception error{0};
};

// Lets an expected frame be written as one group per part of the program, while the comparison
// still sees a single list in the given order.
Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// FINISH: the same on both chips but for the IMASK and IRPTL bits.
Lines FinishFrame(int processor) {
    // Any code other than 21062 gets the 21160 values. The upper mask bits sit one place lower
    // there: F0000000 becomes 78000000 and 10000000 becomes 08000000, while the 100 is common to
    // both chips.
    const bool c62 = processor == 21062;
    // Line ends are part of the comparison, and this first entry has none. In the text itself, the
    // MAFINISH1 loop repeats until the MODE1 bit reads as cleared, and the two lines after rti(DB)
    // still run, because a delayed branch executes the two instructions that follow it.
    return {"@FINISHPOINTER;",
            "BIT CLR USTAT1 40;\n",
            "BIT SET USTAT1 1;\n",
            "I0 = DM(@IGN@LD@LOKALER_WRKSPC);\n",
            "DM(@IGN@LD@SAVE_R7) = r7 ;\n",
            c62 ? "BIT SET IMASK F0000100 ;\n" : "BIT SET IMASK 78000100 ;\n",
            "r7 = DM(@IGN@LD@SAVE_R7) ;\n",
            "BIT SET USTAT1 400;\n",
            "MAFINISH1:;\n",
            "BIT CLR MODE1 1000;\n",
            "nop;\n",
            "BIT TST MODE1 1000;\n",
            "IF TF JUMPR(PC,MAFINISH1);\n",
            "R0 = 0;\n",
            "dm(@IGN@LD@PROZESS_RUNNING) = R0;\n",
            "BIT CLR USTAT1 400;\n",
            "BIT SET USTAT1 19;\n",
            "rti(DB);\n",
            "BIT SET MODE1 1000;\n",
            c62 ? "BIT SET IRPTL 10000000;\n" : "BIT SET IRPTL 08000000;\n"};
}

TEST_F(DriverTest, LowPriorityFrame21062) {
    ASSERT_EQ(Build("frame", {}), 0) << error.m_LineText;
    // The groups follow the frame: opening lines, workspace, INIT start, INIT end, EVENT start,
    // EVENT end, FINISH. In the EVENT end, a running flag other than 1 jumps over the lines that
    // leave the process.
    const Lines expected = Join({
        {"PRI_LOW\n", "BIT SET USTAT1 1 ;\n", "BIT CLR USTAT1 40 ;\n", "DM(@IGN@LD@SAVE_R7) = r7 ;\n"},
        {"@ILN@LDA;\n"},
        {"I0 = DM(@IGN@LD@LOKALER_WRKSPC);\n"},
        {"i0 = dm(@IGN@LD@@PROCESSSTRUKT);\n", "r0 = 1;\n", "dm(0B,i0) = r0;\n",
         "r7 = DM(@IGN@LD@SAVE_R7) ;\n", "BIT SET USTAT1 8;\n", "rti(DB);\n", "BIT CLR USTAT1 1;\n",
         "BIT SET IRPTL 10000000;\n"},
        {"@EventPOINTER;\n", "BIT SET USTAT1 1;\n", "BIT CLR USTAT1 40 ;\n", "DM(@IGN@LD@SAVE_R7) = r7 ;\n",
         "I0 = DM(@IGN@LD@LOKALER_WRKSPC);\n"},
        {"BIT SET USTAT1 400;\n", "BIT CLR IMASK F0000100 ;\n", "r7 = DM(@IGN@LD@SAVE_R7) ;\n", "R1 = 1;\n",
         "BIT CLR USTAT1 400;\n", "r0 = dm(@IGN@LD@PROZESS_RUNNING);\n", "comp(r0,r1);\n",
         "IF NE JUMP (PC,MASPRUNGMAINHELP_2);\n", "BIT SET USTAT1 8;\n", "rti(DB);\n",
         "BIT SET IRPTL 10000000;\n", "BIT SET IMASK F0000100 ;\n", "MASPRUNGMAINHELP_2: ;\n"},
        FinishFrame(21062),
    });
    EXPECT_EQ(Frame(), expected);
    EXPECT_EQ(g_HighPriorityProcess, 0);
    // Six lines stand ahead of the INIT code: the four opening lines, the @ILN@LDA line and the
    // load of I0.
    EXPECT_EQ(g_InitCodeStart, 6);
    // Build resets nothing after a success, so empty tables here mean that the compile itself
    // released its keywords and source lines.
    EXPECT_TRUE(g_StatementMap.Empty());
    EXPECT_TRUE(g_SourceLines.empty());
}

TEST_F(DriverTest, HighPriorityExternalEventFrame21160) {
    ASSERT_EQ(Build("frame", {10, 1, 21160, 1, 1}), 0) << error.m_LineText;
    // Process 10 shows up twice in the EVENT end: as the scheduler bit 200 hex, which is 1 shifted
    // left by 9, and as the hexadecimal number 0a in M1.
    const Lines expected = Join({
        {"PRI_HIGH\n", "bit CLR mode1 1000;\n", "m8 = 0;\n", "BIT SET IMASK 80;\n", "BIT SET MODE1 4FC ;\n",
         "nop;\n"},
        {"@ILN@LDA;\n"},
        {"I0 = DM(@IGN@LD@LOKALER_WRKSPC);\n"},
        {"BIT CLR MODE1 4FC;\n", "rts(DB);\n", "bit set mode1 1000;\n",
         "i8 = dm(@IGN@LD@SPRING_HIGH_TIMER);\n"},
        {"@EventPOINTER;\n", "I0 = DM(@IGN@LD@LOKALER_WRKSPC);\n"},
        {"BIT CLR MODE1 4FC;\n", "NOP;\n", "BIT TST USTAT2 200;\n", "i8 = dm(@IGN@LD@SPRING_HIGH_TIMER);\n",
         "IF NOT TF JUMP (PC, MASPRUNGMAINHELP_2);\n", "IF TF rts(DB,LR);\n", "pop sts;\n",
         "bit set IMASK 80;\n", "MASPRUNGMAINHELP_2: ;\n", "BIT SET MODE1 4FC;\n", "nop;\n", "M1 = 0a;\n",
         "BIT CLR IMASK 80;\n", "JUMP @CALL_ADDRESS@4;\n"},
        FinishFrame(21160),
    });
    EXPECT_EQ(Frame(), expected);
}

TEST_F(DriverTest, HighPriorityTimerFrame21062) {
    ASSERT_EQ(Build("frame", {1, 0, 21062, 1, 1}), 0);
    const Lines frame = Frame();
    const Lines initEnd = {"M0 = 1;\n", "CALL @CALL_ADDRESS@0;\n", "BIT CLR MODE1 4FC;\n", "rts(DB);\n"};
    // The search wants these lines next to each other and in this order, but anywhere in the
    // frame. A result equal to the end means they were not found.
    EXPECT_NE(std::search(frame.begin(), frame.end(), initEnd.begin(), initEnd.end()), frame.end());
    const Lines eventStart = {"@EventPOINTER;\n", "MODE1 = 4CFC;\n", "NOP;\n",
                              "I0 = DM(@IGN@LD@LOKALER_WRKSPC);\n"};
    EXPECT_NE(std::search(frame.begin(), frame.end(), eventStart.begin(), eventStart.end()), frame.end());
    // Process 1 is the lowest case of the scheduler bit: 1 shifted left by 0 gives the 1 tested in
    // USTAT2.
    const Lines eventEnd = {"BIT TST USTAT1 80000000;\n",
                            "IF TF JUMP @CALL_ADDRESS@1;\n",
                            "BIT TST USTAT2 1;\n",
                            "IF NOT TF JUMP (PC, MASPRUNGMAINHELP_2);\n",
                            "IF TF rts(DB,LR);\n",
                            "pop sts;\n",
                            "bit SET mode1 1000;\n",
                            "MASPRUNGMAINHELP_2: ;\n",
                            "BIT SET MODE1 4FC;\n",
                            "nop;\n",
                            "M1 = 1;\n",
                            "JUMP @CALL_ADDRESS@2;\n"};
    EXPECT_NE(std::search(frame.begin(), frame.end(), eventEnd.begin(), eventEnd.end()), frame.end());
}

TEST_F(DriverTest, ProcessNumbersAndLevels) {
    // Process 16 tests the last scheduler bit.
    ASSERT_EQ(Build("frame", {16, 0, 21062, 1, 1}), 0);
    const Lines frame = Frame();
    // Bit 15 is 8000 hex, and the process number itself appears as 010, which is 16 in hexadecimal
    // with a leading zero.
    EXPECT_NE(std::find(frame.begin(), frame.end(), "BIT TST USTAT2 8000;\n"), frame.end());
    EXPECT_NE(std::find(frame.begin(), frame.end(), "M1 = 010;\n"), frame.end());
    // A process number without a scheduler bit is refused.
    EXPECT_EQ(Build("frame", {17, 0, 21062, 1, 1}), 1);
    EXPECT_TRUE(g_AsmLines.empty());
    // A low-priority level other than 1 goes into word 15 of the process structure.
    ASSERT_EQ(Build("frame", {3, 0, 21062, 10, 0}), 0);
    const Lines level = {"@ILN@LDA;\n", "i0 = dm(@IGN@LD@@PROCESSSTRUKT);\n", "r0 = 0a;\n",
                         "dm(15,i0) = r0;\n"};
    // The offset skips the four opening lines of a low-priority process. In the default frame the
    // load of I0 follows @ILN@LDA directly, so level 1 adds no such store. The text must hold at
    // least eight lines, since this form of std::equal doesn't check the second length.
    EXPECT_TRUE(std::equal(level.begin(), level.end(), g_AsmLines.begin() + 4));
}

TEST_F(DriverTest, LowInitOfAHighPriorityProcess) {
    ASSERT_EQ(Build("lowinit", {2, 0, 21062, 1, 1}), 0) << error.m_LineText;
    const Lines frame = Frame();
    ASSERT_GE(frame.size(), 20u);
    EXPECT_EQ(frame[0], "PRI_LOW\n");
    // With a LOWINIT section even a high-priority process opens in PRI_LOW. The change to PRI_HIGH
    // comes behind the return from the low part, after the @INITHIGH label.
    const Lines lowInitEnd = {"I0 = DM(@IGN@LD@LOKALER_WRKSPC);\n",
                              "r7 = DM(@IGN@LD@SAVE_R7) ;\n",
                              "BIT SET USTAT1 100;\n",
                              "rti(DB);\n",
                              "BIT CLR USTAT1 1;\n",
                              "BIT SET IRPTL 10000000;\n",
                              "@INITHIGH;",
                              "PRI_HIGH\n"};
    EXPECT_NE(std::search(frame.begin(), frame.end(), lowInitEnd.begin(), lowInitEnd.end()), frame.end());
    EXPECT_EQ(g_HighPriorityProcess, 0);

    // LOWINIT belongs to high-priority processes only.
    EXPECT_EQ(Build("lowinit", {2, 0, 21062, 1, 0}), 8);
    EXPECT_EQ(error.m_LineNumber, 2);
}

TEST_F(DriverTest, OptimiserMarkersAndInlineAssembly) {
    Options o;
    o.optimise = 1;
    ASSERT_EQ(Build("asm", o), 0);
    const Lines frame = Frame();
    // The LOWINIT marker is written although this is a low-priority process, for which a LOWINIT
    // section would be refused. The assembly line at the end comes through without a line end.
    const Lines start = {"@ILN@LDA;\n", "InitEnd\n", "{ LOWINIT IF-BEREICH };\n",
                         "I0 = DM(@IGN@LD@LOKALER_WRKSPC);\n", "R0 = 1;"};
    EXPECT_TRUE(std::equal(start.begin(), start.end(), frame.begin() + 4));
    // Only the presence of each marker is checked, not its place or order.
    for (const char* marker :
         {"{ INIT IF-BEREICH };\n", "{ EVENT IF-BEREICH };\n", "{ FINISH IF-BEREICH };\n"})
        EXPECT_NE(std::find(frame.begin(), frame.end(), marker), frame.end()) << marker;
}

TEST_F(DriverTest, TraceSettingsAreUsedAndWrittenBack) {
    // The structure works in both directions: the caller sets enabled, and the build fills in the
    // lines on which the sections start.
    TraceSettings trace;
    trace.enabled = 1;
    ASSERT_EQ(Build("frame", {3, 0, 21160, 1, 0}, &trace), 0);
    EXPECT_EQ(trace.initLine, 2);
    EXPECT_EQ(trace.eventLine, 3);
    EXPECT_EQ(trace.finishLine, 4);
    ASSERT_EQ(g_DataStructCount, 1);
    // The table is filled from index 1, so a count of 1 means that entry 1 is in use.
    EXPECT_EQ(g_DataStructTable[1].number, 239);
    EXPECT_EQ(g_DataStructTable[1].elementCount, 10001);
    EXPECT_EQ(g_TraceVariableMap.count("@TRAC_ENABLED"), 1u);
    const Lines frame = Frame();
    EXPECT_NE(std::find(frame.begin(), frame.end(), "R9 = DM(5021f);\n"), frame.end());
    EXPECT_NE(std::find(frame.begin(), frame.end(), "R0 = 02;\n"), frame.end());
}

TEST_F(DriverTest, IntakeErrorInAnIncludeFile) {
    g_CoreBuildState.languageEnglish = 1;
    EXPECT_EQ(Build("include_error", {}), 29);
    EXPECT_EQ(error.m_LineNumber, 4);
    EXPECT_EQ(error.m_FileIndex, 1);
    EXPECT_NE(error.m_FileName.find("broken.inc"), std::string::npos);
    EXPECT_EQ(error.m_LineText, "INIT");
    EXPECT_TRUE(g_AsmLines.empty());
    EXPECT_TRUE(g_StatementMap.Empty());
    EXPECT_TRUE(g_FunctionMap.Empty());
    EXPECT_TRUE(g_ImportedLibraries.empty());
    EXPECT_TRUE(g_VariableMap.empty());
}

TEST_F(DriverTest, TwoBuildsGiveTheSameTextAndTheListing) {
    ASSERT_EQ(Build("frame", {}), 0);
    // This has to be a copy, because the next Build resets the global text before it compiles.
    const Lines first = g_AsmLines;
    context.extendedOutput = 1;
    ASSERT_EQ(Build("frame", {}), 0);
    EXPECT_EQ(g_AsmLines, first);
    std::ifstream in(dir / "frame.ASM", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string expected;
    // The listing puts a line end after each entry, even one that already has its own. "PRI_LOW\n"
    // is therefore followed by an empty line, "@FINISHPOINTER;" is not.
    for (const std::string& l : first)
        expected += l + "\n";
    EXPECT_EQ(text.str(), expected);

    // A listing that cannot be written does not fail the build.
    fs::remove(dir / "frame.ASM");
    // A directory of the same name makes opening the file fail, even for a user whom file
    // permissions wouldn't stop. extendedOutput is still 1, so the listing is really attempted.
    fs::create_directory(dir / "frame.ASM");
    EXPECT_EQ(Build("frame", {}), 0);
}

TEST_F(DriverTest, MissingSourceIsAnError) {
    // Any error number will do; the point is that the failure arrives as a compile error and
    // leaves no text behind.
    EXPECT_NE(Build("nosuch", {}), 0);
    EXPECT_TRUE(g_AsmLines.empty());
    EXPECT_TRUE(g_StatementMap.Empty());
}

// The SELECTCASE table fill runs ahead of the INIT statements. A variable that
// LOWINIT left in R0 (register variable) or R1 (MAP_REGISTER) keeps its value
// across it; a process without LOWINIT, or with bindings made in INIT, gets
// the fill unchanged.
TEST_F(DriverTest, SelectFillKeepsRegistersOfLowInit) {
    // Cuts the fill out of the text, starting at the line that declares its table. The check
    // inside is an EXPECT because gtest's ASSERT can't be used in a function that returns a value.
    auto fillOf = [](size_t lineCount) {
        const auto table = std::find(g_AsmLines.begin(), g_AsmLines.end(), "@ILA@LD@CALL1[2];\n");
        EXPECT_LE(table + lineCount, g_AsmLines.end());
        if (table + lineCount > g_AsmLines.end()) return Lines();
        return Lines(table, table + lineCount);
    };
    // LOWINIT needs high priority. Both fixtures use the same options, so their fills can differ
    // only through their sources.
    const Options high{2, 0, 21062, 1, 1};
    ASSERT_EQ(Build("select_plain", high), 0) << error.m_LineText;
    const Lines plain = fillOf(17);
    ASSERT_EQ(plain.size(), 17u);
    EXPECT_EQ(plain[1], "I5 = DM(@IGN@LD@@PROCESSSTRUKT);\n");
    EXPECT_EQ(plain[16], "dm(I5,m2) = r1;\n");
    for (const std::string& line : g_AsmLines)
        EXPECT_EQ(line.find("@CALL1R"), std::string::npos) << line;

    ASSERT_EQ(Build("select_bound", high), 0) << error.m_LineText;
    // 23 lines are the 17 of the plain fill plus four for saving and two for restoring.
    Lines bound = fillOf(23);
    ASSERT_EQ(bound.size(), 23u);
    const Lines save = {"@ILN@LD@CALL1R0;\n", "@ILN@LD@CALL1R1;\n", "DM(@ILN@LD@CALL1R0,I0) = R0;\n",
                        "DM(@ILN@LD@CALL1R1,I0) = R1;\n"};
    const Lines restore = {"R0 = DM(@ILN@LD@CALL1R0,I0);\n", "R1 = DM(@ILN@LD@CALL1R1,I0);\n"};
    EXPECT_EQ(Lines(bound.begin() + 1, bound.begin() + 5), save);
    EXPECT_EQ(Lines(bound.end() - 2, bound.end()), restore);
    // Taking out the two restoring lines and the four saving lines leaves 23 - 2 - 4 = 17 lines,
    // which must equal the plain fill. This proves that the added code wraps the fill and changes
    // nothing inside it.
    bound.erase(bound.end() - 2, bound.end());
    bound.erase(bound.begin() + 1, bound.begin() + 5);
    EXPECT_EQ(bound, plain);
}

TEST_F(DriverTest, OtherProcessorCodesAreRefused) {
    // The code is refused with the same error number as a process number out of range.
    EXPECT_EQ(Build("frame", {3, 0, 21065, 1, 0}), 1);
    EXPECT_TRUE(g_AsmLines.empty());
}

} // namespace
