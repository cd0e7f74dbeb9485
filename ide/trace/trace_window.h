// The trace window: the main program of a view beside the value column of
// its recorded trace, with event and loop stepping, New Values, the report
// and printing. One modeless window per editor view.
#pragma once

#include "trace_model.h"
#include "trace_steps.h"

#include <QDialog>
#include <QFont>
#include <memory>

class QLineEdit;
class QPrinter;
class QPushButton;
class QTextEdit;
class QTimer;

class CTraceWindow : public QDialog {
    Q_OBJECT
public:
    CTraceWindow(TraceViewData view, std::unique_ptr<TraceDevice> device, const QFont& font,
                 QWidget* parent = nullptr);
    ~CTraceWindow() override;

    // Stops polling and drops the copy of the trace (before a compile).
    void ReleaseTraceData();
    void Dismiss() { close(); }

    // Writes the report; false (after a box) when the file cannot be written.
    bool SaveReportTo(const QString& path);
    // The name Save writes for a chosen one: ".txt" added to a name without
    // an extension of its own (a dot in a folder's name is none).
    static QString ReportFileName(const QString& chosen);
    // Prints the display text; false after a box when the printer fails.
    bool PrintTo(QPrinter& printer);

    const TraceDisplay& Display() const { return m_display; }
    const TraceSteps& Steps() const { return m_steps; }
    QTextEdit* DisplayEdit() const { return m_edit; }
    bool IsPolling() const;
    // Display line under a point of the display's viewport.
    int DisplayLineAt(const QPoint& point) const;

    // The step buttons (for tests and the tool tips).
    QPushButton *m_save, *m_print, *m_newValues;
    QPushButton *m_firstEvent, *m_previousEvent, *m_nextEvent, *m_lastEvent;
    QPushButton *m_firstLoop, *m_previousLoop, *m_nextLoop, *m_lastLoop;
    QLineEdit *m_eventNumber, *m_loopNumber;

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildDisplay();
    void Rematch();
    void Render();
    void UpdateStepControls();
    void OnPoll();
    void OnSave();
    void OnPrint();
    void OnNewValues();
    void StepEvent(int n);
    void StepLoop(int n);
    // Expands the routine called on a display line, or collapses it.
    void ToggleCall(int displayLine);

    TraceViewData m_view;
    std::unique_ptr<TraceDevice> m_device;
    TraceBuffer m_buffer;
    TraceDisplay m_display;
    TraceSteps m_steps;
    QTextEdit* m_edit;
    QTimer* m_poll;
    bool m_busy = false;
};
