// Whole builds through the target's descriptor: what a build writes, how it
// ends, and the state it leaves.
#include "mibo/target.h"

#include "mibo/front/front.h"
#include "mibo/front/front_state.h"
#include "mibo/front/library_use.h"
#include "mibo/image/image_state.h"
#include "mibo/state.h"
#include "mibo/stmt/stmt_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "compiler_state.h"
#include "diagnostics.h"
#include "port.h"
#include "preprocessor.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

// A library procedure that leaves a block open, as a statement would.
class OpeningProcedure : public CLibProcedure_mibo {
public:
    OpeningProcedure(std::string name, std::function<void()> open)
        : CLibProcedure_mibo(std::move(name)), m_open(std::move(open)) {}
    // The argument text is ignored; calling the procedure in a program only runs the stored
    // function, which pushes onto a block stack.
    void Generate(std::string) override { m_open(); }

private:
    std::function<void()> m_open;
};

// Each test gets a scratch folder, a message sink set as main frame and a request for process 1 at
// optimiser level 0. A test changes request or settings and then calls Build, which joins both
// through With. Errors come by two ways: a thrown one is returned by Build, one that is only
// reported is in the sink, so several tests check both. Where a test builds more than once it
// resets the target in between.
class MiboBuild : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterMiboCompiler();
        target = FindTargetByProcessor(0x9001);
        ASSERT_NE(target, nullptr);
        SetMainFrame(&frame);
        settings.extendedOutput = 1;
        settings.includeDirectory = scratch.Dir().string();
        request.processorCode = 0x9001;
        request.process.processNumber = 1;
        request.process.eventSource = 0;
        request.process.delay = 1000;
        request.process.optLevel = 0;
        frame.BeginBuild();
        // The final pass and the optimiser list into the current folder.
        savedFolder = std::filesystem::current_path();
        std::filesystem::current_path(scratch.Dir());
    }
    void TearDown() override {
        // Leaves the scratch folder before the fixture's members, scratch among them, are
        // destroyed.
        std::filesystem::current_path(savedFolder);
        // The target is reset while the frame is still set; then the pointer to the frame goes,
        // since the frame is a member that ends with the test.
        target->reset();
        SetMainFrame(nullptr);
        // Takes back the reader that BlocksLeftOpen installs, which would otherwise serve later
        // tests.
        SetLibraryReader_mibo(nullptr);
    }
    // Builds `source` as base P; the error that ended it.
    CCompilerexception Build(const std::string& source) {
        const std::string path = scratch.Write("P.BAS", source);
        request.sourcePath = path;
        request.basePath = scratch.Path("P");
        // A build that throws assigns nothing, so without this the outcome of an earlier build
        // would still show in result.
        result = BuildResult{};
        try {
            result = target->build(With(request));
        } catch (const CCompilerexception& e) {
            return e;
        }
        // Number 0 means that nothing was thrown; errors that were only reported are in the
        // message sink.
        return CCompilerexception(0);
    }
    // The sample library as LIB.LIT, made by the target's own Make Lib File;
    // IMPORT finds it in the scratch folder.
    void MakeSampleLibrary() {
        std::string source;
        ASSERT_TRUE(port::ReadFileBytes(std::string(TARVO_MIBO_EXAMPLES) + "/../mibo_lib.bas", source));
        // A copy, so that the kind and paths of the test's own request stay as they are for the
        // build that follows.
        BuildRequest make = request;
        make.kind = BuildKind::MakeLibFile;
        make.sourcePath = scratch.Write("LIB.BAS", source);
        make.basePath = scratch.Path("LIB");
        make.outputFile = scratch.Path("LIB.LIT");
        BuildResult made;
        ASSERT_NO_THROW(made = target->buildLibrary(With(make)));
        ASSERT_TRUE(made.ok);
        target->reset();
        settings.includeDirectory = scratch.Dir().string() + "/";
    }
    std::string Read(const std::string& name) const {
        std::string text;
        port::ReadFileBytes(scratch.Path(name), text);
        return text;
    }
    // Where each part stands in `text`, in order; npos when one is missing or out of order.
    static size_t InOrder(const std::string& text, const std::vector<std::string>& parts) {
        // Each search starts behind the previous part, so repeated parts need repeated text: "ab",
        // "ab" in "abcab" ends at 5, in "abc" it gives npos.
        size_t at = 0;
        for (const std::string& part : parts) {
            at = text.find(part, at);
            if (at == std::string::npos) return at;
            at += part.size();
        }
        return at;
    }

    const CompilerTarget* target = nullptr;
    CDiagnostics frame;
    ScratchDir scratch;
    BuildRequest request;
    BuildResult result;
    std::filesystem::path savedFolder;
    // The program's settings the builds of this test run under.
    BuildContext settings;
    BuildContext With(const BuildRequest& buildRequest) const {
        // Works on a copy: settings keeps its own request, and what a test changes in settings
        // reaches the next build.
        BuildContext context = settings;
        context.request = buildRequest;
        return context;
    }
};

TEST_F(MiboBuild, TheTimerExampleWritesItsListings) {
    std::string source;
    ASSERT_TRUE(port::ReadFileBytes(std::string(TARVO_MIBO_EXAMPLES) + "/timer.bas", source));
    const CCompilerexception e = Build(source);
    EXPECT_EQ(e.m_ErrorNumber, 0) << e.m_FileName << ": " << e.m_LineText;
    EXPECT_EQ(frame.ErrorCount(), 0);

    const std::string listing = Read("P.POR");
    // rfind from position 0 can match only at the start, so a result of 0 means that the listing
    // begins with this text.
    EXPECT_EQ(listing.rfind("    14:DIM COUNT AS LONG ' " + scratch.Path("P.BAS") + "\n", 0), 0u) << listing;
    const std::string assembly = Read("P.ASM");
    EXPECT_EQ(assembly.rfind("@ILN@2@ZUSTAND_EXTERN\n@ILN@2@ZUSTAND_DELAY\n@ILN@2_1_COUNT\n@IGD@E@DATA[3]\n"
                             "MA@INITPOINTER:\n",
                             0),
              0u)
        << assembly;
    // The constant 03e8 is 1000, the delay set in SetUp.
    EXPECT_NE(
        InOrder(assembly, {"LDC 03e8\nSTI @IGN@2@GLOBALDELAY\n", "MA@EVENTPOINTER:\n", "STREG 12A\n",
                           "MA@ALTWAIT:\n", "MA@FINISHPOINTER:\n", "MAINTENDE:\n", "MA_@EVENT_KOMM:\n"}),
        std::string::npos)
        << assembly;
}

TEST_F(MiboBuild, TheBlinkExampleWritesItsImage) {
    std::string source;
    ASSERT_TRUE(port::ReadFileBytes(std::string(TARVO_MIBO_EXAMPLES) + "/blink.bas", source));
    request.kind = BuildKind::MakeBinFile;
    const CCompilerexception e = Build(source);
    ASSERT_EQ(e.m_ErrorNumber, 0) << e.m_FileName << ": " << e.m_LineText;
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(frame.ErrorCount(), 0);
    // The command moves the .BIN to its image name.
    EXPECT_EQ(result.outputFile, scratch.Path("P.BIN"));
    const std::string image = Read("P.BIN");
    ASSERT_GT(image.size(), 16u);
    const auto bytes = [&](size_t at, size_t n) { return image.substr(at, n); };
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    EXPECT_EQ(bytes(0, 8), std::string("\x01\0\0\0\xC0\xC6\x2D\0", 8));
    // Bytes 8 and 9 hold the number of code words, low byte first. The code starts at byte 16 with
    // 4 bytes a word, so 300 words (2C 01) put the next part at byte 1216.
    const size_t codeWords = static_cast<unsigned char>(image[8]) | static_cast<unsigned char>(image[9]) << 8;
    EXPECT_EQ(result.codeSize, static_cast<int>(4 * codeWords));
    EXPECT_EQ(bytes(16 + 4 * codeWords, 24),
              std::string("\x05\0\0\0\x05\0\0\0\x16\0\0\0\x97\0\0\0\xFF\xFF\xFF\xFF\x10\0\0\0", 24));
    // Without "#MIBO_PW" the password is the carriage return alone.
    EXPECT_EQ(image.substr(image.size() - 8), std::string("\x01\0\0\0\x0D\0\0\0", 8));
    EXPECT_EQ(result.workspaceSize % 4, 0);
    EXPECT_EQ(result.stackSize, 32); // the driver's 8 words, nothing deeper
    EXPECT_NE(Read("ORVEL.ende").find("OUT 064\nWAIT 09C4\n"), std::string::npos);
    target->reset();

    // Compile without a device: nothing is sent, nothing is left, nothing is said.
    request.kind = BuildKind::Compile;
    // The image of the first build must be gone, or the check below would find that one.
    std::filesystem::remove(scratch.Path("P.BIN"));
    ASSERT_EQ(Build(source).m_ErrorNumber, 0);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.outputFile.empty());
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("P.BIN")));
    EXPECT_TRUE(frame.Messages().empty());
    target->reset();
    EXPECT_TRUE(g_AsmState_mibo.MnemonicMap.empty());
}

// After a store through a computed address (an element with a computed
// index, INC of one, a DATA element, POKE) the cell is read again by name:
// no level takes its old value from the ring.
TEST_F(MiboBuild, ACellIsReadAgainAfterAStoreThroughAnAddress) {
    const char* const head =
        "DIM X AS LONG\r\nDIM Y AS LONG\r\nDIM V AS LONG\r\nDIM B[10] AS LONG AT DM_LOCAL\r\n"
        "GLOBAL DATA_2[12] AS LONG AT DM_LOCAL\r\nINIT:\r\n";
    const char* const programs[] = {
        " X = 3\r\n B[3] = 1\r\n B[X] = 5\r\n PAR_1 = B[3]\r\n",
        " X = 3\r\n B[3] = 1\r\n INC B[X]\r\n PAR_1 = B[3]\r\n",
        " X = 3\r\n DATA_2[3] = 1\r\n DATA_2[X] = 5\r\n PAR_1 = DATA_2[3]\r\n",
        " V = 1\r\n POKE GLOBAL_ADR_POINTER(V), 0\r\n PAR_1 = V\r\n",
        " V = 1\r\n X = GLOBAL_ADR_POINTER(V)\r\n Y = V\r\n POKE X, 9\r\n PAR_1 = V\r\n",
        " V = 1\r\n X = V + 2\r\n POKE GLOBAL_ADR_POINTER(V), 7\r\n PAR_1 = V\r\n",
    };
    for (int level = 0; level <= 2; ++level)
        for (const char* program : programs) {
            request.process.optLevel = level;
            const CCompilerexception e = Build(std::string(head) + program + "EVENT:\r\n");
            ASSERT_EQ(e.m_ErrorNumber, 0) << program;
            const std::string ende = Read("ORVEL.ende");
            // The first bare STI is the store through the computed address, and the STI to PAR_1
            // ends the program's last statement. Between them an LDI by name has to stand. With no
            // bare STI, store is npos, the second search finds nothing either and the assertion
            // stops the test.
            const size_t store = ende.find("\nSTI\n"), result = ende.find("STI @IGN@2@PAR_1", store);
            ASSERT_NE(result, std::string::npos) << program << ende;
            EXPECT_NE(ende.substr(store, result - store).find("\nLDI @"), std::string::npos)
                << "level " << level << "\n"
                << program << ende.substr(store, result - store);
            target->reset();
        }
}

TEST_F(MiboBuild, ExtendedOutputListsTheFinalPassAndTheOptimiser) {
    request.process.optLevel = 1;
    request.optimize = 1;
    const CCompilerexception e = Build("DIM COUNT AS LONG\r\nEVENT:\r\nASM{\r\n  JMP MA_A\r\nMA_A:\r\n  "
                                       "JMP MA_C\r\nMA_C:\r\n  LOOP MA7\r\nMA7:\r\n  NOP\r\n}END_ASM\r\n");
    ASSERT_EQ(e.m_ErrorNumber, 0) << e.m_FileName << ": " << e.m_LineText;
    EXPECT_TRUE(result.ok);
    const std::string ende = Read("ORVEL.ende");
    // The source has nothing between LOOP and its label, so both NOPs were put in by the build.
    EXPECT_NE(ende.find("LOOP MA7\nNOP\nNOP\nMA7:\n"), std::string::npos) << ende;
    // The label whose first instruction is a jump is short-cut; the JMP after a JMP goes.
    const std::string opt = Read("ORVEL.opt");
    // JMP MA_A led to a jump to MA_C and now goes there directly, which leaves MA_A unused; it
    // vanishes from the listing.
    EXPECT_NE(opt.find("JMP MA_C\nMA_C:\n"), std::string::npos) << opt;
    EXPECT_EQ(opt.find("MA_A"), std::string::npos) << opt;
    // The line list holds no declarations.
    const std::string before = Read("Orvel.Binbefor");
    EXPECT_NE(before.find("LOOP MA7"), std::string::npos);
    EXPECT_EQ(before.find("@ILN@2_1_COUNT"), std::string::npos) << before;
}

TEST_F(MiboBuild, ErrorsOfAsmBlocksNameTheirLines) {
    // An unknown mnemonic is the statement's error at its source line; the build goes on to its end.
    Build("EVENT:\r\nASM{\r\n  FOO 5\r\n  NOP\r\n}END_ASM\r\n");
    // The returned error is not looked at here; the failure shows in result and in the frame's one
    // message.
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(frame.ErrorCount(), 1);
    EXPECT_EQ(frame.Messages()[0].errorNumber, 8);
    EXPECT_EQ(frame.Messages()[0].lineNumber, 3);
    EXPECT_EQ(frame.Messages()[0].fileName, scratch.Path("P.BAS"));
    target->reset();

    // What only the assembler finds names the file "Asm" and the assembly line.
    struct Case {
        const char* body;
        // The accepted error numbers, any one of which will do.
        std::vector<int> errors;
        const char* line;
    };
    const Case cases[] = {
        {"MA_X:\r\n  NOP\r\nMA_X:\r\n", {117}, "MA_X:"},
        {"  JMP MA_TYPO\r\n", {118, 1, 44}, "JMP MA_TYPO"},
    };
    for (const Case& c : cases) {
        frame.BeginBuild();
        const CCompilerexception error = Build(std::string("EVENT:\r\nASM{\r\n") + c.body + "}END_ASM\r\n");
        // find returns end() when the number is not among the accepted ones; for the double label
        // only 117 is.
        EXPECT_NE(std::find(c.errors.begin(), c.errors.end(), error.m_ErrorNumber), c.errors.end())
            << c.body << " gave " << error.m_ErrorNumber;
        EXPECT_EQ(error.m_FileName, "Asm") << c.body;
        EXPECT_NE(error.m_LineText.find(c.line), std::string::npos) << error.m_LineText;
        EXPECT_FALSE(std::filesystem::exists(scratch.Path("P.BIN")));
        target->reset();
        EXPECT_TRUE(g_AsmState_mibo.MnemonicMap.empty());
    }
}

TEST_F(MiboBuild, AUsedLibraryRoutineIsLinkedBehindTheProgram) {
    // An assertion that fails inside the helper ends only the helper; this wrapper ends the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(MakeSampleLibrary());

    request.kind = BuildKind::MakeBinFile;
    const CCompilerexception e =
        Build("IMPORT LIB.LIT\r\nDIM COUNT AS LONG\r\nEVENT:\r\n  ACCUMULATE(COUNT, 1)\r\n");
    ASSERT_EQ(e.m_ErrorNumber, 0) << e.m_FileName << ": " << e.m_LineText << " " << e.GetMessageText();
    ASSERT_TRUE(result.ok);
    const std::string ende = Read("ORVEL.ende");
    // The routine has two variants, and the listing tells which one the program calls; the same
    // flag later picks the code to compare with.
    const bool high = ende.find("CALL @CALL@LIBPROC@ACCUMULATEHIGH_") != std::string::npos;
    EXPECT_NE(ende.find(high ? "ACCUMULATEHIGH_" : "CALL @CALL@LIBPROC@ACCUMULATELOW_"), std::string::npos)
        << ende;
    // Read straight from the library file, so the expected words do not come from the program's
    // image.
    const std::unique_ptr<CLibrary_mibo> lit = ReadLibraryFile_mibo(scratch.Path("LIB.LIT"));
    const CLibProcedure_mibo* accumulate = nullptr;
    for (const auto& procedure : lit->procedures)
        if (procedure->GetName() == "ACCUMULATE") accumulate = procedure.get();
    ASSERT_NE(accumulate, nullptr);
    const std::vector<int32_t>& routine = accumulate->record.Variant(high).code;
    ASSERT_FALSE(routine.empty());

    // The program's words, then the routine's; the CALL lands on its first word.
    const std::string image = Read("P.BIN");
    // Puts word k together from four bytes, the highest last: bytes 78 56 34 12 give 0x12345678.
    // The 16 skips the bytes in front of the code.
    const auto word = [&](size_t k) {
        uint32_t w = 0;
        for (int b = 3; b >= 0; --b)
            w = w << 8 | static_cast<unsigned char>(image[16 + 4 * k + static_cast<size_t>(b)]);
        return w;
    };
    const size_t codeWords = static_cast<size_t>(result.codeSize / 4);
    ASSERT_GT(codeWords, routine.size());
    // The routine is expected last: of 50 code words with a routine of 8, words 42 to 49 are
    // compared.
    const size_t start = codeWords - routine.size();
    for (size_t k = 0; k < routine.size(); ++k)
        EXPECT_EQ(word(start + k), static_cast<uint32_t>(routine[k])) << k;
    // Counts the program's calls that reach the routine. The upper 12 bits select the instruction,
    // and the low 16 are a signed distance from the instruction's own word: at word 10 a distance
    // of 32 lands on word 42. Exactly one may hit, for the program calls the routine once.
    size_t landed = 0;
    for (size_t k = 0; k < start; ++k)
        if ((word(k) & 0xFFF00000u) == 0x51100000u &&
            k + static_cast<size_t>(static_cast<int16_t>(word(k) & 0xFFFF)) == start)
            ++landed;
    EXPECT_EQ(landed, 1u);
}

// Stack words of an imported library routine, however large: a clear error
// (the file and the routine named when the count cannot be; 105 when the
// table cannot hold it), never a write outside the table.
TEST_F(MiboBuild, ALibrarysStackWordsAreCheckedAndSummedWithoutOverflow) {
    ASSERT_NO_FATAL_FAILURE(MakeSampleLibrary());
    request.kind = BuildKind::MakeBinFile;
    // The error of a build whose functions give `words`, and its text.
    const auto buildWith = [&](int32_t words, std::string& text) {
        // The sample library is read anew for each count, so no change carries over; the altered
        // copy goes to L.LIT and LIB.LIT stays as made.
        auto lit = ReadLibraryFile_mibo(scratch.Path("LIB.LIT"));
        // Both variants get the count, so it makes no difference which one the program uses.
        for (const auto& f : lit->functions)
            for (bool high : {true, false})
                f->record.Variant(high).totalStackWords = words;
        const std::vector<uint8_t> bytes = lit->Serialize();
        EXPECT_TRUE(port::WriteFileBytes(scratch.Path("L.LIT"), std::string(bytes.begin(), bytes.end())));
        frame.BeginBuild();
        const CCompilerexception e =
            Build("IMPORT L.LIT\r\nDIM COUNT AS LONG\r\nDIM V AS LONG\r\nINIT:\r\nEVENT:\r\n"
                  "  ACCUMULATE(COUNT, 1)\r\n  V = SCALE(COUNT, 3)\r\nFINISH:\r\n");
        target->reset();
        // A thrown error comes before a reported one, and of the reported ones the last counts.
        // With neither, the number is 0 and the text empty. The text is copied out, so it does not
        // depend on the messages staying in the frame.
        const BuildMessage* reported = frame.Messages().empty() ? nullptr : &frame.Messages().back();
        text = e.m_ErrorNumber ? e.GetMessageText() : reported ? reported->text : "";
        return e.m_ErrorNumber ? e.m_ErrorNumber : reported ? reported->errorNumber : 0;
    };
    std::string text;
    // The count of 40 is the baseline: it must build, as the sizes of this build give the limit
    // below.
    ASSERT_EQ(buildWith(40, text), 0) << text;
    ASSERT_TRUE(result.ok);
    // The table holds the workspace and the stack, the library's deepest routine in it.
    const int32_t fits = 8168 - result.workspaceSize / 4 - (result.stackSize / 4 - 40);
    // A workspace of 400 bytes and a stack of 192 bytes would be 100 and 48 words. Of the 48 the
    // library has 40, so 8168 - 100 - 8 = 8060 words would still fit and 8061 give error 105.
    // Counts below 0 or above 8168 give 103.
    const struct {
        int32_t words;
        int error;
    } rows[] = {{0x7FFFFFFF, 103}, {0x7FFFFF00, 103}, {-1, 103}, {8169, 103},
                {8168, 105},       {fits + 1, 105},   {fits, 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(buildWith(row.words, text), row.error) << row.words << ": " << text;
        EXPECT_EQ(result.ok, row.error == 0) << row.words;
        // Only error 103 has to name the library file, the routine and the count.
        if (row.error != 103) continue;
        for (const std::string& part :
             {std::string("L.LIT"), std::string("SCALE"), std::to_string(row.words)})
            EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    }
}

TEST_F(MiboBuild, WithoutEventsTheFrameIsShort) {
    request.process.eventSource = 2;
    EXPECT_EQ(Build("PAR_1 = 1\r\n").m_ErrorNumber, 0);
    const std::string assembly = Read("P.ASM");
    // The init label is the very first line here; in the timer example the event variables are
    // declared ahead of it.
    EXPECT_EQ(assembly.rfind("MA@INITPOINTER:\nNOP\nLDC 1\nSTI @IGN@2@PROZESS_RUNNING\n", 0), 0u) << assembly;
    EXPECT_EQ(assembly.find("ZUSTAND_EXTERN"), std::string::npos);
    EXPECT_EQ(assembly.find("MA_@EVENT_KOMM"), std::string::npos);
}

TEST_F(MiboBuild, ProcessNumbersOutsideOneToFourAreRefused) {
    // The numbers 0 and 5 are the neighbours of the valid range, 10 and 255 lie further out.
    for (int n : {0, 5, 10, 255}) {
        request.process.processNumber = n;
        const CCompilerexception e = Build("PAR_1 = 1\r\n");
        EXPECT_EQ(e.m_ErrorNumber, 99) << n;
        EXPECT_NE(e.GetMessageText().find(std::to_string(n)), std::string::npos) << n;
        EXPECT_FALSE(std::filesystem::exists(scratch.Path("P.ASM")));
        target->reset();
    }
}

TEST_F(MiboBuild, AHundredMessagesThenTheBuildStops) {
    std::string source;
    for (int i = 0; i < 150; ++i)
        source += "LOOP 5\r\n";
    const CCompilerexception e = Build(source);
    EXPECT_EQ(e.m_ErrorNumber, 8);
    EXPECT_EQ(e.m_LineNumber, 100);
    EXPECT_EQ(frame.ErrorCount(), 100);
    const BuildMessage& last = frame.Messages().back();
    EXPECT_EQ(last.lineNumber, 100);
    EXPECT_EQ(last.fileName, scratch.Path("P.BAS"));
}

TEST_F(MiboBuild, BlocksLeftOpen) {
    // The content does not matter, as the reader installed next ignores its argument and makes the
    // library in memory.
    scratch.Write("OPEN.LIT", "library");
    // Every call makes a new library and hands its ownership to the caller. The three procedures
    // push directly onto the stacks of open blocks, so a block is left open without any IF, DO or
    // FOR in the source.
    SetLibraryReader_mibo([](const std::string&) {
        auto library = std::make_unique<CLibrary_mibo>();
        library->procedures.push_back(
            std::make_unique<OpeningProcedure>("OPEN_IF", [] { g_IfLabelStack.push_back("X"); }));
        library->procedures.push_back(
            std::make_unique<OpeningProcedure>("OPEN_DO", [] { g_DoLabelStack.push_back("X"); }));
        library->procedures.push_back(std::make_unique<OpeningProcedure>(
            "OPEN_FOR", [] { g_ForNextStack.push_back(std::make_unique<CForNext>()); }));
        return library;
    });
    struct Case {
        const char* program;
        int error;
    };
    // Error 35 is expected for an open IF, 36 for a DO and 34 for a FOR. Where a FOR and a DO are
    // both open the FOR is named.
    const Case cases[] = {
        {"IMPORT OPEN.LIT\r\nINIT:\r\nOPEN_IF\r\n", 35},
        {"IMPORT OPEN.LIT\r\nOPEN_DO\r\n", 36},
        {"IMPORT OPEN.LIT\r\nFINISH:\r\nOPEN_FOR\r\nOPEN_DO\r\n", 34},
        {"IMPORT OPEN.LIT\r\nEVENT:\r\n", 0},
        // A constant IF left open is reported too, true or false.
        {"IF (1=2) THEN\r\nPAR_1 = 1\r\n", 35},
        {"EVENT:\r\nIF (1=1) THEN\r\nPAR_1 = 1\r\nFINISH:\r\nENDIF\r\n", 35},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Build(c.program).m_ErrorNumber, c.error) << c.program;
        target->reset();
        // After the build the library's names are gone with it.
        EXPECT_TRUE(g_StatementMap_mibo.Empty());
    }
    // No procedure above leaves a SELECTCASE open, so one is pushed by hand before the build. This
    // relies on the build not clearing the stack at its start.
    g_SelectCaseStack.push_front(std::make_unique<CSelectCase_mibo>(1, '1'));
    EXPECT_EQ(Build("PAR_1 = 1\r\n").m_ErrorNumber, 62);
}

TEST_F(MiboBuild, ThePasswordDirective) {
    EXPECT_EQ(Build("PAR_1 = 1\r\n").m_ErrorNumber, 0);
    EXPECT_EQ(g_MiboPasswordText, "\r");
    target->reset();
    // The directive's text is turned into capitals and gets the carriage return too.
    EXPECT_EQ(Build("#MIBO_PW \"abc\"\r\nPAR_1 = 1\r\n").m_ErrorNumber, 0);
    EXPECT_EQ(g_MiboPasswordText, "ABC\r");
}

TEST_F(MiboBuild, ResetAfterAFailedBuildLeavesFreshState) {
    EXPECT_EQ(Build("IMPORT X.LIB\r\nPAR_1 = 1\r\n").m_ErrorNumber, 100);
    // Changes two stages by hand, so that the reset has something to clear whatever the failed
    // build left.
    g_IfConstantStack_mibo.push_back(-2);
    g_MiboPasswordText = "ABC\r";
    target->reset();
    // A second reset in a row must leave the same fresh state.
    target->reset();
    EXPECT_TRUE(g_Program_mibo == MiboProgram{});
    EXPECT_TRUE(g_FrontState_mibo == MiboFrontState{});
    EXPECT_TRUE(g_StmtState_mibo == MiboStmtState{});
    EXPECT_EQ(g_MiboPasswordText, "\r");
    EXPECT_TRUE(g_SourceLines.empty());
}

// Library, program with it and failed program, at both optimiser levels:
// after each the target's reset leaves every stage as before the first build.
TEST_F(MiboBuild, EveryStageIsFreshAfterEveryBuild) {
    ASSERT_NO_FATAL_FAILURE(MakeSampleLibrary());
    const auto expectFresh = [] {
        EXPECT_TRUE(g_Program_mibo == MiboProgram{});
        EXPECT_TRUE(g_FrontState_mibo == MiboFrontState{});
        EXPECT_TRUE(g_StmtState_mibo == MiboStmtState{});
        EXPECT_TRUE(g_ExprState_mibo == MiboExprState{});
        EXPECT_TRUE(g_BuiltinState_mibo == MiboBuiltinState{});
        EXPECT_TRUE(g_ImageState_mibo == MiboImageState{});
        EXPECT_TRUE(g_CoreBuildState == CoreBuildState{});
        // Stages whose records have no equality: fresh ones are empty.
        const MiboAsmState& as = g_AsmState_mibo;
        EXPECT_TRUE(as.MnemonicMap.empty() && as.LabelAddressMap.empty() && as.LabelRecords.empty());
        EXPECT_TRUE(as.GlobalAddressMap.empty() && as.SymbolExportMap.empty() && as.JumpRecords.empty());
        EXPECT_TRUE(as.ConstTableWords.empty() && as.DataPlacements.empty());
        const MiboEmitState& emit = g_EmitState_mibo;
        EXPECT_TRUE(!emit.instructionStack && emit.sideBuffers.empty());
        EXPECT_EQ(emit.lastSideBuffer, -1);
        EXPECT_EQ(emit.currentSideBuffer, -1);
        const MiboLibState& lib = g_LibState_mibo;
        EXPECT_TRUE(!lib.currentLibrary && lib.routineTableHigh.empty() && lib.routineTableLow.empty());
        EXPECT_TRUE(lib.builtFunctions.empty() && lib.builtProcedures.empty());
        EXPECT_EQ(lib.stackPointerLoaded, 0);
    };
    expectFresh();
    request.kind = BuildKind::MakeBinFile;
    for (int level : {0, 2})
        for (const char* source :
             {"IMPORT LIB.LIT\r\nDIM COUNT AS LONG\r\nDIM I AS LONG\r\nEVENT:\r\n  ACCUMULATE(COUNT, 1)\r\n"
              "  FOR I = 1 TO 3\r\n    IF (COUNT > 2) THEN COUNT = 0\r\n  NEXT I\r\n  GOTO 5\r\n  LABEL "
              "5\r\n",
              "DIM COUNT AS LONG\r\nEVENT:\r\n  IF (COUNT > 2) THEN\r\n    GOTO 9\r\n"}) {
            SCOPED_TRACE(source);
            request.process.optLevel = level;
            const CCompilerexception e = Build(source);
            // The program that starts with D leaves its IF open and has no label 9, so it must
            // fail; the one that starts with IMPORT must build.
            EXPECT_EQ(e.m_ErrorNumber != 0, source[0] == 'D') << e.m_ErrorNumber << " " << e.m_LineText;
            target->reset();
            expectFresh();
        }
}

// A German build reports in German, with each message's file and line, into
// the sink its context names; the process's frame hears nothing of it.
TEST_F(MiboBuild, AGermanBuildReportsInGermanIntoItsContextsSink) {
    CDiagnostics sink;
    settings.languageEnglish = 0;
    // The context holds only a pointer to this local sink, so the sink has to live through the
    // build.
    settings.diagnostics = &sink;
    Build("DIM PAR_1 AS LONG\r\nEVENT:\r\n  PAR_1 = 1\r\n  FROBNICATE 5\r\n");
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(frame.Messages().empty());
    ASSERT_EQ(sink.Messages().size(), 2u);
    const BuildMessage& warning = sink.Messages()[0];
    EXPECT_EQ(warning.kind, BuildMessage::Warning);
    EXPECT_EQ(warning.text, "Variable verdeckt die Systemvariable gleichen Namens.");
    EXPECT_EQ(warning.fileName, scratch.Path("P.BAS"));
    EXPECT_EQ(warning.lineNumber, 1);
    const BuildMessage& error = sink.Messages()[1];
    EXPECT_EQ(error.kind, BuildMessage::Error);
    EXPECT_EQ(error.errorNumber, 8);
    EXPECT_EQ(error.text, CompileErrorText(8, false));
    EXPECT_EQ(error.fileName, scratch.Path("P.BAS"));
    EXPECT_EQ(error.lineNumber, 4);
    target->reset();
    EXPECT_TRUE(g_CoreBuildState == CoreBuildState{});
    EXPECT_TRUE(g_FrontState_mibo == MiboFrontState{});
}

} // namespace

namespace {

TEST_F(MiboBuild, TheRampExampleCompilesItsBlocks) {
    std::string source;
    ASSERT_TRUE(port::ReadFileBytes(std::string(TARVO_MIBO_EXAMPLES) + "/ramp.bas", source));
    Build(source);
    EXPECT_EQ(frame.ErrorCount(), 0);
    // In the constants below, 05a is 90 and 0fffffff6 is -10 as a 32-bit value, the start and the
    // step of the falling loop; 0a is the rising loop's step of 10.
    const std::string assembly = Read("P.ASM");
    // The IF's THEN branch (the rising loop) follows the section's code and
    // jumps back behind the ELSE branch (the falling loop, in line).
    EXPECT_NE(
        InOrder(assembly, {"MA@EVENTPOINTER:\n", "LDI @ILN@2_1_EVENTS\nADD 1\nSTI @ILN@2_1_EVENTS\n",
                           "LDI @IGN@2@PAR_1\nJE MA_1_SPRUNGINTERN0\n", "LDC 05a\nSTI @ILN@2_1_I\n",
                           "MA_1_SPRUNGINTERN3:\n", "LDC 0fffffff6\nADD\n", "JLE MA_1_SPRUNGINTERN3\n",
                           "MA_1_SPRUNGINTERN1:\nMA_1_SPRUNGINTERN4:\n", "SUB 1\n",
                           "JGE MA_1_SPRUNGINTERN4\n", "ALTWAIT\n", "MA_1_SPRUNGINTERN0:\n", "LDC 0a\nADD\n",
                           "JGE MA_1_SPRUNGINTERN2\n", "JMP MA_1_SPRUNGINTERN1\n", "MA@FINISHPOINTER:\n"}),
        std::string::npos)
        << assembly;
}

TEST_F(MiboBuild, ConstantIfsDeadBranchesAndFallingLoops) {
    const std::string program = "DIM I AS LONG\r\nDIM N AS LONG\r\nINIT:\r\nN = 0\r\n"
                                "FOR I = 10 TO 1 STEP -1\r\nINC N\r\nNEXT\r\n"
                                "IF (1 = 2) THEN\r\nGOTO DONE\r\nNOP\r\nENDIF\r\nLABEL DONE\r\n";
    // Left open, a constant IF is reported at the end of its section.
    const CCompilerexception open = Build(program + "IF (1 = 2) THEN\r\nN = 99\r\nEVENT:\r\nN = 1\r\n");
    EXPECT_EQ(open.m_ErrorNumber, 35);
    EXPECT_NE(open.GetMessageText().find("ENDIF missing."), std::string::npos) << open.GetMessageText();
    target->reset();
    // Starts a new message list, so that the error count below concerns only the second build.
    frame.BeginBuild();
    Build(program);
    EXPECT_EQ(frame.ErrorCount(), 0);
    const std::string assembly = Read("P.ASM");
    // The loop's label follows directly on the store of the start value 10 (0a): no test stands
    // before the first round, and the jump back comes at the end of the body.
    EXPECT_NE(InOrder(assembly, {"LDC 0a\nSTI @ILN@2_1_I\nMA_1_SPRUNGINTERN0:\n", "JLE MA_1_SPRUNGINTERN0\n",
                                 "MADONE:\n"}),
              std::string::npos)
        << assembly;
    // The dead branch jumps nowhere.
    EXPECT_EQ(assembly.find("JMP MADONE"), std::string::npos) << assembly;
}

TEST_F(MiboBuild, TheSelectExampleWritesItsJumpTable) {
    std::string source;
    ASSERT_TRUE(port::ReadFileBytes(std::string(TARVO_MIBO_EXAMPLES) + "/select.bas", source));
    EXPECT_EQ(Build(source).m_ErrorNumber, 0);
    EXPECT_EQ(frame.ErrorCount(), 0);
    const std::string assembly = Read("P.ASM");
    // The selector is kept between a lower bound and the highest index before it picks a table
    // entry: with a highest index of 6, a value of 9 reads entry 6. The JMP is at the START label,
    // so the entries hold distances from there.
    EXPECT_NE(InOrder(assembly, {"MA@EVENTPOINTER:\n", "MAX\n", "LDC @ILN@?@@KONST@SELECTCASE1MAXINDEX\n",
                                 "MIN\n", "ADD @ILA@C@CALL1\n", "LDI\n", "MA_1_SELECT1START:\nJMP\n",
                                 "MA_1_SELECT1ENDE:\n", "MA@FINISHPOINTER:\n"}),
              std::string::npos)
        << assembly;
    // The table has seven entries, 0 to 6; the last leads to the end of the SELECTCASE, where
    // values above the highest index go.
    EXPECT_NE(assembly.find("\n@ILA@C@CALL1[7];\n"), std::string::npos) << assembly;
    EXPECT_NE(assembly.find("\nCONST_TABELLE(@ILA@C@CALL1[4],MA_1_SELECT1CASE4 - MA_1_SELECT1START)\n"),
              std::string::npos);
    EXPECT_NE(assembly.find("\nCONST_TABELLE(@ILA@C@CALL1[6],MA_1_SELECT1ENDE - MA_1_SELECT1START)\n"),
              std::string::npos);
    EXPECT_EQ(g_SymbolExportMap_mibo["@ILN@?@@KONST@SELECTCASE1MAXINDEX"], "06");
}

} // namespace

TEST_F(MiboBuild, AGermanBuildReportsEverythingToItsContextsSink) {
    const struct {
        const char* source;
        // A part of what the sink must contain, be it message text or file name.
        std::string says;
    } rows[] = {
        {"INIT:\r\nPAR_1 = 10 / -PAR_2\r\nEVENT:\r\n",
         "Die Operatoren \"/\" und \"-\""}, // deep in an expression
        {"INIT:\r\nPAR_1 = \"A\" + PAR_2\r\nEVENT:\r\n", "Es wird ein String als Zahlenwert"},
        {"INIT:\r\nNOSUCH 1\r\nEVENT:\r\n", CompileErrorText(8, false)},    // a statement's error
        {"DIM A AS NOSUCH\r\nINIT:\r\nEVENT:\r\n", "Unbekannter Datentyp"}, // a declaration's error
        {"DIM PAR_1 AS INTEGER\r\nINIT:\r\nEVENT:\r\n", "Variable verdeckt die Systemvariable"},
        {"INIT:\r\nPAR_1 = 1\r\nEVENT:\r\n", "P.ASM"}, // the listing that cannot be written
    };
    // A folder where the listing goes: writing it fails with a warning.
    std::filesystem::create_directories(scratch.Path("P.ASM"));
    CDiagnostics sink;
    settings.diagnostics = &sink;
    settings.languageEnglish = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        // Both sinks start anew for each row, so a message is credited to the row that caused it.
        sink.BeginBuild();
        frame.BeginBuild();
        // The returned error is ignored: whether the build throws or only warns, the message has
        // to show in the sink.
        Build(row.source);
        target->reset();
        std::string said;
        for (const BuildMessage& m : sink.Messages())
            said += m.text + "@" + m.fileName + "|";
        EXPECT_NE(said.find(row.says), std::string::npos) << said;
        // The streamed part is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(frame.Messages().empty()) << frame.Messages().front().text;
    }
}
