#include "settings.h"

#include "port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A private XDG_CONFIG_HOME and XDG_CONFIG_DIRS for each test.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tarvo-settings-XXXXXX";
        root = mkdtemp(tmpl);
        setenv("XDG_CONFIG_HOME", (root / "home").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", ("relative:" + (root / "etc").string() + ":/etc/xdg").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(SettingsTest, ProfileFilesFollowXdgAndTheRegistryShape) {
    EXPECT_EQ(settings::UserProfileFile(), root / "home" / "Brenholt Meßtechnik GmbH" / "Tarvo.conf");
    EXPECT_EQ(settings::UserProfileFile("Tarvo\\Mibo"),
              root / "home" / "Brenholt Meßtechnik GmbH" / "Tarvo" / "Mibo.conf");
    // A relative entry of XDG_CONFIG_DIRS is skipped.
    EXPECT_EQ(settings::MachineFile(), root / "etc" / "Brenholt Meßtechnik GmbH" / "Tarvo.conf");

    settings::KeyLocation loc;
    ASSERT_TRUE(settings::LocateKey("SOFTWARE\\Brenholt Meßtechnik GmbH\\Tarvo\\Directory", true, loc));
    EXPECT_EQ(loc.file, settings::MachineFile());
    EXPECT_EQ(loc.section, "Directory");
    ASSERT_TRUE(settings::LocateKey("Software\\Brenholt Meßtechnik GmbH\\Tarvo", false, loc));
    EXPECT_EQ(loc.file, settings::UserProfileFile());
    EXPECT_FALSE(settings::LocateKey("Hardware\\x\\y", false, loc));

    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(settings::UserConfigDir(), fs::path("/home/someone/.config"));
    unsetenv("XDG_CONFIG_DIRS");
    EXPECT_EQ(settings::MachineConfigDir(), fs::path("/etc/xdg"));
}

TEST_F(SettingsTest, ValuesRoundTripThroughTheFile) {
    const fs::path file = settings::UserProfileFile();
    {
        settings::Settings s(file);
        EXPECT_EQ(s.GetInt("Addressen", "Linkaddresse", 336), 336); // missing: default
        ASSERT_TRUE(s.WriteInt("Addressen", "Linkaddresse", 0x150));
        ASSERT_TRUE(s.WriteInt("Option", "Tabesize", -4));
        ASSERT_TRUE(s.WriteString("Directory", "LIB", "/opt/tarvo/lib/"));
        ASSERT_TRUE(s.WriteString("Directory", "BTL", "  C:\\Tarvo\\ \"q\" "));
        // One line cannot hold a line break: refused, nothing changes.
        EXPECT_FALSE(s.WriteString("Directory", "BTL", "a\nb"));
        EXPECT_FALSE(s.WriteString("Directory", "[x", "b]"));
        EXPECT_FALSE(s.WriteString("Two\nLines", "x", "1"));
        EXPECT_EQ(s.GetString("Directory", "BTL", ""), "  C:\\Tarvo\\ \"q\" ");
        ASSERT_TRUE(s.WriteString("Option", "Language", "1")); // replaces, keeps the section together
        ASSERT_TRUE(s.WriteString("ETC", "USER", ""));
    }
    settings::Settings r(file);
    EXPECT_EQ(r.GetInt("addressen", "LINKADDRESSE", 0), 336); // names without case
    EXPECT_EQ(r.GetInt("Option", "Tabesize", 2), -4);
    EXPECT_EQ(r.GetInt("Option", "Language", 0), 1);
    EXPECT_EQ(r.GetString("Directory", "LIB", ""), "/opt/tarvo/lib/");
    EXPECT_EQ(r.GetString("Directory", "BTL", ""), "  C:\\Tarvo\\ \"q\" ");
    EXPECT_TRUE(r.Has("ETC", "USER"));
    EXPECT_EQ(r.GetString("ETC", "USER", "Normal"), "");
    EXPECT_EQ(r.GetString("ETC", "NONOPS", "Normal"), "Normal");

    std::string text;
    ASSERT_TRUE(port::ReadFileBytes(file, text));
    EXPECT_EQ(text.find("[Option]"), text.rfind("[Option]"));
    EXPECT_NE(text.find("[Option]\nTabesize=-4\nLanguage=1\n"), std::string::npos);

    ASSERT_TRUE(r.Remove("Option", "Tabesize"));
    EXPECT_FALSE(settings::Settings(file).Has("Option", "Tabesize"));
}

TEST_F(SettingsTest, HandEditedFilesAreReadAndKept) {
    const fs::path file = root / "hand.conf";
    ASSERT_TRUE(port::WriteFileBytes(file, "; kept comment\r\n"
                                           "[Prozessor]\r\n"
                                           "  Prozessor = 5  \r\n"
                                           "IBOARDSIZE=1000000\r\n"
                                           "TarvoSystem=lots\r\n"
                                           "TarvoSorel=\r\n"
                                           "garbage line\r\n"
                                           "[Color]\r\n"
                                           "Color1=32768\r\n"));
    settings::Settings s(file);
    EXPECT_EQ(s.GetInt("Prozessor", "Prozessor", 8), 5);
    EXPECT_EQ(s.GetString("Prozessor", "IBOARDSIZE", ""), "1000000");
    EXPECT_EQ(s.GetInt("Prozessor", "TarvoSystem", 2000), 2000); // not a number
    EXPECT_EQ(s.GetInt("Prozessor", "TarvoSorel", 7), 7);
    EXPECT_EQ(s.GetInt("Color", "Color1", 0), 0x8000);
    ASSERT_TRUE(s.WriteInt("Prozessor", "TarvoSorel", 1));
    std::string text;
    ASSERT_TRUE(port::ReadFileBytes(file, text));
    EXPECT_NE(text.find("; kept comment\r\n"), std::string::npos);
    EXPECT_NE(text.find("garbage line\r\n"), std::string::npos);
    EXPECT_NE(text.find("TarvoSorel=1\r\n"), std::string::npos);
}

TEST_F(SettingsTest, LinesTheProgramDidNotChangeStayByteForByte) {
    const fs::path file = root / "kept.conf";
    // A bracket in a quoted value, a Windows path with backslashes, blanks
    // around "=", mixed line ends and no line end after the last line.
    const std::string before = "[ETC]\r\n"
                               "[a=\"b]\"\n"
                               "Path=\"C:\\new\\btl\"\r\n"
                               "  Spaced = 1  \n"
                               "Later=kept\r\n"
                               "[Option]\n"
                               "Last=x";
    ASSERT_TRUE(port::WriteFileBytes(file, before));
    settings::Settings s(file);
    EXPECT_EQ(s.GetString("ETC", "[a", ""), "b]");
    EXPECT_EQ(s.GetString("ETC", "Path", ""), "C:\\new\\btl");
    EXPECT_EQ(s.GetString("ETC", "Later", ""), "kept");
    // Writing the value it already has keeps the whole file.
    ASSERT_TRUE(s.WriteString("Option", "Last", "x"));
    std::string text;
    ASSERT_TRUE(port::ReadFileBytes(file, text));
    EXPECT_EQ(text, before);
    // An unrelated write changes only its own line and adds the new one.
    ASSERT_TRUE(s.WriteInt("ETC", "Spaced", 2));
    ASSERT_TRUE(s.WriteString("Option", "New", "n"));
    ASSERT_TRUE(port::ReadFileBytes(file, text));
    EXPECT_EQ(text, "[ETC]\r\n"
                    "[a=\"b]\"\n"
                    "Path=\"C:\\new\\btl\"\r\n"
                    "Spaced=2\n"
                    "Later=kept\r\n"
                    "[Option]\n"
                    "Last=x\r\n"
                    "New=n\r\n");
    settings::Settings again(file);
    EXPECT_EQ(again.GetString("ETC", "[a", ""), "b]");
    EXPECT_EQ(again.GetString("ETC", "Path", ""), "C:\\new\\btl");
    EXPECT_EQ(again.GetString("ETC", "Later", ""), "kept");
    EXPECT_EQ(again.GetInt("ETC", "Spaced", 0), 2);

    // A carriage return alone at the very end is kept, and what follows starts a line of its own.
    ASSERT_TRUE(port::WriteFileBytes(file, "[ETC]\nA=1\n\r"));
    settings::Settings cr(file);
    ASSERT_TRUE(cr.WriteString("Other", "B", "2"));
    ASSERT_TRUE(port::ReadFileBytes(file, text));
    EXPECT_EQ(text.substr(0, 12), "[ETC]\nA=1\n\r\n");
    EXPECT_EQ(settings::Settings(file).GetString("Other", "B", ""), "2");
    // In a CRLF file too: the CR completes to CR LF instead of gaining a second CR.
    ASSERT_TRUE(port::WriteFileBytes(file, "\r\n\t\r"));
    ASSERT_TRUE(settings::Settings(file).WriteString("Option", "Language", "1"));
    ASSERT_TRUE(port::ReadFileBytes(file, text));
    EXPECT_EQ(text.substr(0, 5), "\r\n\t\r\n");
}

// The profile is written as every file is: a link in its place is replaced
// by the new file, and what the link named keeps its bytes.
TEST_F(SettingsTest, AProfileThatIsALinkIsReplacedNotWrittenThrough) {
    const fs::path file = settings::UserProfileFile(), elsewhere = root / "elsewhere.conf";
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(port::WriteFileBytes(elsewhere, "[Option]\nTabesize=4\n"));
    fs::create_symlink(elsewhere, file);
    settings::Settings profile(file);
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.GetInt("Option", "Tabesize", 0), 4);
    ASSERT_TRUE(profile.WriteInt("Option", "Tabesize", 8));
    EXPECT_FALSE(fs::is_symlink(file));
    std::string bytes;
    ASSERT_TRUE(port::ReadFileBytes(file, bytes));
    EXPECT_EQ(bytes, "[Option]\nTabesize=8\n");
    ASSERT_TRUE(port::ReadFileBytes(elsewhere, bytes));
    EXPECT_EQ(bytes, "[Option]\nTabesize=4\n");
}

TEST_F(SettingsTest, MachineWideValuesAndUnwritablePlaces) {
    const fs::path machine = settings::MachineFile();
    fs::create_directories(machine.parent_path());
    ASSERT_TRUE(port::WriteFileBytes(machine, "[Directory]\nBTL=/opt/tarvo/btl/\nINCLUDE=/opt/tarvo/inc/\n"));
    const std::string key = "SOFTWARE\\Brenholt Meßtechnik GmbH\\Tarvo\\Directory";
    EXPECT_EQ(settings::ReadMachineString(key, "btl").value_or("?"), "/opt/tarvo/btl/");
    EXPECT_FALSE(settings::ReadMachineString(key, "LIB").has_value());
    EXPECT_FALSE(settings::ReadMachineString("SOFTWARE\\Brenholt Meßtechnik GmbH\\Tarvo\\Missing", "BTL"));

    // A profile below a plain file cannot be written: the write says so and
    // the value stays in memory.
    settings::Settings bad(machine / "sub.conf");
    EXPECT_FALSE(bad.WriteInt("Option", "Tabesize", 3));
    EXPECT_EQ(bad.GetInt("Option", "Tabesize", 2), 3);
}

} // namespace
