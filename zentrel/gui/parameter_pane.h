// Zentrel's "Parameter" pane: Par 1..80 of the co-processor, two to a row,
// with a 200 ms poll tick that also feeds the register window, the
// processes window, the main dialog bar's delay and the workload pane.
#pragma once

#include "parameter_pane_logic.h"

#include <QWidget>
#include <array>
#include <functional>

class QLineEdit;
class QScrollBar;
class QTimer;
class QToolButton;

class CZentrelParameterPane : public QWidget {
    Q_OBJECT
public:
    explicit CZentrelParameterPane(QWidget* parent = nullptr);
    ~CZentrelParameterPane() override;

    // The cyclic-update toggle switched on: polling resumes with a device.
    void StartCyclicUpdate();
    void EnableValueEdits(bool enable);
    // A read failed: everything that shows the co-processor stops, without a message.
    void StopPolling();
    void ClearParameterColours();
    // Colours the parameters the active source (and its project) uses.
    void ScanParameters();
    // Field 1..80; false when the text is no number (its text at focus comes back).
    bool SendParameter(int field, bool enterKey);
    void OnTimer();

    CParameterPaneLogic& Logic() { return m_logic; }
    CZentrelPollTick& Poll() { return m_poll; }
    QLineEdit* Field(int j) const { return m_fields[size_t(j)]; }
    QLineEdit* RowLabel(int j) const { return m_labels[size_t(j)]; }
    QScrollBar* ScrollBar() const { return m_scroll; }
    int BrushIndex(int k) const { return m_brush[size_t(k)]; } // Par k + 1

    // The co-processor's reads and the write of a value; tests put fakes here.
    MiboPollCalls calls;
    std::function<bool(int number, int value)> sendParameter;
    // The register window, while one exists.
    std::function<bool()> registerWindowOpen;
    std::function<void(const int32_t* registers)> showRegisters;
    std::function<void(bool enable)> enableRegisterFields;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ArrangeRows();
    void RefreshValues();
    void ColourField(int j);
    void ShowContextMenu(int j, const QPoint& at);
    void FocusField(int j);
    MiboPollTargets Targets();

    CParameterPaneLogic m_logic;
    CZentrelPollTick m_poll;
    QScrollBar* m_scroll;
    QToolButton* m_scan;
    std::array<QLineEdit*, CParameterPaneLogic::kFields> m_labels{};
    std::array<QLineEdit*, CParameterPaneLogic::kFields> m_fields{};
    std::array<int, CParameterPaneLogic::kFields + 1> m_brush{};
    QTimer* m_timer;
};

// The pane in the frame's left pane, when Zentrel's window made it.
CZentrelParameterPane* ZentrelParameterPane();
