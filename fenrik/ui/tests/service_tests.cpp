// The service window behind its password, the about box and the help.
#include "common.h"
#include "configuration.h"
#include "main_window.h"
#include "message_service.h"
#include "program_folder.h"
#include "service_forms.h"
#include "test_application.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace fenrik;

namespace {

// Stands in for the help viewer: each request is noted in files, and answer decides whether the
// caller sees success. It starts as false, so a test gets the failure path unless it sets answer
// first.
struct RecordedHelp : HelpService {
    bool answer = false;
    std::vector<std::string> files;
    bool Open(const std::string& file, int) override {
        files.push_back(file);
        return answer;
    }
};

class Service : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        dir = std::filesystem::temp_directory_path() / ("fenrik-service-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        setenv("XDG_CONFIG_DIRS", dir.c_str(), 1);
        SetProgramFolder(dir.string());
        GConfiguration = TConfiguration();
        GConfiguration.SetDefaults();
        SetHelpService(&help);
    }
    void TearDown() override {
        // The fixture owns help, so the registered pointer is cleared before that member is
        // destroyed.
        SetHelpService(nullptr);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    MessageRecorder boxes;
    // Declared after boxes and therefore destroyed before it, so the recorder outlives the scope
    // that points to it.
    ScopedMessageService scope{&boxes};
    RecordedHelp help;
};

} // namespace

TEST_F(Service, ThePasswordIsComparedExactly) {
    TPasswordForm form;
    // Differs from the accepted word in case alone. The refusal shows a box and leaves result() at
    // 0, and the same form can then be tried again.
    form.EDPassword->setText("KELPO");
    form.BOkClick();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Password not accepted."});
    EXPECT_EQ(form.result(), 0);
    form.EDPassword->setText("kelpo");
    form.BOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(Service, DebugModeBitsAndTheExtraMenuItem) {
    TMainForm w(true);
    // 3 has the two lowest bits set, so both communication boxes start checked. Unchecking the
    // display box takes away 2 and leaves the 1 expected after closing.
    GConfiguration.DebugMode = 3;
    TDebugForm form;
    // Lets a change made in the form reach the window's menu while both are open.
    form.OnOptionsChanged = [&] { w.UpdateOptionalMenus(); };
    form.FormShow();
    EXPECT_TRUE(form.CXComProtocol->isChecked());
    EXPECT_TRUE(form.CXComDisplay->isChecked());
    form.CXComDisplay->setChecked(false);
    form.CXExtra->setChecked(true);
    EXPECT_TRUE(form.FormClose());
    EXPECT_EQ(GConfiguration.DebugMode, 1);
    EXPECT_TRUE(w.ActExtra->isVisible());
    // Points that are no number keep the window open; the boxes are stored.
    form.EDPoints->setText("many");
    form.CXTable->setChecked(true);
    EXPECT_FALSE(form.FormClose());
    EXPECT_TRUE(GConfiguration.Table);
}

TEST_F(Service, HelpFileFollowsTheLanguageAndAboutShowsTheVersion) {
    TMainForm w(true);
    // help.answer is still false here, so the failed open must show a box with the file name.
    // After answer is set to true, the German file name is read from the recorded requests
    // instead.
    w.SetHelpLanguage(1033);
    w.ActHelpExecute();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"HelpResult False: Fenrik_eng.chm"});
    w.SetHelpLanguage(1031);
    help.answer = true;
    w.ActHelpExecute();
    EXPECT_EQ(help.files.back(), "Fenrik_ger.chm");
    EXPECT_EQ(GConfiguration.HelpLanguage, 1031);
    TAboutForm about;
    about.show();
    std::string version;
    GetVersion(version);
    EXPECT_EQ(about.LBL3->text().toStdString(), "Version " + version);
}
