// The optimiser driver: section split and join, which passes each level and
// priority runs, the library variant and the debug dump; and whole example
// processes compiled, optimised at levels 1 and 2 and assembled.
#include "sharc/opt/optimizer.h"

#include "build_settings.h"
#include "compile_error.h"
#include "ide_globals.h"
#include "main_frame.h"
#include "sharc/front/front.h"
#include "sharc/front/front_state.h"
#include "sharc/image/back_end.h"
#include "sharc/state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Feeds the split mixed-case elements, some holding several lines and one empty, and checks where
// each line lands. Lines come back in capitals, one per element. Joining must then give the
// sections back in the order INIT, EVENT, FINISH, tail.
TEST(OptimizerDriver, SplitsIntoSectionsAndJoinsOneLinePerElement) {
    g_AsmLines = {"r1 = 0;\n   r2 = dm(i0,m1);\n",
                  "",
                  "@EventPOINTER;\n",
                  "\tnop;\n",
                  "@FINISHPOINTER;\nrts;\n",
                  "@SAVECONTEXTPOINTER;\n  r3 = r4;\n@EventPOINTER;\n"};
    SplitIntoSections_adsp();
    EXPECT_TRUE(g_AsmLines.empty());
    EXPECT_EQ(g_OptInitLines, (Lines{"R1 = 0;", "R2 = DM(I0,M1);"}));
    // Leading spaces are stripped, but a leading tab survives.
    EXPECT_EQ(g_OptEventLines, (Lines{"@EVENTPOINTER;", "\tNOP;"}));
    EXPECT_EQ(g_OptFinishLines, (Lines{"@FINISHPOINTER;", "RTS;"}));
    // The second EVENT marker stays in the tail as an ordinary line: once the save-context marker
    // has been met, it opens no new section.
    EXPECT_EQ(g_OptTailLines, (Lines{"@SAVECONTEXTPOINTER;", "R3 = R4;", "@EVENTPOINTER;"}));
    JoinSections_adsp();
    EXPECT_EQ(g_AsmLines, (Lines{"R1 = 0;", "R2 = DM(I0,M1);", "@EVENTPOINTER;", "\tNOP;", "@FINISHPOINTER;",
                                 "RTS;", "@SAVECONTEXTPOINTER;", "R3 = R4;", "@EVENTPOINTER;"}));
    // Joining also empties the section lists, so the next split starts from nothing.
    EXPECT_TRUE(g_OptInitLines.empty() && g_OptTailLines.empty());
    g_AsmLines.clear();

    // Without an EVENT marker everything stays in INIT.
    g_AsmLines = {"R1=0;\n@FINISHPOINTER;\n"};
    // The FINISH marker here has no EVENT marker before it, so it counts as a plain line: INIT
    // gets both lines and FINISH none.
    SplitIntoSections_adsp();
    EXPECT_EQ(g_OptInitLines.size(), 2u);
    EXPECT_TRUE(g_OptFinishLines.empty());
    // This second split is never joined, so the state is reset by hand to keep its lines out of
    // later tests.
    g_OptState_adsp = OptState_adsp{};
}

// A process whose every section holds a jump chain, a NOP triple, a library
// call and a constant fold.
Lines Program() {
    // The zero loads of R1 and R2 behind the shift make the earlier loads dead once the shift is
    // folded. The four register moves before the call give the delayed-call pass lines to put into
    // its slots, and MA_A leads only to another jump.
    Lines section = {"NOP;",
                     "R1=0A;",
                     "R2=02;",
                     "R3=LSHIFT R1 BY R2;",
                     "R1=0;",
                     "R2=0;",
                     "R5=R6;",
                     "R7=R8;",
                     "R9=R6;",
                     "R4=R8;",
                     "CALL (PC, @CALL@LIB@SQ);",
                     "IF EQ JUMP (PC, MA_A);",
                     "MA_A:;",
                     "JUMP (PC, MA_B);",
                     "NOP;",
                     "NOP;",
                     "NOP;",
                     "MA_B:;",
                     "RTS;"};
    Lines program;
    // The empty marker stands for INIT, which has none. The body is the same in all three
    // sections, so a difference in the result comes from the section and not from the code.
    for (const char* marker : {"", "@EventPOINTER;", "@FINISHPOINTER;"}) {
        if (*marker) program.push_back(marker);
        program.insert(program.end(), section.begin(), section.end());
    }
    program.push_back("@SAVECONTEXTPOINTER;");
    // One element with four lines: the NOP triple shows whether the tail is folded or merely
    // split.
    program.push_back("NOP;\nNOP;\nNOP;\nR1=R2;");
    return program;
}

struct Sections {
    Lines init, event, finish, tail;
};

// Runs the driver on a fresh Program() through the global line list and cuts the result at the
// markers. A marker switches the list before its line is stored, so it becomes the first line of
// its own section. The comparisons use capitals because the driver returns the lines that way.
Sections Optimise(int priority, int eventSource, int level) {
    g_AsmLines = Program();
    OptimizeAssembly_adsp(BuildContext{}, 21062, priority, eventSource, level);
    Sections s;
    Lines* current = &s.init;
    for (const std::string& line : g_AsmLines) {
        if (line == "@EVENTPOINTER;") current = &s.event;
        if (line == "@FINISHPOINTER;") current = &s.finish;
        if (line == "@SAVECONTEXTPOINTER;") current = &s.tail;
        current->push_back(line);
    }
    g_AsmLines.clear();
    return s;
}

// Compares whole lines, blanks included: a folded "R3= 028;" is not found as "R3=028;".
bool Has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(OptimizerDriver, LevelsAndPrioritiesChooseThePasses) {
    const Sections one = Optimise(0, 0, 1);
    // Level 1: jump threading in INIT and EVENT only, delayed calls, NOPs.
    EXPECT_TRUE(Has(one.init, "IF EQ JUMP (PC, MA_B);"));
    EXPECT_TRUE(Has(one.event, "IF EQ JUMP (PC, MA_B);"));
    // FINISH keeps the jump to MA_A and the plain call, yet its NOP triple is folded, so the
    // section decides pass by pass.
    EXPECT_TRUE(Has(one.finish, "IF EQ JUMP (PC, MA_A);"));
    EXPECT_TRUE(Has(one.init, "CALL (PC, @CALL@LIB@SQ)(DB);"));
    EXPECT_TRUE(Has(one.event, "CALL (PC, @CALL@LIB@SQ)(DB);"));
    EXPECT_TRUE(Has(one.finish, "CALL (PC, @CALL@LIB@SQ);"));
    EXPECT_TRUE(Has(one.finish, "JUMPR(PC,1);"));
    EXPECT_TRUE(Has(one.init, "R3=LSHIFT R1 BY R2;"));
    // The tail is only split.
    EXPECT_EQ(one.tail, (Lines{"@SAVECONTEXTPOINTER;", "NOP;", "NOP;", "NOP;", "R1=R2;"}));

    const Sections two = Optimise(0, 0, 2);
    // 0A shifted left by 02 is 10 * 4 = 40, hexadecimal 028.
    EXPECT_TRUE(Has(two.event, "R3= 028;"));
    EXPECT_TRUE(Has(two.finish, "R3= 028;"));
    // With the shift folded, nothing reads R1 before it is set to 0, so its load goes.
    EXPECT_FALSE(Has(two.event, "R1=0A;"));
    // Among the first four lines of a section nothing is folded.
    EXPECT_FALSE(Has(two.init, "R3= 028;"));

    // Low priority: no delayed calls.
    const Sections low = Optimise(1, 0, 2);
    EXPECT_TRUE(Has(low.init, "CALL (PC, @CALL@LIB@SQ);"));
    EXPECT_TRUE(Has(low.event, "CALL (PC, @CALL@LIB@SQ);"));
}

// A small library of two routines with HIGH and LOW copies.
struct FakeLibrary {
    Lines subHigh, subLow, funHigh, funLow;
};
FakeLibrary g_Library;

// Gives each test a working directory of its own, because the dump is written under a relative
// name. The process id keeps test processes running at the same time apart.
class InTempDir : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = fs::current_path();
        m_dir = fs::temp_directory_path() / ("sharc_opt_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        fs::current_path(m_dir);
    }
    void TearDown() override {
        // The directory must be left before it is removed, or the process would stand in a deleted
        // one.
        fs::current_path(m_old);
        fs::remove_all(m_dir);
    }
    // Binary mode keeps line ends as written. A file that cannot be opened reads as an empty
    // string.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path m_old, m_dir;
};

TEST_F(InTempDir, LibraryRoutinesAreOptimisedAndDumped) {
    const Lines routine = {"nop;", "r5=r6;", "r7=r8;", "r9=r6;", "r4=r8;", "call (pc, @call@lib@sq);",
                           "nop;", "nop;",   "nop;",   "rts;"};
    g_Library = {routine, routine, routine, routine};
    BuildContext context;
    context.extendedOutput = 1;
    OptimizeLibraryAssembly_adsp(context, {{"SUBA", &g_Library.subHigh, &g_Library.subLow}},
                                 {{"FUNB", &g_Library.funHigh, &g_Library.funLow}}, 21062, 1);
    // The last two moves before the call fill its two delay slots in their old order. The LOW copy
    // keeps the plain call, but its NOP triple is folded too.
    const Lines high = {"NOP;",   "R5=R6;", "R7=R8;",       "CALL (PC, @CALL@LIB@SQ)(DB);",
                        "R9=R6;", "R4=R8;", "JUMPR(PC,1);", "RTS;"};
    const Lines low = {"NOP;",         "R5=R6;", "R7=R8;", "R9=R6;", "R4=R8;", "CALL (PC, @CALL@LIB@SQ);",
                       "JUMPR(PC,1);", "RTS;"};
    EXPECT_EQ(g_Library.subHigh, high);
    EXPECT_EQ(g_Library.funHigh, high);
    EXPECT_EQ(g_Library.subLow, low);
    EXPECT_TRUE(g_AsmLines.empty() && g_OptEventLines.empty());
    // The dump lists the functions first.
    const std::string dump = Read("ORVEL.opt");
    EXPECT_EQ(dump.find("FUNBHIGH\nNOP;\n"), 0u);
    EXPECT_NE(dump.find("\nSUBALOW\n"), std::string::npos);
    EXPECT_LT(dump.find("FUNBLOW"), dump.find("SUBAHIGH"));
}

TEST_F(InTempDir, ProcessDumpHoldsTheOptimisedLines) {
    BuildContext context;
    context.extendedOutput = 1;
    g_AsmLines = {"NOP;\nNOP;\nNOP;\nR1=R2;\n"};
    OptimizeAssembly_adsp(context, 21062, 1, 0, 1);
    // A process dump has no heading lines, unlike the library dump.
    EXPECT_EQ(Read("ORVEL.opt"), "JUMPR(PC,1);\nR1=R2;\n");
    g_AsmLines.clear();
}

std::string Messages() {
    std::string out;
    for (const BuildMessage& m : MainFrame().Messages())
        out += "\n" + std::to_string(m.lineNumber) + ": " + m.text + " [" + m.lineText + "]";
    return out;
}

// The fallback is relative to the directory the tests were started in, so a caller that has
// changed directory must resolve it against the old one.
fs::path SourceDir() {
    const char* d = std::getenv("TARVO_TEST_DATA");
    return fs::path(d ? d : "compiler/sharc/tests/data");
}

// One build of a copied source: "" when it compiled and assembled, else
// where it stopped. optLevel 0 builds without the optimiser.
std::string BuildOnce(const std::string& base, int processor, int optLevel, int priority) {
    MainFrame().BeginBuild();
    BuildContext context;
    context.request.optimize = optLevel > 0;
    // The state the target's reset leaves, as every build finds it.
    ResetSharcTarget();
    StartCoreBuildState(context);
    // Set before each step, so that a thrown compile error is reported with the step it came from.
    std::string stage = "front end";
    std::string failure;
    try {
        FrontArgs_adsp front;
        front.basePath = base;
        front.processorCode = processor;
        front.boardMemorySize = 0;
        front.tarvoSorelFlag = 1;
        front.optLevel = optLevel;
        CompileSource_adsp(context, front);
        if (MainFrame().ErrorCount() == 0) {
            stage = "optimiser";
            if (optLevel > 0) OptimizeAssembly_adsp(context, processor, priority, 0, optLevel);
            stage = "back end";
            BackEndArgs_adsp back;
            back.baseName = base;
            back.priority = priority;
            back.processorCode = processor;
            back.writeFile = 1;
            back.version = 7;
            RunBackEnd_adsp(context, back);
        }
        if (MainFrame().ErrorCount() > 0) failure = stage + ":" + Messages();
    } catch (CCompilerexception& e) {
        failure = stage + ": compile error " + std::to_string(e.m_ErrorNumber);
    }
    // A build without messages must still leave an image. It is removed afterwards, so that the
    // next build of the same base cannot pass on an old file.
    if (failure.empty() && !fs::exists(base + ".BIN")) failure = "no image";
    fs::remove(base + ".BIN");
    ResetCompilerState_adsp();
    g_HighPriorityProcess = 0;
    return failure;
}

// Every example process that builds without the optimiser builds, and
// assembles, at levels 1 and 2 as well, for both chips and priorities.
TEST_F(InTempDir, ExampleProcessesAssembleAfterOptimisation) {
    std::vector<fs::path> sources;
    // SetUp has already moved into the temporary directory, hence m_old.
    const fs::path data = SourceDir().is_absolute() ? SourceDir() : m_old / SourceDir();
    for (const auto& entry : fs::directory_iterator(data / "opt"))
        sources.push_back(entry.path());
    // Four levels up from compiler/sharc/tests/data is the root that holds compiler; the examples
    // folder there is optional.
    const fs::path examples = data / ".." / ".." / ".." / ".." / "examples";
    if (fs::exists(examples))
        for (const auto& entry : fs::directory_iterator(examples))
            if (entry.path().extension() == ".bas" || entry.path().extension() == ".BAS")
                sources.push_back(entry.path());
    ASSERT_GE(sources.size(), 2u);
    g_DeviceNumber = 0;
    int built = 0;
    for (const fs::path& source : sources) {
        const std::string base = (m_dir / source.stem()).string();
        fs::copy_file(source, base + ".BAS", fs::copy_options::overwrite_existing);
        for (int processor : {21062, 21160})
            for (int priority : {0, 1}) {
                // A combination that fails without the optimiser says nothing about the optimiser,
                // so it is skipped.
                if (!BuildOnce(base, processor, 0, priority).empty()) continue;
                for (int level : {1, 2}) {
                    EXPECT_EQ(BuildOnce(base, processor, level, priority), "")
                        << source.filename().string() << " " << processor << " level " << level
                        << " priority " << priority;
                    ++built;
                }
            }
    }
    // A source gives at most 2 chips * 2 priorities * 2 levels = 8 optimised builds. Asking for an
    // average of 4 keeps the skips above from emptying the test: two sources need 8 of 16.
    EXPECT_GE(built, static_cast<int>(sources.size()) * 4);
}

} // namespace
