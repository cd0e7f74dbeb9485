/*
 * The launcher's logic runs here against a temporary folder that plays the whole machine, holding
 * its files as well as its registry. A fake platform and a fake host record message boxes, started
 * programs and window actions instead of carrying them out. The first fixture makes and removes
 * the folder; the second builds on it with a CD folder and a menu that has already been through
 * FormCreate. Because the menu refers to the fixture's fakes, a test can change their answers
 * between two clicks.
 */
#include "foreign_files.h"
#include "launcher.h"

#include "fake_platform.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;
using installer::Hive;

namespace {

// A file that cannot be opened reads as "", so a missing file and an empty one look the same here.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/tarvo-setup-XXXXXX";
        root = mkdtemp(tmpl);
        // Both paths are only named here, not created, so that a test can start from an empty
        // machine. They have to agree with the folders the launcher derives from the same root.
        win = root / "Windows";
        sys = win / "system32";
    }
    // The registry lives below the root too, so its keys go with the folder and no test sees
    // another's values.
    void TearDown() override { fs::remove_all(root); }
    // Creates the folders on the way and replaces any earlier content, so tests need not prepare
    // the tree first.
    void Touch(const fs::path& p, const std::string& bytes = "x") {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Passing true creates the key if needed. The write is seen by a Registry opened later on the
    // same root, which is how the tests set values up for the launcher.
    installer::RegKey Key(Hive hive, const char* path) {
        return *installer::Registry(root).OpenKey(hive, path, true);
    }
    fs::path root, win, sys;
};

TEST(CommandWords, OnlyTheExactWordInAnyCase) {
    // "CLEANUP" guards against matching only the beginning of the word, and "other CLEAN" against
    // looking beyond the first parameter.
    struct {
        std::vector<const char*> argv;
        setup::CommandWord word;
    } cases[] = {
        {{"tarvosetup"}, setup::CommandWord::None},
        {{"tarvosetup", "clean"}, setup::CommandWord::Clean},
        {{"tarvosetup", "CLEAN", "more", "words"}, setup::CommandWord::Clean},
        {{"tarvosetup", "restore"}, setup::CommandWord::Restore},
        {{"tarvosetup", "CLEANUP"}, setup::CommandWord::None},
        {{"tarvosetup", "other", "CLEAN"}, setup::CommandWord::None},
    };
    // These arrays have no closing null pointer, unlike a real argv, so the parser must go by the
    // count alone.
    for (const auto& c : cases)
        EXPECT_EQ(setup::ParseCommandWord(int(c.argv.size()), c.argv.data()), c.word) << c.argv.size();
    EXPECT_EQ(setup::SavedCopyName("/tarvo32.dll"), "/tarvo32.DLX");
    // Only the part after the last dot is replaced; the earlier dot stays in the name.
    EXPECT_EQ(setup::SavedCopyName("/a.b.dll"), "/a.b.DLX");
}

TEST_F(MachineTest, CleanMovesTheWindowsCopyAndDropsTheSystemCopyAndCounters) {
    // The two copies differ in content, so the saved file shows which of them was kept.
    Touch(win / "tarvo32.dll", "windows copy");
    Touch(sys / "tarvo32.dll", "system copy");
    // This file is in the system folder alone: it has to be deleted, yet no saved copy of it may
    // appear.
    Touch(sys / "Sorbel.dll", "system only");
    const std::string w = win.string();
    auto shared = Key(Hive::LocalMachine, setup::kSharedDllsKey);
    shared.WriteString(w + "/tarvo32.dll", "1");
    shared.WriteString(w + "/system32/drivers/tarvo.sys", "2");
    // A counter of a file that is not the driver's, which has to survive the cleaning.
    shared.WriteString(w + "/other.dll", "3");

    setup::Clean(root);
    EXPECT_FALSE(fs::exists(sys / "tarvo32.dll"));
    EXPECT_FALSE(fs::exists(sys / "Sorbel.dll"));
    EXPECT_FALSE(fs::exists(win / "tarvo32.dll"));
    EXPECT_EQ(Read(win / "Tarvosave" / "tarvo32.DLX"), "windows copy");
    EXPECT_FALSE(fs::exists(win / "Tarvosave" / "Sorbel.DLX"));
    installer::Registry reg(root);
    auto key = reg.OpenKey(Hive::LocalMachine, setup::kSharedDllsKey, false);
    EXPECT_FALSE(key->HasValue(w + "/tarvo32.dll"));
    EXPECT_FALSE(key->HasValue(w + "/system32/drivers/tarvo.sys"));
    EXPECT_TRUE(key->HasValue(w + "/other.dll"));

    // A second run finds nothing to move and keeps what was saved.
    setup::Clean(root);
    EXPECT_EQ(Read(win / "Tarvosave" / "tarvo32.DLX"), "windows copy");
}

// A device, a pipe or a folder of a driver file's name, or of the save
// folder's, is no driver file: Clean and Restore leave it as it is.
TEST_F(MachineTest, WhatIsNoDriverFileStaysAtItsName) {
    using namespace port::testing;
    installer::FakePlatform platform;
    // Each kind is tried in three places in turn: at the driver files' names, at the save folder's
    // name and at a saved copy's name.
    for (const Foreign kind : ForeignKinds()) {
        SCOPED_TRACE(ForeignName(kind));
        // The names cover a system copy and two Windows copies, so both branches of Clean meet
        // something that is no regular file.
        const std::vector<fs::path> names = {sys / "tarvo32.dll", win / "tarvo32.dll", win / "Sorbel.dll"};
        fs::create_directories(sys);
        for (const fs::path& name : names)
            ASSERT_TRUE(MakeForeign(kind, name));
        setup::Clean(root);
        for (const fs::path& name : names)
            EXPECT_TRUE(ForeignStands(kind, name)) << name;
        // Clears the name so that a foreign object can take the save folder's place.
        fs::remove_all(win / "Tarvosave");
        ASSERT_TRUE(MakeForeign(kind, win / "Tarvosave"));
        setup::Restore(root, platform);
        // An empty save folder is the launcher's own and goes.
        EXPECT_EQ(ForeignStands(kind, win / "Tarvosave"), kind != Foreign::Folder);
        fs::remove_all(win / "Tarvosave");
        fs::create_directories(win / "Tarvosave");
        // The save folder is real this time but its entry is not a regular file, so Restore has to
        // skip the entry, and the folder is not empty and stays.
        ASSERT_TRUE(MakeForeign(kind, win / "Tarvosave" / "tarvo32.DLX"));
        setup::Restore(root, platform);
        EXPECT_TRUE(ForeignStands(kind, win / "Tarvosave" / "tarvo32.DLX"));
        // The same names are used for the next kind, so they have to be free again.
        for (const fs::path& name : names)
            fs::remove_all(name);
        fs::remove_all(win / "Tarvosave");
    }
}

TEST_F(MachineTest, CleanOnAnEmptyMachineCreatesNothing) {
    setup::Clean(root);
    // Neither the save folder nor a registry key may appear when there is nothing to clean.
    EXPECT_TRUE(fs::is_empty(root));
}

TEST_F(MachineTest, RestorePutsBackWhatWasSavedAndSaysSo) {
    installer::FakePlatform platform;
    // With nothing saved the count is 0, and the box says so as information, not as an error.
    EXPECT_EQ(setup::Restore(root, platform), 0);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, "Could not find any saved Tarvo-Driver !");
    EXPECT_EQ(platform.boxes[0].caption, "Information");
    // The flags are compared as a number, 0x1000 for system modal plus 0x40 for the information
    // icon, so a changed constant shows up as well.
    EXPECT_EQ(platform.boxes[0].flags, 0x1040u);

    // Three of the listed names are used, each file holding its own name, so a mix-up between
    // files would show in the content.
    for (const char* n : {"tarvo32.dll", "tarvont.dll", "Sorbel.dll"})
        Touch(win / n, n);
    Touch(sys / "tarvo32.dll");
    setup::Clean(root);
    setup::Restore(root, platform);
    EXPECT_EQ(platform.boxes.back().text, "Old Tarvo-Driver restored !");
    for (const char* n : {"tarvo32.dll", "tarvont.dll", "Sorbel.dll"})
        EXPECT_EQ(Read(win / n), n);
    // All copies went back, which left the save folder empty, and Restore removed it.
    EXPECT_FALSE(fs::exists(win / "Tarvosave"));
    EXPECT_FALSE(fs::exists(sys / "tarvo32.dll")); // the system copy was never saved

    // A folder with something else in it stays.
    Touch(win / "Tarvosave" / "tarvo.DLX", "old");
    // This file is not the launcher's and keeps the folder from being empty, so the folder cannot
    // be removed.
    Touch(win / "Tarvosave" / "notes.txt");
    // One file came back although the folder stayed: the count covers restored files only.
    EXPECT_EQ(setup::Restore(root, platform), 1);
    EXPECT_TRUE(fs::exists(win / "Tarvosave" / "notes.txt"));
    EXPECT_EQ(Read(win / "tarvo.dll"), "old");
}

TEST(Backdrop, BandsDarkenDownwardsAndCoverTheClient) {
    auto bands = setup::BackdropBands(1000);
    // 1000 / 50 gives bands of 20 pixels, and 1000 / 20 + 2 gives 52 of them.
    ASSERT_EQ(bands.size(), 52u);
    EXPECT_EQ(bands[0].top, 0);
    EXPECT_EQ(bands[0].bottom, 20);
    EXPECT_EQ(bands[0].blue, 230);
    EXPECT_EQ(bands[1].blue, 226);
    // Band 49 has 230 - 4 * 49 = 34 and ends exactly at the client's edge; the two bands after it
    // lie below.
    EXPECT_EQ(bands[49].blue, 34); // rows 980..999
    EXPECT_EQ(bands[49].bottom, 1000);
    // The count is lowest when the height divides evenly. It is highest at 449, where bands of 8
    // pixels give 449 / 8 + 2 = 58. With 58 bands the last blue is 230 - 4 * 57 = 2, so none wraps
    // in this range.
    for (int height = 400; height <= 2200; height += 7) {
        auto b = setup::BackdropBands(height);
        EXPECT_GE(b.size(), 52u) << height;
        EXPECT_LE(b.size(), 58u) << height;
        EXPECT_GE(b.back().bottom, height);
    }
    // Below 50 pixels the band height would come out as 0 and is raised to 1, so there are as many
    // bands as rows, plus two.
    for (int height : {0, 1, 30, 49}) {
        auto b = setup::BackdropBands(height);
        ASSERT_EQ(b.size(), size_t(height + 2));
        EXPECT_EQ(b[0].bottom - b[0].top, 1);
    }
}

TEST(Associations, ZeroSplitPathsAreJoinedAndFailuresGiveNothing) {
    installer::FakePlatform platform;
    // The length 25 is given because the string would otherwise end at its first zero: 7
    // characters, a zero, 6 characters, a zero and 10 more.
    platform.associations["/cd/a.pdf"] = {42, std::string("/opt/My\0Reader\0Dir/reader", 25)};
    // 32 and 33 are the two sides of the limit: the first is a failure even though a path came
    // with it.
    platform.associations["/cd/b.pdf"] = {32, "/usr/bin/viewer"};
    platform.associations["/cd/c.pdf"] = {33, "/usr/bin/viewer"};
    EXPECT_EQ(setup::ShellFindExecutable(platform, "/cd/a.pdf", "/"), "/opt/My Reader Dir/reader");
    EXPECT_EQ(setup::ShellFindExecutable(platform, "/cd/b.pdf", "/"), "");
    EXPECT_EQ(setup::ShellFindExecutable(platform, "/cd/c.pdf", "/"), "/usr/bin/viewer");
    // A document without an association gives an empty string too.
    EXPECT_EQ(setup::ShellFindExecutable(platform, "/cd/none.pdf", "/"), "");
}

TEST_F(MachineTest, RunOnceHoldsTheQuotedProgram) {
    installer::Registry reg(root);
    // The path has a blank, which is the case the stored quotes are for.
    setup::WriteRunOnce(reg, "/media/cd/tarvo setup");
    auto key = reg.OpenKey(Hive::CurrentUser, setup::kRunOnceKey, false);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadString("TarvoSetup").value_or(""), "\"/media/cd/tarvo setup\"");
}

TEST_F(MachineTest, DotNetCountsOnlyWithBothValues) {
    struct {
        bool policy;
        const char* install; // nullptr: no value
        bool installed;
    } cases[] = {{false, nullptr, false}, {true, nullptr, false}, {true, "0", false},
                 {false, "1", false},     {true, "1", true},      {true, "yes", false}};
    for (const auto& c : cases) {
        // Deleting the root wipes the registry, so no case inherits a value from the one before.
        fs::remove_all(root);
        fs::create_directories(root);
        // The policy value is written empty on purpose: only its presence counts.
        if (c.policy) Key(Hive::LocalMachine, setup::kDotNetPolicyKey).WriteString("4322", "");
        // "0" and "yes" are both present but do not read as 1, so they must not count as
        // installed.
        if (c.install) Key(Hive::LocalMachine, setup::kDotNetSetupKey).WriteString("Install", c.install);
        EXPECT_EQ(setup::CheckDotNet11(installer::Registry(root)), c.installed)
            << c.policy << " " << (c.install ? c.install : "-");
    }
}

TEST_F(MachineTest, BrowserStartsOnlyFromAQuotedCommand) {
    installer::FakePlatform platform;
    installer::Registry reg(root);
    const char* key = "htmlfile\\shell\\open\\command";
    // "@" is the name under which the key's default value is found by the launcher.
    Key(Hive::ClassesRoot, key).WriteString("@", "\"/usr/bin/browser\" %1");
    setup::OpenUrlInBrowser(reg, platform, "https://example.org/a");
    // A second call starts the program again, since nothing is remembered between calls.
    setup::OpenUrlInBrowser(reg, platform, "https://example.org/a");
    ASSERT_EQ(platform.openedPrograms.size(), 2u);
    EXPECT_EQ(platform.openedPrograms[1],
              (std::pair<std::string, std::string>{"/usr/bin/browser", "https://example.org/a"}));
    // No quotes, an opening quote without its partner, and an empty command: none names a program,
    // so the count below stays at 2.
    for (const char* command : {"/usr/bin/browser %1", "\"/usr/bin/browser %1", ""}) {
        Key(Hive::ClassesRoot, key).WriteString("@", command);
        setup::OpenUrlInBrowser(reg, platform, "u");
    }
    EXPECT_EQ(platform.openedPrograms.size(), 2u);
    EXPECT_EQ(setup::QuotedProgram("x \"a b\" \"c\""), "a b");
}

// The backdrop and dialogs as the menu sees them.
struct FakeHost : setup::MenuHost {
    std::vector<std::string> runs;
    // False plays a program that could not be started; the command line is recorded either way.
    bool runResult = true;
    std::vector<int> warnings; // answers of the two dialogs, in turn
    int warningsShown = 0;
    // By default no viewer is found. Tests replace this function to let one appear.
    std::function<std::string(std::string_view)> viewer = [](std::string_view) { return std::string(); };
    bool ExecAndWait(const std::string& cmdLine, int16_t) override {
        runs.push_back(cmdLine);
        return runResult;
    }
    std::string ShellFindExecutable(std::string_view file, std::string_view) override { return viewer(file); }
    // Both dialogs take the next answer from one list. `at` throws when a dialog comes up that the
    // test did not expect, so it cannot pass unnoticed.
    int ShowWarning1() override { return warnings.at(warningsShown++); }
    int ShowWarning2() override { return warnings.at(warningsShown++); }
};

class MenuTest : public MachineTest {
protected:
    void SetUp() override {
        // The base goes first because the paths and the registry below need its root.
        MachineTest::SetUp();
        // The slash at the end is required, as the menu appends file names directly.
        cd = (root / "cd").string() + "/";
        // The root is not known when the members are made, so the registry starts with a path that
        // is not used and gets the real one here. The menu refers to this member and must be made
        // afterwards.
        registry = installer::Registry(root);
        platform.groups = {"users", "Administrators"};
    }
    // Every call builds a fresh menu and destroys the one before, so a reference from an earlier
    // call must not be used any more. The start has to succeed, so a test of a refused start makes
    // its own menu.
    setup::SetupMenu& Menu() {
        menu = std::make_unique<setup::SetupMenu>(platform, registry, host, cd);
        EXPECT_TRUE(menu->FormCreate());
        return *menu;
    }
    // Writes both marks that CheckDotNet11 asks for, so the driver item runs without its warnings.
    void DotNet() {
        Key(Hive::LocalMachine, setup::kDotNetPolicyKey).WriteString("4322", "x");
        Key(Hive::LocalMachine, setup::kDotNetSetupKey).WriteString("Install", "1");
    }
    std::string cd;
    installer::FakePlatform platform;
    installer::Registry registry{"/nonexistent"};
    FakeHost host;
    // Declared last, so it is destroyed first, while the platform, registry and host it refers to
    // still exist.
    std::unique_ptr<setup::SetupMenu> menu;
};

TEST_F(MenuTest, InstallersAreFoundByTheirNames) {
    // One file can serve both items, the later of two names wins, and letter case counts:
    // "tarvodriv3.exe" and "TARVODRIVER.EXE" are not found. "Other_Driv.exe" fails on its
    // beginning.
    struct {
        std::vector<const char*> files;
        const char* driver;
        const char* developer;
    } cases[] = {
        {{"TarvoDriverSetup.exe", "TarvoDeveloperSetup.exe"},
         "TarvoDriverSetup.exe",
         "TarvoDeveloperSetup.exe"},
        {{"TarvoDrivDeve.exe"}, "TarvoDrivDeve.exe", "TarvoDrivDeve.exe"},
        {{"TarvoDriv1.exe", "TarvoDriv2.exe", "tarvodriv3.exe"},
         "TarvoDriv2.exe",
         "FileDeveloperWasNotFound.exe"},
        {{"TARVODRIVER.EXE", "Other_Driv.exe"}, "FileDriverWasNotFound.exe", "FileDeveloperWasNotFound.exe"},
        {{}, "FileDriverWasNotFound.exe", "FileDeveloperWasNotFound.exe"},
    };
    for (const auto& c : cases) {
        // With an empty list the Setup folder does not exist at all, and the default names have to
        // remain.
        fs::remove_all(root / "cd");
        fs::create_directories(root / "cd");
        for (const char* f : c.files)
            Touch(root / "cd" / "Setup" / f);
        auto& m = Menu();
        EXPECT_EQ(m.DriverInstaller(), c.driver);
        EXPECT_EQ(m.DeveloperInstaller(), c.developer);
    }
}

TEST_F(MenuTest, ItemsRunTheirInstallerAndReportWhatDidNotStart) {
    Touch(root / "cd" / "Setup" / "TarvoDriverSetup.exe");
    // The fake host has no answers here, so a warning dialog would make the test fail.
    DotNet();
    auto& m = Menu();
    m.I2Click();
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0], "\"" + cd + "Setup/TarvoDriverSetup.exe\"");
    EXPECT_TRUE(platform.boxes.empty());
    host.runResult = false;
    // No developer installer was placed, so the default name is tried; this shows that the name in
    // the message is the one that was run.
    m.I3Click();
    EXPECT_EQ(host.runs.back(), "\"" + cd + "Setup/FileDeveloperWasNotFound.exe\"");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              "There was a problem with " + cd + "Setup/FileDeveloperWasNotFound.exe");
    EXPECT_EQ(platform.boxes[0].caption, "Error");
    EXPECT_EQ(platform.boxes[0].flags, 0x1030u);
}

TEST_F(MenuTest, WithoutDotNetTheWarningsDecide) {
    // Answer 2 stops at once, so the first case must not reach the second dialog; only two answers
    // other than 2 let the installer run.
    struct {
        std::vector<int> answers;
        int shown;
        bool runs;
    } cases[] = {{{2}, 1, false}, {{1, 2}, 2, false}, {{1, 1}, 2, true}};
    for (const auto& c : cases) {
        // The host is reset by assignment, which clears its counters while the object the menu
        // refers to stays the same.
        host = FakeHost{};
        host.warnings = c.answers;
        auto& m = Menu();
        m.I2Click();
        EXPECT_EQ(host.warningsShown, c.shown);
        EXPECT_EQ(host.runs.size(), c.runs ? 1u : 0u);
    }
    host = FakeHost{};
    DotNet();
    Menu().I2Click();
    // With both marks present no dialog may come up, and the installer starts directly.
    EXPECT_EQ(host.warningsShown, 0);
    EXPECT_EQ(host.runs.size(), 1u);
}

TEST_F(MenuTest, OnlyAdministratorsMayStartOnTheNtFamily) {
    // "adm" is only similar to the expected name, and the empty entry plays a failed lookup.
    platform.groups = {"users", "adm", ""};
    // Made directly, since the fixture's helper expects the start to succeed.
    setup::SetupMenu m(platform, registry, host, cd);
    EXPECT_FALSE(m.FormCreate());
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, "To install Tarvo-Software you have to be Administrator.\r"
                                      "Please log in as Administrator before starting the setup program");
    EXPECT_EQ(platform.boxes[0].caption, "Information");
    EXPECT_EQ(platform.boxes[0].flags, 0x1030u);
    platform.groups.clear();
    EXPECT_FALSE(m.IsUserAdministrator());
    // Two failed lookups give two equal empty names, which must not pass as a match.
    platform.groups = {""};
    platform.administrators = "";
    EXPECT_FALSE(m.IsUserAdministrator());
    // The groups still hold no administrator, so only the version can be what lets this start
    // through.
    platform.version.isWinNT = false;
    platform.boxes.clear();
    EXPECT_TRUE(m.FormCreate());
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(MenuTest, ReadmeOpensOnceAndExitClosesIt) {
    auto& m = Menu();
    m.I4Click();
    ASSERT_EQ(platform.started.size(), 1u);
    EXPECT_EQ(platform.started[0], "notepad.exe " + cd + "readme.txt");
    // Starting a program in the fake opens no window, so the test adds the one Notepad would show.
    auto id = platform.AddWindow(setup::kReadmeWindowTitle);
    m.I4Click();
    EXPECT_EQ(platform.started.size(), 1u);
    // The order matters: the window is shown before it is raised.
    EXPECT_EQ(platform.windowActions,
              (std::vector<std::string>{"show " + std::to_string(id), "raise " + std::to_string(id)}));
    m.I5Click();
    EXPECT_EQ(platform.windowActions.back(), "destroy " + std::to_string(id));
    // The window was destroyed by the first call, so the number of actions stays at three.
    m.I5Click(); // nothing left to close
    EXPECT_EQ(platform.windowActions.size(), 3u);
}

// Show readme.txt that brings up no viewer says why, never nothing.
TEST_F(MenuTest, AReadmeThatCannotBeShownIsSaid) {
    const std::string readme = cd + "readme.txt";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string box;
    };
    // The first two cases fail on the file itself, each with its own reason; in the last the file
    // is readable, so only the general message is left.
    const Case cases[] = {
        {"missing", [] {}, readme + " cannot be shown: no such file."},
        {"a folder", [&] { fs::create_directories(readme); },
         readme + " cannot be shown: not a regular file."},
        {"no viewer starts", [&] { std::ofstream(readme) << "Tarvo readme\n"; },
         "There was a problem with " + readme},
    };
    auto& m = Menu();
    // Every start is refused, which brings each case to the part that looks for the reason.
    platform.refuseStart = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file or folder of the case before; the first case depends on nothing being
        // there.
        fs::remove_all(readme);
        c.make();
        platform.boxes.clear();
        m.I4Click();
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, c.box);
        EXPECT_EQ(platform.boxes[0].caption, "Error");
    }
    fs::remove_all(readme);
}

TEST_F(MenuTest, ReaderInstallerFitsTheVersion) {
    struct {
        bool nt;
        int code, build;
        const char* name;
    } cases[] = {{true, 600, 0, "AdbeRdr80_en_US.exe"},
                 {true, 500, 0, "AdbeRdr80_en_US.exe"},
                 {true, 400, 0, "AdbeRdr709_en_US_distrib.exe"},
                 {false, 400, 0, "rp505enu.exe"},
                 {false, 410, 1998, "rp505enu.exe"},
                 {false, 410, 2222, "AdbeRdr602_distrib_enu.exe"},
                 {false, 490, 3000, ""}};
    for (const auto& c : cases) {
        // Set before the menu is made, because FormCreate takes the version over once.
        platform.version = {c.nt, c.code, c.build};
        EXPECT_EQ(Menu().ReaderInstallerName(), c.name) << c.nt << " " << c.code << " " << c.build;
    }
}

TEST_F(MenuTest, DocumentsOpenWithAViewerOrOfferTheReader) {
    // Two documents fit the English suffix, so the test also settles which of them is opened.
    Touch(root / "cd" / "Features_eng.pdf");
    Touch(root / "cd" / "A_eng.pdf");
    bool installed = false;
    host.viewer = [&](std::string_view) { return installed ? "/usr/bin/viewer" : ""; };
    auto& m = Menu();

    m.I7Click(); // no German document: said
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, cd + "*ger.pdf cannot be shown: no such file.");
    EXPECT_EQ(platform.boxes[0].caption, "Error");
    EXPECT_TRUE(platform.openedDocuments.empty());
    platform.boxes.clear();

    m.I6Click(); // no reader folder: the download message
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, "To open this document, Adobe Reader has to be installed before.\r"
                                      "Please download the Adobe Reader from : \r" +
                                          std::string(24, ' ') + setup::kReaderDownloadUrl);
    // 0x1000 is system modal alone: this box has an OK button and no icon.
    EXPECT_EQ(platform.boxes[0].flags, 0x1000u);

    // The file name fits the fake's version, so the question now takes the place of the download
    // message.
    Touch(root / "cd" / "Adobe_Reader" / "AdbeRdr80_en_US.exe");
    m.I6Click(); // No
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[1].text, "To open this document, Adobe Reader has to be installed.\r"
                                      " Do you want to install Adobe Reader now ?");
    EXPECT_EQ(platform.boxes[1].flags, 0x1004u);
    // Without a yes, no installer may have been started.
    EXPECT_TRUE(host.runs.empty());

    platform.answers = {installer::kIdYes};
    host.runResult = true;
    auto run = host.runs.size();
    FakeHost* h = &host;
    // The viewer appears only after a run has been recorded. The first lookup therefore fails, and
    // the one after the installer succeeds and opens the document.
    h->viewer = [&](std::string_view) { return host.runs.size() > run ? "/usr/bin/viewer" : ""; };
    m.I6Click();
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0], "\"" + cd + "Adobe_Reader/AdbeRdr80_en_US.exe\"");
    // The first document the listing gives is the one opened.
    EXPECT_EQ(platform.openedDocuments, std::vector<std::string>{cd + "A_eng.pdf"});

    installed = true;
    // With a viewer from the start the document opens at once, and no further box is added to the
    // three.
    h->viewer = [](std::string_view) { return "/usr/bin/viewer"; };
    m.I6Click();
    EXPECT_EQ(platform.openedDocuments.size(), 2u);
    EXPECT_EQ(platform.boxes.size(), 3u);

    // Where the reader's installer cannot run, no viewer is the whole story,
    // with the reader folder there or not.
    platform.noWindowsPrograms = true;
    h->viewer = [](std::string_view) { return ""; };
    // A yes is ready, so if the question were asked the installer would run and the count below
    // would change.
    platform.answers = {installer::kIdYes};
    run = host.runs.size();
    m.I6Click();
    ASSERT_EQ(platform.boxes.size(), 4u);
    EXPECT_EQ(platform.boxes[3].text, "No program to open PDF files is installed.\r"
                                      "Please install a PDF viewer to open " +
                                          cd + "A_eng.pdf.");
    EXPECT_EQ(platform.boxes[3].flags, 0x1000u);
    EXPECT_EQ(host.runs.size(), run);
    EXPECT_EQ(platform.openedDocuments.size(), 2u);
}

TEST_F(MenuTest, ThreeKeysToggleTheLoggingPolicy) {
    auto& m = Menu();
    auto logging = [&] {
        // Opened without creating the key, so the helper does not change what it reports. It tells
        // a missing key from a key without the value.
        auto key = registry.OpenKey(Hive::LocalMachine, setup::kInstallerPolicyKey, false);
        return key ? key->ReadString("Logging").value_or("-") : std::string("no key");
    };
    // The starting caption is not empty, which counts as on; the first full sequence therefore
    // switches off.
    std::string caption = setup::kMenuCaption;
    auto type = [&](std::vector<int> keys) {
        for (int k : keys)
            m.FormKeyDown(k, caption);
    };
    // The second Q breaks the sequence and does not begin a new one, so neither this line nor the
    // next completes it.
    type({'Q', 'Q', 'J', 'Z'});
    type({'Q', 0x10, 'J', 'Z'}); // a lone Shift breaks it
    EXPECT_EQ(caption, " Setup");
    EXPECT_EQ(logging(), "no key");
    type({'Q', 'J', 'Z'});
    EXPECT_EQ(caption, "");
    // Switched off means a value of two quote characters, not an absent value.
    EXPECT_EQ(logging(), "\"\"");
    // The caption is empty by now, so the same keys switch logging on.
    type({'Q', 'J', 'Z'});
    EXPECT_EQ(caption, " Logging activated");
    EXPECT_EQ(logging(), "\"iwearucmpv\"");
    type({'Q', 'J', 'Z'});
    EXPECT_EQ(caption, "");
    EXPECT_EQ(logging(), "\"\"");
}

} // namespace
