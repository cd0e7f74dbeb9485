// "Process configuration": device and processor, boot, the measurement
// process with its delay (or sample rate), data and process number, the
// buffer size and what the program does at start.
#pragma once

#include "form_support.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace fenrik {

class TConfigForm3 : public QDialog {
public:
    explicit TConfigForm3(QWidget* parent = nullptr);
    ~TConfigForm3() override;

    // Handlers, named after control and event.
    void FormShow();
    void RBCpuClick();
    void ShowProcessFile();
    void BChooseFileClick();
    void BBootClick();
    void BLoadClick();
    void BSetProcessDelayClick();
    void BOkClick();
    void BCancelClick();
    void EDSampleRateExit();
    void EDProcessDelayExit();
    void EDBufferSamplesExit();
    void EDBufferTimeExit();
    void EDDataNumberExit();
    void EDProcessNumberExit();

    const std::string& WorkingCpu() const { return cpu_; }
    const std::string& WorkingFile() const { return file_; }
    // The file dialog of BChooseFileClick (start path, filter): the picked
    // path or empty. Tests put their own in.
    std::function<QString(const QString& start, const QString& filter)> ChooseFile;

    QCheckBox *CXInitialize, *CXLoadProcess, *CXStartMeasurement, *CXRetryInitialize;
    DeviceNoComboBox* CBDeviceNo;
    QRadioButton *RBCpuT9, *RBCpuT10, *RBCpuT11, *RBCpuT2, *RBCpuT4, *RBCpuT5, *RBCpuT8;
    QPushButton *BBoot, *BChooseFile, *BLoad, *BSetProcessDelay, *BOk, *BCancel, *BHelp;
    QLineEdit *EDProcessNumber, *EDDataNumber, *EDBufferSamples, *EDBufferTime, *EDProcessDelay,
        *EDSampleRate;
    QLabel *LBLProcess, *LBLProcessdelayU;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void SetRate(int32_t rate, int32_t samples);
    int32_t Int(QLineEdit* edit) const;
    std::string cpu_, file_;
    int32_t lastNumber_ = -1, lastDelay_ = -1;
    FieldCheck *sampleRateCheck_, *delayCheck_, *samplesCheck_, *timeCheck_, *dataCheck_, *numberCheck_;
};

} // namespace fenrik
