// The modeless "Parameter" window: Par 1..14, FPar 1..9, the delay and the
// runtime state of one process, polled every 200 ms while it is open.
#pragma once

#include "parameter_logic.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// 1 while the Parameter window is open.
extern int g_ParameterWindowOpen;
// The one Parameter window of the main frame (null without one).
extern class CParameter* g_ParameterDialog;

class CParameter : public QDialog {
    Q_OBJECT
public:
    explicit CParameter(ParameterDevice* device = nullptr);

    // Binds the window to a process (the view's delay may be null) and opens it.
    void ShowForProcess(int process, int32_t* delay, int processorCode, int lowPriority,
                        std::function<void()> updateProcessBar = {});
    // Forgets the view: no delay is written back to it any more.
    void ReleaseView();
    void Dismiss() { OnCancel(); }
    void OnCancel();
    void OnSend();
    void OnTimer();
    bool IsCreated() const { return m_created != 0; }
    bool TimerRunning() const { return m_timerRunning != 0; }

    CParameterLogic& Logic() { return m_logic; }
    QLineEdit* ParField(int k) const { return m_par[size_t(k - 1)]; }
    QLineEdit* FParField(int k) const { return m_fpar[size_t(k - 1)]; }
    QLineEdit* Field(int id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void reject() override { OnCancel(); }

private:
    void ShowValues();
    void Paint(QLineEdit* field, int mark);
    void Failure();
    int MarkOf(QObject* field) const;

    CParameterLogic m_logic;
    QTimer* m_timer;
    int m_timerRunning = 0;
    int m_created = 0;
    bool m_askingUser = false;
    int32_t* m_delayPointer = nullptr;
    std::function<void()> m_updateProcessBar;
    std::array<QLineEdit*, kParCount> m_par{};
    std::array<QLineEdit*, kFParCount> m_fpar{};
    QLineEdit *m_delay, *m_busy, *m_status, *m_free, *m_pm, *m_dm, *m_dx;
    QLabel *m_unit, *m_percent, *m_freeLabel, *m_pmLabel, *m_dmLabel, *m_dxLabel, *m_statusLabel;
    QPushButton* m_send;
};
