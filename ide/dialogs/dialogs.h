// The dialogs of the Orvel window: build progress and wait-for-stop,
// Compiler options, Process options, Settings, Connect, Clear data and
// process, Parameter options, Trace setup, Debug errors and the pages of the
// Resource window. Every control carries the object name "c" + its id
// ("c1031"), so that tests and the commands find it.
#pragma once

#include "data_exchange.h"
#include "dialog_logic.h"
#include "progress_dialog.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <atomic>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

// --- build progress -----------------------------------------------------------

// The progress window of a build: parentless; while it exists it holds its
// owner (the main frame) disabled, unless the owner was disabled already.
// SetPos may be called from the build thread: `post` carries the position
// to the window's thread.
class CProgressDlgWindow : public QDialog, public CProgressDlg {
    Q_OBJECT
public:
    using Poster = std::function<void(std::function<void()>)>;
    explicit CProgressDlgWindow(int captionId = 0, Poster post = {});
    ~CProgressDlgWindow() override;
    bool Create(QWidget* owner);
    int SetPos(int position) override;
    void SelectCaption(int makeBinFile) override;
    void ReEnableOwner();
    QLabel* PercentLabel() const { return m_percent; }
    QProgressBar* Bar() const { return m_bar; }
    int m_bCancel = 0;
    void reject() override { m_bCancel = 1; } // the build cannot be cancelled here

private:
    void ShowPos(int position);
    int m_captionId;
    Poster m_post;
    std::atomic<int> m_pos{0};
    int m_ownerDisabled = 0;
    QPointer<QWidget> m_owner;
    QProgressBar* m_bar;
    QLabel* m_percent;
};

// "Wait for stop" while a download waits for its running process: modeless
// and parentless; Cancel (or closing it) sets the flag and closes it.
class CWaitforStop : public QDialog {
    Q_OBJECT
public:
    CWaitforStop();
    std::atomic<int> m_bCancel{0};
    void reject() override;
};

// --- compiler options -----------------------------------------------------------

struct CompilerOptionsRecord {
    std::string processor;
    int autostart = 0;
    int deviceNumber = 0;
    int memory = 0;
    int debugMode = 0;
    int sorel = 0;
    int optimisation = 0;
    int bootMode = 0;
    int systemModel = 0;
    int rememberDevice = 0;
    // Zentrel: the co-processor's addressing and host system, and the Mibo alone in the list.
    bool mibo = false;
    int cardId = 1;
    int processorId = 1;
    std::string hostSystem;
};

class CCompilerOptions : public COrvelDialog {
    Q_OBJECT
public:
    explicit CCompilerOptions(QWidget* parent = nullptr);
    void LoadSettings(const CompilerOptionsRecord& record);

    int m_optimisation = 0;
    std::vector<int16_t> m_devices;
    int m_autostartChoice = -1;
    int32_t m_deviceNumber = 0;
    int32_t m_memoryValue = 0;
    int m_memoryChoice = 0;
    std::string m_deviceText;
    int m_debugChoice = -1;
    std::string m_processorName;
    std::string m_systemName;
    int m_standardChoice = -1; // 0 "No", 1 "Yes"
    int m_rememberChoice = -1;
    bool m_mibo = false;
    int32_t m_cardId = 0;
    int32_t m_processorId = 0;
    std::string m_hostSystem;
    const CompilerOptionsModel& Model() const { return m_model; }

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void OnInitDialog() override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowModel();
    CompilerOptionsModel m_model;
    QComboBox *m_system, *m_processor, *m_memory, *m_device;
    QComboBox *m_cardIdBox, *m_processorIdBox, *m_host;
    class QFormLayout* m_form;
    class QGroupBox *m_standardGroup, *m_autostartGroup;
    QButtonGroup *m_standard, *m_autostart, *m_remember, *m_debug;
    QLineEdit *m_deviceEdit, *m_memoryEdit;
    bool m_filling = false;
};

// --- process options ------------------------------------------------------------

// Signal-processor targets: template 106 (processes 1 to 10) or 143 (1 to 15).
class CProzessoption : public COrvelDialog {
    Q_OBJECT
public:
    explicit CProzessoption(int templateId = 106, QWidget* parent = nullptr);
    // Shows the priority box when it raised the priority.
    void LoadSettings(const ProcessOptionValues& values, bool priorityRaised);
    ProcessOptionValues m_values;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void showEvent(QShowEvent* event) override;

private:
    void ApplyRules();
    QButtonGroup *m_process, *m_event, *m_priority, *m_optimise, *m_location;
    QComboBox *m_optLevel, *m_level;
    QLineEdit *m_delay, *m_version;
    class QGroupBox* m_external = nullptr; // the co-processor's external event (not in template 143)
    QLineEdit* m_extEvent[4] = {};
};

// Transputer targets (template 145).
class CProcessOptionsT8 : public COrvelDialog {
    Q_OBJECT
public:
    explicit CProcessOptionsT8(QWidget* parent = nullptr);
    void LoadSettings(const ProcessOptionValues& values) { m_values = values; }
    ProcessOptionValues m_values;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void showEvent(QShowEvent* event) override;

private:
    QButtonGroup *m_process, *m_event, *m_priority, *m_optimise, *m_longDelay;
    QLineEdit *m_delay, *m_version, *m_loops;
};

// --- settings -------------------------------------------------------------------

struct EditorSettingsRecord {
    int language = 1;
    int tabSize = 2;
    int extDefaultName = 0;
    std::string bootDirectory, includeDirectory, libraryDirectory; // UTF-8
    bool driverDirectoryShown = false;                             // Zentrel's fourth directory
    std::string driverDirectory;
    int coloring = 1;
    std::array<int, 10> colors{}, bold{}, italic{};
};

class COptionsOrvel : public COrvelDialog {
    Q_OBJECT
public:
    explicit COptionsOrvel(QWidget* parent = nullptr);
    void LoadSettings(const EditorSettingsRecord& record);
    EditorSettingsRecord m_values;
    int m_changed = 0; // the syntax page's changed flag
    // The colour dialog of a class's button; tests answer it.
    std::function<bool(int& color)> m_chooseColor;
    void ChangeColor(int entry);
    QTabWidget* Sheet() const { return m_sheet; }

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void StyleChanged(int entry);
    void ShowPreview(int entry);
    QTabWidget* m_sheet;
    QLineEdit *m_tabSize, *m_dirs[4];
    class QFormLayout* m_dirForm;
    QCheckBox *m_extNames, *m_enabled;
    QCheckBox *m_boldBox[5], *m_italicBox[5];
    QLineEdit* m_preview[5];
    QButtonGroup* m_language;
};

// --- connect, clear -------------------------------------------------------------

class CConnect_Net : public COrvelDialog {
    Q_OBJECT
public:
    explicit CConnect_Net(QWidget* parent = nullptr);
    std::string m_endpoint = "200", m_password, m_protocol, m_server;
    void OnConnect();
    void OnDisconnect();

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    QLineEdit *m_endpointEdit, *m_passwordEdit, *m_serverEdit;
    QComboBox* m_protocolCombo;
};

// Clear Data (template 105) and Clear Process (144): a number, a question,
// the device calls.
class CClearDialog : public COrvelDialog {
    Q_OBJECT
public:
    enum Kind { Data, Process };
    explicit CClearDialog(Kind kind, QWidget* parent = nullptr);
    int32_t m_number = 0;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void OnOK() override;

private:
    Kind m_kind;
    QLineEdit* m_edit;
};
class Clear_Array : public CClearDialog {
public:
    explicit Clear_Array(QWidget* parent = nullptr) : CClearDialog(Data, parent) {}
};
class CClearProcess : public CClearDialog {
public:
    explicit CClearProcess(QWidget* parent = nullptr) : CClearDialog(Process, parent) {}
};

// --- parameter options, trace setup -----------------------------------------------

class CParaOptions : public COrvelDialog {
    Q_OBJECT
public:
    explicit CParaOptions(QWidget* parent = nullptr);
    void SetHexFlags(const int32_t* flags);
    std::array<int, 14> m_hex{};

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    QCheckBox* m_boxes[14];
};

class TracingEnable : public COrvelDialog {
    Q_OBJECT
public:
    explicit TracingEnable(QWidget* parent = nullptr);
    void LoadSettings(const TraceSettings& trace);
    // OK: the four values back into the view's settings.
    void StoreSettings(TraceSettings& trace) const;
    int32_t dmLocal = 0, length = 0, dataNumber = 0, enabled = 0;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    QCheckBox *m_dmLocal, *m_enabled;
    QLineEdit *m_length, *m_dataNumber;
};

// --- debug errors ------------------------------------------------------------------

class CDebugMeldungen : public QObject {
    Q_OBJECT
public:
    explicit CDebugMeldungen(QObject* parent = nullptr);
    ~CDebugMeldungen() override;
    // Creates the window; `frame` (the output frame) gives its place.
    void Open(QWidget* frame = nullptr);
    bool IsOpen() const { return m_open; }
    void Close();
    void AddProcessMessage(const std::string& message, int process);
    std::string GetProcessMessage(int process) const { return m_log.GetProcessMessage(process); }
    void ClearProcessMessage(int process) { m_log.ClearProcessMessage(process); }
    void ClearAllProcessMessages() { m_log.ClearAllProcessMessages(); }
    void OnClearHistory();
    QDialog* Window() const { return m_window; }
    const std::string& History() const { return m_log.History(); }

private:
    void ShowHistory();
    DebugMessageLog m_log;
    bool m_open = false;
    QPointer<QDialog> m_window;
};

// --- resources ------------------------------------------------------------------------

// A page of 80 grey numbers of the integer (kind 1, "Par") or float (2,
// "FPar") parameters.
class CPropPageTyp : public QWidget {
    Q_OBJECT
public:
    explicit CPropPageTyp(int kind, QWidget* parent = nullptr);
    int Kind() const { return m_kind; }
    QString Title() const;

private:
    int m_kind;
};

// One page of the Resource window: a source (or "Shared") with its "Par"
// and "FPar" pages.
class CPropPageProc : public QWidget {
    Q_OBJECT
public:
    explicit CPropPageProc(QWidget* parent = nullptr);
    void SetCaptionAndTypePages(const QString& caption);
    const QString& Caption() const { return m_caption; }
    QTabWidget* InnerSheet() const { return m_sheet; }

private:
    QString m_caption;
    QTabWidget* m_sheet;
};
