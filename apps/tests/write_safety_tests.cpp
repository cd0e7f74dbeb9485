// Every writer of the programs on a full disk and in a folder that takes no
// new file: the old file stays byte for byte, and what is said names it.
#include "build_commands.h"
#include "build_output.h"
#include "ide_globals.h"
#include "source_document.h"

#include "configuration.h"
#include "fake_platform.h"
#include "foreign_files.h"
#include "gui_texts.h"
#include "launcher.h"
#include "message_service.h"
#include "mibo/target.h"
#include "port.h"
#include "project_file.h"
#include "settings.h"
#include "sharc/target.h"
#include "tiger/target.h"
#include "trace_fixture.h"
#include "trace_window.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks that saving never costs the user the file that was there before. The main test is a table
// of writers: `prepare` makes the old files undisturbed, `write` saves again under an injected
// write fault, and the loop compares the bytes and looks for the file's name in the message. The
// other tests put links, folders, devices and pipes where outputs belong, and send outputs to a
// second file system. They share a fixture whose temporary folder is also the working directory,
// and the global build settings, which SetUp and TearDown set to known values.
struct NoDevice : TraceDevice {
    int32_t GetValue(int) override { return 1; }
    int ReadData(int, int count, int32_t* out) override {
        std::fill(out, out + count, 0);
        out[0] = count;
        return 0;
    }
    void WriteData(int, int, int, const int32_t*) override {}
    int32_t ReadMemory(int32_t) override { return 0x1000; }
};

// The code under test runs inside the test process, so its globals, the working directory and the
// Qt application outlive a single test and have to be handled here.
class WriteSafety : public ::testing::Test {
protected:
    void SetUp() override {
        // QApplication keeps referring to argc and argv for as long as it lives, so they must be
        // static and not locals of SetUp.
        static int argc = 1;
        static char name[] = "write_safety_tests";
        static char* argv[] = {name, nullptr};
        // A process may hold just one application object. The first test makes it, it is never
        // deleted, and later tests find it through instance().
        if (!QApplication::instance()) new QApplication(argc, argv);
        ::setenv("TARVO_TEST_DATA", TARVO_TRACE_DATA, 1); // the trace window's fixture
        char tmpl[] = "/tmp/tarvo-write-safety-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        old = fs::current_path();
        // Files written under a bare name, without a folder, land in the test folder too and are
        // deleted with it.
        fs::current_path(dir);
        RegisterSharcCompiler();
        RegisterTigerCompiler();
        RegisterMiboCompiler();
        g_BatchMode = 1;
        g_LanguageEnglish = 1;
        g_DebugMode = 0;
        g_DeviceNumber = 0;
        g_ExtendedOutput = 0;
    }
    // The working directory is changed back before the folder is removed; otherwise the process
    // would be left in a folder that no longer exists. Resetting g_ExtendedOutput here also covers
    // a test that ended early with it switched on.
    void TearDown() override {
        g_BatchMode = 0;
        g_ExtendedOutput = 0;
        g_ProcessorCode = 21062;
        fs::current_path(old);
        fs::remove_all(dir);
    }

    // A build by the headless command, as a batch build runs it; the
    // messages come back as "file: text" lines.
    bool Build(BuildKind kind, int processor, const std::string& file, std::string& said, int optLevel = 0,
               const std::string& outputName = "") {
        // The choice of processor is global and stays in force after the call, so every build sets
        // it anew.
        g_ProcessorCode = processor;
        SourceDocument doc;
        std::string error;
        // If the source cannot be loaded, `said` holds the load error alone and not the usual
        // "file: text" lines.
        if (!doc.Load((dir / file).string(), error)) {
            said = error;
            return false;
        }
        // Set after loading, so the level passed in wins over the one the document came with.
        doc.process.optLevel = optLevel;
        BuildOutput out;
        const BuildCommandResult r = kind == BuildKind::MakeLibFile ? RunMakeLibFile(doc, out, outputName)
                                                                    : RunMakeBinFile(doc, out, outputName);
        // Only this build's messages are returned, and they are returned on success as well, so a
        // caller can look for warnings in a build that worked.
        said.clear();
        for (const BuildMessage& m : out.Messages())
            said += m.fileName + ": " + m.text + "\n";
        return r.ok;
    }

    fs::path dir, old;
};

// This one process text is built for SHARC, TigerSHARC and Mibo alike. The libraries below differ
// by family, down to their argument types: INTEGER, LONG and FLOAT.
const char* const kProcess = "INIT:\r\n  PAR_1 = 1\r\nEVENT:\r\n  PAR_2 = PAR_2 + PAR_1\r\n";
const char* const kSharcLibrary = "LIB_SUB TWICE(BYVAL A AS INTEGER)\r\n  PAR_1 = A * 2\r\nLIB_ENDSUB\r\n";
const char* const kMiboLibrary =
    "LIB_FUNCTION TWICE(BYVAL A AS LONG) AS LONG\r\n  TWICE = A + A\r\nLIB_ENDFUNCTION\r\n";
const char* const kTigerLibrary =
    "LIB_SUB FILTER(BYREF X AS FLOAT, BYVAL K AS FLOAT)\r\n  X = K * 2\r\nLIB_ENDSUB\r\n";

// One writer: `prepare` leaves the old files (their names relative to the
// test's folder come back), `write` writes them anew under the fault and
// returns what the program said.
struct Writer {
    const char* what;
    // Runs again before every fault, so it has to bring back the full starting state. The first
    // name it returns is the one looked for in the message.
    std::function<std::vector<std::string>()> prepare;
    // Besides returning the message, it checks for itself that the save reported failure, where
    // the writer has such a result.
    std::function<std::string()> write;
    bool says = true; // the settings layer only answers false
};

// Every writer meets every fault: 18 writers and 3 faults make 54 rounds. The lambdas hold
// references to locals of this test, so they may only be called from within it.
TEST_F(WriteSafety, NoWriterLosesTheOldFileOnAFullDiskOrInAFolderThatTakesNoFile) {
    std::string said;
    // Writes the source and builds it with no fault active. The source stays in the folder, so the
    // `write` step needs only to build it again.
    auto build = [&](BuildKind kind, int processor, const char* file, const char* text, int opt = 0) {
        EXPECT_TRUE(port::WriteFileBytes(dir / file, text));
        EXPECT_TRUE(Build(kind, processor, file, said, opt)) << said; // the old output, and a header
    };
    const std::vector<Writer> writers = {
        {"source save",
         [&] {
             // The old file is far longer than the 16 bytes one of the faults lets through, so a
             // save that overwrote it in place would show as a shortened file.
             EXPECT_TRUE(port::WriteFileBytes(dir / "big.bas", std::string(4096, 'x') + "\r\n"));
             return std::vector<std::string>{"big.bas"};
         },
         [&] {
             SourceDocument doc;
             std::string error;
             EXPECT_TRUE(doc.Load((dir / "big.bas").string(), error)) << error;
             // Changes the text, so a save that went through despite the fault would differ from
             // the old bytes.
             doc.text += "  PAR_3 = 3\r\n";
             EXPECT_FALSE(doc.SaveTo((dir / "big.bas").string(), error));
             return error;
         }},
        {"settings",
         [&] {
             EXPECT_TRUE(port::WriteFileBytes(dir / "Tarvo.conf", "[Option]\nLanguage=1\n"));
             return std::vector<std::string>{"Tarvo.conf"};
         },
         [&] {
             settings::Settings profile(dir / "Tarvo.conf");
             EXPECT_TRUE(profile.Load());
             // Language goes from 1 to 0 for the same reason: an unchanged value could hide a
             // write that took place. The empty string returned below goes with `says` being
             // false.
             EXPECT_FALSE(profile.WriteInt("Option", "Language", 0));
             return std::string();
         },
         false},
        {".RUV project",
         [&] {
             EXPECT_TRUE(port::WriteFileBytes(dir / "p.RUV", "old project\r\n"));
             return std::vector<std::string>{"p.RUV"};
         },
         [&] {
             COrvel2Projekt project;
             project.AddFile((dir / "x.bas").string());
             std::string error;
             EXPECT_FALSE(project.Save((dir / "p.RUV").string(), error));
             return error;
         }},
        {"SHARC library .LI9",
         [&] {
             // The processor decides the extension: the same dbl.bas becomes dbl.LI9 for 21062 and
             // dbl.LIA for 21160 in the next entry.
             build(BuildKind::MakeLibFile, 21062, "dbl.bas", kSharcLibrary);
             return std::vector<std::string>{"dbl.LI9"};
         },
         [&] {
             // The source is the same as in `prepare`, so a complete new library might equal the
             // old one. The false result shows that nothing was replaced, and the byte comparison
             // catches a cut or missing file.
             EXPECT_FALSE(Build(BuildKind::MakeLibFile, 21062, "dbl.bas", said));
             return said;
         }},
        {"SHARC library .LIA",
         [&] {
             build(BuildKind::MakeLibFile, 21160, "dbl.bas", kSharcLibrary);
             return std::vector<std::string>{"dbl.LIA"};
         },
         [&] {
             EXPECT_FALSE(Build(BuildKind::MakeLibFile, 21160, "dbl.bas", said));
             return said;
         }},
        {"TigerSHARC library .LIB",
         [&] {
             build(BuildKind::MakeLibFile, 0x6000, "tl.bas", kTigerLibrary);
             return std::vector<std::string>{"tl.LIB"};
         },
         [&] {
             EXPECT_FALSE(Build(BuildKind::MakeLibFile, 0x6000, "tl.bas", said));
             return said;
         }},
        {"SHARC image",
         [&] {
             build(BuildKind::MakeBinFile, 21062, "x.bas", kProcess);
             return std::vector<std::string>{"x.T91"};
         },
         [&] {
             EXPECT_FALSE(Build(BuildKind::MakeBinFile, 21062, "x.bas", said));
             return said;
         }},
        {"TigerSHARC image",
         [&] {
             build(BuildKind::MakeBinFile, 0x6000, "x.bas", kProcess);
             return std::vector<std::string>{"x.TB1"};
         },
         [&] {
             EXPECT_FALSE(Build(BuildKind::MakeBinFile, 0x6000, "x.bas", said));
             return said;
         }},
        {"listings",
         [&] {
             // The switch stays on after `prepare`, because the build in `write` must make
             // listings too. `write` turns it off again so that the next writer starts without it.
             g_ExtendedOutput = 1;
             build(BuildKind::MakeBinFile, 21062, "x.bas", kProcess, 2);
             return std::vector<std::string>{"x.ASM", "ORVEL.opt", "Orvel.Binbefor", "ORVEL.ende"};
         },
         [&] {
             // The result is not checked here. This entry asks that the old listings stay whole
             // and that x.ASM, the first of them, is named in the messages.
             Build(BuildKind::MakeBinFile, 21062, "x.bas", said, 2);
             g_ExtendedOutput = 0;
             return said;
         }},
        {"Mibo image .TTI",
         [&] {
             build(BuildKind::MakeBinFile, 0x9001, "m.bas", kProcess);
             return std::vector<std::string>{"m.TTI"};
         },
         [&] {
             EXPECT_FALSE(Build(BuildKind::MakeBinFile, 0x9001, "m.bas", said));
             return said;
         }},
        {"Mibo library .LIT",
         [&] {
             build(BuildKind::MakeLibFile, 0x9001, "ml.bas", kMiboLibrary);
             return std::vector<std::string>{"ml.LIT"};
         },
         [&] {
             EXPECT_FALSE(Build(BuildKind::MakeLibFile, 0x9001, "ml.bas", said));
             return said;
         }},
        {"Mibo listings",
         [&] {
             g_ExtendedOutput = 1;
             build(BuildKind::MakeBinFile, 0x9001, "m.bas", kProcess, 2);
             return std::vector<std::string>{"m.ASM", "ORVEL.opt", "Orvel.Binbefor", "ORVEL.ende"};
         },
         [&] {
             Build(BuildKind::MakeBinFile, 0x9001, "m.bas", said, 2);
             g_ExtendedOutput = 0;
             return said;
         }},
        {"Mibo library listings",
         [&] {
             g_ExtendedOutput = 1;
             build(BuildKind::MakeLibFile, 0x9001, "ml.bas", kMiboLibrary);
             // A library build is expected to leave two of the four listings an image build makes.
             return std::vector<std::string>{"ml.ASM", "ORVEL.ende"};
         },
         [&] {
             Build(BuildKind::MakeLibFile, 0x9001, "ml.bas", said);
             g_ExtendedOutput = 0;
             return said;
         }},
        {".ERR and .WRN",
         [&] {
             // Both files are needed, as errors go to one and warnings to the other. The loop
             // compares the two, but requires just x.ERR to be named.
             EXPECT_TRUE(port::WriteFileBytes(dir / "x.ERR", "old errors\n"));
             EXPECT_TRUE(port::WriteFileBytes(dir / "x.WRN", "old warnings\n"));
             return std::vector<std::string>{"x.ERR", "x.WRN"};
         },
         [&] {
             BuildOutput out;
             // Both messages are reported against x.bas, so the name x.ERR has to come from the
             // report on the failed write.
             out.ReportCompileError("new error", "", "x.bas", 3);
             out.ReportCompileWarning("new warning", "", "x.bas", 4);
             EXPECT_FALSE(out.WriteMessageFiles((dir / "x").string()));
             std::string text;
             for (const BuildMessage& m : out.Messages())
                 text += m.fileName + ": " + m.text + "\n";
             return text;
         }},
        {"trace report",
         [&] {
             EXPECT_TRUE(port::WriteFileBytes(dir / "TarvoTrace.txt", "old report\r\n"));
             return std::vector<std::string>{"TarvoTrace.txt"};
         },
         [&] {
             std::string box;
             // Catches the text that would otherwise appear in a message box. The hook refers to
             // the local `box`, so it must be taken out again before this function returns.
             SetMessageHook([&](const QString& text, MessageKind, bool) {
                 box += text.toStdString();
                 return true;
             });
             CTraceWindow w(FixtureView(), std::make_unique<NoDevice>(), QFont("Monospace"));
             EXPECT_FALSE(w.SaveReportTo(QString::fromStdString((dir / "TarvoTrace.txt").string())));
             SetMessageHook({});
             return box;
         }},
        {"TarvoSetup CLEAN",
         [&] {
             // CLEAN copies the live driver over the saved one, so the saved copy is listed first.
             // The live file is checked as well: it must not be removed when its copy could not be
             // made. At 9000 bytes it does not fit into the 16 the second fault allows.
             fs::create_directories(dir / "Windows" / "Tarvosave");
             EXPECT_TRUE(port::WriteFileBytes(dir / "Windows" / "tarvo32.dll", std::string(9000, 'n')));
             EXPECT_TRUE(port::WriteFileBytes(dir / "Windows" / "Tarvosave" / "tarvo32.DLX", "saved driver"));
             return std::vector<std::string>{"Windows/Tarvosave/tarvo32.DLX", "Windows/tarvo32.dll"};
         },
         [&] {
             std::string failure;
             EXPECT_FALSE(setup::Clean(dir, &failure));
             return failure;
         }},
        {"TarvoSetup RESTORE",
         [&] {
             // The same pair in the other direction: now the live driver is the file to be
             // replaced and the long saved copy is the source, which must survive a failed
             // restore.
             fs::create_directories(dir / "Windows" / "Tarvosave");
             EXPECT_TRUE(port::WriteFileBytes(dir / "Windows" / "tarvo32.dll", "live driver"));
             EXPECT_TRUE(
                 port::WriteFileBytes(dir / "Windows" / "Tarvosave" / "tarvo32.DLX", std::string(9000, 's')));
             return std::vector<std::string>{"Windows/tarvo32.dll", "Windows/Tarvosave/tarvo32.DLX"};
         },
         [&] {
             installer::FakePlatform platform;
             std::string failure;
             // Restore answers 0 here although the copy fails, so the failure is read from its
             // text and from the box it shows.
             EXPECT_EQ(setup::Restore(dir, platform, &failure), 0);
             EXPECT_FALSE(failure.empty());
             // With no box shown the text is empty, and the search for the file name in the loop
             // then fails.
             return platform.boxes.empty() ? std::string() : platform.boxes.back().text;
         }},
        {"Fenrik configuration",
         [&] {
             EXPECT_TRUE(port::WriteFileBytes(dir / "x.ads", "old configuration\r\n"));
             // A file of the user's that merely looks like a temporary copy. It is compared like
             // the old configuration, so a writer that used this name for its own half-written
             // file would be caught.
             EXPECT_TRUE(port::WriteFileBytes(dir / "x.ads.tmp~", "a user's file"));
             return std::vector<std::string>{"x.ads", "x.ads.tmp~"};
         },
         [&] {
             fenrik::MessageRecorder recorder;
             // The service is a global pointer to a local recorder, so it is cleared before the
             // recorder goes out of scope.
             fenrik::SetMessageService(&recorder);
             fenrik::TConfiguration configuration;
             EXPECT_FALSE(configuration.SaveToFile((dir / "x.ads").string(), false));
             fenrik::SetMessageService(nullptr);
             std::string text;
             for (const auto& box : recorder.boxes)
                 text += box.text;
             return text;
         }},
    };
    const struct {
        const char* what;
        // The first value is the number of bytes that can still be written, the second whether the
        // folder refuses new files. With 16 bytes a write begins and then breaks off, a different
        // path from failing at the first byte.
        port::WriteFault fault;
    } faults[] = {
        {"full disk", {0, false}},
        {"room for 16 bytes", {16, false}},
        {"folder takes no new file, full disk", {0, true}},
    };
    for (const Writer& writer : writers)
        for (const auto& fault : faults) {
            const std::vector<std::string> files = writer.prepare();
            std::map<std::string, std::string> before;
            // Without the old bytes the comparison further down would mean nothing, so a failure
            // here ends the test.
            for (const std::string& file : files)
                ASSERT_TRUE(port::ReadFileBytes(dir / file, before[file])) << writer.what << ": " << file;
            std::string message;
            {
                // The fault lasts to the end of this block. Reading the files back and preparing
                // the next round both happen without it.
                port::ScopedWriteFault scoped(fault.fault);
                message = writer.write();
            }
            for (const std::string& file : files) {
                std::string after;
                EXPECT_TRUE(port::ReadFileBytes(dir / file, after))
                    << writer.what << ", " << fault.what << ": " << file;
                EXPECT_EQ(after, before[file]) << writer.what << ", " << fault.what << ": " << file;
            }
            // The first file is the one the writer replaces.
            if (writer.says) {
                // Only the file name is compared: for Windows/Tarvosave/tarvo32.DLX the message
                // must contain tarvo32.DLX, not the whole path.
                EXPECT_NE(message.find(fs::path(files[0]).filename().string()), std::string::npos)
                    << writer.what << ", " << fault.what << ": " << message;
            }
        }
}

// A link at a listing's name must give way to a real file, while the file it points to keeps its
// content. Folders, devices and pipes at the names of the message files must be left standing.
TEST_F(WriteSafety, ListingsAndMessageFilesReplaceALinkAndNeverAFolder) {
    const fs::path victim = dir / "victim.txt";
    ASSERT_TRUE(port::WriteFileBytes(victim, "not a listing"));
    ASSERT_TRUE(port::WriteFileBytes(dir / "x.bas", kProcess));
    ASSERT_TRUE(port::WriteFileBytes(dir / "xl.bas", kMiboLibrary));
    g_ExtendedOutput = 1;
    const struct {
        BuildKind kind;
        int processor;
        const char* source;
        std::vector<const char*> listings;
    } builds[] = {
        {BuildKind::MakeBinFile, 21062, "x.bas", {"ORVEL.opt"}},
        {BuildKind::MakeBinFile, 0x9001, "x.bas", {"x.ASM", "ORVEL.opt", "Orvel.Binbefor", "ORVEL.ende"}},
        {BuildKind::MakeLibFile, 0x9001, "xl.bas", {"xl.ASM", "ORVEL.ende"}},
    };
    std::string said, bytes;
    for (const auto& b : builds)
        for (const char* listing : b.listings) {
            SCOPED_TRACE(std::string(b.source) + " " + std::to_string(b.processor) + ": " + listing);
            // The build before this one may have left a real listing here, and a link cannot be
            // created over an existing file. Removing a name that is not there does no harm.
            fs::remove(dir / listing);
            fs::create_symlink(victim, dir / listing);
            EXPECT_TRUE(Build(b.kind, b.processor, b.source, said, 2)) << said;
            ASSERT_TRUE(port::ReadFileBytes(victim, bytes));
            EXPECT_EQ(bytes, "not a listing");
            // Checked apart from the victim's bytes: the build must have put a file of its own at
            // the name, not just left the link alone.
            EXPECT_FALSE(fs::is_symlink(dir / listing));
            ASSERT_TRUE(port::ReadFileBytes(dir / listing, bytes));
            EXPECT_FALSE(bytes.empty());
        }

    // A folder of the message file's name stays, with or without messages.
    fs::create_directory(dir / "x.ERR");
    // The file inside tells a folder that was left alone from one that was deleted and made again.
    ASSERT_TRUE(port::WriteFileBytes(dir / "x.ERR" / "keep", "k"));
    // With nothing reported the message files still have to be dealt with, so the folder is
    // noticed here too. The warning about it becomes a message itself, and so the list is not
    // empty.
    BuildOutput quiet;
    EXPECT_FALSE(quiet.WriteMessageFiles((dir / "x").string()));
    ASSERT_FALSE(quiet.Messages().empty());
    EXPECT_NE(quiet.Messages().back().text.find("x.ERR: it is a folder"), std::string::npos);
    BuildOutput out;
    out.ReportCompileError("new error", "", "x.bas", 3);
    EXPECT_FALSE(out.WriteMessageFiles((dir / "x").string()));
    EXPECT_TRUE(fs::exists(dir / "x.ERR" / "keep"));
    ASSERT_FALSE(out.Messages().empty());
    EXPECT_EQ(out.Messages().back().fileName, (dir / "x.ERR").string());
    EXPECT_NE(out.Messages().back().text.find("folder"), std::string::npos) << out.Messages().back().text;
    // Clears the name, because the loop below puts devices and pipes there.
    fs::remove_all(dir / "x.ERR");

    // A device or a pipe at the message files' names: kept by a build
    // without messages and by one with them, each time with a warning.
    using namespace port::testing;
    for (const Foreign kind : ForeignKinds()) {
        SCOPED_TRACE(ForeignName(kind));
        const bool link = kind == Foreign::LinkToDevice;
        for (const bool messages : {false, true}) {
            ASSERT_TRUE(MakeForeign(kind, dir / "x.ERR"));
            ASSERT_TRUE(MakeForeign(kind, dir / "x.WRN"));
            BuildOutput built;
            if (messages) {
                built.ReportCompileError("new error", "", "x.bas", 3);
                built.ReportCompileWarning("new warning", "", "x.bas", 4);
            }
            // A link to a device is the one kind expected to succeed, and without a warning. For
            // each other kind the call answers false and both names are warned about.
            EXPECT_EQ(built.WriteMessageFiles((dir / "x").string()), link);
            EXPECT_TRUE(ForeignStands(kind, dir / "x.ERR"));
            EXPECT_TRUE(ForeignStands(kind, dir / "x.WRN"));
            std::string warned;
            // Only warnings are collected, so the "new error" reported above cannot be mistaken
            // for one about x.ERR.
            for (const BuildMessage& m : built.Messages())
                if (m.kind == BuildMessage::Warning) warned += m.fileName + ": " + m.text + "\n";
            EXPECT_EQ(warned.find(std::string("x.ERR: it is ") + ForeignName(kind)) != std::string::npos,
                      !link)
                << warned;
            EXPECT_EQ(warned.find(std::string("x.WRN: it is ") + ForeignName(kind)) != std::string::npos,
                      !link)
                << warned;
        }
    }
    // And the build itself, as the command line runs it.
    ASSERT_TRUE(MakeForeign(Foreign::NamedPipe, dir / "x.ERR"));
    // Message files that cannot be written do not make the build fail. A build that simply opened
    // the pipe for writing would wait here for a reader that never comes.
    EXPECT_TRUE(Build(BuildKind::MakeBinFile, 21062, "x.bas", said)) << said;
    EXPECT_TRUE(ForeignStands(Foreign::NamedPipe, dir / "x.ERR"));
}

// The image and the library under an /A name on another file system (an
// output folder on another disk): written beside their final name and
// renamed there, nothing left beside the source. A folder of the output's
// name stays as it is, with nothing written beside the source either.
TEST_F(WriteSafety, OutputNamesOnAnotherFileSystemAndOutputsThatAreFolders) {
    ASSERT_TRUE(port::WriteFileBytes(dir / "x.bas", kProcess));
    ASSERT_TRUE(port::WriteFileBytes(dir / "xl.bas", kSharcLibrary));
    ASSERT_TRUE(port::WriteFileBytes(dir / "ml.bas", kMiboLibrary));
    const struct {
        BuildKind kind;
        int processor;
        const char* source;
        const char* extension;
    } builds[] = {
        {BuildKind::MakeBinFile, 21062, "x.bas", ".T91"},
        {BuildKind::MakeLibFile, 21062, "xl.bas", ".LI9"},
        {BuildKind::MakeBinFile, 0x9001, "x.bas", ".TTI"},
        {BuildKind::MakeLibFile, 0x9001, "ml.bas", ".LIT"},
    };
    // Beside the source only the source and its messages remain.
    const auto onlySources = [&] {
        // Looks at the top level of the test folder alone. Folders pass, because the loop below
        // puts one at the output's name, but a temporary file or a listing is reported by name.
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            const std::string extension = entry.path().extension().string();
            EXPECT_TRUE(name == "x.bas" || name == "xl.bas" || name == "ml.bas" || extension == ".ERR" ||
                        extension == ".WRN" || entry.is_directory())
                << name;
        }
    };
    std::string said;
    for (const auto& b : builds) {
        SCOPED_TRACE(std::string(b.source) + " " + std::to_string(b.processor));
        // The output takes the source's name with the family's extension, so x.bas gives x.T91 for
        // 21062 and x.TTI for 0x9001.
        const fs::path output = dir / (fs::path(b.source).stem().string() + b.extension);
        // The inner folder keeps the outer one from being empty; an empty one could be removed or
        // replaced without any trace in the check below.
        fs::create_directories(output / "inside");
        EXPECT_FALSE(Build(b.kind, b.processor, b.source, said));
        EXPECT_NE(said.find(output.filename().string()), std::string::npos) << said;
        EXPECT_TRUE(fs::is_directory(output / "inside"));
        onlySources();
        fs::remove_all(output);
    }

    // What a killed save left beside the source goes with the next build,
    // silently unless it was newer than the source.
    for (const int age : {-60, 60}) {
        // The leftover carries the source's full name between a dot and a random-looking ending;
        // the library's leftover further down is named the same way.
        const fs::path temp = dir / ".x.bas.k9Lm2P";
        ASSERT_TRUE(port::WriteFileBytes(temp, "half a source"));
        // Sets the copy's time relative to the source: -60 makes it a minute older, 60 a minute
        // newer. It is deleted both times, but only the newer one, which may hold unsaved work, is
        // mentioned in the messages.
        fs::last_write_time(temp, fs::last_write_time(dir / "x.bas") + std::chrono::seconds(age));
        EXPECT_TRUE(Build(BuildKind::MakeBinFile, 21062, "x.bas", said)) << said;
        EXPECT_FALSE(fs::exists(temp)) << age;
        EXPECT_EQ(said.find("unfinished copy newer than the file") != std::string::npos, age > 0) << said;
        // The image has to go again, since onlySources would report it further down.
        fs::remove(dir / "x.T91");
    }

    // What a killed build left beside its library goes with the next build.
    ASSERT_TRUE(port::WriteFileBytes(dir / ".ml.LIT.q7Rt2x", "half a library"));
    EXPECT_TRUE(Build(BuildKind::MakeLibFile, 0x9001, "ml.bas", said)) << said;
    EXPECT_FALSE(fs::exists(dir / ".ml.LIT.q7Rt2x"));
    fs::remove(dir / "ml.LIT");

    char tmpl[] = "/dev/shm/tarvo-write-safety-XXXXXX";
    struct stat here {
    }, there{};
    // Skipping returns from the test at once, but all the checks above have already run by then.
    if (!fs::is_directory("/dev/shm") || !mkdtemp(tmpl)) GTEST_SKIP() << "no second file system";
    const fs::path other = tmpl;
    // Equal device numbers mean a single file system. A rename between the two folders would then
    // work as usual, and the builds below would prove nothing.
    if (::stat(dir.c_str(), &here) != 0 || ::stat(other.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev) {
        // TearDown knows nothing of this second folder, so it is removed by hand before the skip
        // and again at the end of the test.
        fs::remove_all(other);
        GTEST_SKIP() << "/dev/shm is on the test folder's file system";
    }
    for (const auto& b : builds) {
        SCOPED_TRACE(std::string(b.source) + " " + std::to_string(b.processor));
        // The name is passed without an extension and the build adds its own: OUT becomes OUT.T91,
        // OUT.LI9, OUT.TTI or OUT.LIT. A failure is noted without leaving the test, so the folder
        // is still cleared below.
        EXPECT_TRUE(Build(b.kind, b.processor, b.source, said, 0, (other / "OUT").string())) << said;
        EXPECT_TRUE(fs::is_regular_file(other / (std::string("OUT") + b.extension))) << said;
        onlySources();
    }
    fs::remove_all(other);
}

} // namespace
