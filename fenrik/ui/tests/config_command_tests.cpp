// The configuration commands of the main window: the default-configuration
// menu, loading a default configuration, fewer display windows, the
// channel and recording dialogs behind Setup... and Record... .
#include "channel_config_form.h"
#include "configuration.h"
#include "default_config_forms.h"
#include "main_window.h"
#include "message_service.h"
#include "program_folder.h"
#include "recording_config_form.h"
#include "service_forms.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace fenrik;

namespace {

namespace fs = std::filesystem;

class ConfigCommands : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "fenrik_config_command_tests";
        static char* argv[] = {name, nullptr};
        if (!qApp) new QApplication(argc, argv);
        dir = fs::temp_directory_path() / ("fenrik-commands-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Config");
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        SetProgramFolder(dir.string());
        GConfiguration = TConfiguration();
        GConfiguration.SetDefaults();
        w = std::make_unique<TMainForm>(true);
        w->OpenProcessConfiguration = [this] { ++processDialogs; };
    }
    void TearDown() override {
        w.reset();
        fs::remove_all(dir);
    }
    void Add(const std::string& file, const std::string& name, const std::string& group) {
        std::ofstream(dir / "Config" / file, std::ios::binary)
            << "[Version]\r\nConfigName=" << name << "\r\nConfigGroup=" << group << "\r\n";
    }
    static std::vector<std::string> Items(QMenu* menu) {
        std::vector<std::string> items;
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
    EXPECT_EQ(Items(w->DefaultConfigMenu).size() + Items(w->GroupMenus[1]).size(), 2u);
}

TEST_F(ConfigCommands, ADefaultConfigurationKeepsTheDeviceAndItsYesStarts) {
    Add("lab.add", "Lab", "Sorel");
    w->ActBuildDefaultConfigListExecute();
    GConfiguration.Process.CPU = "ADSP_T11";
    GConfiguration.Process.DeviceNo = 0x150;
    w->RunDefaultConfigLoad = [](TDefaultConfigLoadForm&) {
        return TDefaultConfigLoadForm::StartCommunication;
    };
    w->MDefaultConfigEntryClick(1);
    EXPECT_EQ(GConfiguration.Process.CPU, "ADSP_T11");
    EXPECT_EQ(GConfiguration.Process.DeviceNo, 0x150);
    EXPECT_EQ(GConfigFileName, ProgramPath() + ".ads");
    EXPECT_EQ(w->windowTitle().toStdString(), "Fenrik: Sorel - Lab (" + GConfigFileName + ")");
    // Yes started the communication: no process answers, so its check speaks.
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(boxes.Texts().back(),
              "Tarvo Process channel count is 0.\r\n\r\nPlease check if an Fenrik process is loaded.");
    EXPECT_EQ(processDialogs, 1);
    EXPECT_FALSE(w->Transferring());
}

TEST_F(ConfigCommands, FewerDisplayWindowsCloseTheSurplus) {
    GConfiguration.SetDisplayWindowCount(4);
    w->ApplyConfiguration(false);
    w->OpenDisplayWindow(3);
    ASSERT_NE(w->ExistingDisplayWindow(3), nullptr);
    EXPECT_TRUE(w->WindowItems[3]->isEnabled());
    w->RunDisplaySetup = [](int, bool) {
        GConfiguration.SetDisplayWindowCount(2);
        return true;
    };
    w->OpenDisplayConfiguration(0, false);
    EXPECT_EQ(w->ExistingDisplayWindow(3), nullptr);
    EXPECT_TRUE(w->WindowItems[1]->isEnabled());
    EXPECT_FALSE(w->WindowItems[2]->isEnabled());
    EXPECT_FALSE(w->WindowItems[3]->isEnabled());
}

namespace {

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
    QTimer::singleShot(0, [&] {
        ran = true;
        inDialog();
        // A failed check must not leave the test waiting on the dialog.
        if (QWidget* open = QApplication::activeModalWidget()) open->close();
    });
    item->trigger();
    EXPECT_TRUE(ran);
}

} // namespace

TEST_F(ConfigCommands, SetupAndRecordWriteOnlyOnOkAndThenApply) {
    ContextHelp help;
    SetHelpService(&help);
    const std::string saved = GConfiguration.SaveText(false);
    const int32_t channels = GConfiguration.ChannelCount;
    w->DefaultConfigLoaded = true;

    // Cancel after a change: nothing is written, nothing applied.
    WhileOpen(w->ActSetup, [&] {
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
        EXPECT_EQ(w->ChannelForm, form);
        EXPECT_EQ(form->ChannelRows(), channels);
        form->BNewChannelClick();
        form->BOk->click();
    });
    EXPECT_EQ(GConfiguration.ChannelCount, channels + 1);
    EXPECT_FALSE(w->DefaultConfigLoaded);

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
        EXPECT_NE(w->RecordForm->EDFilename->text(), "bench");
        w->RecordForm->EDFilename->setText("bench");
        w->RecordForm->BOk->click();
    });
    EXPECT_EQ(GConfiguration.Storage.Filename, "bench");
    EXPECT_FALSE(w->DefaultConfigLoaded);
    SetHelpService(nullptr);
}
