// The bars of the main frame: the main dialog bar with the process of the
// active source, and the left pane that holds the project pane, the
// processes window and the parameter pane. The online windows fill their
// places later; here they are the frames they live in.
#pragma once

#include <QDockWidget>
#include <QToolBar>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QSplitter;
class QToolButton;
class COrvel2View;

// Main dialog bar: process number, delay field (control 1160) and priority.
// The delay field is open while cyclic update is on and then sets the
// running process's delay.
class CMyDialogBar : public QToolBar {
    Q_OBJECT
public:
    explicit CMyDialogBar(QWidget* parent = nullptr);
    // Fills the bar from a view (nullptr empties it).
    void ShowProcessInfo(const COrvel2View* view, int deviceNumber);
    void EnableDelayEdit(bool enable);
    void ShowPolledDelay(const int* delays, int count);
    QLineEdit* DelayEdit() const { return m_delay; }
    int ShownProcess() const { return m_process; }
    // The device the bar was filled with; after a failed send the delay
    // stays on the host until the bar is filled again.
    int KeptDeviceNumber() const { return m_deviceNumber; }
    void ForgetDeviceNumber() { m_deviceNumber = 0; }
    // The last entered delay differs from the one before it (or from the filled one).
    bool DelayChanged() const { return m_delayChanged; }

signals:
    // The user entered a new delay for the shown process.
    void delayEdited(int process, int delay);

private:
    QLabel* m_processLabel;
    QLineEdit* m_delay;
    QLabel* m_unit;
    QLabel* m_priority;
    int m_process = 0;
    int m_deviceNumber = 0;
    int m_delayValue = 0;
    bool m_delayChanged = false;
    bool m_editing = false;
};

// The processes window: per process its number (blue while the device knows
// it, red with an error), its state, Start, Stop and its delay; created and
// deleted by "Show Processes Window". It does not poll: the frame hands it
// what the device says.
class CProcesseBar : public QWidget {
    Q_OBJECT
public:
    explicit CProcesseBar(int processCount, QWidget* parent = nullptr);
    ~CProcesseBar() override;
    int GetReportedHeight() const { return m_reportedHeight; }
    int ProcessCount() const { return static_cast<int>(m_rows.size()); }
    // States per process: 0 no state, 1 stopped, 2 running; a delay field
    // being typed into keeps its text.
    void UpdateProcesses(const int16_t* states, const int32_t* delays, const int32_t* errors);
    // Shows the state of process n (1-based) after a start or a stop.
    void SetProcessState(int process, bool running);
    void EnableProcessControls(bool enable);
    // Sends the typed delay of process n (its leading number; none is 0).
    void SetProcessDelay(int process);
    // A typed delay that was refused: the field shows the delay it had.
    void ShowDelayAgain(int process);
    QString StateText(int process) const;
    QLineEdit* DelayEdit(int process) const;
    QColor NumberColour(int process) const;

signals:
    void startRequested(int process);
    void stopRequested(int process);
    void delayEntered(int process, int delay);
    void closeRequested();
    // Enter in a delay field: the source view takes the focus.
    void sourceViewFocusRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Row {
        QLabel* number = nullptr;
        QLabel* state = nullptr;
        QToolButton* start = nullptr;
        QToolButton* stop = nullptr;
        QLineEdit* delay = nullptr;
        bool editing = false;
        bool present = false;
        int error = 0;
        QString shownDelay; // as the device last gave it
    };
    const Row* RowOf(int process) const;
    void ShowNumberColour(Row& row);
    std::vector<Row> m_rows;
    QToolButton* m_close;
    int m_reportedHeight;
};

class CDebugMeldungen;

// The "Parameter" pane's place in the left pane. It owns the debug-errors
// window and feeds it with the runtime messages of the processes.
class CParaDialogBar : public QWidget {
    Q_OBJECT
public:
    explicit CParaDialogBar(QWidget* parent = nullptr);
    ~CParaDialogBar() override;
    // The rows its height keeps visible however the panes above it grow.
    static constexpr int kMinimumParameterRows = 4;
    // A process was compiled or started, or the device booted: its stored
    // messages go, so that a still-present error is reported again.
    void ClearDebugMessage(int process);
    void ClearAllDebugMessages();
    // A runtime message of a process: a new one opens the window and enters
    // the history; one that repeats on every poll is added once.
    void ReportProcessMessage(const std::string& message, int process);
    CDebugMeldungen* DebugMessages(); // made on first need
    bool HasDebugMessages() const { return m_debug != nullptr; }
    // The device's table; none where the variant made its own content.
    class CParameterRows* Rows() const {
        return m_rows;
    }
    QWidget* Content() const { return m_content; }

private:
    CDebugMeldungen* m_debug = nullptr;
    class CParameterRows* m_rows = nullptr;
    QWidget* m_content = nullptr;
};

// The left pane: project pane on top (height 100), then the processes window
// when shown, the register window when open, then the parameter pane. With
// the variant's fixed heights the panes stack in a column; else a splitter.
class CMDILeftToolBar : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kProjectPaneHeight = 100;
    explicit CMDILeftToolBar(QWidget* parent = nullptr);
    ~CMDILeftToolBar() override;
    QListWidget* ProjectPane() const { return m_project; }
    CParaDialogBar* ParameterPane() const { return m_parameter; }
    CProcesseBar* ProcessesWindow() const { return m_processes; }
    // Creates the processes window, or deletes it when it exists.
    void ToggleProcessesWindow(int processCount);
    // Takes the register window (its height fixed) below the processes
    // window; nullptr deletes the one there.
    void SetRegisterWindow(QWidget* window, int height);
    QWidget* RegisterWindow() const { return m_register; }
    // Stacks the panes again after one came or went.
    void LayoutPanes();
    void RestoreDefaultLayout();

private:
    QSplitter* m_splitter = nullptr;
    class QVBoxLayout* m_column = nullptr;
    QWidget* m_register = nullptr;
    QListWidget* m_project;
    CProcesseBar* m_processes = nullptr;
    CParaDialogBar* m_parameter;
};
