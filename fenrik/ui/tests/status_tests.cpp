// The main window's side of the threads' status events, without a device.
#include "configuration.h"
#include "main_window.h"
#include "message_service.h"
#include "program_folder.h"
#include "record.h"
#include "test_application.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace fenrik;

namespace {

// Hands status events straight to a main window, so no transfer runs and no event has to pass
// through a queue. Effects can be checked as soon as HandleStatus returns.
class StatusEvents : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        dir = std::filesystem::temp_directory_path() / ("fenrik-status-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        SetProgramFolder(dir.string());
        GConfiguration = TConfiguration();
        GConfiguration.SetDefaults();
        // The box for code 6006 with argument 1 quotes this number.
        GConfiguration.Process.ProcessNumber = 9;
        w = std::make_unique<TMainForm>(true);
    }
    void TearDown() override {
        // Destroys the window while its folder and the message recorder still exist.
        w.reset();
        std::filesystem::remove_all(dir);
    }
    // Builds an error event without text; code and argument alone decide what the window does.
    void Error(int32_t code, int32_t arg = 0) { w->HandleStatus(StatusEvent{kStatusError, code, arg, {}}); }
    std::filesystem::path dir;
    MessageRecorder boxes;
    ScopedMessageService scope{&boxes};
    std::unique_ptr<TMainForm> w;
};

} // namespace

TEST_F(StatusEvents, BoxesNameTheirCause) {
    // For 6006 the argument selects the message: 1 names the process, 3 reports a stopped
    // transfer. For 6005, 6004 and 6002 it is appended in brackets, and the 6025 box does not show
    // it.
    const struct {
        int32_t code, arg;
        const char* text;
    } cases[] = {
        {6006, 1, "Start communication failed. Process No. 9 is not active."},
        {6006, 3, "Communication failure. Data transfer stopped."},
        {6005, 0, "The data cannot be transferred continuously from the Tarvo system at that datarate! (0)"},
        {6004, 2,
         "The data cannot be transferred continuously from the Tarvo system at that datarate! Recording "
         "stopped. (2)"},
        {6002, 4, "Communication thread failed to allocate buffer view. (4)"},
        {6025, 0, "File recording failed. Could not create storage directory."},
    };
    for (const auto& c : cases) {
        // Texts() holds all boxes since the last clearing. Without this the second case would find
        // two texts and fail, and a case that shows two boxes could not be told apart.
        boxes.boxes.clear();
        Error(c.code, c.arg);
        ASSERT_EQ(boxes.Texts(), std::vector<std::string>{c.text}) << c.code;
    }
}

TEST_F(StatusEvents, StartEnablingRecordIdleAndUnknownCodes) {
    // The argument is a switch: 1 disables transfer start and 0 enables it again.
    Error(6023, 1);
    EXPECT_FALSE(w->ActTransferStart->isEnabled());
    Error(6023, 0);
    EXPECT_TRUE(w->ActTransferStart->isEnabled());
    const QString caption = w->windowTitle();
    // None of these codes may open a box, change the caption or touch transfer start, even with
    // the argument 1 that disables the button under 6023.
    for (int32_t code : {6007, 6010, 6024, 7000})
        Error(code, 1);
    w->HandleStatus(StatusEvent{kStatusText, 8002, 0, "x"});
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(w->windowTitle(), caption);
    EXPECT_TRUE(w->ActTransferStart->isEnabled());
    // The text is shown as it comes, with its leading blank, so the sender does the formatting.
    w->HandleStatus(StatusEvent{kStatusText, 8006, 0, " 12 kB/s"});
    EXPECT_EQ(w->Panels[5]->text().toStdString(), " 12 kB/s");
    // Puts the rate and size panels back to their bare labels, which removes the 12 kB/s set just
    // before.
    Error(6022);
    EXPECT_EQ(w->Panels[5]->text().toStdString(), " Datarate: ");
    EXPECT_EQ(w->Panels[6]->text().toStdString(), " Filesize: ");
    EXPECT_FALSE(w->TBRecordStart->isEnabled()); // no transfer runs: record start would do nothing
    EXPECT_FALSE(w->TBRecordStop->isEnabled());
    EXPECT_FALSE(w->TBRecordPause->isEnabled());
}

TEST_F(StatusEvents, ACaptionWithADefaultConfiguration) {
    // With a default configuration loaded its title comes first and the file name moves into
    // brackets.
    GConfigFileName = "/tmp/x.ads";
    w->DefaultConfigLoaded = true;
    w->DefaultConfigTitle = "Sorel - Lab";
    w->UpdateCaption();
    EXPECT_EQ(w->windowTitle().toStdString(), "Fenrik: Sorel - Lab (/tmp/x.ads)");
}

TEST_F(StatusEvents, StoredWindowPlacesAndTheWindowMenu) {
    // Three windows have the indexes 0 to 2, so menu item 2 carries a title and item 3 has no
    // window behind it and must be disabled.
    GConfiguration.SetDisplayWindowCount(3);
    for (int n : {1, 2}) {
        GConfiguration.DisplayWindows[size_t(n)].Graphs = {DefaultGraph(0)};
        GConfiguration.DisplayWindows[size_t(n)].YAxes = {DefaultYAxis()};
    }
    GConfiguration.DisplayWindows[2].TitleText = "Pressure";
    w->ApplyConfiguration(false);
    EXPECT_EQ(w->WindowItems[2]->text().toStdString(), "Window 2 (Pressure)...");
    EXPECT_FALSE(w->WindowItems[3]->isEnabled());
    DisplayWindow& one = GConfiguration.DisplayWindows[1];
    one.WindowX = 0, one.WindowY = 50, one.WindowW = 300, one.WindowH = 200;
    w->OpenDisplayWindow(1);
    // The stored width was 300; the window keeps 541 because the whole stored place is passed
    // over.
    EXPECT_EQ(w->ExistingDisplayWindow(1)->width(), 541); // an X of 0 is not applied
    DisplayWindow& two = GConfiguration.DisplayWindows[2];
    // An X of -1 asks for a window centred across the screen, whatever the stored left edge would
    // be. The check allows 2 pixels for rounding and looks at the horizontal centre alone.
    two.WindowX = -1, two.WindowY = 10, two.WindowW = 300, two.WindowH = 200;
    w->OpenDisplayWindow(2);
    TDataForm* f = w->ExistingDisplayWindow(2);
    const QRect screen = f->screen()->availableGeometry();
    EXPECT_LE(std::abs(f->geometry().center().x() - screen.center().x()), 2);
    EXPECT_EQ(f->windowTitle().toStdString(), "Window 2 (Pressure)");
}
