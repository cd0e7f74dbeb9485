// The process and default configuration forms under the offscreen platform,
// on the simulated device.
#include "common.h"
#include "configuration.h"
#include "default_config_forms.h"
#include "digital_config_form.h"
#include "display_config_form.h"
#include "form_support.h"
#include "port.h"
#include "process_config_form.h"
#include "program_folder.h"
#include "recording_config_form.h"
#include "tarvo32_sim.h"
#include "test_application.h"

#include <QApplication>
#include <QGridLayout>
#include <QTest>

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

namespace fenrik {
namespace {

namespace fs = std::filesystem;

// Counts releases and keeps status messages in order, so a test can tell a form that was accepted
// (one release) from one that stayed open (none).
class RecordingHost : public FormHost {
public:
    void ReleaseBuffers() override { ++releases; }
    void StatusMessage(int32_t code, int32_t argument) override { messages.emplace_back(code, argument); }
    int releases = 0;
    std::vector<std::pair<int32_t, int32_t>> messages;
};

// SetUp hands this to SetSleeper, so a wait asked of the sleeper moves the simulator's clock by
// that many milliseconds and costs the test no real time.
void AdvanceSimulatedClock(int ms) {
    TarvoSim_AdvanceClock(ms);
}

// Gives each test a reset simulator, default settings and a program folder of its own. The forms
// reach the device, the host and the message boxes through globals, which point at members of this
// fixture while a test runs.
class Forms : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
    void SetUp() override {
        TTarvo::SetLibraryFile(TARVO32_LIBRARY);
        TarvoSim_Reset();
        // The process id keeps parallel runs apart, the test name keeps the tests of one run
        // apart.
        folder =
            fs::temp_directory_path() / ("fenrik_ui_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left a folder of the same name, and its files
        // would change what the save tests find.
        fs::remove_all(folder);
        fs::create_directories(folder);
        SetProgramFolder(folder.string());
        SetSleeper(&AdvanceSimulatedClock);
        SetFormHost(&host);
        SetDecimalSeparator('.');
        tarvo.SetDeviceNo(336);
        GTarvo = &tarvo;
        // Tests edit this global before they show a form, so the defaults have to be back before
        // each one.
        GConfiguration.SetDefaults();
    }
    void TearDown() override {
        // The device and the host are members that die after TearDown, so the globals let go of
        // them first.
        GTarvo = nullptr;
        SetFormHost(nullptr);
        SetSleeper(nullptr);
        fs::remove_all(folder);
    }
    // Runs the deferred error boxes of the field checks.
    static void Settle() {
        // Handling one deferred event may queue another, such as a focus change after a box, so a
        // single pass could leave work behind.
        for (int k = 0; k < 3; ++k)
            QApplication::processEvents();
    }
    fs::path folder;
    TTarvo tarvo;
    RecordingHost host;
    MessageRecorder messages;
    // Declared after the recorder it points at, so it is destroyed first and the service never
    // refers to a dead recorder.
    ScopedMessageService scope{&messages};
};

const char* kBufferQuestion = "The buffersize per channel is recommended to be at least 100000 "
                              "Samples.\r\nShould it be set to that size?";
const char* kSecondQuestion =
    "The buffersize per channel is recommended to be at least 1 s long.\r\nShould it be set to that size?";

// Each device's list image keeps its frame on all four sides, in a colour
// of its own kind.
TEST(DeviceImages, EachIsFramedOnAllFourSides) {
    // This test runs without the Forms fixture, and a pixmap cannot be made before the application
    // exists.
    EnsureApplication();
    std::set<QRgb> frames;
    for (int k = 0; k < 4; ++k) {
        const QImage image = DeviceImage(k).toImage();
        const QRgb frame = image.pixel(0, 8);
        // The insert fails when an earlier device already used the colour, so this also checks
        // that the four frames differ.
        EXPECT_TRUE(frames.insert(frame).second) << k;
        EXPECT_EQ(qAlpha(frame), 255) << k;
        // With the left edge taken at x = 0, these are the right, top and bottom edges of an image
        // 30 wide and 16 high.
        for (QPoint side : {QPoint(29, 8), QPoint(15, 0), QPoint(15, 15)})
            EXPECT_EQ(image.pixel(side), frame) << k << " " << side.x() << "," << side.y();
    }
}

// A widget placed in a cell another one holds is drawn over it: the user
// sees one of the two, or a label beside the wrong edit.
void ExpectEveryCellHeldOnce(const QWidget& form, const char* name) {
    // The search goes down through all descendants, so grids inside group boxes are checked too.
    const auto grids = form.findChildren<QGridLayout*>();
    // Without a grid the loop below would check nothing and the test would pass for no reason.
    EXPECT_FALSE(grids.isEmpty()) << name;
    for (const QGridLayout* grid : grids) {
        // Row and column count within one grid, so each grid starts with an empty set.
        std::set<std::pair<int, int>> held;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            // An item claims each cell it spans: one at row 2, column 0 that is three columns wide
            // takes (2,0), (2,1) and (2,2), and a second item in any of them fails the insert.
            for (int r = row; r < row + rows; ++r)
                for (int c = column; c < column + columns; ++c)
                    EXPECT_TRUE(held.insert({r, c}).second)
                        << name << " " << grid->parentWidget()->objectName().toStdString() << " row " << r
                        << " column " << c;
        }
    }
}

// Each form is checked as its constructor leaves it, without FormShow. The temporary lives until
// the call returns.
TEST_F(Forms, NoTwoWidgetsShareACellOfAnyForm) {
    ExpectEveryCellHeldOnce(TConfigForm2(), "display");
    ExpectEveryCellHeldOnce(TConfigForm3(), "process");
    ExpectEveryCellHeldOnce(TConfigForm4(), "recording");
    ExpectEveryCellHeldOnce(TConfigDigitalForm(), "digital");
    ExpectEveryCellHeldOnce(TDefaultConfigSaveForm(), "default save");
    ExpectEveryCellHeldOnce(TDefaultConfigLoadForm(), "default load");
}

TEST_F(Forms, SmallBufferQuestionThenStored) {
    GConfiguration.Process.ProcessDelay = 40000; // 1000 samples/s on the ADSP
    // At 1000 samples/s this lasts 10.00 s, well over one second, so only the 100000 sample
    // minimum is missed and only the first question comes.
    GConfiguration.Process.BufferSamples = 10000;
    TConfigForm3 form;
    form.FormShow();
    EXPECT_EQ(form.EDSampleRate->text(), "1000");
    EXPECT_EQ(form.EDBufferTime->text(), "10.00");
    form.CXInitialize->setChecked(true);
    // Cancel turns down the suggested size, not the form: OK still goes through and stores the
    // 10000 samples.
    messages.answers = {MessageAnswer::Cancel};
    form.BOkClick();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kBufferQuestion});
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(GConfiguration.Process.BufferSamples, 10000);
    EXPECT_TRUE(GConfiguration.Process.Initialize);
    EXPECT_EQ(host.releases, 1);
    EXPECT_EQ(host.messages, (std::vector<std::pair<int32_t, int32_t>>{{6023, 0}}));

    // OK on the question sets the size and keeps the form open.
    TConfigForm3 again;
    // The new form starts from the stored 10000 samples. No further answer is queued and the
    // question counts as answered with OK: 100000 samples at 1000/s make 100.00 s.
    again.FormShow();
    messages.boxes.clear();
    again.BOkClick();
    EXPECT_EQ(again.EDBufferSamples->text(), "100000");
    EXPECT_EQ(again.EDBufferTime->text(), "100.00");
    EXPECT_NE(again.result(), QDialog::Accepted);
}

TEST_F(Forms, ShortBufferQuestion) {
    // 200 x 25 ns is 5 µs a sample. The 100000 samples below meet the first minimum but last only
    // 0.5 s, so the second question is asked instead.
    GConfiguration.Process.ProcessDelay = 200; // 200000 samples/s
    GConfiguration.Process.BufferSamples = 100000;
    TConfigForm3 form;
    form.FormShow();
    form.BOkClick();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kSecondQuestion});
    EXPECT_EQ(form.EDBufferSamples->text(), "200000");
    EXPECT_EQ(form.EDBufferTime->text(), "1.00");
    EXPECT_NE(form.result(), QDialog::Accepted);
    // The form is still open with its new size, so nothing has been stored and the buffers stay as
    // they are.
    EXPECT_EQ(host.releases, 0);
}

TEST_F(Forms, ADelayAboveTheClockHasNoBufferTime) {
    TConfigForm3 form;
    form.FormShow();
    // 50000000 x 25 ns is 1.25 s a sample, less than one sample a second. The whole-number rate
    // becomes 0, and no buffer time can be worked out from it.
    form.EDProcessDelay->setText("50000000");
    form.EDProcessDelayExit();
    EXPECT_EQ(form.EDSampleRate->text(), "0");
    EXPECT_EQ(form.EDBufferTime->text(), "");
    // One box is expected, so the second Cancel is spare. Cancel on the delay question does not
    // stop the form from being accepted.
    messages.answers = {MessageAnswer::Cancel, MessageAnswer::Cancel};
    form.BOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Only the delay question: the 1 s question cannot be asked.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Accept new processdelay?"});
}

TEST_F(Forms, ProcessorChangeRecomputesTheDelay) {
    GConfiguration.Process.ProcessDelay = 40000;
    TConfigForm3 form;
    form.FormShow();
    EXPECT_EQ(form.EDProcessDelay->text(), "40000");
    EXPECT_EQ(form.LBLProcessdelayU->text(), "x 25 ns");
    // A click, unlike setChecked, also sends the clicked signal, as a user's choice would.
    form.RBCpuT11->click();
    EXPECT_EQ(form.WorkingCpu(), "ADSP_T11");
    // The sample rate is kept and the delay rescaled: 40000 x 25 ns and 300000 x 3.33 ns are both
    // 1 ms.
    EXPECT_EQ(form.EDProcessDelay->text(), "300000");
    EXPECT_EQ(form.LBLProcessdelayU->text(), "x 3,3 ns");
    // Transputers only when offered; a stored one falls back to the ADSP.
    EXPECT_TRUE(form.RBCpuT8->isHidden());
    // FormShow writes the fallback into the configuration itself, before OK is pressed.
    GConfiguration.Process.CPU = "T800";
    form.FormShow();
    EXPECT_EQ(GConfiguration.Process.CPU, "ADSP");
}

TEST_F(Forms, ProcessFileFollowsTheProcessor) {
    GConfiguration.Process.CPU = "ADSP_T10";
    GConfiguration.Process.ProcessFile = "C:\\p\\test.T91";
    TConfigForm3 form;
    form.FormShow();
    // The letter for the processor is replaced and the last digit kept, so T91 becomes TA1 for the
    // T10.
    EXPECT_EQ(form.WorkingFile(), "C:\\p\\test.TA1");
    EXPECT_TRUE(form.LBLProcess->text().contains("test.TA1"));
    QString start, filter;
    // Takes the place of the file dialog, which would wait for a user, and keeps the start path
    // and filter it was given.
    form.ChooseFile = [&](const QString& s, const QString& f) {
        start = s;
        filter = f;
        return QString("/x/y.TA2");
    };
    form.BChooseFileClick();
    EXPECT_EQ(start, "C:\\p\\test.TA1");
    EXPECT_EQ(filter, "Process files (*.TA*);;All files (*.*)");
    EXPECT_EQ(form.WorkingFile(), "/x/y.TA2");
}

// Each exit method is called directly, as if the focus had left its edit. The entries lie just
// outside the range or are no valid number, and the old text has to return each time.
TEST_F(Forms, RefusedEntriesGetTheirTextBack) {
    TConfigForm3 form;
    form.FormShow();
    struct {
        QLineEdit* edit;
        void (TConfigForm3::*leave)();
        const char* text;
        const char* message;
    } cases[] = {
        {form.EDDataNumber, &TConfigForm3::EDDataNumberExit, "201",
         "The data number must be between 1 and 200."},
        {form.EDDataNumber, &TConfigForm3::EDDataNumberExit, "x", "Please enter a valid data number."},
        {form.EDProcessNumber, &TConfigForm3::EDProcessNumberExit, "11",
         "The process number must be between 1 and 10."},
        {form.EDSampleRate, &TConfigForm3::EDSampleRateExit, "0", "The samplerate must be bigger than zero."},
        {form.EDBufferTime, &TConfigForm3::EDBufferTimeExit, "-1",
         "The buffer time must be bigger than zero."},
        {form.EDBufferSamples, &TConfigForm3::EDBufferSamplesExit, "1.5",
         "Please enter a valid buffersize."}};
    for (const auto& c : cases) {
        messages.boxes.clear();
        const QString before = c.edit->text();
        c.edit->setText(c.text);
        (form.*c.leave)();
        // The refusal is deferred, so the box and the old text are there only after the queued
        // events have run.
        Settle();
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message}) << c.text;
        EXPECT_EQ(c.edit->text(), before) << c.text;
    }
    messages.boxes.clear();
    form.EDDataNumber->setText("200");
    form.EDDataNumberExit();
    // A comma is taken as well, although the separator is set to a point: 2.5 s at the default
    // 4000 samples/s gives the 10000 samples checked below.
    form.EDBufferTime->setText("2,5");
    form.EDBufferTimeExit();
    Settle();
    EXPECT_TRUE(messages.boxes.empty());
    EXPECT_EQ(form.EDBufferSamples->text(), "10000");
}

TEST_F(Forms, LeavingARefusedEditKeepsTheFocus) {
    TConfigForm3 form;
    form.show();
    form.activateWindow();
    // An edit has the focus only while its window is active, so the focus checks mean nothing
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.EDDataNumber->setFocus();
    Settle();
    ASSERT_TRUE(form.EDDataNumber->hasFocus());
    form.EDDataNumber->setText("999");
    // Moving the focus makes the edit check its text. The box then brings back both the old text
    // and the focus.
    form.EDProcessNumber->setFocus();
    Settle();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"The data number must be between 1 and 200."});
    EXPECT_EQ(form.EDDataNumber->text(), "180");
    EXPECT_TRUE(form.EDDataNumber->hasFocus());
    // A click on OK that leaves a refused edit is taken by its box.
    form.EDSampleRate->setFocus();
    Settle();
    form.EDSampleRate->setText("abc");
    // The press takes the focus from the edit first, so its check runs before the button's click
    // could accept the form.
    QTest::mouseClick(form.BOk, Qt::LeftButton);
    Settle();
    EXPECT_EQ(messages.Texts().back(), "Please enter a valid samplerate.");
    EXPECT_EQ(form.EDSampleRate->text(), "4000");
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(messages.boxes.size(), 2u);
}

TEST_F(Forms, AFormClosedBeforeItsBoxLeavesOthersFree) {
    {
        TConfigForm3 form;
        form.FormShow();
        form.EDDataNumber->setText("0");
        form.EDDataNumberExit();
        // The box is queued but not yet shown. Until then the check counts as busy, and that state
        // is shared by all forms.
        EXPECT_TRUE(FieldCheck::Busy());
    }
    // Destroying the form has to end its pending check, or the flag would stay set for forms
    // opened later. The queued box must not appear either, which the Settle below shows.
    EXPECT_FALSE(FieldCheck::Busy());
    Settle();
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(Forms, LoadStartsTheProcessWithItsDelay) {
    std::string image;
    ASSERT_TRUE(port::ReadFileBytes(std::string(FENRIK_SCAN_DIR) + "/vedra_scan.T91", image));
    // The copy lies in the program folder, so the bare file name set below can be found from
    // there.
    port::WriteFileBytes(folder / "scan.T91", image);
    GConfiguration.Process.ProcessFile = "scan.T91";
    TConfigForm3 form;
    tarvo.SetDeviceNoComboBox(&form.CBDeviceNo->List());
    EXPECT_EQ(form.CBDeviceNo->count(), 1);
    form.FormShow();
    // The device is booted before the process is loaded, and each step reports in its own box.
    form.BBootClick();
    form.BLoadClick();
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"Tarvo Communication\r\n\r\nBoot Tarvo successful.",
                                        "Tarvo Communication\r\n\r\nLoad process 1 successful."}));
    EXPECT_EQ(form.EDProcessNumber->text(), "1");
    EXPECT_TRUE(tarvo.Process_Status(1));
    // The index works out at -89 for process 1. The value is the default delay: 10000 x 25 ns is
    // 250 µs, or 4000 samples/s.
    EXPECT_EQ(tarvo.Get_Par(1 - 90), 10000);
    // The delay is what was set: OK asks nothing about it.
    messages.boxes.clear();
    form.BOkClick();
    EXPECT_TRUE(messages.boxes.empty());
    EXPECT_EQ(GConfiguration.Process.ProcessNumber, 1);
    EXPECT_EQ(GConfiguration.Process.DeviceNo, 336);
}

TEST_F(Forms, SaveDefaultConfiguration) {
    // Window position and visibility are set here so that their absence from the saved file proves
    // something.
    GConfiguration.DisplayWindows[0].WindowX = 5;
    GConfiguration.DisplayWindows[0].WindowShow = true;
    // An absolute path inside the program folder; the file must hold it relative to that folder,
    // as proc/m.T91.
    GConfiguration.Process.ProcessFile = (folder / "proc/m.T91").string();
    TDefaultConfigSaveForm form;
    form.SetConfigInfo("Old", "Vedra");
    EXPECT_EQ(form.CBConfigGroup->currentText(), "Tarvo Vedra");
    form.SetConfigInfo("Lab", "Sorel");
    form.EDFilename->setText("Lab");
    form.BOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    std::string text;
    ASSERT_TRUE(port::ReadFileBytes(folder / "Config/Lab.add", text));
    EXPECT_NE(text.find("ConfigName=Lab\r\nConfigGroup=Sorel\r\n"), std::string::npos);
    EXPECT_EQ(text.find("WindowX"), std::string::npos);
    EXPECT_EQ(text.find("WindowShow"), std::string::npos);
    EXPECT_NE(text.find("Process=proc/m.T91\r\n"), std::string::npos);

    TDefaultConfigSaveForm second;
    second.EDConfigName->setText("X");
    // An ending typed in capitals counts as the ending: the file becomes x.add, and no second one
    // is appended.
    second.EDFilename->setText("x.ADD");
    second.BOkClick();
    EXPECT_TRUE(fs::exists(folder / "Config/x.add"));
    EXPECT_FALSE(fs::exists(folder / "Config/x.ADD.add"));

    struct {
        const char* name;
        const char* file;
        const char* message;
    } refused[] = {{"", "a", "Please enter a config display name."},
                   {"n", "", "Please enter a config file name."},
                   {"n", "a/b", "Please enter a valid config file name."}};
    // A new form for each case, so the result of one cannot pass for that of the next.
    for (const auto& r : refused) {
        TDefaultConfigSaveForm f;
        messages.boxes.clear();
        f.EDConfigName->setText(r.name);
        f.EDFilename->setText(r.file);
        f.BOkClick();
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{r.message});
        EXPECT_NE(f.result(), QDialog::Accepted);
    }
    // An existing file is kept on Cancel.
    TDefaultConfigSaveForm third;
    third.EDConfigName->setText("Y");
    // The first form of this test saved Config/Lab.add, so this name is taken.
    third.EDFilename->setText("Lab");
    messages.boxes.clear();
    messages.answers = {MessageAnswer::Cancel};
    third.BOkClick();
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"The file: '" + (folder / "Config/Lab.add").string() +
                                       "' already exists. Overwrite file?"});
    EXPECT_NE(third.result(), QDialog::Accepted);
}

TEST_F(Forms, UseDefaultConfiguration) {
    GConfiguration.Process.CPU = "T800";
    GConfiguration.Process.ProcessFile = "auto/p.T81";
    TDefaultConfigLoadForm form;
    form.FormShow();
    // The fallback to the ADSP sets the working processor without checking one of these buttons.
    EXPECT_FALSE(form.RBCpuT9->isChecked() || form.RBCpuT10->isChecked() || form.RBCpuT11->isChecked());
    EXPECT_EQ(form.WorkingCpu(), "ADSP");
    // FormShow already changes the stored file name to suit the fallback, T81 to T91, while the
    // form is still open.
    EXPECT_EQ(GConfiguration.Process.ProcessFile, "auto/p.T91");
    EXPECT_EQ(form.EDProcessDelay->text(), "4000");
    EXPECT_EQ(GConfiguration.Process.ProcessDelay, 4000);
    // Escape is OK, and whatever closes the form stores its values.
    form.reject();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(GConfiguration.Process.CPU, "ADSP");
    // At 4000 x 25 ns, or 10000 samples/s, one second needs only 10000 samples, so the minimum of
    // 100000 applies. The fast form below needs 200000 for its second and gets that.
    EXPECT_EQ(GConfiguration.Process.BufferSamples, 100000);

    TDefaultConfigLoadForm fast;
    fast.FormShow();
    fast.EDSampleRate->setText("200000");
    fast.EDSampleRateExit();
    EXPECT_EQ(fast.EDProcessDelay->text(), "200");
    fast.BStartCom->click();
    // This button closes with a code of its own, so the caller can tell it from a plain OK, and
    // the values are stored all the same.
    EXPECT_EQ(fast.result(), TDefaultConfigLoadForm::StartCommunication);
    EXPECT_EQ(GConfiguration.Process.BufferSamples, 200000);

    TDefaultConfigLoadForm t11;
    // Set after the form is built but before FormShow, which is where the configuration is read.
    GConfiguration.Process.CPU = "ADSP_T11";
    t11.FormShow();
    EXPECT_TRUE(t11.RBCpuT11->isChecked());
    EXPECT_EQ(t11.LBLProcessdelayU->text(), "x 3,3 ns");
    // 30000 x 3.33 ns is 100 µs, so the form starts at 10000 samples/s again and not at the 200000
    // of the form before.
    EXPECT_EQ(t11.EDProcessDelay->text(), "30000");
    t11.EDProcessDelay->setText("-4");
    t11.EDProcessDelayExit();
    Settle();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"The processdelay must be bigger than zero."});
    EXPECT_EQ(t11.EDProcessDelay->text(), "30000");
}

} // namespace
} // namespace fenrik
