/*
 * Checks how profile files, environment variables and command line arguments turn into the
 * program's global variables and an opened document. The fixture gives each test a fresh temporary
 * directory and a known locale. The settings tests write keys, call LoadSettingsIntoGlobals and
 * compare the globals. Those globals outlive a single test, so a test that depends on one has to
 * set it or load the settings first.
 */
#include "reserved_words.h"
#include "startup.h"

#include "ide_globals.h"
#include "port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// SetUp rewrites the environment before each test, so a LANG value that one test leaves behind
// does not reach the next.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so the name has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/tarvo-startup-XXXXXX";
        root = mkdtemp(tmpl);
        setenv("XDG_CONFIG_HOME", (root / "home").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (root / "etc").c_str(), 1);
        // LC_ALL and LC_MESSAGES outrank LANG in the locale lookup; left over from the calling
        // shell, they would hide the LANG set below.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", "en_US.UTF-8", 1);
    }
    void TearDown() override { fs::remove_all(root); }
    settings::Settings Profile() { return settings::Settings(settings::UserProfileFile()); }
    fs::path root;
};

TEST_F(StartupTest, FreshProfileDefaults) {
    // Nothing has been written to the new directory yet, so the values below are the defaults.
    LoadSettingsIntoGlobals(Profile(), false);
    EXPECT_EQ(g_ProcessorCode, 21062);
    EXPECT_EQ(g_DeviceNumber, 336);
    EXPECT_EQ(g_RememberDeviceNumber, 1);
    EXPECT_EQ(g_SystemModel, 2000);
    EXPECT_EQ(g_TarvoSorelFlag, 0);
    EXPECT_EQ(g_BoardMemorySize, 1000000);
    EXPECT_EQ(g_TabSize, 2);
    EXPECT_EQ(g_SyntaxColoring, 1);
    EXPECT_EQ(g_SyntaxColors[1], 0x8000);
    EXPECT_EQ(g_SyntaxBold[3], 1);
    EXPECT_EQ(g_DebugMode, 0);
    EXPECT_EQ(g_Autostart, 0);
    EXPECT_EQ(g_ExtendedOutput, 0);
    EXPECT_EQ(g_SpecialUserMode, 0);
    EXPECT_EQ(g_LanguageEnglish, 1);
    // No LIB setting: the lib folder beside the program.
    EXPECT_EQ(g_LibraryDirectory,
              (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "lib").string() + "/");
    // Without any setting the boot files are found beside the program.
    EXPECT_EQ(g_BootLoaderDirectory, DefaultBootDirectory() + "/");
    EXPECT_TRUE(fs::exists(g_BootLoaderDirectory + "Tarvo9.BTL")) << g_BootLoaderDirectory;
    // The same profile with the second argument true: syntax coloring goes from its default 1 to
    // 0.
    LoadSettingsIntoGlobals(Profile(), true);
    EXPECT_EQ(g_SyntaxColoring, 0);
}

TEST_F(StartupTest, LegacyProcessorIndexes) {
    // Stored values 0 to 8 are list indexes and map to a code, while 12, -3 and 199 fall back to
    // 800. From 200 on the value is itself the code. Index 7 gives 21065 only with T9I enabled,
    // otherwise 800.
    struct Case {
        int stored;
        bool t9;
        int code;
    } cases[] = {{0, false, 800},   {1, false, 400},    {2, false, 200},      {3, false, 450},
                 {4, false, 21062}, {5, false, 21160},  {6, false, 0x6000},   {7, true, 21065},
                 {7, false, 800},   {8, false, 0x9001}, {12, false, 800},     {-3, false, 800},
                 {199, false, 800}, {200, false, 200},  {36865, false, 36865}};
    for (const Case& c : cases) {
        settings::Settings p = Profile();
        p.WriteInt("Prozessor", "Prozessor", c.stored);
        // The off case writes "enabled" in lower case, which also pins that only the exact
        // spelling "Enabled" switches T9I on.
        p.WriteString("ETC", "T9I", c.t9 ? "Enabled" : "enabled");
        LoadSettingsIntoGlobals(p, false);
        EXPECT_EQ(g_ProcessorCode, c.code) << c.stored;
        EXPECT_EQ(MapProcessorSetting(c.stored, c.t9), c.code);
    }
}

TEST_F(StartupTest, StoredValuesAndMachineDirectories) {
    const fs::path machine = settings::MachineFile();
    fs::create_directories(machine.parent_path());
    // BTL and INCLUDE stand only in the machine file and are taken from there; LIB is also in the
    // user profile, which wins. BTL gains its missing slash, INCLUDE does not get a second one.
    ASSERT_TRUE(port::WriteFileBytes(machine,
                                     "[Directory]\nBTL=/opt/tarvo/btl\nINCLUDE=/opt/tarvo/inc/\nLIB=/lib\n"));
    settings::Settings p = Profile();
    p.WriteInt("Option", "Remember_devicno", 0);
    p.WriteInt("Addressen", "Linkaddresse", 400);
    p.WriteInt("Option", "Save_Compil", 5);
    // The number ends at the first character that is no digit, so this reads as 400000.
    p.WriteString("Prozessor", "IBOARDSIZE", "400000xyz");
    p.WriteString("ETC", "USER", kSpecialUserWord);
    p.WriteString("ETC", "NONOPS", "Enabled");
    // The trailing blanks go, and the final backslash counts as a separator, so no slash is
    // appended.
    p.WriteString("Directory", "LIB", "C:\\Tarvo\\Lib\\  ");
    p.WriteInt("Option", "Language", 0);
    LoadSettingsIntoGlobals(p, false);
    EXPECT_EQ(g_DeviceNumber, 0); // Remember_devicno 0 wins over Linkaddresse
    EXPECT_EQ(g_DebugMode, 1);    // exactly 0 or 1
    EXPECT_EQ(g_BoardMemorySize, 400000);
    EXPECT_EQ(g_SpecialUserMode, 1);
    EXPECT_EQ(g_NoNopsCommand, 1);
    EXPECT_EQ(g_LanguageEnglish, 0);
    EXPECT_EQ(g_BootLoaderDirectory, "/opt/tarvo/btl/");
    EXPECT_EQ(g_IncludeDirectory, "/opt/tarvo/inc/");
    EXPECT_EQ(g_LibraryDirectory, "C:\\Tarvo\\Lib\\");
}

TEST_F(StartupTest, LanguageFollowsTheLocale) {
    for (const char* german : {"de_DE.UTF-8", "de_CH", "de_AT.ISO-8859-1"}) {
        setenv("LANG", german, 1);
        EXPECT_EQ(DefaultLanguageEnglish(), 0) << german;
    }
    // de_LU shows that the country counts as well as the language.
    for (const char* other : {"de_LU.UTF-8", "en_GB", "C", "fr_FR"}) {
        setenv("LANG", other, 1);
        EXPECT_EQ(DefaultLanguageEnglish(), 1) << other;
    }
    setenv("LANG", "en_US", 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(DefaultLanguageEnglish(), 0);
    unsetenv("LC_ALL");
}

TEST_F(StartupTest, DocumentSwitchesAndCaseInsensitiveName) {
    ASSERT_TRUE(port::WriteFileBytes(root / "prog.bas", "END\r\n"));
    // The argument has upper case and no extension: parsing yields PROG.BAS, and opening then
    // finds prog.bas on the disk.
    StartupOptions o = ParseCommandLine({(root / "PROG").string(), "/O2", "/TRACE+"});
    ASSERT_EQ(o.file, (root / "PROG.BAS").string());
    SourceDocument doc;
    std::string error;
    // Set explicitly because StoredValuesAndMachineDirectories leaves this global at 1.
    g_SpecialUserMode = 0;
    ASSERT_TRUE(OpenStartupDocument(o, doc, error)) << error;
    EXPECT_EQ(doc.path, (root / "prog.bas").string());
    EXPECT_EQ(doc.process.optLevel, 1); // /O2 needs the special user mode
    EXPECT_EQ(doc.trace.enabled, 1);
    g_SpecialUserMode = 1;
    ASSERT_TRUE(OpenStartupDocument(o, doc, error));
    EXPECT_EQ(doc.process.optLevel, 2);
    g_SpecialUserMode = 0;
    EXPECT_FALSE(OpenStartupDocument(ParseCommandLine({(root / "none").string()}), doc, error));
}

TEST_F(StartupTest, ReservedWords) {
    FillReservedWords();
    EXPECT_TRUE(g_ReservedWords.count("REM"));
    EXPECT_TRUE(g_ReservedWords.count("SELECTCASE"));
    // The set holds upper-case words, so a word must be upper-cased before it is looked up.
    EXPECT_FALSE(g_ReservedWords.count("rem"));
}

} // namespace
