#include "process_config_form.h"

#include "common.h"
#include "common_methods.h"
#include "configuration.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace fenrik {

namespace {

struct CpuButton {
    const char* caption;
    const char* cpu;
};
constexpr CpuButton kCpuButtons[] = {{"T9", "ADSP"}, {"T10", "ADSP_T10"}, {"T11", "ADSP_T11"}, {"T2", "T200"},
                                     {"T4", "T400"}, {"T5", "T450"},      {"T8", "T800"}};

bool IsTransputer(const std::string& cpu) {
    return cpu == "T200" || cpu == "T400" || cpu == "T450" || cpu == "T800";
}

std::string Letter(const std::string& cpu) {
    std::string letter;
    TarvoSystemToFileChar(cpu, letter);
    return letter.empty() ? std::string("2") : letter;
}

// "Process files (*.T9*)|*.T9*|All files|*.*" in the file dialog's form.
QString FilterOf(const std::string& cpu) {
    const QString pattern = "*.T" + ToQ(Letter(cpu)) + "*";
    return "Process files (" + pattern + ");;All files (*.*)";
}

} // namespace

TConfigForm3::TConfigForm3(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Process configuration");
    auto* layout = new QVBoxLayout(this);

    auto* startup = new QGroupBox("Startup", this);
    auto* startupLayout = new QVBoxLayout(startup);
    CXInitialize = new QCheckBox("Boot Tarvo at Fenrik start", startup);
    CXLoadProcess = new QCheckBox("Load and start process at Fenrik start", startup);
    CXStartMeasurement = new QCheckBox("Start communication at Fenrik start", startup);
    CXRetryInitialize = new QCheckBox("Retry start communication if process not yet running", startup);
    for (QCheckBox* box : {CXInitialize, CXLoadProcess, CXStartMeasurement, CXRetryInitialize})
        startupLayout->addWidget(box);
    layout->addWidget(startup);

    auto* system = new QGroupBox("System", this);
    auto* systemLayout = new QGridLayout(system);
    systemLayout->addWidget(new QLabel("DeviceNo", system), 0, 0);
    CBDeviceNo = new DeviceNoComboBox(system);
    CBDeviceNo->setToolTip("Tarvo DeviceNo");
    systemLayout->addWidget(CBDeviceNo, 0, 1);
    systemLayout->addWidget(new QLabel("ProcessorType", system), 1, 0);
    auto* cpuRow = new QHBoxLayout;
    QRadioButton** buttons[] = {&RBCpuT9, &RBCpuT10, &RBCpuT11, &RBCpuT2, &RBCpuT4, &RBCpuT5, &RBCpuT8};
    for (size_t k = 0; k < std::size(buttons); ++k) {
        *buttons[k] = new QRadioButton(kCpuButtons[k].caption, system);
        cpuRow->addWidget(*buttons[k]);
        connect(*buttons[k], &QRadioButton::clicked, this, [this] { RBCpuClick(); });
        if (k >= 3) (*buttons[k])->setVisible(false);
    }
    RBCpuT9->setChecked(true);
    systemLayout->addLayout(cpuRow, 1, 1);
    BBoot = new QPushButton("&Boot", system);
    BBoot->setToolTip("Boot Tarvo system");
    systemLayout->addWidget(BBoot, 0, 2);
    layout->addWidget(system);

    auto* communication = new QGroupBox("Communication", this);
    auto* communicationLayout = new QGridLayout(communication);
    EDProcessNumber = MakeEdit(communication);
    EDDataNumber = MakeEdit(communication);
    communicationLayout->addWidget(new QLabel("Tarvo process number", communication), 0, 0);
    communicationLayout->addWidget(EDProcessNumber, 0, 1);
    communicationLayout->addWidget(new QLabel("Tarvo data number", communication), 1, 0);
    communicationLayout->addWidget(EDDataNumber, 1, 1);
    layout->addWidget(communication);

    auto* process = new QGroupBox("Process", this);
    auto* processLayout = new QGridLayout(process);
    processLayout->addWidget(new QLabel("Tarvo process", process), 0, 0);
    LBLProcess = MakeProcessLabel(process);
    processLayout->addWidget(LBLProcess, 0, 1);
    BChooseFile = new QPushButton("...", process);
    BChooseFile->setToolTip("Open choose process dialog - the process will not be loaded");
    processLayout->addWidget(BChooseFile, 0, 2);
    BLoad = new QPushButton("&Load and start process", process);
    BLoad->setToolTip("Load and start Tarvo process");
    processLayout->addWidget(BLoad, 1, 1);
    layout->addWidget(process);

    auto* buffer = new QGroupBox("Buffersize", this);
    auto* bufferLayout = new QGridLayout(buffer);
    EDBufferSamples = MakeEdit(buffer);
    EDBufferTime = MakeEdit(buffer);
    bufferLayout->addWidget(new QLabel("Buffersize per channel", buffer), 0, 0);
    bufferLayout->addWidget(EDBufferSamples, 0, 1);
    bufferLayout->addWidget(new QLabel("Samples", buffer), 0, 2);
    bufferLayout->addWidget(EDBufferTime, 0, 3);
    bufferLayout->addWidget(new QLabel("s", buffer), 0, 4);
    layout->addWidget(buffer);

    auto* speed = new QGroupBox("Speed", this);
    auto* speedLayout = new QGridLayout(speed);
    EDProcessDelay = MakeEdit(speed);
    EDSampleRate = MakeEdit(speed);
    LBLProcessdelayU = new QLabel("x 25 ns", speed);
    speedLayout->addWidget(new QLabel("Processdelay", speed), 0, 0);
    speedLayout->addWidget(EDProcessDelay, 0, 1);
    speedLayout->addWidget(LBLProcessdelayU, 0, 2);
    speedLayout->addWidget(new QLabel("Samplerate", speed), 1, 0);
    speedLayout->addWidget(EDSampleRate, 1, 1);
    speedLayout->addWidget(new QLabel("Samples/s", speed), 1, 2);
    BSetProcessDelay = new QPushButton("Set processdelay", speed);
    speedLayout->addWidget(BSetProcessDelay, 0, 3);
    layout->addWidget(speed);

    auto* bottom = new QHBoxLayout;
    BOk = new QPushButton("&OK", this);
    BCancel = new QPushButton("&Cancel", this);
    BHelp = new QPushButton("Help", this);
    BHelp->setToolTip("Online Help");
    bottom->addStretch();
    bottom->addWidget(BOk);
    bottom->addWidget(BCancel);
    bottom->addWidget(BHelp);
    layout->addLayout(bottom);
    BOk->setAutoDefault(false);
    BCancel->setAutoDefault(false);

    connect(BBoot, &QPushButton::clicked, this, [this] {
        if (!FieldCheck::Busy()) BBootClick();
    });
    connect(BChooseFile, &QPushButton::clicked, this, [this] {
        if (!FieldCheck::Busy()) BChooseFileClick();
    });
    connect(BLoad, &QPushButton::clicked, this, [this] {
        if (!FieldCheck::Busy()) BLoadClick();
    });
    connect(BSetProcessDelay, &QPushButton::clicked, this, [this] {
        if (!FieldCheck::Busy()) BSetProcessDelayClick();
    });
    connect(BOk, &QPushButton::clicked, this, [this] {
        if (!FieldCheck::Busy()) BOkClick();
    });
    connect(BCancel, &QPushButton::clicked, this, [this] { BCancelClick(); });

    ChooseFile = [this](const QString& start, const QString& filter) {
        return QFileDialog::getOpenFileName(this, QString(), start, filter);
    };

    auto positive = [](const char* notNumber, const char* notPositive) {
        return [=](const QString& text) {
            int32_t v = 0;
            return CheckInteger(text, 1, INT32_MAX, v, notNumber, notPositive);
        };
    };
    sampleRateCheck_ = new FieldCheck(
        EDSampleRate,
        [this, positive](const QString& text) {
            auto error = positive("Please enter a valid samplerate.",
                                  "The samplerate must be bigger than zero.")(text);
            if (!error) {
                const int32_t rate = Int(EDSampleRate);
                EDProcessDelay->setText(QString::number(SampleRateToProcessDelay(rate, cpu_)));
                SetRate(rate, Int(EDBufferSamples));
            }
            return error;
        },
        true);
    delayCheck_ = new FieldCheck(
        EDProcessDelay,
        [this, positive](const QString& text) {
            auto error = positive("Please enter a valid processdelay.",
                                  "The processdelay must be bigger than zero.")(text);
            if (!error) {
                const int32_t rate = ProcessDelayToSampleRate(Int(EDProcessDelay), cpu_);
                EDSampleRate->setText(QString::number(rate));
                SetRate(rate, Int(EDBufferSamples));
            }
            return error;
        },
        true);
    samplesCheck_ = new FieldCheck(
        EDBufferSamples,
        [this, positive](const QString& text) {
            auto error = positive("Please enter a valid buffersize.",
                                  "The buffersize must be bigger than zero.")(text);
            if (!error) SetRate(Int(EDSampleRate), Int(EDBufferSamples));
            return error;
        },
        true);
    timeCheck_ = new FieldCheck(
        EDBufferTime,
        [this](const QString& text) -> std::optional<std::string> {
            double time = 0;
            if (!TextToFloat(FromQ(text), time)) return std::string("Please enter a valid buffer time.");
            time = std::round(time * 100) / 100;
            if (time <= 0) return std::string("The buffer time must be bigger than zero.");
            EDBufferSamples->setText(
                ToQ(FormatFixed(double(Int(EDSampleRate)) * time, 0, DecimalSeparator())));
            return std::nullopt;
        },
        true);
    dataCheck_ = new FieldCheck(
        EDDataNumber,
        [](const QString& text) {
            int32_t v = 0;
            return CheckInteger(text, 1, 200, v, "Please enter a valid data number.",
                                "The data number must be between 1 and 200.");
        },
        false);
    numberCheck_ = new FieldCheck(
        EDProcessNumber,
        [](const QString& text) {
            int32_t v = 0;
            return CheckInteger(text, 1, 10, v, "Please enter a valid process number.",
                                "The process number must be between 1 and 10.");
        },
        false);
}

TConfigForm3::~TConfigForm3() {
    for (FieldCheck* check :
         {sampleRateCheck_, delayCheck_, samplesCheck_, timeCheck_, dataCheck_, numberCheck_})
        check->Detach();
}

int32_t TConfigForm3::Int(QLineEdit* edit) const {
    int32_t value = 0;
    return TextToInt(FromQ(edit->text()), value) ? value : 0;
}

// The buffer time of a rate; a rate of 0 (a delay above the clock) leaves it empty.
void TConfigForm3::SetRate(int32_t rate, int32_t samples) {
    EDBufferTime->setText(rate > 0 ? ToQ(FormatFixed(double(samples) / rate, 2, DecimalSeparator()))
                                   : QString());
}

void TConfigForm3::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TConfigForm3::reject() {
    BCancelClick();
}

void TConfigForm3::FormShow() {
    TConfiguration& c = GConfiguration;
    if (c.Process.ProcessDelay == 0) c.Process.ProcessDelay = 10000;
    for (QRadioButton* b : {RBCpuT2, RBCpuT4, RBCpuT5, RBCpuT8})
        b->setVisible(c.ObsoleteProcessors);
    if (!c.ObsoleteProcessors && IsTransputer(c.Process.CPU)) c.Process.CPU = "ADSP";
    QRadioButton* buttons[] = {RBCpuT9, RBCpuT10, RBCpuT11, RBCpuT2, RBCpuT4, RBCpuT5, RBCpuT8};
    for (size_t k = 0; k < std::size(buttons); ++k)
        if (c.Process.CPU == kCpuButtons[k].cpu) buttons[k]->setChecked(true);
    cpu_ = c.Process.CPU;
    LBLProcessdelayU->setText(ToQ(ProcessDelayUnit(cpu_)));
    CXInitialize->setChecked(c.Process.Initialize);
    CXRetryInitialize->setChecked(c.Process.InitializeRetry);
    CXLoadProcess->setChecked(c.Process.LoadProcess);
    CXStartMeasurement->setChecked(c.Process.StartMeasurement);
    file_ = c.Process.ProcessFile;
    ShowProcessFile();
    EDDataNumber->setText(QString::number(c.Process.DataNumber));
    EDProcessNumber->setText(QString::number(c.Process.ProcessNumber));
    lastNumber_ = c.Process.ProcessNumber;
    const int32_t rate = ProcessDelayToSampleRate(c.Process.ProcessDelay, cpu_);
    EDSampleRate->setText(QString::number(rate));
    EDProcessDelay->setText(QString::number(c.Process.ProcessDelay));
    lastDelay_ = c.Process.ProcessDelay;
    SetRate(rate, c.Process.BufferSamples);
    EDBufferSamples->setText(QString::number(c.Process.BufferSamples));
    for (FieldCheck* check :
         {sampleRateCheck_, delayCheck_, samplesCheck_, timeCheck_, dataCheck_, numberCheck_})
        check->Remember();
    BCancel->setFocus();
}

void TConfigForm3::RBCpuClick() {
    QRadioButton* buttons[] = {RBCpuT9, RBCpuT10, RBCpuT11, RBCpuT2, RBCpuT4, RBCpuT5, RBCpuT8};
    for (size_t k = 0; k < std::size(buttons); ++k)
        if (buttons[k]->isChecked()) cpu_ = kCpuButtons[k].cpu;
    LBLProcessdelayU->setText(ToQ(ProcessDelayUnit(cpu_)));
    EDSampleRateExit();
    ShowProcessFile();
}

void TConfigForm3::ShowProcessFile() {
    if (file_.size() > 3) file_[file_.size() - 2] = Letter(cpu_)[0];
    ShowShortened(LBLProcess, file_);
}

void TConfigForm3::BChooseFileClick() {
    std::string start = file_.empty() ? std::string("*.T99") : file_;
    if (start.size() >= 4) start[start.size() - 2] = Letter(cpu_)[0];
    const QString picked = ChooseFile ? ChooseFile(ToQ(start), FilterOf(cpu_)) : QString();
    if (picked.isEmpty()) return;
    file_ = FromQ(picked);
    ShowProcessFile();
}

void TConfigForm3::BBootClick() {
    WaitCursor wait;
    if (TarvoBoot(0, cpu_, true)) {
        lastNumber_ = -1;
        lastDelay_ = -1;
    }
}

void TConfigForm3::BLoadClick() {
    WaitCursor wait;
    if (!TarvoLoadProcess(0, file_, cpu_, false)) return;
    const int32_t number = ExtractProcessNumber(file_);
    const bool started = TarvoStartProcess(0, number);
    EDProcessNumber->setText(QString::number(number));
    if (started && TarvoSetProcessDelay(0, Int(EDProcessDelay), number, false)) {
        const int32_t delay = TarvoGetProcessDelay(0, number);
        lastDelay_ = delay;
        lastNumber_ = number;
        if (delay != -1)
            ShowInformation("Tarvo Communication\r\n\r\nLoad process " + std::to_string(number) +
                            " successful.");
    }
}

void TConfigForm3::BSetProcessDelayClick() {
    const int32_t number = Int(EDProcessNumber), delay = Int(EDProcessDelay);
    if ((number != lastNumber_ || delay != lastDelay_) &&
        AskOkCancel(MessageIcon::Confirmation, "Accept new processdelay?") &&
        TarvoSetProcessDelay(0, delay, number, true)) {
        lastNumber_ = number;
        lastDelay_ = TarvoGetProcessDelay(0, number);
    }
}

void TConfigForm3::BOkClick() {
    bool close = true;
    WaitCursor wait;
    const int32_t samples = Int(EDBufferSamples), rate = Int(EDSampleRate);
    if (samples < 100000 && rate <= 100000) {
        if (AskOkCancel(MessageIcon::Warning,
                        "The buffersize per channel is recommended to be at least 100000 "
                        "Samples.\r\nShould it be set to that size?")) {
            EDBufferSamples->setText("100000");
            SetRate(rate, 100000);
            samplesCheck_->Remember();
            EDBufferSamples->setFocus();
            return;
        }
    }
    // With a rate of 0 the length of the buffer is not known: no question.
    if (rate > 0 && double(samples) / rate < 1) {
        if (AskOkCancel(MessageIcon::Warning, "The buffersize per channel is recommended to be at least 1 s "
                                              "long.\r\nShould it be set to that size?")) {
            EDBufferSamples->setText(QString::number(rate));
            EDBufferTime->setText(ToQ(FormatFixed(1, 2, DecimalSeparator())));
            timeCheck_->Remember();
            EDBufferTime->setFocus();
            return;
        }
    }
    Host().ReleaseBuffers();
    const int32_t number = Int(EDProcessNumber), delay = Int(EDProcessDelay);
    if ((number != lastNumber_ || delay != lastDelay_) &&
        AskOkCancel(MessageIcon::Confirmation, "Accept new processdelay?") &&
        !TarvoSetProcessDelay(0, delay, number, false))
        close = false;
    Host().StatusMessage(6023, 0);
    TConfiguration& c = GConfiguration;
    if (GTarvo) c.Process.DeviceNo = GTarvo->DeviceNo();
    c.Process.CPU = cpu_;
    c.Process.LoadProcess = CXLoadProcess->isChecked();
    c.Process.StartMeasurement = CXStartMeasurement->isChecked();
    c.Process.Initialize = CXInitialize->isChecked();
    c.Process.InitializeRetry = CXRetryInitialize->isChecked();
    c.Process.ProcessFile = file_;
    c.Process.DataNumber = Int(EDDataNumber);
    c.Process.ProcessNumber = number;
    c.Process.ProcessDelay = delay;
    c.Process.BufferSamples = samples;
    if (close) accept();
}

void TConfigForm3::BCancelClick() {
    if (GTarvo) GTarvo->SetDeviceNo(GConfiguration.Process.DeviceNo);
    QDialog::reject();
}

void TConfigForm3::EDSampleRateExit() {
    sampleRateCheck_->Leave();
}

void TConfigForm3::EDProcessDelayExit() {
    delayCheck_->Leave();
}

void TConfigForm3::EDBufferSamplesExit() {
    samplesCheck_->Leave();
}

void TConfigForm3::EDBufferTimeExit() {
    timeCheck_->Leave();
}

void TConfigForm3::EDDataNumberExit() {
    dataCheck_->Leave();
}

void TConfigForm3::EDProcessNumberExit() {
    numberCheck_->Leave();
}

} // namespace fenrik
