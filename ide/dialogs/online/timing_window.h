// "Timing Information": the per-process timing statistics of the device,
// read every 500 ms while the window is open.
#pragma once

#include "timing_record.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QTimer;

class CTimingInfo;
// The one Timing Information window of the main frame (null without one).
extern CTimingInfo* g_TimingInfoDialog;

class CTimingInfo : public QDialog {
    Q_OBJECT
public:
    // The read of DATA_250, elements 1..165; true on success.
    using Reader = std::function<bool(uint16_t device, std::array<uint32_t, kTimingRecordWords>& words)>;

    explicit CTimingInfo(Reader reader = {});
    ~CTimingInfo() override;

    // "Show Timing Information": opens the window and polls while
    // g_DeviceNumber was set when it opened.
    void CreateWithToolTips();
    void Close();
    bool IsOpen() const { return m_open != 0; }
    bool TimerRunning() const { return m_timerRunning != 0; }
    // One tick of the timer (the tests call it directly).
    void OnTimer();

    QLineEdit* Field(int process, TimingField field) const;
    const TimingRecord& Record() const { return m_record; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override { Close(); }

private:
    void UpdateData();

    Reader m_reader;
    QTimer* m_timer;
    int m_timerRunning = 0;
    int m_open = 0;
    TimingRecord m_record;
    std::array<std::array<QLineEdit*, kTimingFieldCount>, kTimingProcesses> m_fields{};
};
