// ADSP-21065L builds: registry, frame, declarations, dispatch, the boot image
// and the errors of whole Make Bin File builds.
#include "compiler_state.h"
#include "sharc/v21065/v21065.h"

#include "build_settings.h"
#include "compile_error.h"
#include "compiler_registry.h"
#include "ide_globals.h"
#include "main_frame.h"
#include "sharc/front/front_state.h"
#include "sharc/image/back_end.h"
#include "sharc/image/process_image.h"
#include "sharc/lib/library.h"
#include "sharc/state.h"
#include "sharc/target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The keyword maps are shared by the whole test program, so the exact sizes hold only when nothing
// is registered beforehand; the release at the end gives the next test the same start.
TEST(Registry21065, HoldsTheSmallVocabulary) {
    RegisterStatementKeywords_21065(21065);
    EXPECT_EQ(g_StatementMap.Size(), 43u);
    EXPECT_EQ(g_FunctionMap.Size(), 18u);
    for (const char* absent : {"START_PROCESS", "DIGOUT", "DAC", "TRACE"})
        EXPECT_FALSE(g_StatementMap.Contains(absent)) << absent;
    for (const char* absent : {"ADC", "SIN", "DIGIN", "CAST_FLOATTOLONG"})
        EXPECT_FALSE(g_FunctionMap.Contains(absent)) << absent;
    ASSERT_TRUE(g_StatementMap.Contains("LIB_ENDSUB"));
    // Both keywords close a library routine, yet each needs an entry of its own. The ASSERT above
    // comes first so that a missing keyword is not compared as if it had been found.
    EXPECT_NE(g_StatementMap.Find("LIB_ENDSUB"), g_StatementMap.Find("LIB_ENDFUNCTION"));
    ReleaseKeywordRegistries_adsp();
}

TEST(Frame21065, FixedStartUp) {
    const std::vector<std::string>& f = ProcessFrame_21065();
    ASSERT_EQ(f.size(), 125u);
    // Counted over entries 0 to 67 only, the part before the MAINITSYSTEM label at 68 to which
    // entry 7 jumps.
    EXPECT_EQ(std::count(f.begin(), f.begin() + 68, "RTI;\n"), 52);
    EXPECT_EQ(f[7], "JUMPR(PC,MAINITSYSTEM);\n");
    EXPECT_EQ(f[68], "MAINITSYSTEM:;\n");
    EXPECT_EQ(f[92], "m8 = 0;\n");
    // Two runs of sixteen are pinned by their ends: L0 at 93 and B0 at 109 lie 16 apart, and B0 to
    // B15 fill 109 to 124, the last of the 125 lines.
    EXPECT_EQ(f[93], "L0 = 0;\n");
    EXPECT_EQ(f[109], "B0 = 0;\n");
    EXPECT_EQ(f[124], "B15 = 0;\n");
}

TEST(BootImage21065, KernelOnlyAboveTheSmallLimitAndWordOrder) {
    std::vector<uint8_t> code;
    const uint8_t word[6] = {1, 2, 3, 4, 5, 6};
    AppendImageWord_adsp(code, word);
    // A single word gets no kernel, so the image is just the stored word. Its three 16-bit groups
    // come out last first, while the two bytes inside each group keep their order.
    EXPECT_EQ(BootImageBytes_21065(code), (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));

    // 255 is the last size without a kernel and 256 the first with one; 1000 gives a count that
    // needs both bytes.
    for (size_t words : {size_t{255}, size_t{256}, size_t{1000}}) {
        std::vector<uint8_t> many(6 * words, 0xAB);
        const std::vector<uint8_t> image = BootImageBytes_21065(many);
        // The kernel is 256 instructions of three 16-bit values, so 768 values or 1536 bytes.
        const size_t kernel = words > 255 ? 1536 : 0;
        ASSERT_EQ(image.size(), kernel + 6 * words) << words;
        if (!kernel) continue;
        // Bytes 492 and 493 are value 246, the last of the three values of instruction 82, high
        // byte first. For 1000 words it holds 1002, stored as 03 EA.
        EXPECT_EQ(image[492] << 8 | image[493], static_cast<int>(words + 2)) << words;
        // Entries 0 to 11 are instructions 0 to 3, and entries from 282 on are instructions 94 to
        // 255. The count at entry 246 lies in the range left out here.
        for (size_t entry = 0; entry < 768; ++entry)
            if (entry < 12 || entry >= 3 * 94) {
                EXPECT_EQ(image[2 * entry] | image[2 * entry + 1], 0) << "entry " << entry;
            }
        // The process words must start directly behind the kernel.
        EXPECT_EQ(image[1536], 0xAB);
    }
}

TEST(Dispatch21065, LinesAndTheirGenerators) {
    ResetCompilerState_adsp();
    RegisterStatementKeywords_21065(21065);
    // No declaration stage runs in this test, so A is entered by hand under the symbol that DIM A
    // AS INTEGER would give it.
    g_VariableMap["A"] = "@ILN@LDA";
    // Switches the messages to German, which the text expected below depends on.
    g_ExprState_adsp.languageEnglish = 0;
    MainFrame().BeginBuild();
    LineTexts_adsp lines = {"IF (A > 0) THEN A = 1", "@TESTPRI_LOW", "A = 2",
                            "@asm@R5 = R6;",         "@TESTPRI_END", "TRACE_MODE_POINT",
                            "@asm@R0 = R1;",         "FOO(1, 2)",    "A = 3"};
    // Numbers start at 10 so that a source line number cannot be mistaken for an index into the
    // list.
    LineNumbers_adsp numbers = {10, 11, 12, 13, 14, 15, 16, 17, 18};
    LineNumbers_adsp files(lines.size(), 0);
    std::vector<std::string> output;
    g_SectionOutputLines = &output; // as the driver has it
    CompileStatementLines_21065(lines, numbers, files, output, 1, 1, 3);
    // The output list is local to this test; the global pointer must not outlive it.
    g_SectionOutputLines = nullptr;
    // The single-line IF stays expanded in the caller's lists.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "IF (A > 0) THEN");
    EXPECT_EQ(lines[1], "A = 1");
    EXPECT_EQ(lines[2], "ENDIF");
    // The added ENDIF carries the number of the IF it came from. One line became three, which is
    // why the nine lines end up as eleven.
    EXPECT_EQ(numbers[2], 10);
    EXPECT_EQ(lines.size(), 11u);
    std::string all;
    for (const std::string& o : output)
        all += o;
    EXPECT_EQ(all.find("R5 = R6;"), std::string::npos) << "low-priority code is dropped";
    EXPECT_NE(all.find("R0 = R1;"), std::string::npos);
    EXPECT_NE(all.find("03"), std::string::npos) << all;
    // A = 2 stands inside the same low-priority block as the R5 line, so ordinary statements must
    // be dropped there as well as inline assembly.
    EXPECT_EQ(all.find("R2 = 2"), std::string::npos) << all;
    // An ASSERT, because the checks below take the last message and need one to exist.
    ASSERT_EQ(MainFrame().ErrorCount(), 1);
    // The literal is split after each \xFC because a hex escape swallows all hex digits that
    // follow: the b and e of "berpr" and the f and e of "fen" would become part of it.
    EXPECT_EQ(MainFrame().Messages().back().text, "Syntax Fehler. Bitte \xFC"
                                                  "berpr\xFC"
                                                  "fen Sie die Schreibweise.");
    // FOO(1, 2) is the eighth line and was given number 17. The two lines added by the IF
    // expansion must not shift it.
    EXPECT_EQ(MainFrame().Messages().back().lineNumber, 17);
    // Language, keywords and compiler state are global, so they are put back for the tests that
    // follow.
    g_ExprState_adsp.languageEnglish = 1;
    ReleaseKeywordRegistries_adsp();
    ResetCompilerState_adsp();
}

// Whole Make Bin File builds of X.BAS through the registered 21065 road.
class Build21065 : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterSharcCompiler();
        // The process id keeps test programs that run at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("sharc65_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        g_ProcessorCode = 21065;
        g_ExprState_adsp.languageEnglish = 1;
        g_ExprState_adsp.debugMode = 0;
        g_HighPriorityProcess = 1;
    }
    void TearDown() override {
        // Only the debug and priority switches are put back here; processor code and language are
        // set again by each SetUp.
        g_ExprState_adsp.debugMode = 0;
        g_HighPriorityProcess = 0;
        fs::remove_all(dir);
    }

    int optimize = 0;     // the switch the builds are asked with
    BuildContext context; // of the builds that call the stages themselves
    // What a build finds: the state the target's reset left.
    void StartBuild() {
        // The reset has to come first: it clears what an earlier build left, and the core state is
        // then started on top of it.
        ResetSharcTarget();
        StartCoreBuildState(context);
    }
    // Fills the arguments for tests that call the front end directly. The trace pointer is stored,
    // not copied, so the caller's settings must live until the front end returns.
    static FrontArgs_adsp FrontArgs(const std::string& base, uint8_t processNumber, int eventSource,
                                    TraceSettings* trace, int delay) {
        FrontArgs_adsp args;
        args.basePath = base;
        args.processNumber = processNumber;
        args.eventSource = eventSource;
        args.processorCode = 21065;
        args.trace = trace;
        args.delay = delay;
        return args;
    }
    struct Outcome {
        std::vector<BuildMessage> errors;
        std::vector<uint8_t> image; // the .BIN, empty when none was written
    };
    // Runs one complete build and gathers its errors from both ways they can arrive, thrown or
    // reported. The defaults describe an externally triggered process, while eventSource 0 makes
    // it timer-driven.
    Outcome Build(const std::string& source, int eventSource = 1, int delay = 1000) {
        const std::string base = (dir / "X").string();
        // Without this, a failed build would appear to have written the image of the build before
        // it.
        fs::remove(base + ".BIN");
        // The temporary stream is closed at the end of the statement, so the source is complete on
        // disk before the build reads it. Binary mode keeps the line ends as given.
        std::ofstream(base + ".BAS", std::ios::binary) << source;
        MainFrame().BeginBuild();
        BuildRequest request;
        request.kind = BuildKind::MakeBinFile;
        request.sourcePath = base + ".BAS";
        request.basePath = base;
        request.processorCode = 21065;
        request.process.processNumber = 1;
        request.process.eventSource = eventSource;
        request.process.delay = delay;
        request.highPriority = 1;
        request.optimize = optimize;
        TraceSettings trace;
        request.trace = &trace;
        Outcome out;
        threw = false;
        try {
            FindTarget(CompilerFamily::Sharc21065)->build(BuildContext{request});
        } catch (const CCompilerexception& e) {
            // The thrown error is stored before the reported ones, so errors[0] is the one that
            // ended the build whenever there was an exception.
            out.errors.push_back({BuildMessage::Error, e.GetMessageText(), e.m_LineText, e.m_FileName,
                                  e.m_LineNumber, e.m_ErrorNumber});
            threw = true;
        }
        // A failed stage releases its keyword prototypes itself; however the
        // build left, the command's reset leaves nothing behind.
        keywordsLeft = g_StatementMap.Size() + g_FunctionMap.Size();
        // keywordsLeft is taken before this reset and stateAfter behind it: the first shows what
        // the failing stage cleaned up itself, the second what the reset leaves.
        FindTarget(CompilerFamily::Sharc21065)->reset();
        stateAfter = g_AsmLines.size() + g_StatementMap.Size() + g_FunctionMap.Size() +
                     g_ImportedLibraries.size() + g_VariableMap.size() + g_LabelAddressMap.size();
        for (const BuildMessage& m : MainFrame().Messages())
            if (m.kind == BuildMessage::Error) out.errors.push_back(m);
        // If no .BIN was written the stream fails to open, reading ends at once and the image
        // stays empty.
        std::ifstream in(base + ".BIN", std::ios::binary);
        out.image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return out;
    }

    fs::path dir;
    // Overwritten by each Build, so they describe the latest one only.
    size_t stateAfter = 0, keywordsLeft = 0;
    bool threw = false;
};

std::string Repeat(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += line;
    return s;
}

TEST_F(Build21065, SmallAndLargeProcesses) {
    Outcome small = Build("DIM A AS INTEGER\nINIT:\nA = 1\nEVENT:\nA = A + 1\nFINISH:\nA = 0\n");
    ASSERT_TRUE(small.errors.empty()) << small.errors[0].text;
    ASSERT_FALSE(small.image.empty());
    // At most 255 words means no kernel, so the file is nothing but whole 6-byte words.
    EXPECT_LE(small.image.size(), 6u * 255);
    EXPECT_EQ(small.image.size() % 6, 0u);

    Outcome large = Build("DIM A AS INTEGER\nEVENT:\n" + Repeat("A = A + 1\n", 200));
    ASSERT_TRUE(large.errors.empty()) << large.errors[0].text;
    ASSERT_GT(large.image.size(), 1536u + 6 * 255);
    // The division drops a remainder; the next check multiplies back and fails if the part behind
    // the kernel is not made of whole words.
    const size_t words = (large.image.size() - 1536) / 6;
    EXPECT_EQ(large.image.size(), 1536 + 6 * words);
    EXPECT_EQ(static_cast<size_t>(large.image[492] << 8 | large.image[493]), words + 2);

    // A timer-driven process waits on the timer: more code, same declarations plus two.
    Outcome timed = Build("DIM A AS INTEGER\nEVENT:\nA = A + 1\n", 0, 500);
    ASSERT_TRUE(timed.errors.empty()) << timed.errors[0].text;
    Outcome external = Build("DIM A AS INTEGER\nEVENT:\nA = A + 1\n", 1);
    // Both builds compile the same source; only the event source differs.
    EXPECT_GT(timed.image.size(), external.image.size());
}

TEST_F(Build21065, ErrorsOfTheSmallProcess) {
    struct Case {
        const char* source;
        int error;
        int line; // -1: not checked
    } cases[] = {
        {"LOWINIT:\nA = 1\n", 8, 1},
        {"DIM A AS INTEGER\nEVENT:\nA = 1\nDIM B AS INTEGER\n", 21, 4},
        {"DIM A AS INTEGER\nINIT\n", 29, 2},
        {"DIM A AS INTEGER\nA = 1\nEVENT:\nA = 2\n", 68, 3},
        {"DIM D AS DOUBLE\nEVENT:\n", 9, 1},
        {"DIM M[3][4] AS INTEGER\nEVENT:\n", 85, 1},
        {"DIM S AS STRING\nEVENT:\n", 12, 1},
        {"DIM X AT PM_LOCAL AS INTEGER\nEVENT:\n", 8, 1},
        {"GLOBAL DATA_1[100] AS LONG\nEVENT:\n", 8, 1},
        {"DIM A,B,C AS INTEGER AT REGISTER\nDIM D,E,F AS INTEGER AT REGISTER\nEVENT:\n", 55, 2},
        {"EVENT:\nSTART_PROCESS(2)\n", 8, 2},
        {"EVENT:\nX = ADC(1)\n", -2, 2}, // no ADC here: the expression compiler refuses it
    };
    for (const Case& c : cases) {
        Outcome out = Build(c.source);
        ASSERT_FALSE(out.errors.empty()) << c.source;
        // A negative number in the table means that an error must come but its number is left
        // open.
        if (c.error > 0) {
            EXPECT_EQ(out.errors[0].errorNumber, c.error) << c.source;
        }
        if (c.line >= 0) {
            EXPECT_EQ(out.errors[0].lineNumber, c.line) << c.source;
        }
        EXPECT_TRUE(out.image.empty()) << c.source;
        // The cleanup is checked only for builds left by an exception; an error that was merely
        // reported takes the ordinary way out.
        if (threw) {
            EXPECT_EQ(stateAfter, 0u) << c.source;
            EXPECT_EQ(keywordsLeft, 0u) << c.source;
        }
    }
    // The same source as in the table, now for its wording, which is English because SetUp chose
    // that language.
    Outcome unknown = Build("EVENT:\nSTART_PROCESS(2)\n");
    ASSERT_FALSE(unknown.errors.empty());
    EXPECT_EQ(unknown.errors[0].text, "Syntax error. Please check your spelling.");
}

TEST_F(Build21065, OptimisedBuildsAndCompileRefusesTheProcessor) {
    const std::string source = "DIM A, B AS INTEGER\nEVENT:\nA = A + 1\nB = A\nIF (A > 3) THEN A = 0\n";
    Outcome plain = Build(source);
    ASSERT_TRUE(plain.errors.empty()) << plain.errors[0].text;
    // Build reads this member, so the same source is now compiled with the optimiser on.
    optimize = 1;
    Outcome optimised = Build(source);
    ASSERT_TRUE(optimised.errors.empty()) << optimised.errors[0].text;
    EXPECT_FALSE(optimised.image.empty());

    // Only Make Bin File has a 21065 road; Compile goes to the SHARC driver, which refuses it.
    const std::string base = (dir / "X").string();
    // Made by hand because Build asks for Make Bin File each time. The source X.BAS is still there
    // from the builds above.
    BuildRequest request;
    request.kind = BuildKind::Compile;
    request.sourcePath = base + ".BAS";
    request.basePath = base;
    request.processorCode = 21065;
    TraceSettings trace;
    request.trace = &trace;
    MainFrame().BeginBuild();
    // Stays 0 if nothing is thrown, so a Compile that succeeds fails the check for error 1 below.
    int error = 0;
    try {
        FindTarget(CompilerFamily::Sharc21065)->build(BuildContext{request});
    } catch (const CCompilerexception& e) {
        error = e.m_ErrorNumber;
    }
    FindTarget(CompilerFamily::Sharc21065)->reset();
    EXPECT_EQ(error, 1);
}

TEST_F(Build21065, TooLargeForTheKernelsCount) {
    // The kernel keeps the word count plus two in 16 bits, which leaves room for 65533 words at
    // most. A larger process must end in an error, not in a count that has wrapped round.
    Outcome out = Build("DIM A AS INTEGER\nEVENT:\n" + Repeat("A = A + 1\n", 25000));
    ASSERT_FALSE(out.errors.empty());
    EXPECT_EQ(out.errors[0].errorNumber, 40);
    // The error arises in the back end, where assembly lines no longer have a source position, so
    // the line is set to 0.
    EXPECT_EQ(out.errors[0].lineNumber, 0);
    EXPECT_TRUE(out.image.empty());
    EXPECT_EQ(stateAfter, 0u);
    EXPECT_EQ(keywordsLeft, 0u);
}

// The front end alone: what it leaves in g_AsmLines.
class Front21065 : public Build21065 {
protected:
    // Runs only the front end, as process 3, and returns the assembly lines. On an error it
    // returns an empty list and sets the error member; stackSize then keeps its former value, so
    // callers look at error first.
    std::vector<std::string> Front(const std::string& source, int eventSource, int delay = 1000) {
        const std::string base = (dir / "F").string();
        std::ofstream(base + ".BAS", std::ios::binary) << source;
        MainFrame().BeginBuild();
        TraceSettings trace;
        error = 0;
        StartBuild();
        try {
            CompileSource_21065(context, FrontArgs(base, 3, eventSource, &trace, delay));
        } catch (const CCompilerexception& e) {
            ResetSharcTarget();
            error = e.m_ErrorNumber;
            return {};
        }
        // Lines and stack size are copied out before the reset, which would otherwise take them
        // away.
        std::vector<std::string> lines = g_AsmLines;
        stackSize = g_StackSize;
        ResetCompilerState_adsp();
        return lines;
    }
    int stackSize = 0, error = 0;
};

TEST_F(Front21065, DeclarationsAndTheTimerWait) {
    std::vector<std::string> lines =
        Front("DIM A, B[10] AS INTEGER AT PM_LOCAL\nDIM S[20] AS STRING\nDIM N AS LONG\nEVENT:\nA = 1\n", 1);
    ASSERT_GT(lines.size(), 128u);
    // The fixed 125 lines come first, so the declarations start at index 125 in the order of the
    // source.
    EXPECT_TRUE(std::equal(ProcessFrame_21065().begin(), ProcessFrame_21065().end(), lines.begin()));
    EXPECT_EQ(lines[125], "@ILN@LPA;\n");
    EXPECT_EQ(lines[126], "@ILA@LPB[10];\n");
    EXPECT_EQ(lines[127], "@SLA@LDS[20];\n");
    EXPECT_EQ(lines[128], "@ILN@LDN;\n");
    EXPECT_EQ(lines[129], "I0 = 0C000;\n");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "I9 = DM(@IGN@LD@LOKALER_WRKSPC_PM);\n"), lines.end());
    for (const std::string& l : lines)
        EXPECT_EQ(l.find("M5 = "), std::string::npos) << "no library, no M5";

    // Timer-driven: the two words of the wait are declared behind the program's.
    lines = Front("DIM A AS INTEGER\nEVENT:\nA = 1\n", 0, 1234);
    EXPECT_EQ(lines[125], "@ILN@LDA;\n");
    EXPECT_EQ(lines[126], "@ILN@LDSTARTTIME;\n");
    EXPECT_EQ(lines[127], "@ILN@LDDELAY;\n");
    std::string all;
    for (const std::string& l : lines)
        all += l;
    // 1234 is 4 * 256 + 13 * 16 + 2, hence 4d2.
    EXPECT_NE(all.find("4d2"), std::string::npos) << "DELAY = 1234 in hex";
    EXPECT_NE(all.find("R0 = DM( 02a );\n"), std::string::npos) << all.substr(0, 4000);
}

TEST_F(Front21065, LocalsAreLaidOutFromTheirCounters) {
    const std::string base = (dir / "L").string();
    std::ofstream(base + ".BAS", std::ios::binary) << "DIM A, B AS INTEGER\nDIM P AS FLOAT AT PM_LOCAL\nDIM "
                                                      "S[5] AS STRING\nDIM C AS INTEGER\nEVENT:\nA = 1\n";
    MainFrame().BeginBuild();
    TraceSettings trace;
    StartBuild();
    // Called directly instead of through Front, which resets the compiler state on return; the
    // back end below still needs that state.
    CompileSource_21065(context, FrontArgs(base, 1, 1, &trace, 0));
    std::map<std::string, std::string> symbols;
    BackEndArgs_adsp back;
    back.baseName = base;
    back.autostart = 1;
    back.delay = 0;
    back.priority = 1;
    back.processorCode = 21065;
    back.eventSource = 1;
    // The general back end is called because RunBackEnd_21065 switches the local-variable list
    // off.
    back.localVariables = 1;
    back.localSymbols = &symbols;
    RunBackEnd_adsp(context, back);
    ResetCompilerState_adsp();
    EXPECT_EQ(symbols["@ILN@LDA"], "02");
    EXPECT_EQ(symbols["@ILN@LDB"], "03");
    // PM_LOCAL variables are counted separately from 00, so P takes no place between B at 03 and S
    // at 04.
    EXPECT_EQ(symbols["@KLN@LPP"], "00");
    EXPECT_EQ(symbols["@SLA@LDS"], "04");
    // S covers 04 to 0b, so C follows at 0c.
    EXPECT_EQ(symbols["@ILN@LDC"], "0c") << "a STRING of 5 takes 8 words";
}

TEST_F(Front21065, ImportsTakeTheStackSizeAndTheProcessNumberInM5) {
    // A library of the 21062 without routines: the front end only registers it.
    CLibrary empty;
    empty.processorCode = 21062;
    const std::vector<uint8_t> bytes = empty.Serialize();
    std::ofstream(dir / "MY.LI9", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The file exists so that the refusal is error 100 for its extension and not error 43 for a
    // missing library.
    std::ofstream(dir / "MY.LIA") << "x";
    context.libraryDirectory = dir.string() + "/";
    // With an import the stack is 100 unless STACKSIZE names another size, before or after the
    // IMPORT line; without an import it is 0.
    struct Case {
        const char* head;
        int stack;
        int error;
    } cases[] = {
        {"IMPORT MY.LI9\n", 100, 0},
        {"{STACKSIZE 500}\nIMPORT MY.LI9\n", 500, 0},
        {"IMPORT MY.LI9\n{STACKSIZE 500}\n", 500, 0},
        {"", 0, 0},
        {"IMPORT MY.LIA\n", 0, 100},
        {"IMPORT NONE.LI9\n", 0, 43},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines =
            Front(std::string(c.head) + "DIM A AS INTEGER\nEVENT:\nA = 1\n", 1);
        EXPECT_EQ(error, c.error) << c.head;
        if (c.error) continue;
        EXPECT_EQ(stackSize, c.stack) << c.head;
        // The 3 in M5 = 3 is the process number that Front passes. That the line also occurs three
        // times is a separate fact.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "M5 = 3;\n"), c.stack ? 3 : 0) << c.head;
    }
}

} // namespace
