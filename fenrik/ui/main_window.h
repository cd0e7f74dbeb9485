// The data logger's main window: configuration file, device start-up,
// communication start and stop, recording, display window 0 and the eight
// further display windows, and the receiver of the threads' status events.
#pragma once

#include "data_form.h"
#include "form_support.h"
#include "status.h"
#include "tarvo.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fenrik {

class TCommunicationThread;
class TExtraForm;
class TTableForm;
class TCursorForm;
class TDefaultConfigSaveForm;
class TDefaultConfigLoadForm;
class TCalcRecordThread;
class TConfigForm1;
class TConfigForm2;
class TConfigForm4;

// Keeps the threads' events under a lock; the main window takes them in
// its own thread on a short timer, so no worker ever waits for the window.
class StatusBridge : public StatusSink {
public:
    StatusBridge(QObject* context, std::function<void(const StatusEvent&)> handler);
    void Post(const StatusEvent& event) override { queue_.Post(event); }
    void Drain();

private:
    StatusQueue queue_;
    std::function<void(const StatusEvent&)> handler_;
    QTimer timer_;
};

extern std::string GConfigFileName, GLastErrorText;

// The per-user key of the last configuration file.
std::string LastConfigurationSettingsFile();
constexpr const char* kLastConfigSection = "Fenrik";

class TMainForm : public QMainWindow, public FormHost {
public:
    // firstInstance: no other Fenrik holds the instance lock.
    explicit TMainForm(bool firstInstance);
    ~TMainForm() override;

    // The program start after the window is shown; args without the program.
    void Startup(const QStringList& args);
    void ApplyConfiguration(bool closeWindows);
    void UpdateWindowMenu();
    TDataForm* GetDisplayWindow(int n);
    TDataForm* ExistingDisplayWindow(int n) const { return windows_[size_t(n)]; }
    void OpenDisplayWindow(int n);
    void StoreWindowLayout();
    void RestoreWindowLayout();

    // Communication.
    void ActTransferStartExecute();
    void ActTransferStopExecute();
    void StopAllThreads();
    void CommunicationThreadTerminated();
    void ActRecordStartExecute();
    void ActRecordPauseExecute();
    void ActRecordStopExecute();
    void Timer1Timer();
    bool Transferring() const { return communication_ != nullptr; }

    // Status.
    void HandleStatus(const StatusEvent& e);
    void UpdateCaption();
    void ShowDataRate(int32_t delay);
    void ShowRecordStatus();

    // View commands of window 0.
    void ActHoldDisplayExecute();
    void ActShowDataExecute();

    // Configuration commands.
    bool ConfirmStop();
    void ActNewExecute();
    void ActLoadConfigExecute();
    void ActSaveConfigExecute();
    void ActSaveConfigAsExecute();
    bool SaveConfiguration();
    void ActSaveAsDefaultConfigExecute();
    void ActBuildDefaultConfigListExecute();
    void MDefaultConfigEntryClick(int tag);
    // After the configuration dialogs were confirmed.
    void ChannelSetupConfirmed();
    void OpenDisplayConfiguration(int startWindow, bool openDigital);
    void ProcessSetupConfirmed();
    void RecordSetupConfirmed();
    // The configuration dialogs (channels, display windows, recording): true
    // for OK. Unset, their menu items do nothing.
    std::function<bool()> RunChannelSetup, RunRecordSetup;
    std::function<bool(int startWindow, bool openDigital)> RunDisplaySetup;
    // The dialogs behind them, made at their first opening.
    TConfigForm1* ChannelForm = nullptr;
    TConfigForm2* DisplayForm = nullptr;
    TConfigForm4* RecordForm = nullptr;
    // The default-configuration dialogs; the load answers its result.
    std::function<bool(TDefaultConfigSaveForm&)> RunDefaultConfigSave;
    std::function<int(TDefaultConfigLoadForm&)> RunDefaultConfigLoad;
    QMenu* DefaultConfigMenu;
    QAction* N8;
    std::array<QMenu*, 4> GroupMenus{};
    std::vector<std::string> DefaultConfigFiles;
    std::unique_ptr<TDefaultConfigSaveForm> DefaultConfigSaveForm;

    // The cursor window for window n with its button.
    void OpenCursorExecute(int n);
    TCursorForm* CursorForm;
    QAction* TBCursor;

    // The extra and table windows.
    void ActExtraExecute();
    TExtraForm* ExtraForm;
    TTableForm* TableForm;

    // Service, about and help.
    void MErrorClick();
    void OpenAboutExecute();
    void ActHelpExecute();
    // Opens the help file at a context; a box when it cannot.
    void OpenHelp(int32_t context);
    void SetHelpLanguage(int32_t language);
    void UpdateOptionalMenus();
    QAction *MHelpEnglish, *MHelpGerman;
    std::string HelpFile = "Fenrik_ger.chm";

    // The program end: stops, saves the configuration and the last file.
    void FormClose();

    // FormHost.
    void ReleaseBuffers() override;
    void StatusMessage(int32_t code, int32_t argument) override;

    TTarvo Tarvo1;
    TDataForm* DataForm;
    std::array<QLabel*, 11> Panels{};
    QLabel *TBPanel1, *TBPanel2, *TBPanel3;
    QAction *ActTransferStart, *ActTransferStop, *ActProcessConfig, *ActSetup, *ActRecord, *ActExtra,
        *ActTable, *ActOPC;
    QAction *TBRecordStart, *TBRecordStop, *TBRecordPause, *TBHold, *TBUnzoom, *TBData;
    std::array<QAction*, 9> WindowItems{};
    QColor RecordPanelColor() const;
    // Thread ends in the order they were stopped ("1".."8", "0", "extra",
    // "calc/record", "transfer").
    std::vector<std::string> StopLog;
    std::string DefaultConfigTitle;
    bool DefaultConfigLoaded = false;
    // The file dialogs (preset, filter): the picked path or empty. Tests set their own.
    std::function<QString(const QString&preset)> AskOpenFile, AskSaveFile;
    // The process configuration dialog; tests record the call.
    std::function<void()> OpenProcessConfiguration;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildConfigMenu(QMenu* file);
    void ApplyLoaded();
    void BuildStatusBar();
    void DeviceStartup(bool fileFound);
    void SetRecordPanel(const char* text, QColor color);
    void Place(QWidget* w, const DisplayWindow& d);

    bool firstInstance_;
    bool closed_ = false;
    bool stopping_ = false;
    std::array<TDataForm*, 9> windows_{};
    std::unique_ptr<TCommunicationThread> communication_;
    std::unique_ptr<TCalcRecordThread> calcRecord_;
    StatusBridge bridge_;
    QTimer timer1_;
    bool pauseShown_ = false;
    QColor recordColor_;
    QSize initialSize_;
};

} // namespace fenrik
