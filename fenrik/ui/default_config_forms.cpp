/*
 * Two dialogs edit the global GConfiguration. The save dialog checks a name, group and file name,
 * asks before overwriting, and only then writes them into the configuration and saves it. The load
 * dialog keeps the chosen processor in cpu_ and ties sample rate and process delay together
 * through two FieldCheck objects that convert one into the other. Process file and delay reach
 * GConfiguration while the dialog is open, so loading uses them at once; the remaining settings
 * follow in FormClose, which runs from done().
 */
#include "default_config_forms.h"

#include "common.h"
#include "common_methods.h"
#include "configuration.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

namespace fenrik {

// The row number doubles as the combo box index, so SetConfigInfo's loop and the clamp in BOkClick
// must change with the array size.
const ConfigGroupName kConfigGroups[5] = {{"none", ""},
                                          {"Tarvo Nilo16", "Nilo16"},
                                          {"Tarvo Sorel", "Sorel"},
                                          {"Tarvo Vedra", "Vedra"},
                                          {"Tarvo VedraII", "VedraII"}};

namespace {

// Text that TextToInt rejects gives 0, which callers cannot tell from a typed 0.
int32_t IntOf(QLineEdit* edit) {
    int32_t value = 0;
    return TextToInt(FromQ(edit->text()), value) ? value : 0;
}

} // namespace

TDefaultConfigSaveForm::TDefaultConfigSaveForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Save default configuration");
    auto* layout = new QVBoxLayout(this);
    auto* settings = new QGroupBox("Settings", this);
    auto* grid = new QGridLayout(settings);
    EDConfigName = MakeEdit(settings, 32767);
    CBConfigGroup = new QComboBox(settings);
    for (const auto& g : kConfigGroups)
        CBConfigGroup->addItem(g.item);
    EDFilename = MakeEdit(settings, 32767);
    grid->addWidget(new QLabel("Configuration name", settings), 0, 0);
    grid->addWidget(EDConfigName, 0, 1);
    grid->addWidget(new QLabel("Configuration group", settings), 1, 0);
    grid->addWidget(CBConfigGroup, 1, 1);
    grid->addWidget(new QLabel("File name", settings), 2, 0);
    grid->addWidget(EDFilename, 2, 1);
    layout->addWidget(settings);
    auto* buttons = new QHBoxLayout;
    BOk = new QPushButton("&OK", this);
    BCancel = new QPushButton("&Cancel", this);
    // QDialog would otherwise let Enter in a text field press an auto-default button; with both
    // off, saving needs a deliberate press.
    BOk->setAutoDefault(false);
    BCancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(BOk);
    buttons->addWidget(BCancel);
    layout->addLayout(buttons);
    connect(BOk, &QPushButton::clicked, this, [this] { BOkClick(); });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Matches the stored group, not the text shown in the list. An unknown group selects row 0.
void TDefaultConfigSaveForm::SetConfigInfo(const std::string& name, const std::string& group) {
    EDConfigName->setText(ToQ(name));
    int index = 0;
    for (int k = 0; k < 5; ++k)
        if (group == kConfigGroups[k].group) index = k;
    CBConfigGroup->setCurrentIndex(index);
}

void TDefaultConfigSaveForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Cancel takes the focus at each show, so a stray Space does not start the save.
    BCancel->setFocus();
}

// Each failed check returns with the dialog still open and the focus in the field to correct.
// GConfiguration's name and group stay untouched until the overwrite question has been passed.
void TDefaultConfigSaveForm::BOkClick() {
    const std::string name = FromQ(EDConfigName->text());
    const std::string file = FromQ(EDFilename->text());
    if (name.empty()) {
        ShowError("Please enter a config display name.");
        EDConfigName->setFocus();
        return;
    }
    if (file.empty()) {
        ShowError("Please enter a config file name.");
        EDFilename->setFocus();
        return;
    }
    if (!CheckFilename(file)) {
        ShowError("Please enter a valid config file name.");
        EDFilename->setFocus();
        return;
    }
    std::string fileName;
    // The existence test, the question and the save all use this built path, not the text as
    // typed.
    GConfiguration.BuildFileName(file, true, fileName);
    std::error_code ec;
    if (std::filesystem::exists(fileName, ec) &&
        !AskOkCancel(MessageIcon::Warning, "The file: '" + fileName + "' already exists. Overwrite file?"))
        return;
    GConfiguration.ConfigName = name;
    // currentIndex() is -1 when nothing is selected; the clamp turns that into row 0.
    GConfiguration.ConfigGroup = kConfigGroups[std::clamp(CBConfigGroup->currentIndex(), 0, 4)].group;
    // Creates missing parent folders; folders that already exist are no error.
    std::filesystem::create_directories(std::filesystem::path(fileName).parent_path(), ec);
    GConfiguration.SaveToFile(fileName, true);
    accept();
}

TDefaultConfigLoadForm::TDefaultConfigLoadForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Use default configuration");
    auto* layout = new QVBoxLayout(this);
    auto* system = new QGroupBox("System", this);
    auto* systemGrid = new QGridLayout(system);
    CBDeviceNo = new DeviceNoComboBox(system);
    CBDeviceNo->setToolTip("Tarvo DeviceNo");
    systemGrid->addWidget(new QLabel("DeviceNo", system), 0, 0);
    systemGrid->addWidget(CBDeviceNo, 0, 1);
    systemGrid->addWidget(new QLabel("ProcessorType", system), 1, 0);
    auto* cpuRow = new QHBoxLayout;
    RBCpuT9 = new QRadioButton("T9", system);
    RBCpuT10 = new QRadioButton("T10", system);
    RBCpuT11 = new QRadioButton("T11", system);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* b : {RBCpuT9, RBCpuT10, RBCpuT11}) {
        group->addButton(b);
        cpuRow->addWidget(b);
        // clicked comes from the user, not from setChecked. The preset below therefore does not
        // call RBCpuClick before the field checks exist, and FormShow has to call it itself.
        connect(b, &QRadioButton::clicked, this, [this] { RBCpuClick(); });
    }
    RBCpuT9->setChecked(true);
    systemGrid->addLayout(cpuRow, 1, 1);
    BBoot = new QPushButton("&Boot", system);
    BBoot->setToolTip("Boot Tarvo system");
    systemGrid->addWidget(BBoot, 0, 2);
    layout->addWidget(system);

    auto* process = new QGroupBox("Process", this);
    auto* processGrid = new QGridLayout(process);
    LBLProcess = MakeProcessLabel(process);
    EDProcessDelay = MakeEdit(process);
    EDSampleRate = MakeEdit(process);
    LBLProcessdelayU = new QLabel("x 25 ns", process);
    processGrid->addWidget(new QLabel("Tarvo Process", process), 0, 0);
    processGrid->addWidget(LBLProcess, 0, 1, 1, 2);
    processGrid->addWidget(new QLabel("Processdelay", process), 1, 0);
    processGrid->addWidget(EDProcessDelay, 1, 1);
    processGrid->addWidget(LBLProcessdelayU, 1, 2);
    processGrid->addWidget(new QLabel("Samplerate", process), 2, 0);
    processGrid->addWidget(EDSampleRate, 2, 1);
    processGrid->addWidget(new QLabel("Samples/s", process), 2, 2);
    BLoad = new QPushButton("&Load and start process", process);
    BLoad->setToolTip("Load Tarvo process");
    processGrid->addWidget(BLoad, 3, 1);
    layout->addWidget(process);

    auto* buttons = new QHBoxLayout;
    BOK = new QPushButton("OK", this);
    BStartCom = new QPushButton("Start communication", this);
    BOK->setAutoDefault(false);
    BStartCom->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(BOK);
    buttons->addWidget(BStartCom);
    layout->addLayout(buttons);

    connect(BBoot, &QPushButton::clicked, this, [this] {
        // A click that arrives while a field check is busy is dropped, not postponed; the other
        // three buttons follow the same rule.
        if (!FieldCheck::Busy()) BBootClick();
    });
    connect(BLoad, &QPushButton::clicked, this, [this] {
        if (!FieldCheck::Busy()) BLoadClick();
    });
    connect(BOK, &QPushButton::clicked, this, [this] {
        if (!FieldCheck::Busy()) done(QDialog::Accepted);
    });
    connect(BStartCom, &QPushButton::clicked, this, [this] {
        // A result code of its own lets the caller tell this button from OK; both store the
        // settings through done().
        if (!FieldCheck::Busy()) done(StartCommunication);
    });

    // A valid rate rewrites the delay field and the configuration; on an error both keep their
    // values. The lambda reads cpu_ when it runs, so a later check converts for the processor
    // chosen by then.
    rateCheck_ = new FieldCheck(
        EDSampleRate,
        [this](const QString& text) {
            int32_t rate = 0;
            auto error = CheckInteger(text, 1, INT32_MAX, rate, "Please enter a valid samplerate.",
                                      "The samplerate must be bigger than zero.");
            if (!error) {
                const int32_t delay = SampleRateToProcessDelay(rate, cpu_);
                EDProcessDelay->setText(QString::number(delay));
                GConfiguration.Process.ProcessDelay = delay;
            }
            return error;
        },
        true);
    // The reverse direction: the delay is stored as typed and the rate is only derived for
    // display.
    delayCheck_ = new FieldCheck(
        EDProcessDelay,
        [this](const QString& text) {
            int32_t delay = 0;
            auto error = CheckInteger(text, 1, INT32_MAX, delay, "Please enter a valid processdelay.",
                                      "The processdelay must be bigger than zero.");
            if (!error) {
                EDSampleRate->setText(QString::number(ProcessDelayToSampleRate(delay, cpu_)));
                GConfiguration.Process.ProcessDelay = delay;
            }
            return error;
        },
        true);
}

// The child edits outlive this body, as the QWidget destructor deletes them later. The checks must
// let go here because their lambdas reach into this object's members.
TDefaultConfigLoadForm::~TDefaultConfigLoadForm() {
    rateCheck_->Detach();
    delayCheck_->Detach();
}

// The fields are filled before the base class handles the event, and again at every show.
void TDefaultConfigLoadForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// Order matters: the rate must be in place before RBCpuClick runs its check, and the delay is
// remembered last because that check may rewrite it.
void TDefaultConfigLoadForm::FormShow() {
    EDSampleRate->setText("10000");
    rateCheck_->Remember();
    cpu_ = GConfiguration.Process.CPU;
    // A processor without a button checks none.
    auto* group = RBCpuT9->group();
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while the
    // three states are set.
    if (group) group->setExclusive(false);
    RBCpuT9->setChecked(cpu_ == "ADSP");
    RBCpuT10->setChecked(cpu_ == "ADSP_T10");
    RBCpuT11->setChecked(cpu_ == "ADSP_T11");
    if (group) group->setExclusive(true);
    RBCpuClick();
    delayCheck_->Remember();
}

// Brings cpu_, the unit label, the process file name and the delay in line with the checked
// button.
void TDefaultConfigLoadForm::RBCpuClick() {
    char letter;
    if (RBCpuT11->isChecked()) {
        cpu_ = "ADSP_T11";
        letter = 'B';
    } else if (RBCpuT10->isChecked()) {
        cpu_ = "ADSP_T10";
        letter = 'A';
    } else {
        // Also reached when no button is checked.
        cpu_ = "ADSP";
        letter = '9';
    }
    LBLProcessdelayU->setText(ToQ(ProcessDelayUnit(cpu_)));
    std::string& file = GConfiguration.Process.ProcessFile;
    // Swaps the second last character in the configuration itself, so BLoadClick loads the
    // matching file. With T11, "meter.T91" becomes "meter.TB1". Names of three characters or fewer
    // stay as they are.
    if (file.size() > 3) file[file.size() - 2] = letter;
    ShowShortened(LBLProcess, file);
    // Uses the rate's check rather than the delay's, so the rate is the basis and the delay
    // follows the new processor.
    EDSampleRateExit();
}

void TDefaultConfigLoadForm::EDSampleRateExit() {
    rateCheck_->Leave();
}

void TDefaultConfigLoadForm::EDProcessDelayExit() {
    delayCheck_->Leave();
}

void TDefaultConfigLoadForm::BBootClick() {
    WaitCursor wait;
    // Takes cpu_, because the configuration's CPU is not updated until FormClose.
    TarvoBoot(0, cpu_, true);
}

// Each step needs the one before: the process is started only after a successful load, and its
// delay is set only after a successful start. The buffers are released in either case.
void TDefaultConfigLoadForm::BLoadClick() {
    WaitCursor wait;
    const std::string file = GConfiguration.Process.ProcessFile;
    if (TarvoLoadProcess(0, file, cpu_, true)) {
        const int32_t number = ExtractProcessNumber(file);
        if (TarvoStartProcess(0, number))
            TarvoSetProcessDelay(0, GConfiguration.Process.ProcessDelay, number, false);
    }
    Host().ReleaseBuffers();
}

// Copies the dialog's state into the configuration. The device number is taken only if GTarvo
// exists, otherwise the old one stays.
void TDefaultConfigLoadForm::FormClose() {
    Process& p = GConfiguration.Process;
    p.CPU = cpu_;
    if (GTarvo) p.DeviceNo = GTarvo->DeviceNo();
    p.ProcessDelay = IntOf(EDProcessDelay);
    const int32_t rate = ProcessDelayToSampleRate(p.ProcessDelay, cpu_);
    // One second of samples, but at least 100000: a rate of 10000 gives 100000, a rate of 250000
    // gives 250000.
    p.BufferSamples = rate >= 100000 ? rate : 100000;
}

// Stores the settings before the base class closes the dialog, so they are complete when the
// caller gets the result.
void TDefaultConfigLoadForm::done(int result) {
    FormClose();
    QDialog::done(result);
}

// Escape and the window's close button end up here. They count as OK, so there is no way to leave
// that discards the settings.
void TDefaultConfigLoadForm::reject() {
    done(QDialog::Accepted);
}

} // namespace fenrik
