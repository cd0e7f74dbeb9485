// The configuration commands of the main window: the default-configuration
// menu, loading a default configuration, fewer display windows.
#include "configuration.h"
#include "default_config_forms.h"
#include "main_window.h"
#include "message_service.h"
#include "program_folder.h"

#include <QApplication>
#include <QMenu>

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
