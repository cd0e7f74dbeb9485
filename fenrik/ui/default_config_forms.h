// "Save default configuration" and "Use default configuration": default
// configurations are ready-made ".add" files in Config/ beside the program,
// grouped by hardware model.
#pragma once

#include "form_support.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace fenrik {

// Combo items and ConfigGroup values, index 0 "none" (empty group).
struct ConfigGroupName {
    const char* item;
    const char* group;
};
extern const ConfigGroupName kConfigGroups[5];

class TDefaultConfigSaveForm : public QDialog {
public:
    explicit TDefaultConfigSaveForm(QWidget* parent = nullptr);
    void SetConfigInfo(const std::string& name, const std::string& group);
    void BOkClick();

    QLineEdit *EDConfigName, *EDFilename;
    QComboBox* CBConfigGroup;
    QPushButton *BOk, *BCancel;

protected:
    void showEvent(QShowEvent* event) override;
};

class TDefaultConfigLoadForm : public QDialog {
public:
    // The result of "Start communication"; OK is QDialog::Accepted.
    static constexpr int StartCommunication = 2;

    explicit TDefaultConfigLoadForm(QWidget* parent = nullptr);
    ~TDefaultConfigLoadForm() override;
    void FormShow();
    void RBCpuClick();
    void EDSampleRateExit();
    void EDProcessDelayExit();
    void BBootClick();
    void BLoadClick();
    // Whatever closes the form stores processor, device, delay and buffer.
    void FormClose();
    const std::string& WorkingCpu() const { return cpu_; }

    DeviceNoComboBox* CBDeviceNo;
    QRadioButton *RBCpuT9, *RBCpuT10, *RBCpuT11;
    QPushButton *BBoot, *BLoad, *BOK, *BStartCom;
    QLabel *LBLProcess, *LBLProcessdelayU;
    QLineEdit *EDProcessDelay, *EDSampleRate;

    void done(int result) override;
    // Escape and the title bar's close are OK.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string cpu_;
    FieldCheck *rateCheck_, *delayCheck_;
};

} // namespace fenrik
