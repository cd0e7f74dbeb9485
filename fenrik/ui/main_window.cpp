/*
 * Runs the main window: it loads the configuration, prepares the device, starts and stops the
 * worker threads and turns their status events into boxes, panel texts and button states. Startup
 * loads and applies a configuration and may go on through DeviceStartup to a transfer.
 * StopAllThreads ends the threads and keeps events running while it waits, so timers and queued
 * calls can arrive in the middle of a stop. Display window 0 is the DataForm inside this window; 1
 * to 8 are separate windows made when first needed.
 */
#include "main_window.h"

#include "buffers.h"
#include "calc_record.h"
#include "channel_config_form.h"
#include "common.h"
#include "common_methods.h"
#include "configuration.h"
#include "cursor_form.h"
#include "default_config_forms.h"
#include "display_config_form.h"
#include "extra_forms.h"
#include "message_service.h"
#include "print_preview.h"
#include "process_config_form.h"
#include "program_folder.h"
#include "record.h"
#include "recording_config_form.h"
#include "service_forms.h"
#include "settings.h"
#include "transfer.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>

#include <cstdio>
#include <filesystem>

namespace fenrik {

namespace {

// Upper-case digits without prefix or padding: device number 336 gives "150", and the messages add
// the "h". The cast prints a negative number as its bit pattern, eight digits at most, which the
// buffer holds.
std::string Hex(int32_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(n));
    return buf;
}

// Waits for a running flag while the queued calls of the threads go on.
template <typename F> void WaitWhile(F running) {
    // Each round handles events and then sleeps 10 ms, so the wait does not keep a core busy.
    // Whatever those events trigger runs inside this call, so a caller must be ready for slots and
    // timers of its own window to run before it returns.
    while (running()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

const char* const kConfigFilter = "Config files (*.ads);;All files (*)";

} // namespace

std::string GConfigFileName, GLastErrorText;

// The timer belongs to the thread that builds the bridge, so the queued events are handled there,
// about every 10 ms. With `context` as receiver, Qt ends the connection when that object is
// destroyed.
StatusBridge::StatusBridge(QObject* context, std::function<void(const StatusEvent&)> handler)
    : handler_(std::move(handler)) {
    QObject::connect(&timer_, &QTimer::timeout, context, [this] { Drain(); });
    timer_.start(10);
}

void StatusBridge::Drain() {
    for (const StatusEvent& e : queue_.Take())
        handler_(e);
}

std::string LastConfigurationSettingsFile() {
    return settings::UserProfileFile("Fenrik\\1.0").string();
}

TMainForm::TMainForm(bool firstInstance)
    : firstInstance_(firstInstance), bridge_(this, [this](const StatusEvent& e) { HandleStatus(e); }) {
    setWindowTitle("Fenrik");
    resize(908, 651);
    setMinimumSize(916, 562);
    Tarvo1.SetDeviceNo(1);
    // Failures of Tarvo1 are to arrive as exceptions instead of its own boxes, which is why
    // DeviceStartup and ActTransferStopExecute catch TETarvo and show the message themselves.
    Tarvo1.Show_Errors = false;
    Tarvo1.Raise_Exception = true;
    GTarvo = &Tarvo1;
    DataForm = new TDataForm(0, this);
    ExtraForm = new TExtraForm(this);
    TableForm = new TTableForm(this);
    CursorForm = new TCursorForm(this);
    DataForm->OnStatusText = [this](int panel, const QString& text) {
        // Panel 0 is passed through; any other number lands in panel 4.
        Panels[panel == 0 ? 0 : 4]->setText(text);
    };
    setCentralWidget(DataForm);
    BuildMenus();
    BuildStatusBar();
    // Done after the menus and panels exist, because HandleStatus writes to them as soon as events
    // or calls of the forms come in.
    SetStatusSink(&bridge_);
    SetFormHost(this);
    connect(&timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
    timer1_.start(100);
    // The questions and dialogs below are function members, so they can be exchanged. For the two
    // file questions an empty answer means that the user cancelled; Startup and FormClose both
    // test for it.
    AskOpenFile = [this](const QString& preset) {
        return QFileDialog::getOpenFileName(this, "Load configuration", preset, kConfigFilter);
    };
    AskSaveFile = [this](const QString& preset) {
        return QFileDialog::getSaveFileName(this, "Save configuration", preset, kConfigFilter);
    };
    OpenProcessConfiguration = [this] {
        TConfigForm3 form(this);
        // The device list is the form's while it is shown, scanned afresh.
        TDeviceNoList* previous = Tarvo1.DeviceNoComboBox();
        Tarvo1.SetDeviceNoComboBox(&form.CBDeviceNo->List());
        const bool ok = form.exec() == QDialog::Accepted;
        // Put back before the form ends with this block, else Tarvo1 would keep a pointer into a
        // destroyed combo box. ProcessSetupConfirmed also runs with the former list in place.
        Tarvo1.SetDeviceNoComboBox(previous);
        if (ok) ProcessSetupConfirmed();
    };
    RunChannelSetup = [this] {
        // Made on the first call and then reused, with the main window as parent and owner. The
        // display and recording dialogs below work the same way.
        if (!ChannelForm) ChannelForm = new TConfigForm1(this);
        return ChannelForm->Execute();
    };
    RunDisplaySetup = [this](int startWindow, bool openDigital) {
        if (!DisplayForm) DisplayForm = new TConfigForm2(this);
        return DisplayForm->ShowForWindow(startWindow, openDigital);
    };
    RunRecordSetup = [this] {
        if (!RecordForm) RecordForm = new TConfigForm4(this);
        return RecordForm->Execute();
    };
    SetFormHelp([this](int32_t context) { OpenHelp(context); });
    RunDefaultConfigSave = [](TDefaultConfigSaveForm& form) { return form.exec() == QDialog::Accepted; };
    RunDefaultConfigLoad = [](TDefaultConfigLoadForm& form) { return form.exec(); };
}

TMainForm::~TMainForm() {
    // The timer stops first, so Timer1Timer cannot fire in the waits that follow. The threads end
    // while sink and host are still set; only then are the globals unhooked, so that nothing
    // reaches a destroyed window through them.
    timer1_.stop();
    StopAllThreads();
    SetStatusSink(nullptr);
    SetFormHost(nullptr);
    SetFormHelp(nullptr);
    // Cleared only if it still points to this window's object, so a device object set by someone
    // else stays in use.
    if (GTarvo == &Tarvo1) GTarvo = nullptr;
}

void TMainForm::BuildMenus() {
    BuildConfigMenu(menuBar()->addMenu("File"));

    QMenu* windows = menuBar()->addMenu("Windows");
    // The numbers match the display windows, so entry 0 of the array gets no menu item. The items
    // stay disabled until UpdateWindowMenu knows how many windows the configuration has.
    for (int n = 1; n <= 8; ++n) {
        WindowItems[size_t(n)] = windows->addAction("Window " + QString::number(n) + "...", this,
                                                    [this, n] { OpenDisplayWindow(n); });
        WindowItems[size_t(n)]->setEnabled(false);
    }
    ActSetup = menuBar()->addAction("Setup...", this, [this] {
        if (RunChannelSetup && RunChannelSetup()) ChannelSetupConfirmed();
    });
    ActOPC = menuBar()->addAction("OPC...", this, [this] {
        QDialog opc(this);
        opc.setWindowTitle("OPC");
        opc.exec();
    });
    menuBar()->addAction("Display...", this, [this] { OpenDisplayConfiguration(0, false); });
    ActExtra = menuBar()->addAction("Extra...", this, [this] { ActExtraExecute(); });
    ActTable = menuBar()->addAction("Table...", this, [this] {
        TableForm->show();
        TableForm->raise();
    });
    ActRecord = menuBar()->addAction("Record...", this, [this] {
        if (RunRecordSetup && RunRecordSetup()) RecordSetupConfirmed();
    });
    QMenu* process = menuBar()->addMenu("Process");
    ActTransferStart = process->addAction("Start communication", this, [this] { ActTransferStartExecute(); });
    ActTransferStart->setShortcut(QKeySequence("Ctrl+P"));
    ActTransferStop = process->addAction("Stop communication", this, [this] { ActTransferStopExecute(); });
    ActTransferStop->setEnabled(false);
    ActProcessConfig = process->addAction("Process configuration...", this, [this] {
        if (OpenProcessConfiguration) OpenProcessConfiguration();
    });

    // The service command has no visible menu; its shortcut works all the same.
    auto* service = new QAction("Display debug information", this);
    service->setShortcut(QKeySequence("Ctrl+Shift+F12"));
    connect(service, &QAction::triggered, this, [this] { MErrorClick(); });
    addAction(service);
    QMenu* help = menuBar()->addMenu("?");
    help->addAction("About...", this, [this] { OpenAboutExecute(); });
    help->addAction("Online help...", this, [this] { ActHelpExecute(); });
    // The group makes the two entries exclusive: checking one unchecks the other, so the code that
    // sets the language only has to check the right one.
    auto* languages = new QActionGroup(this);
    MHelpEnglish = help->addAction("Online help english", this, [this] { SetHelpLanguage(1033); });
    MHelpGerman = help->addAction("Online help deutsch", this, [this] { SetHelpLanguage(1031); });
    for (QAction* a : {MHelpEnglish, MHelpGerman}) {
        a->setCheckable(true);
        languages->addAction(a);
    }
    MHelpEnglish->setChecked(true);

    QToolBar* bar = addToolBar("Tools");
    bar->setMovable(false);
    bar->addAction(ActTransferStart);
    bar->addAction(ActTransferStop);
    TBRecordStart = bar->addAction("Record", this, [this] { ActRecordStartExecute(); });
    TBRecordStart->setToolTip("Start file recording");
    TBRecordStart->setEnabled(false);
    TBRecordStop = bar->addAction("Stop record", this, [this] { ActRecordStopExecute(); });
    TBRecordStop->setToolTip("Stop file recording");
    TBRecordStop->setEnabled(false);
    TBRecordPause = bar->addAction("Pause", this, [this] { ActRecordPauseExecute(); });
    TBRecordPause->setToolTip("Pause file recording");
    TBRecordPause->setEnabled(false);
    TBHold = bar->addAction("Hold", this, [this] { ActHoldDisplayExecute(); });
    TBHold->setToolTip("Display Hold");
    TBUnzoom = bar->addAction("Unzoom", this, [this] { DataForm->Unzoom(); });
    TBUnzoom->setToolTip("Unzoom");
    bar->addAction("Print", this,
                   [this] {
                       TPrintPreviewForm preview(this);
                       // The preview gets the texts and the chart picture as they are at this
                       // moment. A hidden chart is passed as an empty image, so no picture is
                       // taken of it.
                       preview.Prepare(0, FromQ(Panels[0]->text()), !DataForm->DigitalPanel()->isHidden(),
                                       !DataForm->Chart()->isHidden(), DataForm->DigitalTexts(),
                                       DataForm->Chart()->isHidden() ? QImage() : DataForm->ChartImage());
                       preview.exec();
                   })
        ->setToolTip("Print");
    TBCursor = bar->addAction("Cursor", this, [this] { OpenCursorExecute(0); });
    TBCursor->setToolTip("Show Cursor");
    TBData = bar->addAction("Data", this, [this] { ActShowDataExecute(); });
    TBData->setToolTip("Show Digital Data");
    addToolBarBreak();
    bar = addToolBar("Record status");
    bar->setMovable(false);
    TBPanel1 = new QLabel(bar);
    QFont bold = TBPanel1->font();
    bold.setBold(true);
    bold.setPointSize(15);
    TBPanel1->setFont(bold);
    TBPanel1->setMinimumWidth(300);
    bar->addWidget(TBPanel1);
    TBPanel2 = new QLabel(" Record Start:", bar);
    TBPanel2->setMinimumWidth(180);
    bar->addWidget(TBPanel2);
    TBPanel3 = new QLabel(" Record Time:", bar);
    TBPanel3->setMinimumWidth(150);
    bar->addWidget(TBPanel3);
}

void TMainForm::BuildStatusBar() {
    // Panels of fixed widths side by side; what does not fit is cut at the
    // right edge instead of squeezing the texts into each other.
    const int widths[11] = {155, 110, 110, 110, 110, 145, 145, 50, 50, 70, 70};
    auto* strip = new QWidget(statusBar());
    strip->setMinimumSize(0, 20);
    QFont small = strip->font();
    // Never below 7 points: 10 becomes 9, and a font sized in pixels, for which Qt reports -1,
    // gives 7 instead of a negative size.
    small.setPointSize(std::max(7, small.pointSize() - 1));
    strip->setFont(small);
    int x = 0;
    for (int i = 0; i < 11; ++i) {
        Panels[size_t(i)] = new QLabel(strip);
        // Two pixels less than the step leave a gap between neighbours: panel 0 covers x from 0 to
        // 152 and panel 1 starts at 155.
        Panels[size_t(i)]->setGeometry(x, 0, widths[i] - 2, 20);
        Panels[size_t(i)]->setFrameShape(QFrame::StyledPanel);
        x += widths[i];
    }
    statusBar()->addWidget(strip, 1);
    Panels[5]->setText(" Datarate:");
    Panels[6]->setText(" Filesize:");
}

void TMainForm::Startup(const QStringList& args) {
    GLastErrorText = "Error: none";
    GMainBufferHandle = 0;
    // The file name comes from the first argument, else from the settings of the last run, else
    // from the program path with ".ads". `named` is true only for the first of these, since only a
    // name the user gave deserves a message when the file is missing.
    bool named = false;
    GConfigFileName.clear();
    if (!args.isEmpty()) {
        GConfigFileName = FromQ(args.front());
        named = !GConfigFileName.empty();
    }
    settings::Settings last(LastConfigurationSettingsFile());
    last.Load();
    if (GConfigFileName.empty())
        GConfigFileName = last.GetString(kLastConfigSection, "Last configuration", "");
    if (GConfigFileName.empty()) GConfigFileName = ProgramPath() + ".ads";
    GConfiguration = TConfiguration();
    bool notFound;
    if (firstInstance_ || named) {
        // A file named on the command line that is not there is said, as a
        // refused one is: else the next save would go elsewhere unnoticed.
        std::error_code ec;
        // The overloads with an error code do not throw: a path that cannot be examined counts as
        // no regular file and leads to the message instead of ending the start.
        if (named && !std::filesystem::is_regular_file(GConfigFileName, ec)) {
            const std::string own = ProgramPath() + ".ads";
            const bool there = std::filesystem::exists(GConfigFileName, ec);
            ShowError("File " + GConfigFileName + (there ? " is no file" : " does not exist") +
                      ".\r\n\r\nFenrik goes on with " +
                      (std::filesystem::is_regular_file(own, ec)
                           ? own
                           : "the default configuration, saved as " + own) +
                      ".");
        }
        // The answer is true when the file was not found, so it is turned round for DeviceStartup
        // at the end.
        notFound = GConfiguration.LoadFromFile(GConfigFileName);
    } else {
        // A further instance without a named file asks which configuration to use and offers the
        // one found above as preset.
        const QString picked = AskOpenFile(ToQ(GConfigFileName));
        if (!picked.isEmpty()) {
            GConfigFileName = FromQ(picked);
            notFound = GConfiguration.LoadFromFile(GConfigFileName);
        } else {
            GConfigFileName.clear();
            GConfiguration.LoadFromFile(GConfigFileName);
            // Counts as not found, so that after a cancelled question DeviceStartup returns
            // without touching the device.
            notFound = true;
        }
    }
    UpdateOptionalMenus();
    DefaultConfigLoaded = false;
    // Taken before RestoreWindowLayout can change the size.
    initialSize_ = size();
    // The order matters from here on: charts, device number and sample rate come from the loaded
    // configuration, then the stored windows open on top of that. DeviceStartup is last because it
    // can show questions and start a transfer, which uses all of it.
    ApplyConfiguration(false);
    RestoreWindowLayout();
    HelpFile = HelpFileName(GConfiguration.HelpLanguage);
    (GConfiguration.HelpLanguage == 1031 ? MHelpGerman : MHelpEnglish)->setChecked(true);
    ActBuildDefaultConfigListExecute();
    DeviceStartup(!notFound);
}

void TMainForm::DeviceStartup(bool fileFound) {
    if (!fileFound) return;
    Process& p = GConfiguration.Process;
    // Carries the result from step to step: boot, load, start and set the delay each run only if
    // the step before succeeded, and so does the automatic start of the measurement at the end.
    bool ready = true;
    try {
        if (p.Initialize) {
            int32_t answer;
            {
                TTarvo::QuietScope quiet;
                answer = Tarvo1.Test_Version();
            }
            // Zero is the case of a system that is already booted. The user may then keep it:
            // answering No leaves `ready` true, and loading the process goes on without a boot.
            if (answer != 0)
                ready = TarvoBoot(0, p.CPU, false);
            else if (Messages().Show(MessageIcon::Confirmation, MessageButtons::YesNo,
                                     "Tarvo system with Device No. " + Hex(Tarvo1.DeviceNo()) +
                                         "h already booted.\r\n\r\nReboot system?") == MessageAnswer::Yes)
                ready = TarvoBoot(0, p.CPU, false);
        }
        if (ready && p.LoadProcess) {
            // The process number is read out of the file name. If none above 0 is found, loading,
            // starting and setting the delay are all skipped and `ready` stays as it was.
            const int32_t n = ExtractProcessNumber(p.ProcessFile);
            if (n > 0) {
                bool load = true;
                if (Tarvo1.Process_Status(n)) {
                    const std::string text = "Tarvo system Device No. " + Hex(Tarvo1.DeviceNo()) +
                                             "h - process no. " + std::to_string(n) +
                                             " already active.\r\n\r\n" + "Load process no. " +
                                             std::to_string(n) + "?";
                    if (Messages().Show(MessageIcon::Confirmation, MessageButtons::YesNo, text) ==
                        MessageAnswer::No) {
                        load = false;
                        // The delay of the process that runs, the one the file names.
                        if (const int32_t delay = TarvoGetProcessDelay(0, n); delay != -1)
                            p.ProcessDelay = delay;
                    }
                }
                if (load) {
                    ready = TarvoLoadProcess(0, p.ProcessFile, p.CPU, false);
                    if (ready) ready = TarvoStartProcess(0, n);
                    if (ready) ready = TarvoSetProcessDelay(0, p.ProcessDelay, n, false);
                }
            }
        }
    } catch (const TETarvo&) {
        Messages().Show(MessageIcon::Error, MessageButtons::Ok,
                        "Tarvo Communication\r\n\r\n" + Tarvo1.LastErrorText());
    }
    // Reset before a possible start; ActTransferStartExecute reads both values from the device
    // again and refuses to run with a channel count of 0.
    GDeviceChannelCount = 0;
    GDeviceRingSize = 0;
    if (ready && p.StartMeasurement) ActTransferStartExecute();
}

void TMainForm::ApplyConfiguration(bool closeWindows) {
    // Stopping handles events while it waits, so the window is disabled for that time: a click
    // could otherwise start a new action while the threads are being ended.
    setEnabled(false);
    StopAllThreads();
    setEnabled(true);
    if (closeWindows)
        for (int n = 1; n <= 8; ++n) {
            // The pointers must be cleared along with the windows, as the loops in this class and
            // GetDisplayWindow take a non-null entry for a living window.
            delete windows_[size_t(n)];
            windows_[size_t(n)] = nullptr;
        }
    Tarvo1.SetDeviceNo(GConfiguration.Process.DeviceNo);
    GProcessDelay = GConfiguration.Process.ProcessDelay;
    GSampleRate = ProcessDelayToSampleRate(GConfiguration.Process.ProcessDelay, GConfiguration.Process.CPU);
    DataForm->BuildChart();
    for (int n = 1; n <= 8; ++n)
        if (windows_[size_t(n)]) {
            // The count includes the main window: with a count of 3, windows 1 and 2 get a new
            // chart, and any open window from 3 to 8 is closed. A closed window keeps its object.
            if (n < GConfiguration.DisplayWindowCount)
                windows_[size_t(n)]->BuildChart();
            else
                windows_[size_t(n)]->close();
        }
    UpdateWindowMenu();
    UpdateCaption();
}

void TMainForm::UpdateWindowMenu() {
    for (int n = 1; n <= 8; ++n) {
        const bool on = n < GConfiguration.DisplayWindowCount;
        std::string caption = "Window " + std::to_string(n);
        if (on && !GConfiguration.DisplayWindows[size_t(n)].TitleText.empty())
            caption += " (" + GConfiguration.DisplayWindows[size_t(n)].TitleText + ")";
        WindowItems[size_t(n)]->setText(ToQ(caption + "..."));
        WindowItems[size_t(n)]->setEnabled(on);
    }
}

TDataForm* TMainForm::GetDisplayWindow(int n) {
    // Creates the window on first use and hands out the same one afterwards. `n` must be 1 to 8,
    // which OpenDisplayWindow checks. The two callbacks capture `n` by value, so each window
    // reports its own number.
    if (!windows_[size_t(n)]) {
        windows_[size_t(n)] = new TDataForm(n, this);
        windows_[size_t(n)]->OnConfig = [this, n] { StatusMessage(6026, n); };
        windows_[size_t(n)]->OnCursor = [this, n] { OpenCursorExecute(n); };
        windows_[size_t(n)]->BuildChart();
    }
    return windows_[size_t(n)];
}

void TMainForm::Place(QWidget* w, const DisplayWindow& d) {
    const QRect screen = w->screen() ? w->screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    // A negative coordinate asks for the centre of the screen and leaves the size alone. If no
    // coordinate is negative but one of the four values is 0, neither branch applies and the
    // window stays as it is.
    if (d.WindowX < 0 || d.WindowY < 0) {
        w->move(screen.center() - QPoint(w->width() / 2, w->height() / 2));
    } else if (d.WindowX > 0 && d.WindowY > 0 && d.WindowW > 0 && d.WindowH > 0) {
        int x = d.WindowX, y = d.WindowY;
        // Moves a window back that would stick out at the right: x 1500 with width 600 on a screen
        // 1920 wide gives 2100, so x becomes 1320. A window wider than the screen starts at 0. The
        // height works likewise.
        if (x + d.WindowW > screen.width()) x = std::max(0, screen.width() - d.WindowW);
        if (y + d.WindowH > screen.height()) y = std::max(0, screen.height() - d.WindowH);
        w->setGeometry(x, y, d.WindowW, d.WindowH);
    }
}

void TMainForm::OpenDisplayWindow(int n) {
    // Refuses numbers beyond the configured windows, so the index into DisplayWindows below is one
    // the count covers.
    if (n < 1 || n > 8 || n >= GConfiguration.DisplayWindowCount) return;
    DisplayWindow& d = GConfiguration.DisplayWindows[size_t(n)];
    d.WindowShow = true;
    TDataForm* w = GetDisplayWindow(n);
    Place(w, d);
    w->show();
    // While the main display runs, the new window joins in at once; otherwise it only shows its
    // freshly built chart.
    if (!DataForm->DisplayRunning())
        w->BuildChart();
    else
        w->StartDisplay();
}

void TMainForm::StoreWindowLayout() {
    if (GConfiguration.DisplayWindows.empty()) return;
    DisplayWindow& d0 = GConfiguration.DisplayWindows[0];
    StoreGeometry(*this, d0);
    for (int n = 1; n <= 8; ++n)
        if (TDataForm* w = windows_[size_t(n)]; w && n < GConfiguration.DisplayWindowCount) {
            DisplayWindow& d = GConfiguration.DisplayWindows[size_t(n)];
            d.WindowShow = w->isVisible();
            StoreGeometry(*w, d);
        }
}

void TMainForm::RestoreWindowLayout() {
    if (GConfiguration.DisplayWindows.empty()) return;
    const DisplayWindow& d0 = GConfiguration.DisplayWindows[0];
    // Place would centre the window for negative values, so the main window is handed over only
    // with a complete, positive geometry. Without one it keeps its present place and size.
    if (d0.WindowX > 0 && d0.WindowY > 0 && d0.WindowW > 0 && d0.WindowH > 0) Place(this, d0);
    for (int n = 1; n < GConfiguration.DisplayWindowCount && n <= 8; ++n)
        if (GConfiguration.DisplayWindows[size_t(n)].WindowShow) OpenDisplayWindow(n);
}

void TMainForm::ActTransferStartExecute() {
    if (communication_) return;
    GDeviceStopRequest = false;
    GOverloadReported = false;
    // A reference into the live configuration, not a copy: the processor type and the delay stored
    // further down are seen through it too.
    const Process& p = GConfiguration.Process;
    std::pair<int32_t, int32_t> status;
    // Channel count and ring size are asked from the device at each start, because the loaded
    // process decides them. With a count of 0 or less there is nothing to transfer, and the
    // process dialog is offered instead.
    TarvoIndexAndBuffer(0, p.DataNumber, false, status);
    GDeviceChannelCount = status.first;
    GDeviceRingSize = status.second;
    if (GDeviceChannelCount <= 0) {
        Messages().Show(
            MessageIcon::Error, MessageButtons::Ok,
            "Tarvo Process channel count is 0.\r\n\r\nPlease check if an Fenrik process is loaded.");
        if (OpenProcessConfiguration) OpenProcessConfiguration();
        return;
    }
    if (CursorForm->isVisible()) CursorForm->close();
    std::string cpu;
    // From here to the buffers, each failure returns before a thread exists or a button has
    // changed, so the user can simply try again.
    if (!TarvoGetProcessorType(0, cpu)) return;
    GConfiguration.Process.CPU = cpu;
    if (GConfiguration.XChannel > 0) {
        Panels[1]->setText(" External XChannel");
        Panels[2]->setText(" ");
    } else {
        const int32_t d = TarvoGetProcessDelay(0, p.ProcessNumber);
        if (d == -1) return;
        ShowDataRate(d);
    }
    if (const std::string error = PrepareTransferBuffers(); !error.empty()) {
        Messages().Show(MessageIcon::Error, MessageButtons::Ok, error);
        return;
    }
    // Graphs and digital displays that point past the last channel are switched off in the
    // configuration: with 4 channels, a source of 6 goes and a source of 4 stays. One message
    // covers them all, and `switched` later has the charts built anew before they start.
    bool switched = false;
    for (DisplayWindow& d : GConfiguration.DisplayWindows) {
        for (Graph& g : d.Graphs)
            if (g.Active && g.Source > GConfiguration.ChannelCount) g.Active = false, switched = true;
        for (DigitalDisplay& dd : d.DigitalDisplays)
            if (dd.Active && dd.Source > GConfiguration.ChannelCount) dd.Active = false, switched = true;
    }
    if (switched)
        Messages().Show(MessageIcon::Warning, MessageButtons::Ok,
                        "Please check that all graphs and digital displays use defined channels.");
    ActTransferStart->setEnabled(false);
    ActProcessConfig->setEnabled(false);
    ActTransferStop->setEnabled(true);
    TBHold->setToolTip("Display Hold");
    StopLog.clear();
    communication_ = std::make_unique<TCommunicationThread>();
    communication_->Start();
    if (GConfiguration.CalcRecordThread) {
        calcRecord_ = std::make_unique<TCalcRecordThread>();
        calcRecord_->Start();
    }
    if (GConfiguration.Storage.RecordingMode != 0)
        ActRecordStartExecute();
    else
        TBRecordStart->setEnabled(true);
    if (switched) DataForm->BuildChart();
    DataForm->StartDisplay();
    for (int n = 1; n <= 8; ++n)
        if (windows_[size_t(n)]) {
            if (switched) windows_[size_t(n)]->BuildChart();
            windows_[size_t(n)]->StartDisplay();
        }
    if (GConfiguration.Extra) ExtraForm->StartExtra();
}

void TMainForm::OpenCursorExecute(int n) {
    TDataForm* form = n == 0 ? DataForm : windows_[size_t(n)];
    if (!form || form->Chart()->isHidden()) return;
    if (CursorForm->isVisible()) {
        // There is one cursor form for all charts. Called for the chart it already serves, it just
        // closes, so the command works as a switch; called for another chart, it closes and opens
        // again there.
        const bool same = CursorForm->Form() == form;
        CursorForm->close();
        if (same) return;
    }
    CursorForm->ShowForChart(form, n == 0 ? TBCursor : form->cursorAction);
    QWidget* owner = n == 0 ? static_cast<QWidget*>(this) : form;
    const QRect screen = owner->screen() ? owner->screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    // Directly right of the window's frame: right() is the last column inside, so a frame from 100
    // with width 900 ends at 999 and the form goes to 1000. If that lies beyond the screen width,
    // it goes to the upper left corner.
    QPoint at(owner->frameGeometry().right() + 1, owner->y());
    if (at.x() > screen.width()) at = QPoint(0, 0);
    CursorForm->move(at);
    CursorForm->show();
}

void TMainForm::ActExtraExecute() {
    ExtraForm->show();
    ExtraForm->raise();
    // Starts the extra work only if the display is running and it is not running yet, so showing
    // the form twice does not start it twice.
    if (GConfiguration.Extra && DataForm->DisplayRunning() && !ExtraForm->ExtraRunning())
        ExtraForm->StartExtra();
}

void TMainForm::ActTransferStopExecute() {
    // The parameter is written before the threads are stopped. If that fails, the message is shown
    // and the stop goes on regardless.
    if (GConfiguration.StartStopSignal) {
        try {
            Tarvo1.Set_Par(1, 0);
        } catch (const TETarvo& e) {
            Messages().Show(MessageIcon::Error, MessageButtons::Ok, e.what());
        }
    }
    setEnabled(false);
    ActTransferStop->setEnabled(false);
    // The recording request is withdrawn before the threads end, so the caption and the threads no
    // longer see a recording as wanted.
    GRecordRequested = false;
    StopAllThreads();
    setEnabled(true);
}

void TMainForm::StopAllThreads() {
    // The waits below run the timers; a stop must not start inside a stop.
    if (stopping_) return;
    stopping_ = true;
    // Asks one window to stop, waits with events running, then lets it finish. A window that is
    // not running still gets FinishStop, but no entry in StopLog.
    auto stopWindow = [this](TDataForm* w, const std::string& name) {
        if (!w || !w->DisplayRunning()) {
            if (w) w->FinishStop();
            return;
        }
        w->RequestStop();
        WaitWhile([w] { return w->DisplayRunning(); });
        w->FinishStop();
        StopLog.push_back(name);
    };
    // The threads end from the display side towards the source: windows 1 to 8, the main display,
    // the extra form, the calculation and recording thread, and the transfer last. StopLog
    // receives the names in this order.
    for (int n = 1; n <= 8; ++n)
        stopWindow(windows_[size_t(n)], std::to_string(n));
    stopWindow(DataForm, "0");
    if (ExtraForm->HasThread()) {
        ExtraForm->RequestStop();
        WaitWhile([this] { return ExtraForm->ExtraRunning(); });
        ExtraForm->FinishStop();
        StopLog.push_back("extra");
    }
    if (calcRecord_) {
        calcRecord_->Terminate();
        calcRecord_->WaitFor();
        calcRecord_.reset();
        StopLog.push_back("calc/record");
    }
    if (communication_) {
        communication_->Terminate();
        // Waits with events running first and joins only when the thread has reported its end, so
        // the window stays responsive and WaitFor has little left to wait for.
        WaitWhile([this] { return communication_->Running(); });
        communication_->WaitFor();
        StopLog.push_back("transfer");
        CommunicationThreadTerminated();
    }
    // Handles what the threads posted last. The flag is still set, so if such an event opens a
    // box, a timer tick during it makes Timer1Timer return at once.
    bridge_.Drain();
    stopping_ = false;
    QCoreApplication::processEvents();
}

void TMainForm::CommunicationThreadTerminated() {
    // Released first, because ShowRecordStatus at the end enables the record button according to
    // this pointer. With the order turned round, recording could be chosen without a transfer.
    communication_.reset();
    ActTransferStop->setEnabled(false);
    ActTransferStart->setEnabled(true);
    TBRecordStart->setEnabled(false);
    ActProcessConfig->setEnabled(true);
    for (int i : {1, 2, 3})
        Panels[size_t(i)]->clear();
    ShowRecordStatus();
}

void TMainForm::SetRecordPanel(const char* text, QColor color) {
    recordColor_ = color;
    TBPanel1->setText(text);
    TBPanel1->setStyleSheet(QString("color: %1").arg(color.name()));
}

QColor TMainForm::RecordPanelColor() const {
    return recordColor_;
}

void TMainForm::ActRecordStartExecute() {
    if (!communication_) return;
    TBRecordStart->setEnabled(false);
    TBRecordPause->setEnabled(true);
    TBRecordStop->setEnabled(true);
    // Channel and recording set-up are locked while recording is requested; ShowRecordStatus
    // unlocks them.
    ActSetup->setEnabled(false);
    ActRecord->setEnabled(false);
    GRecordRequested = true;
    pauseShown_ = false;
    if (GConfiguration.Storage.RecordingMode == 2)
        SetRecordPanel(" Triggered recording prepared", QColor(0, 0, 255));
    else
        SetRecordPanel(" File recording active", QColor(255, 0, 0));
}

void TMainForm::ActRecordPauseExecute() {
    if (!communication_) return;
    const bool triggered = GConfiguration.Storage.RecordingMode == 2;
    // The same command pauses and continues, so the panel text and GRecordPaused follow this
    // toggle. Each recording start sets it back to false.
    pauseShown_ = !pauseShown_;
    if (pauseShown_) {
        SetRecordPanel(triggered ? " Triggered recording paused" : " File recording paused",
                       QColor(0, 0, 128));
        GRecordPaused = true;
    } else {
        if (triggered)
            SetRecordPanel(" Triggered recording prepared", QColor(0, 0, 255));
        else
            SetRecordPanel(" File recording active", QColor(255, 0, 0));
        GRecordPaused = false;
    }
}

void TMainForm::ActRecordStopExecute() {
    // Only withdraws the request. Buttons and panels stay as they are until the status event 6022,
    // or the end of the transfer, calls ShowRecordStatus.
    if (communication_) GRecordRequested = false;
}

void TMainForm::Timer1Timer() {
    if (stopping_) return;
    // Reading and clearing happen in one atomic step, so one request leads to one stop, and a
    // request made just afterwards is kept for the next tick.
    if (GDeviceStopRequest.exchange(false)) {
        ActTransferStopExecute();
        return;
    }
    // A transfer that ended by itself.
    if (communication_ && !communication_->Running()) StopAllThreads();
}

// Events come in two families: kStatusError codes open boxes or change buttons, kStatusText codes
// carry a text for a panel. Unknown codes and other messages are ignored. It is called by the
// bridge and, directly, by StatusMessage.
void TMainForm::HandleStatus(const StatusEvent& e) {
    auto error = [](const std::string& text) {
        Messages().Show(MessageIcon::Error, MessageButtons::Ok, text);
    };
    const std::string arg = std::to_string(e.Param);
    if (e.Message == kStatusError) {
        switch (e.Code) {
        case 6002:
            error("Communication thread failed to allocate buffer view. (" + arg + ")");
            break;
        case 6003:
            error("Communication thread failed to free buffer view. (" + arg + ")");
            break;
        case 6004:
            Messages().Show(
                MessageIcon::Warning, MessageButtons::Ok,
                "The data cannot be transferred continuously from the Tarvo system at that datarate! "
                "Recording stopped. (" +
                    arg + ")");
            break;
        case 6005:
            Messages().Show(
                MessageIcon::Warning, MessageButtons::Ok,
                "The data cannot be transferred continuously from the Tarvo system at that datarate! (" +
                    arg + ")");
            break;
        case 6006:
            // Parameter 1 stands for a start that failed because the process is not active; any
            // other value is reported as a transfer that broke off.
            error(e.Param == 1 ? "Start communication failed. Process No. " +
                                     std::to_string(GConfiguration.Process.ProcessNumber) + " is not active."
                               : std::string("Communication failure. Data transfer stopped."));
            break;
        case 6008:
            error("Thread failed to allocate buffer view. (" + arg + ")");
            break;
        case 6009:
            error("Thread failed to free buffer view. (" + arg + ")");
            break;
        case 6018:
            error("File writing failed because of buffer underrun.");
            break;
        case 6019:
            error("File writing failed to create FileStream.");
            break;
        case 6022:
            ShowRecordStatus();
            break;
        case 6023:
            ActTransferStart->setEnabled(e.Param == 0);
            break;
        case 6025:
            error("File recording failed. Could not create storage directory.");
            break;
        case 6028:
            ShowDataRate(e.Param);
            break;
        case 6029:
            // After the events posted with it: the recording's end and the
            // file's size stand in the status bar while the box is open.
            QTimer::singleShot(
                0, this,
                [error, text = e.Text.empty() ? GetRecordTexts().RecordError : e.Text] { error(text); });
            break;
        default:
            break;
        }
        return;
    }
    if (e.Message != kStatusText) return;
    const QString text = ToQ(e.Text);
    switch (e.Code) {
    case 8000:
        UpdateCaption();
        break;
    case 8004:
    case 8005:
    case 8006:
    case 8007:
    case 8008:
    case 8009:
    case 8010:
        // The code gives the panel: 8004 writes to panel 3 and 8010 to panel 9. Panel 10 has the
        // separate code 8016, as 8011 to 8015 belong to the record tool bar.
        Panels[size_t(e.Code - 8001)]->setText(text);
        break;
    case 8016:
        Panels[10]->setText(text);
        break;
    case 8011:
        SetRecordPanel(e.Text.c_str(), QColor(255, 0, 0));
        break;
    case 8014:
        SetRecordPanel(e.Text.c_str(), QColor(0, 0, 255));
        break;
    case 8015:
        SetRecordPanel(e.Text.c_str(), QColor(0, 0, 128));
        break;
    case 8012:
        TBPanel2->setText(text);
        break;
    case 8013:
        TBPanel3->setText(text);
        break;
    default:
        break;
    }
}

// Puts the parts together from left to right, for example "Fenrik Title: Default (file) (Record:
// name)". The title, the default configuration and the record part appear only when they apply.
void TMainForm::UpdateCaption() {
    std::string caption = "Fenrik";
    if (!GConfiguration.DisplayWindows.empty() && !GConfiguration.DisplayWindows[0].TitleText.empty())
        caption += " " + GConfiguration.DisplayWindows[0].TitleText;
    if (DefaultConfigLoaded) caption += ": " + DefaultConfigTitle;
    caption += " (" + GConfigFileName + ")";
    if (GRecordRequested) caption += " (Record: " + GetRecordTexts().RecordFileName + ")";
    setWindowTitle(ToQ(caption));
}

void TMainForm::ShowDataRate(int32_t delay) {
    // The delay is stored in the global and in the configuration, so a later save keeps the value
    // in use. The sample rate must be derived before the two texts, which are both built from it.
    GProcessDelay = delay;
    GConfiguration.Process.ProcessDelay = delay;
    GSampleRate = ProcessDelayToSampleRate(delay, GConfiguration.Process.CPU);
    Panels[1]->setText(ToQ(SampleRateText(GSampleRate.load())));
    Panels[2]->setText(ToQ(DataRateText(GSampleRate.load(), GDeviceChannelCount,
                                        GConfiguration.FormatSettings.DecimalSeparator)));
}

void TMainForm::ShowRecordStatus() {
    TBPanel1->clear();
    // Without a transfer record start would do nothing.
    TBRecordStart->setEnabled(communication_ != nullptr);
    TBRecordPause->setEnabled(false);
    TBRecordStop->setEnabled(false);
    pauseShown_ = false;
    ActSetup->setEnabled(true);
    ActRecord->setEnabled(true);
    TBPanel2->setText(" Record Start: ");
    TBPanel3->setText(" Record Time: ");
    Panels[5]->setText(" Datarate: ");
    Panels[6]->setText(" Filesize: ");
}

void TMainForm::ActHoldDisplayExecute() {
    DataForm->ToggleHold();
    TBHold->setToolTip(DataForm->Controls().Hold ? "Display continue" : "Display hold");
}

void TMainForm::ActShowDataExecute() {
    const bool shown = DataForm->ToggleDigital();
    TBData->setToolTip(shown ? "Hide Digital Data" : "Show Digital Data");
}

void TMainForm::UpdateOptionalMenus() {
    ActExtra->setVisible(GConfiguration.Extra);
    ActTable->setVisible(GConfiguration.Table);
    ActOPC->setVisible(GConfiguration.OPC);
}

void TMainForm::MErrorClick() {
    TPasswordForm password(this);
    if (password.exec() == QDialog::Accepted) {
        TDebugForm debug(this);
        debug.OnOptionsChanged = [this] { UpdateOptionalMenus(); };
        debug.exec();
    }
    // The debug form can change which optional parts are on, so the menu entries are matched to
    // the configuration again after it closes.
    UpdateOptionalMenus();
}

void TMainForm::OpenAboutExecute() {
    TAboutForm about(this);
    about.setWindowTitle("About Fenrik");
    about.exec();
}

void TMainForm::ActHelpExecute() {
    OpenHelp(500);
}

void TMainForm::OpenHelp(int32_t context) {
    // A failed opening is shown with the name of the help file, so the user can see which one was
    // tried.
    if (!Help().Open(HelpFile, context))
        Messages().Show(MessageIcon::Error, MessageButtons::Ok, "HelpResult False: " + HelpFile);
}

void TMainForm::SetHelpLanguage(int32_t language) {
    GConfiguration.HelpLanguage = language;
    HelpFile = HelpFileName(language);
    (language == 1031 ? MHelpGerman : MHelpEnglish)->setChecked(true);
}

void TMainForm::FormClose() {
    // Closing is done once; a further close event finds the flag set and skips straight to the
    // base class.
    if (closed_) return;
    closed_ = true;
    setEnabled(false);
    StopAllThreads();
    // Has to run before the windows are deleted, since it reads their geometry and visibility, and
    // before the save, which writes them to the file.
    StoreWindowLayout();
    for (int n = 1; n <= 8; ++n) {
        delete windows_[size_t(n)];
        windows_[size_t(n)] = nullptr;
    }
    // Repeats until the file is written or the user cancels the question. After a cancel the
    // configuration stays unsaved, and the name used last is still noted for the next start.
    while (!GConfiguration.SaveToFile(GConfigFileName, false)) {
        const QString name =
            AskSaveFile(ToQ(ProgramFolder() + GConfigFileName.substr(GConfigFileName.rfind('/') + 1)));
        if (name.isEmpty()) break;
        GConfigFileName = FromQ(name);
    }
    settings::Settings last(LastConfigurationSettingsFile());
    last.Load();
    last.WriteString(kLastConfigSection, "Last configuration", GConfigFileName);
    ReleaseAllBuffers();
    setEnabled(true);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
}

void TMainForm::ReleaseBuffers() {
    // The threads must have ended before the buffers go, as they work on them.
    StopAllThreads();
    ReleaseAllBuffers();
}

void TMainForm::StatusMessage(int32_t code, int32_t argument) {
    // Bypasses the queue, so the effect is there when the form's call returns. It must come from
    // the thread of the window, because widgets are changed at once.
    HandleStatus(StatusEvent{kStatusError, code, argument, {}});
}

} // namespace fenrik
