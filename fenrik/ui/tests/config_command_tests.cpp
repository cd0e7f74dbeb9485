// The configuration commands of the main window: the default-configuration
// menu, loading a default configuration, fewer display windows, the
// channel and recording dialogs behind Setup... and Record... .
#include "channel_config_form.h"
#include "configuration.h"
#include "default_config_forms.h"
#include "form_support.h"
#include "ini_file.h"
#include "main_window.h"
#include "message_service.h"
#include "port.h"
#include "program_folder.h"
#include "recording_config_form.h"
#include "service_forms.h"
#include "settings.h"
#include "test_application.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace fenrik;

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder, default configuration and main window, with message boxes
// recorded instead of shown. The recorder is declared before the scope that points to it and the
// window after both, so destruction in reverse order keeps the recorder alive longest.
class ConfigCommands : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        // The process id keeps parallel test runs apart. Tests within one process share the name,
        // so leftovers are removed before the folder is made again.
        dir = fs::temp_directory_path() / ("fenrik-commands-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Config");
        // Both redirections come before the window is built, so that it starts with the test's
        // folder and not with the user's.
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        SetProgramFolder(dir.string());
        // GConfiguration is global and outlives a test; without this reset a test would start with
        // the channels and windows of the one before.
        GConfiguration = TConfiguration();
        GConfiguration.SetDefaults();
        w = std::make_unique<TMainForm>(true);
        w->OpenProcessConfiguration = [this] { ++processDialogs; };
    }
    void TearDown() override {
        // The window goes first, while the folder it was working in still exists.
        w.reset();
        fs::remove_all(dir);
    }
    void Add(const std::string& file, const std::string& name, const std::string& group) {
        // Binary mode keeps the "\r\n" line ends as written. The temporary stream closes at the
        // end of the statement, so the file is complete when the menu is built.
        std::ofstream(dir / "Config" / file, std::ios::binary)
            << "[Version]\r\nConfigName=" << name << "\r\nConfigGroup=" << group << "\r\n";
    }
    static std::vector<std::string> Items(QMenu* menu) {
        std::vector<std::string> items;
        // An action without data converts to 0, so separators and submenus that carry no number
        // are left out. The order is that of the menu.
        for (QAction* a : menu->actions())
            if (a->data().toInt() > 0) items.push_back(a->text().toStdString());
        return items;
    }
    fs::path dir;
    MessageRecorder boxes;
    ScopedMessageService scope{&boxes};
    std::unique_ptr<TMainForm> w;
    int processDialogs = 0;
};

} // namespace

// The group is compared with its case: "Sorel" finds its submenu, while "sorel" matches none and
// its entry lands in the top menu. The extension is not, since bench.ADD is taken; notes.txt is
// left out despite its valid content.
TEST_F(ConfigCommands, DefaultConfigurationsSitUnderTheirExactGroup) {
    w->ActBuildDefaultConfigListExecute();
    EXPECT_FALSE(w->N8->isVisible());
    Add("lab.add", "Lab", "Sorel");
    Add("bench.ADD", "Bench", "sorel");
    Add("notes.txt", "Notes", "Sorel");
    w->ActBuildDefaultConfigListExecute();
    EXPECT_TRUE(w->N8->isVisible());
    EXPECT_EQ(Items(w->GroupMenus[1]), std::vector<std::string>{"Lab"});
    EXPECT_EQ(Items(w->DefaultConfigMenu), std::vector<std::string>{"Bench"});
    // Built again, the old entries go.
    w->ActBuildDefaultConfigListExecute();
    // Two files give two entries in total; entries left over from the first build would make it
    // four.
    EXPECT_EQ(Items(w->DefaultConfigMenu).size() + Items(w->GroupMenus[1]).size(), 2u);
}

TEST_F(ConfigCommands, ADefaultConfigurationKeepsTheDeviceAndItsYesStarts) {
    Add("lab.add", "Lab", "Sorel");
    w->ActBuildDefaultConfigListExecute();
    // Values the default file does not contain, set beforehand to see whether they survive loading
    // it.
    GConfiguration.Process.CPU = "ADSP_T11";
    GConfiguration.Process.DeviceNo = 0x150;
    // Stands in for the modal load form and returns what its Yes would, so the test does not
    // block.
    w->RunDefaultConfigLoad = [](TDefaultConfigLoadForm&) {
        return TDefaultConfigLoadForm::StartCommunication;
    };
    w->MDefaultConfigEntryClick(1);
    EXPECT_EQ(GConfiguration.Process.CPU, "ADSP_T11");
    EXPECT_EQ(GConfiguration.Process.DeviceNo, 0x150);
    // The file in use is the program's own and not lab.add, so a later save does not go to the
    // default configuration.
    EXPECT_EQ(GConfigFileName, ProgramPath() + ".ads");
    EXPECT_EQ(w->windowTitle().toStdString(), "Fenrik: Sorel - Lab (" + GConfigFileName + ")");
    // Yes started the communication: no process answers, so its check speaks.
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(boxes.Texts().back(),
              "Tarvo Process channel count is 0.\r\n\r\nPlease check if an Fenrik process is loaded.");
    // The start attempt opens the process dialog exactly once, and the failed check leaves no
    // transfer running.
    EXPECT_EQ(processDialogs, 1);
    EXPECT_FALSE(w->Transferring());
}

TEST_F(ConfigCommands, FewerDisplayWindowsCloseTheSurplus) {
    // Window numbers count from 0, so index 3 needs a count of 4, and the count must be applied
    // before that window is opened.
    GConfiguration.SetDisplayWindowCount(4);
    w->ApplyConfiguration(false);
    w->OpenDisplayWindow(3);
    ASSERT_NE(w->ExistingDisplayWindow(3), nullptr);
    EXPECT_TRUE(w->WindowItems[3]->isEnabled());
    // Plays a display dialog closed with OK: it changes the count itself and returns true to have
    // the change applied. A count of 2 leaves the indexes 0 and 1.
    w->RunDisplaySetup = [](int, bool) {
        GConfiguration.SetDisplayWindowCount(2);
        return true;
    };
    w->OpenDisplayConfiguration(0, false);
    EXPECT_EQ(w->ExistingDisplayWindow(3), nullptr);
    // Index 1 is the last one kept and index 2 the first one gone, so these checks pin the
    // boundary on both sides.
    EXPECT_TRUE(w->WindowItems[1]->isEnabled());
    EXPECT_FALSE(w->WindowItems[2]->isEnabled());
    EXPECT_FALSE(w->WindowItems[3]->isEnabled());
}

namespace {

// Records the requests and reports success, so no viewer is started by the test.
struct ContextHelp : HelpService {
    std::vector<std::pair<std::string, int>> calls;
    bool Open(const std::string& file, int context) override {
        calls.emplace_back(file, context);
        return true;
    }
};

// Triggers the menu item and runs `inDialog` once its modal dialog is up.
void WhileOpen(QAction* item, const std::function<void()>& inDialog) {
    bool ran = false;
    // The timer is set before the trigger because the trigger blocks while the dialog is open. A
    // zero timer fires only once an event loop runs, and here that is the dialog's own.
    QTimer::singleShot(0, [&] {
        ran = true;
        inDialog();
        // A failed check must not leave the test waiting on the dialog.
        if (QWidget* open = QApplication::activeModalWidget()) open->close();
    });
    item->trigger();
    // Stays false when the item opened no dialog, which would otherwise let all the checks inside
    // pass unnoticed.
    EXPECT_TRUE(ran);
}

} // namespace

TEST_F(ConfigCommands, SetupAndRecordWriteOnlyOnOkAndThenApply) {
    ContextHelp help;
    SetHelpService(&help);
    // The whole configuration as text, so a change to any saved field shows up in one comparison.
    const std::string saved = GConfiguration.SaveText(false);
    const int32_t channels = GConfiguration.ChannelCount;
    // Used as a marker: applying a dialog's result clears it, so it tells whether the window
    // applied anything even where the text is equal.
    w->DefaultConfigLoaded = true;

    // Cancel after a change: nothing is written, nothing applied.
    WhileOpen(w->ActSetup, [&] {
        // A failing ASSERT leaves only this lambda. WhileOpen then closes the dialog and the test
        // goes on.
        ASSERT_TRUE(w->ChannelForm && w->ChannelForm->isVisible());
        w->ChannelForm->BNewChannelClick();
        w->ChannelForm->BHelp->click();
        w->ChannelForm->BCancel->click();
    });
    EXPECT_EQ(GConfiguration.SaveText(false), saved);
    EXPECT_TRUE(w->DefaultConfigLoaded);
    ASSERT_EQ(help.calls.size(), 1u);
    EXPECT_EQ(help.calls[0], std::make_pair(w->HelpFile, 2000));

    // The same dialog again, reloaded: OK writes and the window applies it.
    TConfigForm1* form = w->ChannelForm;
    WhileOpen(w->ActSetup, [&] {
        // The window keeps one form and shows it again. The row added before Cancel must be gone,
        // so the form reloads its rows from the configuration at each opening.
        EXPECT_EQ(w->ChannelForm, form);
        EXPECT_EQ(form->ChannelRows(), channels);
        form->BNewChannelClick();
        form->BOk->click();
    });
    EXPECT_EQ(GConfiguration.ChannelCount, channels + 1);
    EXPECT_FALSE(w->DefaultConfigLoaded);

    // A new snapshot, since the accepted channel dialog has changed the configuration since the
    // first one.
    const std::string beforeRecord = GConfiguration.SaveText(false);
    w->DefaultConfigLoaded = true;
    WhileOpen(w->ActRecord, [&] {
        ASSERT_TRUE(w->RecordForm && w->RecordForm->isVisible());
        w->RecordForm->EDFilename->setText("bench");
        w->RecordForm->BCancel->click();
    });
    EXPECT_EQ(GConfiguration.SaveText(false), beforeRecord);
    EXPECT_TRUE(w->DefaultConfigLoaded);
    WhileOpen(w->ActRecord, [&] {
        // The name typed before Cancel must not reappear in the reused form; only then does the OK
        // below prove that it wrote the name.
        EXPECT_NE(w->RecordForm->EDFilename->text(), "bench");
        w->RecordForm->EDFilename->setText("bench");
        w->RecordForm->BOk->click();
    });
    EXPECT_EQ(GConfiguration.Storage.Filename, "bench");
    EXPECT_FALSE(w->DefaultConfigLoaded);
    // The global pointer must not outlive the local recorder, so the desktop service is put back.
    SetHelpService(nullptr);
}

// What a user may open by mistake: refused ones are left alone and Fenrik
// goes on under its own file; one that was not read whole loads, and the
// save at Exit asks first. Either way the file is as it was after Exit, and
// the message names it and why.
TEST_F(ConfigCommands, AFileThatIsNoConfigurationIsAsItWasAfterExit) {
    // A fixed seed gives the same bytes in each run. The unsigned multiplication wraps by
    // definition, and the top byte is taken because the low bits of such a generator repeat after
    // short periods.
    std::string garbage(4096, '\0');
    uint32_t seed = 12345;
    for (char& c : garbage)
        c = char((seed = seed * 1103515245u + 12345u) >> 24);
    GConfiguration.Process.DataNumber = 7;
    std::string truncated = GConfiguration.SaveText(false);
    // A cut at two thirds could fall right after a line end and leave a file of whole lines.
    // Dropping the trailing line ends makes sure that the last line is not terminated.
    truncated.resize(truncated.size() * 2 / 3);
    while (truncated.back() == '\n' || truncated.back() == '\r')
        truncated.pop_back();
    // Plain text of about the shape of a data file: it passes the check for binary bytes and is
    // refused for its missing sections.
    std::string recording;
    for (int i = 0; i < 2000; ++i)
        recording += std::to_string(i) + ";1,5000;-2,2500;0,0000\r\n";
    // Enough to count as a configuration, so the cases built on it fail for their size or their
    // long value alone. The large one adds 16777217 blanks, one more than 16 MB.
    const std::string header = "[Version]\r\nVersion=1.2\r\n[Datalogger]\r\nChannels=1\r\n";
    const struct {
        const char* file;
        std::string bytes;
        std::string message; // after "File <path> "
        bool refused;
        bool fromMenu = false; // else named on the command line
    } cases[] = {
        {"empty.ads", "", "is not loaded: it is empty.", true},
        {"g.ads", garbage, "is not loaded: it holds binary bytes.", true},
        {"cut.ads", truncated, "was not read whole: its last line is cut off.", false},
        {"big.ads", header + std::string((16 << 20) + 1, ' '), "is not loaded: it is larger than 16 MB.",
         true},
        {"Data-0.csv", recording,
         "is not loaded: it has no [Version], [Datalogger] or other section of a Fenrik configuration.", true,
         true},
        {"v.ads", "[Version]\r\nVersion=9.9\r\n[Datalogger]\r\nChannels=2\r\n",
         "is not loaded: its version '9.9' was refused.", true},
        {"name.ads", header + "[Channel1]\r\nName=" + std::string(1 << 20, 'n') + "\r\n",
         "was not read whole: the value of [Channel1] Name is longer than 2047 characters and was cut to "
         "that "
         "length.",
         false},
    };
    const std::string own = ProgramPath() + ".ads";
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        const std::string path = (dir / k.file).string();
        ASSERT_TRUE(port::WriteFileBytes(path, k.bytes));
        // Each case begins as a first start: no file of the program's own and no remembered name
        // from the case before. The check for the own file at the end depends on this.
        fs::remove(own);
        fs::remove(LastConfigurationSettingsFile());
        boxes.boxes.clear();
        // The version question gets Cancel; after the warning of a partly read
        // file, the question of the save at Exit gets No.
        boxes.answers.clear();
        // The search is case-sensitive on purpose of the table: "[Version]" in the message for
        // Data-0.csv does not match, only "its version '9.9'" does.
        if (k.message.find("version") != std::string::npos)
            boxes.answers = {MessageAnswer::Cancel};
        else if (!k.refused)
            boxes.answers = {MessageAnswer::Ok, MessageAnswer::No};
        w = std::make_unique<TMainForm>(true);
        // An empty name is what a cancelled file dialog returns, so a save that asks for a name
        // ends there instead of blocking.
        w->AskSaveFile = [](const QString&) { return QString(); };
        if (k.fromMenu) {
            // The start without arguments settles on the program's own file first; the refused
            // file then comes in through the menu.
            w->Startup({});
            w->AskOpenFile = [&](const QString&) { return QString::fromStdString(path); };
            w->ActLoadConfigExecute();
        } else {
            w->Startup({QString::fromStdString(path)});
        }
        const std::vector<std::string> texts = boxes.Texts();
        // rfind with position 0 tests for a prefix, as the message goes on after the reason. Other
        // boxes may appear as well, so one match is enough.
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
            return t.rfind("File " + path + " " + k.message, 0) == 0;
        })) << (texts.empty() ? "no message" : texts.back());
        EXPECT_EQ(GConfigFileName, k.refused ? own : path);
        // The name of 1048576 characters must arrive cut; the other cases meet the limit with
        // their ordinary names.
        EXPECT_LE(GConfiguration.Channels[0].Name.size(), IniFile::kMaxValueLength);
        w->FormClose();
        std::string after;
        // The limit of 32 MB lets the file of over 16 MB be read back whole.
        EXPECT_EQ(port::ReadFile(path, after, size_t(32) << 20), port::FileError::None);
        // A plain truth check, so a failure does not print megabytes of binary content.
        EXPECT_TRUE(after == k.bytes);
        // Refused, the defaults went to the program's own file, which is remembered.
        EXPECT_EQ(fs::exists(own), k.refused);
        settings::Settings last(LastConfigurationSettingsFile());
        last.Load();
        EXPECT_EQ(last.GetString(kLastConfigSection, "Last configuration", ""), GConfigFileName);
    }
}

// A file chosen from the menu that is refused (its version cancelled,
// binary bytes) leaves the configuration in use and its file name as they
// were, unsaved changes included; so does a default configuration that is
// refused, without its load form.
TEST_F(ConfigCommands, ARefusedLoadFromTheMenuKeepsTheConfigurationInUse) {
    // Only a name: the file is not created, as the test checks that a refused load leaves the name
    // alone.
    const std::string mine = (dir / "mine.ads").string();
    ASSERT_TRUE(port::WriteFileBytes(dir / "future.ads",
                                     "[Version]\r\nVersion=9.9\r\n[Datalogger]\r\nChannels=2\r\n"));
    // The explicit length of 8 keeps the two zero bytes, where a plain C string would end. The
    // literal is split after \x7f because the E would otherwise be read as another hex digit.
    ASSERT_TRUE(port::WriteFileBytes(dir / "binary.ads", std::string("\x7f"
                                                                     "ELF\0\0\x01\x02",
                                                                     8)));
    ASSERT_TRUE(port::WriteFileBytes(dir / "Config" / "future.add", "[Version]\r\nVersion=9.9\r\n"));
    const struct {
        fs::path file;
        std::string why;
        bool fromDefaults = false;
    } cases[] = {
        {dir / "future.ads", "its version '9.9' was refused"},
        {dir / "binary.ads", "it holds binary bytes"},
        {dir / "Config" / "future.add", "its version '9.9' was refused", true},
    };
    // Built after future.add exists. It is the only default file, so it is entry 1 in the last
    // case.
    w->ActBuildDefaultConfigListExecute();
    int loadForms = 0;
    w->RunDefaultConfigLoad = [&loadForms](TDefaultConfigLoadForm&) {
        ++loadForms;
        return 0;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        // Three channels and data number 7 are in no file, so a reload of any kind would lose
        // them; the refused file asks for two channels.
        GConfiguration.SetChannelCount(3);
        GConfiguration.Process.DataNumber = 7;
        GConfigFileName = mine;
        boxes.boxes.clear();
        boxes.answers = {MessageAnswer::Cancel};
        if (c.fromDefaults) {
            w->MDefaultConfigEntryClick(1);
        } else {
            w->AskOpenFile = [&](const QString&) { return QString::fromStdString(c.file.string()); };
            w->ActLoadConfigExecute();
        }
        EXPECT_EQ(GConfiguration.ChannelCount, 3);
        EXPECT_EQ(GConfiguration.Process.DataNumber, 7);
        EXPECT_EQ(GConfigFileName, mine);
        // Stops here when nothing was said, as back() on an empty list is undefined.
        ASSERT_FALSE(boxes.Texts().empty());
        EXPECT_EQ(boxes.Texts().back(), "File " + c.file.string() + " is not loaded: " + c.why +
                                            ".\r\n\r\nIt is left as it is; Fenrik goes on with the "
                                            "configuration it has.");
    }
    EXPECT_EQ(loadForms, 0);
}

// A configuration named on the command line that is not there is said,
// with what Fenrik goes on with; a start naming none says nothing.
TEST_F(ConfigCommands, ANamedConfigurationThatIsNotThereIsSaid) {
    const std::string own = ProgramPath() + ".ads";
    const std::string missing = (dir / "typo.ads").string();
    const std::string folder = (dir / "Config").string();
    const std::string defaults = "the default configuration, saved as " + own;
    struct Case {
        std::string named; // empty: none
        bool ownThere;
        std::string box; // empty: none
    };
    const Case cases[] = {
        {missing, true, "File " + missing + " does not exist.\r\n\r\nFenrik goes on with " + own + "."},
        {missing, false, "File " + missing + " does not exist.\r\n\r\nFenrik goes on with " + defaults + "."},
        {folder, true, "File " + folder + " is no file.\r\n\r\nFenrik goes on with " + own + "."},
        {"", false, ""},
    };
    // The own file and the remembered name are removed in each round, so the outcome depends on
    // the case alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.named << " " << c.ownThere);
        fs::remove(own);
        fs::remove(LastConfigurationSettingsFile());
        if (c.ownThere) {
            // The 7 shows later that this file was really read and not just named.
            ASSERT_TRUE(
                port::WriteFileBytes(own, "[Version]\r\nVersion=1.2\r\n[Process]\r\nDataNumber=7\r\n"));
        }
        boxes.boxes.clear();
        w = std::make_unique<TMainForm>(true);
        w->AskSaveFile = [](const QString&) { return QString(); };
        w->Startup(c.named.empty() ? QStringList{} : QStringList{QString::fromStdString(c.named)});
        // The whole list is compared: exactly one box, or none when no file was named.
        EXPECT_EQ(boxes.Texts(),
                  c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        EXPECT_EQ(GConfigFileName, own);
        if (c.ownThere) {
            EXPECT_EQ(GConfiguration.Process.DataNumber, 7);
        }
        // The window is destroyed before the last check, so a file written on its way out would be
        // noticed too.
        w.reset();
        EXPECT_FALSE(fs::exists(missing));
    }
}

// Another Fenrik saved the shared file: Return at this one's Exit keeps
// the other's change, since the real box defaults to No.
TEST_F(ConfigCommands, ReturnAtTheChangedOnDiskQuestionKeepsTheOtherChange) {
    const std::string path = (dir / "shared.ads").string();
    std::ofstream(path, std::ios::binary) << "[Version]\r\nVersion=1.2\r\n[Process]\r\nDataNumber=7\r\n";
    w = std::make_unique<TMainForm>(true);
    w->AskSaveFile = [](const QString&) { return QString(); };
    w->Startup({QString::fromStdString(path)});
    ASSERT_EQ(GConfigFileName, path);
    const std::string other = "[Version]\r\nVersion=1.2\r\n[Process]\r\nDataNumber=9\r\n";
    // The file now says 9 while the window still holds the 7 it loaded, so a save at Exit would
    // undo the other change.
    ASSERT_TRUE(port::ReplaceFileBytes(path, other));
    QtMessageService real;
    // Replaces the fixture's recorder for this test, since only a real box has a default button.
    // Declared after the service, it ends before the service does.
    ScopedMessageService shown{&real};
    QString asked, defaultButton;
    QTimer poll;
    // FormClose blocks while the box is open, so the key has to come from a timer that runs in the
    // box's own event loop. Until a message box is up, each tick returns and waits for the next.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // Stopped before the key press, so the question is answered only once.
        poll.stop();
        asked = box->text();
        if (box->defaultButton()) defaultButton = box->defaultButton()->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    poll.start(10);
    w->FormClose();
    poll.stop();
    EXPECT_TRUE(asked.contains("was changed on disk")) << asked.toStdString();
    // Compared with the text of a No button made on the spot, so the check holds in any language
    // of the buttons.
    EXPECT_EQ(defaultButton,
              QMessageBox(QMessageBox::Question, "", "", QMessageBox::No).button(QMessageBox::No)->text());
    std::string after;
    EXPECT_EQ(port::ReadFile(path, after, 1 << 20), port::FileError::None);
    EXPECT_EQ(after, other);
}

// A save that takes nothing is one box that names the file and why, and a
// Save as... to it leaves the configuration's file as it was.
TEST_F(ConfigCommands, AFailedSaveIsOneBoxWithItsReason) {
    const std::string own = (dir / "own.ads").string();
    const std::string nowhere = (dir / "no/such/folder/x.ads").string();
    const std::string folder = (dir / "Config.ads").string();
    // A folder with the name of a configuration file: the path exists but can not be written as a
    // file.
    fs::create_directories(folder);
    struct Case {
        bool saveAs;
        std::string target;
        std::string box;
    };
    const Case cases[] = {
        {true, nowhere,
         "File " + nowhere +
             " can not be written: the folder takes no new file (No such file or directory)."},
        {true, folder, "File " + folder + " can not be written: it is a folder."},
        {false, nowhere,
         "File " + nowhere +
             " can not be written: the folder takes no new file (No such file or directory)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        w = std::make_unique<TMainForm>(true);
        w->Startup({});
        // The name is set directly and the caption brought in line with it, so the later
        // comparison shows only what the failed save changed.
        GConfigFileName = c.saveAs ? own : c.target;
        w->UpdateCaption();
        const QString caption = w->windowTitle();
        boxes.boxes.clear();
        if (c.saveAs) {
            w->AskSaveFile = [&](const QString&) { return QString::fromStdString(c.target); };
            w->ActSaveConfigAsExecute();
        } else {
            w->ActSaveConfigExecute();
        }
        // One element means one box: the failure is not reported a second time by the caller.
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.box});
        EXPECT_EQ(GConfigFileName, c.saveAs ? own : c.target);
        EXPECT_EQ(w->windowTitle(), caption);
        // The earlier function refers to this case, which is gone when the fixture destroys the
        // last window. This one refers to nothing and answers like a cancelled dialog.
        w->AskSaveFile = [](const QString&) { return QString(); };
    }
}
