/*
 * Checks the launcher's machine services against real files, processes and locks. Tests that need
 * a disk derive from MachineTest, which gives each one a new temporary folder and removes it
 * afterwards, so no hive or lock file carries over. The others pass plain text to the pattern,
 * command-line and .desktop readers. The last test runs the fuzzer's round over its stored seeds,
 * so those inputs are also tried in an ordinary test run.
 */
#include "installer.h"

#include "desktop_fuzz.h"

#include "port.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using installer::Hive;

namespace {

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tarvo-installer-XXXXXX";
        // The folder starts empty, so a Registry on it has no hive files until a test writes a
        // value.
        root = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(root); }
    // Makes missing parent folders first; the default content serves tests that look only at
    // names. Binary mode writes the bytes unchanged.
    void Touch(const fs::path& p, const std::string& bytes = "x") {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    fs::path root;
};

TEST_F(MachineTest, KeysOpenOnlyWhenTheyExistUnlessCreated) {
    installer::Registry reg(root);
    const char* key = "\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
    EXPECT_FALSE(reg.KeyExists(Hive::CurrentUser, key));
    EXPECT_FALSE(reg.OpenKey(Hive::CurrentUser, key, false));
    auto created = reg.OpenKey(Hive::CurrentUser, key, true);
    ASSERT_TRUE(created);
    // Opening with create is not enough for KeyExists: the section header reaches the file with
    // this first write.
    ASSERT_TRUE(created->WriteString("TarvoSetup", "\"/cd/tarvosetup\""));
    // Without the leading "\" and in another case it is the same key.
    EXPECT_TRUE(reg.KeyExists(Hive::CurrentUser, "software\\microsoft\\windows\\currentversion\\runonce"));
    // Each hive has its own file, so the same path under another hive stays unknown.
    EXPECT_FALSE(reg.KeyExists(Hive::LocalMachine, key));
    auto opened = reg.OpenKey(Hive::CurrentUser, key, false);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->ReadString("tarvosetup").value_or("?"), "\"/cd/tarvosetup\"");
    // A key stays when its last value goes, as in the registry.
    EXPECT_TRUE(opened->DeleteValue("TarvoSetup"));
    EXPECT_FALSE(opened->HasValue("TarvoSetup"));
    EXPECT_TRUE(reg.KeyExists(Hive::CurrentUser, key));
}

TEST_F(MachineTest, ValuesKeepQuotesAndReadAsNumbersOnlyWhenTheyAreNumbers) {
    installer::Registry reg(root);
    auto key = reg.OpenKey(Hive::LocalMachine, "Software\\Policies\\Microsoft\\Windows\\Installer", true);
    ASSERT_TRUE(key);
    for (std::string v : {"\"\"", "\"iwearucmpv\"", "", " blank ", "a\\b"}) {
        ASSERT_TRUE(key->WriteString("Logging", v));
        // A newly opened key has its own settings object, so the quotes, blanks and backslashes
        // must survive the way through the file.
        auto again =
            reg.OpenKey(Hive::LocalMachine, "Software\\Policies\\Microsoft\\Windows\\Installer", false);
        EXPECT_EQ(again->ReadString("Logging").value_or("?"), v);
    }
    struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"1", 1}, {"0", 0}, {"-3", -3}, {"1x", std::nullopt}, {"", std::nullopt}, {"one", std::nullopt}};
    for (const auto& c : cases) {
        key->WriteString("Install", c.text);
        EXPECT_EQ(key->ReadInt("Install"), c.value) << c.text;
    }
    EXPECT_TRUE(key->WriteString(installer::kDefaultValue, "\"/usr/bin/browser\" %1"));
    EXPECT_EQ(key->ReadString("@").value_or("?"), "\"/usr/bin/browser\" %1");
}

TEST_F(MachineTest, FileListsAreOrdinaryVisibleFilesInByteOrder) {
    for (const char* n :
         {"TarvoB.exe", "tarvoa.EXE", "TarvoA.exe", ".TarvoHidden.exe", "Other.exe", "Tarvo.txt"})
        Touch(root / n);
    // Its name fits the pattern, but a folder is not an ordinary file; the dangling link below
    // must be left out for the same reason.
    fs::create_directories(root / "TarvoDir.exe");
    symlink("/nonexistent", (root / "TarvoLink.exe").c_str());
    // Upper-case letters come before lower-case ones in byte order, so "tarvoa.EXE" is last
    // although its name would sort first without case.
    EXPECT_EQ(installer::ListFiles(root, "Tarvo*.exe"),
              (std::vector<std::string>{"TarvoA.exe", "TarvoB.exe", "tarvoa.EXE"}));
    EXPECT_EQ(installer::ListFiles(root, "Tarvo*.exe", false),
              (std::vector<std::string>{"TarvoA.exe", "TarvoB.exe"}));
    EXPECT_TRUE(installer::ListFiles(root / "missing", "*").empty());
}

TEST(Patterns, MatchLikeWindowsWildcards) {
    // "Tarvo.exe.bak" contains a full match but has text left over, so it must fail. "aXbXc" makes
    // both stars take a character, and "ac" shows that "?" needs one.
    struct {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"Features_eng.pdf", "*eng.pdf", true},
        {"FEATURES_ENG.PDF", "*eng.pdf", true},
        {"Features_ger.pdf", "*eng.pdf", false},
        {"eng.pdf", "*eng.pdf", true},
        {"Tarvo.exe", "Tarvo*.exe", true},
        {"Tarvo.exe.bak", "Tarvo*.exe", false},
        {"aXbXc", "a*b*c", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(installer::MatchPattern(c.name, c.pattern, true), c.match) << c.name << " " << c.pattern;
}

TEST(CommandLines, SplitAtBlanksOutsideQuotes) {
    using V = std::vector<std::string>;
    EXPECT_EQ(installer::SplitCommandLine("\"/cd dir/Setup/Tarvo.exe\""), V{"/cd dir/Setup/Tarvo.exe"});
    // Runs of blanks make no empty tokens, and the quoted blank stays inside its token.
    EXPECT_EQ(installer::SplitCommandLine("  prog a \"b c\"  d"), (V{"prog", "a", "b c", "d"}));
    EXPECT_TRUE(installer::SplitCommandLine("   ").empty());
}

TEST_F(MachineTest, OnlyExecutableFilesStart) {
    pid_t pid;
    EXPECT_FALSE(installer::SpawnProcess({(root / "missing").string()}, pid));
    // The file is created without execute permission, so it is refused in spite of its script
    // line.
    Touch(root / "plain", "#!/bin/sh\n");
    EXPECT_FALSE(installer::SpawnProcess({(root / "plain").string()}, pid));
    // A folder has execute permission but is not a program, so only the file type check can refuse
    // it.
    EXPECT_FALSE(installer::SpawnProcess({root.string()}, pid));
    ASSERT_TRUE(installer::SpawnProcess({"/bin/sh", "-c", "exit 7"}, pid));
    int status = 0;
    // SpawnProcess leaves the child to its caller, so the test collects it here; exit code 7 shows
    // that the arguments arrived.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST_F(MachineTest, OneLauncherPerLogin) {
    // Points the lock file into the test's folder, away from a launcher really running in this
    // login.
    setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    {
        // Two objects in one process are enough, because flock ties the lock to each separate
        // opening of the file and not to the process.
        installer::InstanceLock first, second;
        EXPECT_TRUE(first.Acquire());
        EXPECT_FALSE(second.Acquire());
    }
    // The block's end destroyed the holder, so the lock must be free again although its file still
    // exists.
    installer::InstanceLock again;
    EXPECT_TRUE(again.Acquire());
}

TEST(Desktop, ExecLineGivesTheProgram) {
    EXPECT_EQ(installer::ExecProgram("[Desktop Entry]\nName=V\nExec=\"/opt/my viewer/v\" %f\n"),
              "/opt/my viewer/v");
    // The Exec line of the action group and the TryExec line must both be passed over, and blanks
    // around "=" are allowed.
    EXPECT_EQ(installer::ExecProgram(
                  "[Desktop Action x]\nExec=/bin/no\n[Desktop Entry]\nTryExec=/bin/no\nExec = /bin/yes %U\n"),
              "/bin/yes");
    EXPECT_EQ(installer::ExecProgram("[Desktop Entry]\nName=V\n"), "");
}

// The fuzzer's seeds, and a few hostile inputs, read without harm.
TEST(Fuzz, SeedsReadWithoutHarm) {
    // TARVO_TEST_DATA must be set before this runs, since a path cannot be built from a null
    // pointer.
    const fs::path seeds = fs::path(std::getenv("TARVO_TEST_DATA")) / "fuzz";
    int n = 0;
    for (const auto& entry : fs::directory_iterator(seeds)) {
        std::string bytes;
        ASSERT_TRUE(port::ReadFileBytes(entry.path(), bytes));
        EXPECT_TRUE(installer::FuzzDesktopOnce(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
            << entry.path();
        ++n;
    }
    // Without this count an empty seed folder would let the test pass with nothing read.
    EXPECT_GE(n, 2);
    // The length 5 is given because the text starts with zero bytes, where a plain C string would
    // end. The three quotes leave one unclosed, and the long run of stars is a name full of
    // characters that are wildcards in a pattern.
    for (std::string odd :
         {std::string(), std::string("\0\0*?[", 5), std::string(4000, '*') + "x", std::string("\"\"\"")})
        EXPECT_TRUE(installer::FuzzDesktopOnce(reinterpret_cast<const uint8_t*>(odd.data()), odd.size()));
}

} // namespace
