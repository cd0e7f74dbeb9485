#include "build_commands.h"

#include "build_progress.h"
#include "build_settings.h"
#include "compile_error.h"
#include "compiler_state.h"
#include "ide_globals.h"
#include "port.h"
#include "progress_dialog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The family's descriptor with `build` for `kind`, the rest of it kept.
void SetBuild(CompilerFamily family, BuildKind kind, BuildFunction build) {
    if (kind == BuildKind::MakeLibFile) return RegisterLibraryBuild(family, std::move(build));
    CompilerTarget target;
    if (const CompilerTarget* known = FindTarget(family)) target = *known;
    target.family = family;
    target.build = std::move(build);
    RegisterTarget(std::move(target));
}

// Each test works in a fresh folder with a SHARC process "x.bas".
class BuildCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tarvo-build-XXXXXX";
        dir = mkdtemp(tmpl);
        old = fs::current_path();
        fs::current_path(dir);
        source = (dir / "x.bas").string();
        fs::create_directory(dir / "run");
        setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
        ASSERT_TRUE(port::WriteFileBytes(source, "INIT:\r\n  PAR_1 = 1\r\n"));
        std::string error;
        ASSERT_TRUE(doc.Load(source, error));
        g_ProcessorCode = 21062;
        g_DebugMode = 0;
        g_BatchMode = 1;
        g_LanguageEnglish = 1;
        g_DeviceNumber = 336;
        resets = 0;
        CompilerTarget target;
        target.name = "SHARC";
        target.family = CompilerFamily::Sharc;
        target.processorCodes = {21062, 21160};
        target.reset = [this] { ++resets; };
        RegisterTarget(target);
    }
    void TearDown() override {
        UnregisterTarget(CompilerFamily::Sharc);
        g_BatchMode = 0;
        fs::current_path(old);
        fs::remove_all(dir);
    }
    // A compiler that writes base + ".BIN" and notes what it saw.
    void RegisterWriter(BuildKind kind) {
        SetBuild(CompilerFamily::Sharc, kind, [this](const BuildContext& context) {
            const BuildRequest& r = context.request;
            seenDevice = r.deviceNumber;
            seenPriority = r.highPriority;
            seenOptimize = r.optimize;
            // The build's settings are the program's when it was asked for.
            copiesMatch = context.extendedOutput == g_ExtendedOutput && context.batchMode == g_BatchMode &&
                          context.includeDirectory == g_IncludeDirectory &&
                          context.libraryDirectory == g_LibraryDirectory &&
                          context.systemModel == g_SystemModel;
            seen = r;
            DiagnosticsOf(context).ReportCompileWarning("unused variable", "DIM A AS INTEGER", r.sourcePath,
                                                        15);
            port::WriteFileBytes(r.basePath + ".BIN", "image");
            BuildResult res;
            res.ok = true;
            res.codeSize = 60;
            res.workspaceSize = 8;
            res.stackSize = 16;
            return res;
        });
    }
    std::string Read(const std::string& f) {
        std::string s;
        port::ReadFileBytes(f, s);
        return s;
    }

    fs::path dir, old;
    std::string source;
    SourceDocument doc;
    BuildOutput out;
    BuildRequest seen;
    int seenDevice = -1, seenPriority = -1, seenOptimize = -1, resets = 0;
    bool copiesMatch = false;
};

TEST_F(BuildCommandsTest, MakeBinFileWritesTheProcessImage) {
    RegisterWriter(BuildKind::MakeBinFile);
    ASSERT_TRUE(port::WriteFileBytes(dir / "x.T92", "older image")); // replaced below
    doc.process.processNumber = 2;
    doc.process.priority = 0;
    BuildCommandResult r = RunMakeBinFile(doc, out);
    ASSERT_TRUE(r.ok) << out.Text();
    EXPECT_EQ(r.outputFile, (dir / "x.T92").string());
    EXPECT_EQ(Read(r.outputFile), "image");
    EXPECT_FALSE(fs::exists(dir / "x.BIN"));
    EXPECT_EQ(seenDevice, 0);
    EXPECT_EQ(g_DeviceNumber, 336);
    EXPECT_EQ(seenPriority, 1);
    EXPECT_EQ(seenOptimize, 1);
    EXPECT_TRUE(copiesMatch);
    // The build wrote nothing lasting.
    EXPECT_EQ(g_HighPriorityProcess, 0);
    EXPECT_EQ(seen.basePath, (dir / "x").string());
    EXPECT_EQ(seen.process.processNumber, 2);
    EXPECT_EQ(resets, 1);
    // The source now carries its header; the compiler counts it.
    EXPECT_EQ(Read(source).rfind(std::string(40, '*'), 0), 0u);
    EXPECT_NE(out.Text().find("Make Bin File : " + source), std::string::npos);
    EXPECT_NE(out.Text().find("\r\n 0 error(s), 1 warning(s)\r\n Process compiled. Codesize: 60 Wkspcsize: 8 "
                              "Stacksize: 16 Byte"),
              std::string::npos);
    // Batch mode: the warning goes to x.WRN, and no .ERR is left.
    EXPECT_EQ(Read((dir / "x.WRN").string()), source + ":15: warning: unused variable\n");
    EXPECT_FALSE(fs::exists(dir / "x.ERR"));

    // With /A the image takes the given name.
    r = RunMakeBinFile(doc, out, (dir / "OUT").string());
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(fs::exists(dir / "OUT.T92"));
}

// The compiler reads the settings only from its context: those of the moment
// the build was asked for, whatever the window does with its own meanwhile.
TEST_F(BuildCommandsTest, TheBuildReadsTheSettingsOfItsContext) {
    BuildContext given;
    SetBuild(CompilerFamily::Sharc, BuildKind::MakeBinFile, [&](const BuildContext& context) {
        given = context;
        g_ExtendedOutput = 0;
        g_IncludeDirectory = "changed";
        BuildResult res;
        res.ok = port::WriteFileBytes(context.request.basePath + ".BIN", "image");
        return res;
    });
    g_ExtendedOutput = 1;
    g_IncludeDirectory = (dir / "inc").string();
    g_LibraryDirectory = (dir / "lib").string();
    g_SystemModel = 3000;
    g_GlobalDefineNames = {"LIMIT"};
    g_GlobalDefineValues = {"5"};
    const bool ok = RunMakeBinFile(doc, out).ok;
    g_ExtendedOutput = 0;
    g_IncludeDirectory.clear();
    g_LibraryDirectory.clear();
    g_SystemModel = 2000;
    g_GlobalDefineNames.clear();
    g_GlobalDefineValues.clear();
    ASSERT_TRUE(ok) << out.Text();
    EXPECT_EQ(given.request.sourcePath, source);
    EXPECT_EQ(given.extendedOutput, 1);
    EXPECT_EQ(given.includeDirectory, (dir / "inc").string());
    EXPECT_EQ(given.libraryDirectory, (dir / "lib").string());
    EXPECT_EQ(given.systemModel, 3000);
    EXPECT_EQ(given.batchMode, 1);
    EXPECT_EQ(given.globalDefineNames, std::vector<std::string>{"LIMIT"});
    EXPECT_EQ(given.globalDefineValues, std::vector<std::string>{"5"});
}

// A build reports in the language it was asked in, whatever the window
// switches to meanwhile: the core's message texts come from the build's state.
TEST_F(BuildCommandsTest, TheBuildReportsInTheLanguageOfItsContext) {
    int given = -1;
    SetBuild(CompilerFamily::Sharc, BuildKind::MakeBinFile, [&](const BuildContext& context) -> BuildResult {
        given = context.languageEnglish;
        StartCoreBuildState(context);
        g_LanguageEnglish = 1;
        RaiseFileNotFound("NOSUCH.INC");
    });
    g_LanguageEnglish = 0;
    EXPECT_FALSE(RunMakeBinFile(doc, out).ok);
    g_LanguageEnglish = 1;
    ResetCoreState();
    EXPECT_EQ(given, 0);
    ASSERT_EQ(out.ErrorCount(), 1);
    EXPECT_EQ(out.Messages()[0].text, std::string(CompileErrorText(43, false)) + "\nDatei: NOSUCH.INC");
}

TEST_F(BuildCommandsTest, CompileErrorsAreReportedAtTheirLine) {
    SetBuild(CompilerFamily::Sharc, BuildKind::MakeBinFile, [](const BuildContext& context) -> BuildResult {
        const BuildRequest& r = context.request;
        CCompilerexception e(2);
        e.m_LineNumber = 15;
        e.m_FileName = r.sourcePath;
        e.m_LineText = "PAR_1 = ";
        throw e;
    });
    ASSERT_TRUE(port::WriteFileBytes(dir / "x.ERR", "stale"));
    BuildCommandResult r = RunMakeBinFile(doc, out);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(resets, 1);
    ASSERT_EQ(out.ErrorCount(), 1);
    const BuildMessage& m = out.Messages()[0];
    EXPECT_EQ(m.lineNumber, 15);
    EXPECT_EQ(m.errorNumber, 2);
    const std::string line = FormatMessageLine(m);
    EXPECT_EQ(line.rfind(source + ":15: error 2: ", 0), 0u) << line;
    EXPECT_NE(out.Text().find("\r\n compilation cancelled!\r\n 1 error(s), 0 warning(s)"), std::string::npos);
    EXPECT_EQ(Read((dir / "x.ERR").string()), port::Cp1252ToUtf8(line) + "\n");
    EXPECT_EQ(g_DeviceNumber, 336);
}

TEST_F(BuildCommandsTest, NoCompilerAndRefusedBuilds) {
    // No compiler for the family: said plainly, counted as an error.
    BuildCommandResult r = RunMakeBinFile(doc, out);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(out.ErrorCount(), 1);
    EXPECT_NE(out.Messages()[0].text.find("No compiler for processor code 21062 (SHARC)"), std::string::npos);
    g_ProcessorCode = 1234;
    RunMakeBinFile(doc, out);
    EXPECT_NE(out.Messages()[0].text.find("Unknown processor code 1234"), std::string::npos);
    g_ProcessorCode = 21062;

    // A low-priority process with an external event is refused before the compiler runs.
    RegisterWriter(BuildKind::MakeBinFile);
    doc.process.priority = 1;
    doc.process.eventSource = 1;
    EXPECT_FALSE(RunMakeBinFile(doc, out).ok);
    EXPECT_NE(out.Text().find("A process with external event must have high priority !"), std::string::npos);
    EXPECT_EQ(seenDevice, -1);
    doc.process.eventSource = 0;

    // A read-only source.
    fs::permissions(source, fs::perms::owner_read);
    if (access(source.c_str(), W_OK) != 0) { // root can write anyway
        EXPECT_FALSE(RunMakeBinFile(doc, out).ok);
        EXPECT_NE(out.Messages()[0].text.find("The file is readonly."), std::string::npos);
    }
    fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write);

    // Make Lib File: Debug Mode and a name without .BAS are refused.
    RegisterWriter(BuildKind::MakeLibFile);
    g_DebugMode = 1;
    EXPECT_FALSE(RunMakeLibFile(doc, out).ok);
    EXPECT_NE(
        out.Text().find("libraries are not able to support the debug mode.\r\n compilation cancelled!!"),
        std::string::npos);
    g_DebugMode = 0;
    SourceDocument inc = doc;
    inc.path = (dir / "mylib.inc").string();
    EXPECT_FALSE(RunMakeLibFile(inc, out).ok);
    EXPECT_EQ(out.Messages()[0].text, "Filename must end with .BAS.");

    // A lower-case .bas is accepted; the library takes the processor letter.
    g_ProcessorCode = 21160;
    r = RunMakeLibFile(doc, out);
    ASSERT_TRUE(r.ok) << out.Text();
    EXPECT_EQ(r.outputFile, (dir / "x.LIA").string());
    EXPECT_EQ(g_HighPriorityProcess, 0); // put back after the build
}

TEST_F(BuildCommandsTest, ProcessNumbersWithoutASlotAreRefusedByEveryBuild) {
    RegisterWriter(BuildKind::Compile);
    RegisterWriter(BuildKind::MakeBinFile);
    for (int number : {0, 16, 257, -1}) {
        doc.process.processNumber = number;
        seenDevice = -1;
        const std::string expected =
            "Process number " + std::to_string(number) + " is out of range (1 to 15).";
        // 257 would otherwise be built and loaded as process 1.
        EXPECT_FALSE(RunCompile(doc, out).ok) << number;
        ASSERT_EQ(out.ErrorCount(), 1) << number;
        EXPECT_EQ(out.Messages()[0].text, expected);
        EXPECT_EQ(seenDevice, -1) << "the compiler ran for " << number;
        EXPECT_FALSE(RunMakeBinFile(doc, out).ok) << number;
        ASSERT_EQ(out.ErrorCount(), 1) << number;
        EXPECT_EQ(out.Messages()[0].text, expected);
        EXPECT_EQ(seenDevice, -1) << "the compiler ran for " << number;
    }
    doc.process.processNumber = 15;
    EXPECT_TRUE(RunCompile(doc, out).ok) << out.Text();
}

TEST_F(BuildCommandsTest, BuildsReportTheirProgressWhenAWindowShowsIt) {
    struct Recorder : CProgressDlg {
        std::vector<int> positions, captions;
        int SetPos(int p) override {
            positions.push_back(p);
            return 0;
        }
        void SelectCaption(int makeBin) override { captions.push_back(makeBin); }
    } recorder;
    RegisterWriter(BuildKind::Compile);
    RegisterWriter(BuildKind::MakeBinFile);
    RegisterWriter(BuildKind::MakeLibFile);
    // Without a window (a batch build) nobody is told.
    ASSERT_TRUE(RunCompile(doc, out).ok);
    g_ProgressDialog = &recorder;
    ASSERT_TRUE(RunCompile(doc, out).ok);
    ASSERT_TRUE(RunMakeBinFile(doc, out).ok);
    ASSERT_TRUE(RunMakeLibFile(doc, out).ok);
    g_ProgressDialog = nullptr;
    EXPECT_EQ(recorder.captions, (std::vector<int>{0, 1})); // a library build keeps "Compile"
    EXPECT_EQ(recorder.positions, (std::vector<int>{0, 100, 0, 100, 0, 100}));
}

// The build reports to the command's output and its progress to the window
// through its context, and a debug build leaves the document's level alone.
TEST_F(BuildCommandsTest, TheBuildReachesItsOutputAndProgressThroughItsContext) {
    struct Recorder : CProgressDlg {
        std::vector<int> positions;
        int SetPos(int p) override {
            positions.push_back(p);
            return 0;
        }
        void SelectCaption(int) override {}
    } recorder;
    bool toOutput = false, noCallback = true;
    int levelWhileBuilding = -1, builtLevel = -1;
    SetBuild(CompilerFamily::Sharc, BuildKind::Compile, [&](const BuildContext& context) {
        toOutput = context.diagnostics == &out;
        noCallback = context.progress == nullptr;
        levelWhileBuilding = doc.process.optLevel;
        builtLevel = context.request.process.optLevel;
        ReportBuildProgress(context, 40, 30);
        BuildResult res;
        res.ok = true;
        return res;
    });
    g_DebugMode = 1;
    doc.process.optLevel = 2;
    g_ProgressDialog = &recorder;
    const bool ok = RunCompile(doc, out).ok;
    g_ProgressDialog = nullptr;
    g_DebugMode = 0;
    ASSERT_TRUE(ok) << out.Text();
    EXPECT_TRUE(toOutput);
    EXPECT_FALSE(noCallback);
    EXPECT_EQ(levelWhileBuilding, 2);
    EXPECT_EQ(builtLevel, 0);
    EXPECT_EQ(recorder.positions, (std::vector<int>{0, 30, 100}));
}

// A traced Compile's section lines come back in the build's result.
TEST_F(BuildCommandsTest, TheTraceSectionLinesComeBackInTheResult) {
    SetBuild(CompilerFamily::Sharc, BuildKind::Compile, [](const BuildContext&) {
        BuildResult res;
        res.ok = true;
        res.traceLines = TraceSectionLines{14, 15, 18, 22};
        return res;
    });
    doc.trace.enabled = 1;
    ASSERT_TRUE(RunCompile(doc, out).ok) << out.Text();
    EXPECT_EQ(doc.trace.lowInitLine, 14);
    EXPECT_EQ(doc.trace.initLine, 15);
    EXPECT_EQ(doc.trace.eventLine, 18);
    EXPECT_EQ(doc.trace.finishLine, 22);
}

TEST_F(BuildCommandsTest, CompileUsesTheScratchFileAndGermanTexts) {
    RegisterWriter(BuildKind::Compile);
    g_LanguageEnglish = 0;
    g_DebugMode = 1;
    doc.process.optLevel = 2;
    // A file of the user's that has the scratch copy's name is not touched.
    ASSERT_TRUE(port::WriteFileBytes(dir / "ORVEL.BAS", "mine"));
    BuildCommandResult r = RunCompile(doc, out);
    ASSERT_TRUE(r.ok) << out.Text();
    const fs::path scratch = dir / "run" / "orvel" / std::to_string(getpid()) / "ORVEL.BAS";
    EXPECT_EQ(seen.sourcePath, scratch.string());
    EXPECT_EQ(r.builtFile, scratch.string());
    EXPECT_EQ(seen.basePath, (scratch.parent_path() / "ORVEL").string());
    EXPECT_EQ(seen.documentFolder, dir.string()); // its #INCLUDEs are found beside it
    EXPECT_EQ(Read((dir / "ORVEL.BAS").string()), "mine");
    EXPECT_EQ(fs::status(scratch.parent_path()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(seenDevice, 336);
    EXPECT_EQ(seenOptimize, 0);
    EXPECT_EQ(seen.debugMode, 1);
    EXPECT_TRUE(copiesMatch);
    EXPECT_EQ(seen.process.optLevel, 0);
    EXPECT_EQ(doc.process.optLevel, 2); // put back
    EXPECT_TRUE(fs::exists(scratch));
    EXPECT_EQ(doc.path, source);
    EXPECT_NE(out.Text().find("Debug Mode -> keine Optimierung.\r\n Kompiliere : "), std::string::npos);
    EXPECT_NE(
        out.Text().find("\r\n 0 Fehler, 1 Warnungen\r\n Process compiled. Codesize: 60 Workspacesize: 8"),
        std::string::npos);
}

TEST_F(BuildCommandsTest, TheNamedFileIsBuiltAndWhatIsNoSourceIsNeverWritten) {
    RegisterWriter(BuildKind::MakeBinFile);
    // Whatever its extension, the file named is the file built.
    ASSERT_TRUE(port::WriteFileBytes(dir / "a.txt", "INIT:\r\n  PAR_1 = 2\r\n"));
    SourceDocument txt;
    std::string error;
    ASSERT_TRUE(txt.Load((dir / "a.txt").string(), error));
    ASSERT_TRUE(RunMakeBinFile(txt, out).ok) << out.Text();
    EXPECT_EQ(seen.sourcePath, (dir / "a.txt").string());
    EXPECT_TRUE(fs::exists(dir / "a.T91"));

    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        // A process image named as the source: the build would replace it.
        {"x.T91", "INIT:\r\n", "the build would write its output over it"},
        {"img.dat", std::string("\x05\0\0\0\x01\0\0\0", 8), "binary bytes"},
        {"lib.bas", std::string("LIB\0\x02\x7f", 6), "binary bytes"},
        {"noise.bas", std::string("INIT:\x01\x02\x03\x04\x05\x06", 11), "binary bytes"},
        {"long.bas", "INIT:\r\n" + std::string(300, 'A') + "\r\n", "line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(port::WriteFileBytes(dir / c.name, c.bytes));
        SourceDocument d;
        ASSERT_TRUE(d.Load((dir / c.name).string(), error)) << error;
        seen = {};
        EXPECT_FALSE(RunMakeBinFile(d, out).ok);
        EXPECT_TRUE(seen.sourcePath.empty()); // the compiler never ran
        EXPECT_EQ(Read((dir / c.name).string()), c.bytes);
        ASSERT_EQ(out.ErrorCount(), 1) << out.Text();
        EXPECT_NE(port::ToUpperAscii(out.Messages()[0].text).find(port::ToUpperAscii(c.message)),
                  std::string::npos)
            << out.Messages()[0].text;
    }
    // One stray control byte in a real program is no reason to refuse it.
    ASSERT_TRUE(port::WriteFileBytes(dir / "bell.bas", "INIT:\r\n  PAR_1 = 1 ' \x07 rings\r\n" +
                                                           std::string(200, ' ') + "\r\n"));
    SourceDocument bell;
    ASSERT_TRUE(bell.Load((dir / "bell.bas").string(), error));
    BuildOutput bellOut;
    EXPECT_TRUE(RunMakeBinFile(bell, bellOut).ok) << bellOut.Text();
    // Nor are the control bytes sources hold: tabs, form feeds, ESC and the
    // DOS end-of-file mark, each of them a large share of a short source.
    ASSERT_TRUE(port::WriteFileBytes(dir / "dos.bas", "INIT:\r\n\tPAR_1 = 1\v\f\x1B\r\n\x1A"));
    SourceDocument dos;
    ASSERT_TRUE(dos.Load((dir / "dos.bas").string(), error));
    BuildOutput dosOut;
    EXPECT_TRUE(RunMakeBinFile(dos, dosOut).ok) << dosOut.Text();
    // The long line is error 51 at its line, the header counted.
    EXPECT_EQ(out.Messages()[0].errorNumber, 51);
    EXPECT_EQ(out.Messages()[0].lineNumber, 15);
}

TEST_F(BuildCommandsTest, CompileKeepsTheDocumentAndTakesTheSettingsOfTheRequest) {
    RegisterWriter(BuildKind::Compile);
    SourceDocument untitled;
    untitled.title = "Orvel1";
    untitled.text = "INIT:\r\n";
    untitled.modified = true;
    untitled.localVariables = 1;
    BuildHooks hooks;
    hooks.inputs = BuildInputs{77, 1};
    ASSERT_TRUE(RunCompile(untitled, out, hooks).ok) << out.Text();
    EXPECT_TRUE(untitled.path.empty());
    EXPECT_TRUE(untitled.modified);
    EXPECT_EQ(seen.sourcePath, CompileScratchFile());
    EXPECT_EQ(seen.documentFolder, dir.string()); // an untitled one's includes: where the user is
    EXPECT_EQ(seen.deviceNumber, 77);
    EXPECT_EQ(seen.autostart, 1);
    EXPECT_EQ(seen.localVariables, 1);
    EXPECT_NE(out.Text().find("Compile : Orvel1"), std::string::npos) << out.Text();
    // Make Bin File never loads: device 0 in its request, the setting
    // untouched; it leaves no local symbols either.
    RegisterWriter(BuildKind::MakeBinFile);
    doc.localVariables = 1;
    ASSERT_TRUE(RunMakeBinFile(doc, out, {}, hooks).ok);
    EXPECT_EQ(seen.deviceNumber, 0);
    EXPECT_EQ(seen.localVariables, 0);
    EXPECT_EQ(g_DeviceNumber, 336);
    doc.localVariables = 0;

    // The questions before a build, asked once in one place.
    int asked = 0;
    std::vector<std::string> boxes;
    BuildHooks ask;
    g_BatchMode = 0;
    ask.confirmSave = [&] { return ++asked, false; };
    ask.messageBox = [&](const std::string& t) { boxes.push_back(t); };
    SourceDocument modified = doc;
    modified.modified = true;
    EXPECT_EQ(ConfirmBuild(BuildKind::Compile, modified, ask), BuildRefusal::None);
    EXPECT_EQ(ConfirmBuild(BuildKind::MakeLibFile, modified, ask), BuildRefusal::NotSaved);
    EXPECT_EQ(boxes.back(), "Library can not be created.");
    fs::permissions(source, fs::perms::owner_read);
    EXPECT_EQ(ConfirmBuild(BuildKind::MakeBinFile, doc, ask), BuildRefusal::ReadOnly);
    EXPECT_EQ(boxes.back(), "The file is readonly.Bin-File can not be created.");
    fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(asked, 1);
}

TEST(BuildOutput, HundredthErrorStopsTheBuild) {
    BuildOutput out;
    out.ClearOutput();
    int answer = 0;
    for (int i = 1; i <= 99; ++i)
        answer |= out.ReportCompileError("e", "", "x.bas", i, 3);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(out.ReportCompileError("e", "", "x.bas", 100, 3), 1);
    EXPECT_EQ(out.ReportCompileError("e", "", "x.bas", 101, 3), 1);
    out.ClearOutput();
    EXPECT_EQ(out.ErrorCount(), 0);
    EXPECT_EQ(out.ReportCompileError("e", "", "x.bas", 1, 3), 0);
}

TEST(BuildOutput, MessageLines) {
    struct Case {
        BuildMessage m;
        std::string line;
        std::string file;
        int lineNumber;
    } cases[] = {
        {{BuildMessage::Error, "Syntax error", "", "/src/a:b.bas", 14, 2},
         "/src/a:b.bas:14: error 2: Syntax error",
         "/src/a:b.bas",
         14},
        {{BuildMessage::Warning, "w: x", "", "x.bas", -1, -1}, "x.bas: warning: w: x", "x.bas", -1},
        {{BuildMessage::Error, "The binary file cannot be created!", "", "x.T91", -1, -1},
         "x.T91: error: The binary file cannot be created!",
         "x.T91",
         -1},
        {{BuildMessage::Error, "no file", "", "", 3, 7}, "def.bas:3: error 7: no file", "def.bas", 3},
        // The image or the load failed: no source line, as /P9 says it.
        {{BuildMessage::Error, "Insufficient memory", "", "x.bas", 0, 52},
         "x.bas: error 52: Insufficient memory",
         "x.bas",
         -1},
        // An assembly line is the only place there is: it follows, as in the error box.
        {{BuildMessage::Error, "Generic!", " ADDS [@IRN@2TOTAL] \n", "Asm", 0, 1},
         "Asm: error 1: Generic!\n       ADDS [@IRN@2TOTAL]",
         "Asm",
         -1},
        // A source line is named by its number; a back end's blank line text adds nothing.
        {{BuildMessage::Error, "Syntax error", "I = = 3", "x.bas", 25, 2},
         "x.bas:25: error 2: Syntax error",
         "x.bas",
         25},
        {{BuildMessage::Error, "Generic!", " ", "x.bas", 0, 1}, "x.bas: error 1: Generic!", "x.bas", -1},
    };
    for (const Case& c : cases) {
        const std::string line = FormatMessageLine(c.m, "def.bas");
        EXPECT_EQ(line, c.line);
        std::string file;
        int n = 0;
        ASSERT_TRUE(ParseMessageLine(line, file, n)) << line;
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(n, c.lineNumber);
    }
    std::string file;
    int n;
    EXPECT_FALSE(ParseMessageLine(" 1 error(s), 0 warning(s)", file, n));
    EXPECT_FALSE(ParseMessageLine("Make Bin File : x.bas", file, n));
}

TEST(BuildNames, ImagesAndLibraries) {
    EXPECT_EQ(ProcessImageName("x", 21062, 1), "x.T91");
    EXPECT_EQ(ProcessImageName("x", 21160, 10), "x.TA0");
    EXPECT_EQ(ProcessImageName("x", 0x6000, 11), "x.TBA");
    EXPECT_EQ(ProcessImageName("x", 800, 15), "x.T8E");
    EXPECT_EQ(ProcessImageName("x", 0x9001, 1), "x.TTI");
    EXPECT_EQ(ProcessImageName("x", 21062, 16), "");
    EXPECT_EQ(LibraryFileName("x", 21062), "x.LI9");
    EXPECT_EQ(LibraryFileName("x", 0x6000), "x.LIB");
    EXPECT_EQ(SourceBase("dir.v2/prog.bas"), "dir.v2/prog");
    EXPECT_EQ(SourceBase("dir.v2/prog"), "dir.v2/prog");
    EXPECT_EQ(SourceBase(".hidden"), ".hidden");
}

} // namespace

// The 21065L's Make Bin File loads the process in the window, never in a batch build.
TEST_F(BuildCommandsTest, Only21065MakeBinFileInTheWindowKeepsTheDevice) {
    int device = -1;
    SetBuild(CompilerFamily::Sharc21065, BuildKind::MakeBinFile, [&](const BuildContext& context) {
        const BuildRequest& r = context.request;
        device = r.deviceNumber;
        port::WriteFileBytes(r.basePath + ".BIN", "image");
        BuildResult res;
        res.ok = true;
        return res;
    });
    BuildHooks hooks;
    hooks.inputs = BuildInputs{77, 1};
    hooks.messageBox = [](const std::string&) {};
    g_ProcessorCode = 21065;
    for (int batch : {1, 0}) {
        g_BatchMode = batch;
        device = -1;
        ASSERT_TRUE(RunMakeBinFile(doc, out, {}, hooks).ok) << out.Text();
        EXPECT_EQ(device, batch ? 0 : 77) << "batch " << batch;
        EXPECT_TRUE(fs::exists(dir / "x.T91"));
    }
    SetBuild(CompilerFamily::Sharc21065, BuildKind::MakeBinFile, {});
}
