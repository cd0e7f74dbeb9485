#include "zentrel_startup.h"

#include "mibo/lib/library_build.h"
#include "mibo/lib/library_file.h"

#include "build_commands.h"
#include "build_output.h"
#include "compile_error.h"
#include "ide_globals.h"
#include "mibo_channel.h"
#include "port.h"
#include "startup.h"
#include "target.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The fake Mibo build raises this error when it is not 0.
int g_failWith = 0;

class ZentrelStartup : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zentrel-startup-XXXXXX";
        root = mkdtemp(tmpl);
        setenv("XDG_CONFIG_HOME", (root / "home").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (root / "etc").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", "en_US.UTF-8", 1);
        old = fs::current_path();
        fs::current_path(root);
        // Until the Mibo compiler lands: a descriptor that writes the image
        // file the back end is told to write.
        CompilerTarget target;
        target.name = "Mibo";
        target.family = CompilerFamily::Mibo;
        target.processorCodes = {kMiboProcessorCode};
        target.build = [](const BuildRequest& r) {
            if (g_failWith) {
                CCompilerexception e(g_failWith);
                e.m_LineNumber = 15;
                e.m_FileName = r.sourcePath;
                throw e;
            }
            BuildResult res;
            res.ok = true;
            res.outputFile = r.basePath + ".BIN";
            if (r.kind != BuildKind::Compile) port::WriteFileBytes(res.outputFile, "mibo image");
            return res;
        };
        target.reset = [] {};
        RegisterTarget(target);
        RegisterLibraryBuild(CompilerFamily::Mibo, target.build);
    }
    void TearDown() override {
        UnregisterTarget(CompilerFamily::Mibo);
        g_failWith = 0;
        g_BatchMode = 0;
        fs::current_path(old);
        fs::remove_all(root);
    }
    void WriteProfile(const std::string& text) {
        const fs::path file = root / "home" / "Brenholt Meßtechnik GmbH" / "Tarvo" / "Mibo.conf";
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(port::WriteFileBytes(file, text));
    }
    // Zentrel's start-up and, for /M and /L, its batch build; answers the exit code.
    int Run(const std::vector<std::string>& args, std::string* out = nullptr) {
        const StartupOptions o = ParseZentrelCommandLine(args);
        std::string usage;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int code = InitializeZentrel(o, usage) ? 0 : 2;
        if (code == 0 && o.batch()) code = RunBatchBuild(o);
        const std::string text =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        if (out) *out = usage + text;
        return code;
    }
    fs::path root, old;
};

TEST_F(ZentrelStartup, FreshAndStoredSettings) {
    ASSERT_EQ(Run({}), 0);
    EXPECT_EQ(g_ProcessorCode, kMiboProcessorCode);
    EXPECT_EQ(g_DeviceNumber, 336);
    EXPECT_EQ(g_MiboDeviceNumber.load(), 336);
    EXPECT_EQ(g_MiboCardId.load(), 1);
    EXPECT_EQ(g_MiboProcessorId.load(), 1);
    EXPECT_EQ(g_MiboHostSystem, "Tarvo-Vedra T11");
    EXPECT_EQ(g_SystemModel, 2000);
    EXPECT_EQ(g_SyntaxColoring, 1);
    EXPECT_EQ(g_TabSize, 2);
    EXPECT_EQ(g_DriverDirectory, DefaultBootDirectory() + "/");
    EXPECT_EQ(CurrentIdeVariant().programName, "zentrel");

    WriteProfile("[Prozessor]\nProzessor=4\nHOST=Tarvo-Sorel T11\n[Directory]\nDRV=/opt/drv  \n"
                 "[Addressen]\nLinkaddresse=400\nCardId=7\nprozessor_id=3\n");
    ASSERT_EQ(Run({}), 0);
    EXPECT_EQ(g_ProcessorCode, 21062);
    EXPECT_EQ(g_MiboHostSystem, "Tarvo-Sorel T11");
    EXPECT_EQ(g_DriverDirectory, "/opt/drv/");
    EXPECT_EQ(g_MiboDeviceNumber.load(), 400);
    EXPECT_EQ(g_MiboCardId.load(), 7);
    EXPECT_EQ(g_MiboProcessorId.load(), 3);

    // Not remembered: no device, the ids stay as they were.
    WriteProfile("[Option]\nRemember_devicno=0\n[Addressen]\nLinkaddresse=400\nCardId=9\nprozessor_id=4\n");
    ASSERT_EQ(Run({}), 0);
    EXPECT_EQ(g_DeviceNumber, 0);
    EXPECT_EQ(g_MiboCardId.load(), 7);
    EXPECT_EQ(g_MiboProcessorId.load(), 3);
}

TEST(ZentrelUsage, NamesZentrelAndItsOwnSwitches) {
    const std::string usage = ZentrelCommandLineUsage();
    EXPECT_EQ(usage.rfind("usage: zentrel ", 0), 0u) << usage;
    EXPECT_NE(usage.find("/PX1"), std::string::npos);
    EXPECT_EQ(usage.find("/P11"), std::string::npos); // Orvel's processors are not Zentrel's
}

TEST_F(ZentrelStartup, CommandLineSwitches) {
    WriteProfile("[Prozessor]\nProzessor=4\n");
    const struct {
        std::vector<std::string> args;
        int processor, model, sorel, debug;
        bool warned;
    } cases[] = {
        {{"/PX1"}, kMiboProcessorCode, 2000, 0, 0, false},
        {{"/P9"}, 21062, 2000, 0, 0, true}, // Orvel's, passed on by a hand-off
        {{"/px1", "/P11"}, kMiboProcessorCode, 2000, 0, 0, true},
        {{"/SD", "/SS"}, 21062, 2000, 0, 0, false},
        {{"/SS", "/SD"}, 21062, 2000, 0, 0, false}, // tested /SD, /SN, /SV, /SS: the last found wins
        {{"/SD"}, 21062, 4000, 1, 0, false},
        {{"/B+", "/B-"}, 21062, 2000, 1, 0, false},
        {{"/B+"}, 21062, 2000, 0, 0, false},
        {{"/D+"}, 21062, 2000, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const StartupOptions o = ParseZentrelCommandLine(c.args);
        EXPECT_TRUE(o.ok());
        EXPECT_EQ(!o.warnings.empty(), c.warned);
        ASSERT_EQ(Run(c.args), 0);
        EXPECT_EQ(g_ProcessorCode, c.processor);
        EXPECT_EQ(g_SystemModel, c.model);
        EXPECT_EQ(g_TarvoSorelFlag, c.sorel);
        EXPECT_EQ(g_DebugMode, c.debug);
    }
    // A path that holds "/M" is a file, never a switch.
    const StartupOptions o = ParseZentrelCommandLine({"/home/me/Mibo/x.bas"});
    EXPECT_FALSE(o.batch());
    EXPECT_EQ(o.file, "/home/me/Mibo/x.bas");
    EXPECT_FALSE(ParseZentrelCommandLine({"/Q", "x.bas"}).ok());
}

TEST_F(ZentrelStartup, BatchBuildsThroughTheMiboTarget) {
    ASSERT_TRUE(port::WriteFileBytes(root / "x.bas", "INIT:\r\n  PAR_1 = 1\r\n"));
    std::string out;
    EXPECT_EQ(Run({"/M", "x.bas"}, &out), 0) << out;
    EXPECT_TRUE(fs::exists(root / "x.TTI")) << out;
    EXPECT_FALSE(fs::exists(root / "x.BIN"));
    std::string text;
    ASSERT_TRUE(port::ReadFileBytes(root / "x.bas", text));
    EXPECT_NE(text.find(" Mibo"), std::string::npos) << text; // the Mibo header of a new view
    EXPECT_NE(text.find("INIT:"), std::string::npos);

    EXPECT_EQ(Run({"/M", "x.bas", "/A", "OUT"}, &out), 0) << out;
    EXPECT_TRUE(fs::exists(root / "OUT.TTI")) << out;

    ASSERT_TRUE(port::WriteFileBytes(root / "MYLIB.BAS", "SUB A()\r\nEND SUB\r\n"));
    EXPECT_EQ(Run({"/L", "MYLIB.BAS"}, &out), 0) << out;
    EXPECT_TRUE(fs::exists(root / "MYLIB.LIT")) << out;

    ASSERT_TRUE(port::WriteFileBytes(root / "mylib.inc", "SUB B()\r\nEND SUB\r\n"));
    EXPECT_EQ(Run({"/L", "mylib.inc"}, &out), 1) << out;
    EXPECT_NE(out.find("Filename must end with .BAS."), std::string::npos) << out;
    std::string inc;
    ASSERT_TRUE(port::ReadFileBytes(root / "mylib.inc", inc));
    EXPECT_EQ(inc, "SUB B()\r\nEND SUB\r\n");
    EXPECT_FALSE(fs::exists(root / "mylib.LIT"));
}

TEST_F(ZentrelStartup, MakeLibFileWritesARealLibrary) {
    RegisterLibraryBuild(CompilerFamily::Mibo, BuildMiboLibrary);
    const std::string source = "LIB_FUNCTION TWICE(BYVAL A AS LONG) AS LONG\r\nLIB_ENDFUNCTION\r\n"
                               "LIB_SUB SETP(BYREF X AS LONG, BYVAL N AS LONG)\r\nLIB_ENDSUB\r\n";
    ASSERT_TRUE(port::WriteFileBytes(root / "MYLIB.BAS", source));
    // A stale image of another build is never taken for the library, nor
    // touched: the library is written under its own name.
    ASSERT_TRUE(port::WriteFileBytes(root / "MYLIB.BIN", "old image"));
    std::string out, stale;
    EXPECT_EQ(Run({"/L", "MYLIB.BAS"}, &out), 0) << out;
    ASSERT_TRUE(port::ReadFileBytes(root / "MYLIB.BIN", stale));
    EXPECT_EQ(stale, "old image");
    auto library = ReadLibraryFromPath_mibo((root / "MYLIB.LIT").string());
    ASSERT_EQ(library->functions.size(), 1u);
    ASSERT_EQ(library->procedures.size(), 1u);
    EXPECT_EQ(library->functions[0]->m_Keyword, "TWICE");
    EXPECT_EQ(library->procedures[0]->record.highVariant.parameters.size(), 2u);

    EXPECT_EQ(Run({"/L", "MYLIB.BAS", "/A", "OUT"}, &out), 0) << out;
    EXPECT_TRUE(fs::exists(root / "OUT.LIT")) << out;
    ASSERT_TRUE(port::ReadFileBytes(root / "MYLIB.BIN", stale));
    EXPECT_EQ(stale, "old image");

    // A typo in a parameter line: one error at the header, no library.
    ASSERT_TRUE(port::WriteFileBytes(root / "BAD.BAS", "LIB_SUB P(BYVAL N AS LONGG)\r\nLIB_ENDSUB\r\n"));
    EXPECT_EQ(Run({"/L", "BAD.BAS"}, &out), 1) << out;
    EXPECT_FALSE(fs::exists(root / "BAD.LIT"));
    EXPECT_NE(out.find("1 error(s)"), std::string::npos) << out;
}

TEST_F(ZentrelStartup, BuildsKeepTheDocumentAndTheOldImage) {
    ASSERT_EQ(Run({}), 0);
    // A failed build leaves the source and the last image as they were.
    const std::string source =
        WriteOptionsHeader(NewDocumentSettings(kMiboProcessorCode), HeaderFlavor::Zentrel) +
        "INIT:\r\n  PAR_1 = 1\r\n";
    ASSERT_TRUE(port::WriteFileBytes(root / "p.bas", source));
    ASSERT_TRUE(port::WriteFileBytes(root / "p.TTI", "old image"));
    SourceDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Load((root / "p.bas").string(), error)) << error;
    doc.text += "  PAR_2 = 2\r\n";
    doc.modified = true;
    std::vector<std::string> boxes;
    BuildHooks hooks;
    hooks.messageBox = [&](const std::string& t) { boxes.push_back(t); };
    g_failWith = 1;
    BuildOutput out;
    EXPECT_FALSE(RunMakeBinFile(doc, out, {}, hooks).ok);
    std::string image;
    ASSERT_TRUE(port::ReadFileBytes(root / "p.TTI", image));
    EXPECT_EQ(image, "old image");
    ASSERT_EQ(boxes.size(), 1u);
    // Line 15 counts the header: the text's second line.
    EXPECT_NE(boxes[0].find("         PAR_1 = 1 \r\n"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("Compilation aborted !"), std::string::npos);
    g_failWith = 0;
    EXPECT_TRUE(RunMakeBinFile(doc, out, {}, hooks).ok);
    ASSERT_TRUE(port::ReadFileBytes(root / "p.TTI", image));
    EXPECT_EQ(image, "mibo image");
    EXPECT_FALSE(fs::exists(root / "p.BIN"));

    // An untitled document stays untitled through Compile.
    SourceDocument untitled;
    untitled.title = "Zentrel1";
    untitled.text = "INIT:\r\n";
    g_ExtDefaultName = 1;
    EXPECT_TRUE(RunCompile(untitled, out).ok);
    g_ExtDefaultName = 0;
    EXPECT_TRUE(untitled.path.empty());
    EXPECT_FALSE(fs::exists(root / "ORVEL.BAS"));
    EXPECT_FALSE(fs::exists(root / "Zentrel1.BAS"));

    // Paths far beyond the old 260 characters.
    fs::path deep = root;
    for (int i = 0; i < 12; ++i)
        deep /= std::string(40, char('a' + i));
    fs::create_directories(deep);
    ASSERT_TRUE(port::WriteFileBytes(deep / "long.bas", "INIT:\r\n"));
    std::string text;
    EXPECT_EQ(Run({"/M", (deep / "long.bas").string()}, &text), 0) << text;
    EXPECT_TRUE(fs::exists(deep / "long.TTI"));
}

TEST(ZentrelErrorBox, OnlyTheDocumentsOwnLinesAreQuoted) {
    SourceDocument doc;
    doc.text = "INIT:\r\n  PAR_1 = X\r\nEVENT:\r\n";
    struct Case {
        int line;
        const char* file;
        const char* lineText;
        const char* shown; // nullptr: "!" form
    } cases[] = {
        {15, "p.bas", "", "  PAR_1 = X"},
        {14, "", "", "INIT:"},
        {16, "p.bas", "", "EVENT:"},
        {17, "p.bas", "own", "own"},           // past the text
        {5, "p.bas", "* Delay", "* Delay"},    // a header line: not editor line -1
        {15, "inc.bas", "SUB Y()", "SUB Y()"}, // an include's line 15 is not ours
        {-1, "p.bas", "", nullptr},
    };
    for (const Case& c : cases) {
        const std::string box =
            CompileErrorBoxText({true, "Syntax error", c.lineText, c.file, c.line}, doc, "p.bas");
        SCOPED_TRACE(box);
        EXPECT_EQ(box.rfind(" An Error is found ", 0), 0u);
        if (c.shown)
            EXPECT_NE(box.find(std::string(" Error : \r\n       ") + c.shown + " \r\n"), std::string::npos);
        else
            EXPECT_NE(box.find(" An Error is found !\r\n"), std::string::npos);
        EXPECT_NE(box.find(" Error : Syntax error\r\nCompilation aborted !"), std::string::npos);
        EXPECT_EQ(box.find("In File: ") != std::string::npos, *c.file != 0);
    }
}

} // namespace
