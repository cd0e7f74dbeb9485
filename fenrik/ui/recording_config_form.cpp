#include "recording_config_form.h"

#include "common.h"
#include "config_grid.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace fenrik {

namespace {

QComboBox* MakeList(QWidget* parent, const QStringList& items) {
    auto* list = new QComboBox(parent);
    list->addItems(items);
    return list;
}

void SelectText(QComboBox* list, const std::string& text) {
    list->setCurrentIndex(list->findText(ToQ(text), Qt::MatchExactly));
}

} // namespace

TConfigForm4::TConfigForm4(QWidget* parent) : QDialog(parent) {
    setObjectName("ConfigForm4");
    setWindowTitle("File recording configuration");
    auto* layout = new QGridLayout(this);

    auto* name = new QGroupBox("Filename", this);
    auto* nameLayout = new QHBoxLayout(name);
    nameLayout->addWidget(new QLabel("Complete filepath", name));
    Label2 = new QLabel(name);
    nameLayout->addWidget(Label2, 1);
    layout->addWidget(name, 0, 0, 1, 2);

    auto* details = new QGroupBox("Details", this);
    auto* d = new QGridLayout(details);
    EDDirectory = MakeEdit(details, 256);
    BDirectory = new QPushButton("...", details);
    BDirectory->setToolTip("Choose directory");
    EDFilename = MakeEdit(details, 128);
    RBFilenameCounter = new QRadioButton("Extend filename with counter", details);
    RBFilenameTimestamp = new QRadioButton("Extend filename with datestamp and counter", details);
    CXUseDefaultEXT = new QCheckBox("Use default filename extension for ASCII and Binary", details);
    EDBinaryDefaultEXT = MakeEdit(details, 10);
    EDASCIIDefaultEXT = MakeEdit(details, 10);
    d->addWidget(new QLabel("Directory", details), 0, 0);
    d->addWidget(EDDirectory, 0, 1);
    d->addWidget(BDirectory, 0, 2);
    d->addWidget(new QLabel("Filename", details), 1, 0);
    d->addWidget(EDFilename, 1, 1);
    d->addWidget(RBFilenameCounter, 2, 0, 1, 3);
    d->addWidget(RBFilenameTimestamp, 3, 0, 1, 3);
    d->addWidget(CXUseDefaultEXT, 4, 0, 1, 3);
    d->addWidget(new QLabel("Binary default extension", details), 5, 0);
    d->addWidget(EDBinaryDefaultEXT, 5, 1);
    d->addWidget(new QLabel("ASCII default extension", details), 6, 0);
    d->addWidget(EDASCIIDefaultEXT, 6, 1);
    layout->addWidget(details, 1, 0);

    auto* format = new QGroupBox("Format", this);
    auto* f = new QGridLayout(format);
    CBFormat = MakeList(format, {"ASCII", "Diadem", "Binary"});
    CBASCIISeparator =
        MakeList(format, {"Tabulator", "Space", "Semicolon ; ", "Colon : ", "Minus -", "Underscore _"});
    CBASCIIFormat = MakeList(format, {"0.000", "0.0000", "0.00000", "0.000000", "0.0E+"});
    CXASCIIHeader = new QCheckBox("ASCII header line", format);
    f->addWidget(new QLabel("Fileformat", format), 0, 0);
    f->addWidget(CBFormat, 0, 1);
    f->addWidget(new QLabel("ASCII separator char", format), 1, 0);
    f->addWidget(CBASCIISeparator, 1, 1);
    f->addWidget(new QLabel("ASCII number format", format), 2, 0);
    f->addWidget(CBASCIIFormat, 2, 1);
    f->addWidget(CXASCIIHeader, 3, 0, 1, 2);
    layout->addWidget(format, 1, 1);

    auto* size = new QGroupBox("Maximum filesize", this);
    auto* s = new QGridLayout(size);
    auto* sizeGroup = new QButtonGroup(size);
    const char* sizeNames[] = {"No limit", "Lines", "kB"};
    for (int k = 0; k < 3; ++k) {
        RBFilesize[k] = new QRadioButton(sizeNames[k], size);
        sizeGroup->addButton(RBFilesize[k], k);
        s->addWidget(RBFilesize[k], k, 0);
        connect(RBFilesize[k], &QRadioButton::clicked, this, [this, k] { EnableFilesizeEdits(k); });
    }
    EDFileLines = MakeEdit(size, 10);
    EDFileKB = MakeEdit(size, 10);
    s->addWidget(EDFileLines, 1, 1);
    s->addWidget(EDFileKB, 2, 1);
    CXOverwrite = new QCheckBox("Cyclic overwrite/delete files", size);
    EDOverwriteCount = MakeEdit(size, 10);
    s->addWidget(CXOverwrite, 3, 0);
    s->addWidget(new QLabel("Number of files", size), 4, 0);
    s->addWidget(EDOverwriteCount, 4, 1);
    layout->addWidget(size, 2, 0);

    auto* mode = new QGroupBox("Recording mode", this);
    auto* m = new QGridLayout(mode);
    auto* modeGroup = new QButtonGroup(mode);
    const char* modeNames[] = {"Start recording manually", "Start recording at Tarvo communication start",
                               "Start recording triggered"};
    for (int k = 0; k < 3; ++k) {
        RBRecord[k] = new QRadioButton(modeNames[k], mode);
        modeGroup->addButton(RBRecord[k], k);
        m->addWidget(RBRecord[k], k, 0, 1, 2);
        connect(RBRecord[k], &QRadioButton::clicked, this, [this] { RBRecordClick(); });
    }
    CBTriggerChannel = new QComboBox(mode);
    CBTriggerMode = MakeList(mode, {"Start on rising edge", "Record only while triggered"});
    m->addWidget(new QLabel("Trigger Channel", mode), 3, 0);
    m->addWidget(CBTriggerChannel, 3, 1);
    m->addWidget(new QLabel("Trigger Mode", mode), 4, 0);
    m->addWidget(CBTriggerMode, 4, 1);
    layout->addWidget(mode, 2, 1);

    auto* pre = new QGroupBox("Pretrigger recording", this);
    auto* p = new QGridLayout(pre);
    CXPretrigger = new QCheckBox("Pretrigger recording", pre);
    EDPretriggerTime = MakeEdit(pre, 10);
    p->addWidget(CXPretrigger, 0, 0, 1, 2);
    p->addWidget(new QLabel("Pretrigger recording time [ms]", pre), 1, 0);
    p->addWidget(EDPretriggerTime, 1, 1);
    layout->addWidget(pre, 3, 0);

    auto* post = new QGroupBox("Posttrigger recording", this);
    auto* q = new QGridLayout(post);
    CXPosttrigger = new QCheckBox("Posttrigger recording limited", post);
    EDPosttriggerTime = MakeEdit(post, 10);
    q->addWidget(CXPosttrigger, 0, 0, 1, 2);
    q->addWidget(new QLabel("Posttrigger recording time [ms]", post), 1, 0);
    q->addWidget(EDPosttriggerTime, 1, 1);
    layout->addWidget(post, 3, 1);

    auto* x = new QGroupBox("X-Axis", this);
    auto* xl = new QGridLayout(x);
    CBXFormat = MakeList(x, {"Samples", "Milliseconds", "Time", "Date/Time"});
    CXResetXAxis = new QCheckBox("Reset X-Axis to 0 at recording start", x);
    CXRealDate = new QCheckBox("Use date for X-Axis", x);
    xl->addWidget(new QLabel("X-Axis format", x), 0, 0);
    xl->addWidget(CBXFormat, 0, 1);
    xl->addWidget(CXResetXAxis, 1, 0, 1, 2);
    xl->addWidget(CXRealDate, 2, 0, 1, 2);
    layout->addWidget(x, 4, 0);

    auto* bottom = new QHBoxLayout;
    MakeDialogButtons(this, 4000, BHelp, BOk, BCancel);
    bottom->addWidget(BHelp);
    bottom->addStretch();
    bottom->addWidget(BOk);
    bottom->addWidget(BCancel);
    layout->addLayout(bottom, 5, 0, 1, 2);
    BDirectory->setAutoDefault(false);

    connect(BDirectory, &QPushButton::clicked, this, [this] {
        if (!FieldCheck::Busy()) BDirectoryClick();
    });
    connect(BOk, &QPushButton::clicked, this, [this] {
        if (!FieldCheck::Busy()) BOkClick();
    });
    for (QRadioButton* b : {RBFilenameCounter, RBFilenameTimestamp})
        connect(b, &QRadioButton::clicked, this, [this] { UpdateFilePath(); });
    connect(CXUseDefaultEXT, &QCheckBox::clicked, this, [this](bool on) {
        EDBinaryDefaultEXT->setEnabled(on);
        EDASCIIDefaultEXT->setEnabled(on);
        UpdateFilePath();
    });
    connect(CBFormat, &QComboBox::currentIndexChanged, this, [this] { CBFormatChange(); });
    connect(CBASCIISeparator, &QComboBox::currentIndexChanged, this, [this] { CBFormatChange(); });
    connect(CBXFormat, &QComboBox::currentIndexChanged, this,
            [this](int index) { CXRealDate->setEnabled(index == 3); });
    connect(CBTriggerMode, &QComboBox::activated, this, [this] { CBTriggerModeClick(); });
    connect(CXPretrigger, &QCheckBox::toggled, EDPretriggerTime, &QWidget::setEnabled);
    connect(CXPosttrigger, &QCheckBox::toggled, EDPosttriggerTime, &QWidget::setEnabled);
    connect(CXOverwrite, &QCheckBox::toggled, EDOverwriteCount, &QWidget::setEnabled);

    // The file-name fields refresh the preview whether refused or not.
    for (QLineEdit* edit : {EDFilename, EDBinaryDefaultEXT, EDASCIIDefaultEXT})
        checks_.push_back(new FieldCheck(
            edit,
            [this](const QString& text) {
                UpdateFilePath();
                return CheckFilenameField(FromQ(text));
            },
            true));
    checks_.push_back(new FieldCheck(
        EDDirectory,
        [this](const QString&) -> CheckResult {
            UpdateFilePath();
            return std::nullopt;
        },
        false));
    const std::pair<QLineEdit*, CheckResult (*)(const std::string&)> plain[] = {
        {EDFileLines, &CheckLines},
        {EDFileKB, &CheckKB},
        {EDOverwriteCount, &CheckOverwriteCount},
        {EDPretriggerTime, &CheckPretriggerRecording},
        {EDPosttriggerTime, &CheckPosttriggerRecording}};
    for (const auto& [edit, check] : plain)
        checks_.push_back(new FieldCheck(
            edit, [fn = check](const QString& text) { return fn(FromQ(text)); }, false));

    ChooseDirectory = [this](const QString& caption, const QString& start) {
        return QFileDialog::getExistingDirectory(this, caption, start);
    };
}

TConfigForm4::~TConfigForm4() {
    for (FieldCheck* check : checks_)
        check->Detach();
}

bool TConfigForm4::Execute() {
    FormShow();
    return exec() == QDialog::Accepted;
}

void TConfigForm4::FormShow() {
    const Storage& st = GConfiguration.Storage;
    EDDirectory->setText(ToQ(st.Directory));
    EDFilename->setText(ToQ(st.Filename));
    RBFilenameTimestamp->setChecked(st.ExtendFilename);
    RBFilenameCounter->setChecked(!st.ExtendFilename);
    CXUseDefaultEXT->setChecked(st.UseDefaultFileExt);
    EDBinaryDefaultEXT->setText(ToQ(st.BinaryDefaultExt));
    EDASCIIDefaultEXT->setText(ToQ(st.ASCIIDefaultExt));
    EDBinaryDefaultEXT->setEnabled(st.UseDefaultFileExt);
    EDASCIIDefaultEXT->setEnabled(st.UseDefaultFileExt);
    const int size = std::clamp(st.MaximumFilesize, 0, 2);
    RBFilesize[size]->setChecked(true);
    EnableFilesizeEdits(st.MaximumFilesize);
    EDFileLines->setText(QString::number(st.MaximumLines));
    EDFileKB->setText(QString::number(st.MaximumKB));
    CXOverwrite->setChecked(st.OverwriteFiles);
    EDOverwriteCount->setText(QString::number(st.OverwriteFilesCount));
    EDOverwriteCount->setEnabled(st.OverwriteFiles);
    RBRecord[std::clamp(st.RecordingMode, 0, 2)]->setChecked(true);
    RBRecordClick();
    CXResetXAxis->setChecked(st.ResetXAxis);
    CXRealDate->setChecked(st.RealDate);
    SelectText(CBFormat, st.Format);
    CBFormatChange();
    CBASCIISeparator->setCurrentIndex(st.Separator);
    SelectText(CBASCIIFormat, st.ASCIIFormat);
    CBXFormat->setCurrentIndex(st.XFormat);
    CXRealDate->setEnabled(st.XFormat == 3);
    CXASCIIHeader->setChecked(st.ASCIIHeader);
    CXPretrigger->setChecked(st.PretriggerRecording);
    EDPretriggerTime->setText(ToQ(NumberText(st.PretriggerRecordingTime)));
    EDPretriggerTime->setEnabled(st.PretriggerRecording);
    CXPosttrigger->setChecked(st.LimitedRecording);
    EDPosttriggerTime->setText(ToQ(NumberText(st.LimitedRecordingTime)));
    EDPosttriggerTime->setEnabled(st.LimitedRecording);
    CBTriggerChannel->clear();
    CBTriggerChannel->addItem("none");
    const TConfiguration& c = GConfiguration;
    for (int32_t k = 0; k < c.ChannelCount && k < static_cast<int32_t>(c.Channels.size()); ++k)
        CBTriggerChannel->addItem(ToQ(c.Channels[k].Name));
    CBTriggerChannel->setCurrentIndex(st.SyncChannel <= c.ChannelCount && st.SyncChannel >= 0 ? st.SyncChannel
                                                                                              : 0);
    CBTriggerMode->setCurrentIndex(st.TriggerMode);
    CBTriggerModeClick();
    RBRecordClick();
    for (FieldCheck* check : checks_)
        check->Remember();
    UpdateFilePath();
    BCancel->setFocus();
}

void TConfigForm4::EnableFilesizeEdits(int kind) {
    EDFileLines->setEnabled(kind == 1);
    EDFileKB->setEnabled(kind == 2);
}

void TConfigForm4::RBRecordClick() {
    const bool triggered = RBRecord[2]->isChecked();
    CBTriggerChannel->setEnabled(triggered);
    CBTriggerMode->setEnabled(triggered);
}

void TConfigForm4::CBTriggerModeClick() {
    const bool rising = CBTriggerMode->currentIndex() == 0;
    CXPosttrigger->setEnabled(rising);
    EDPosttriggerTime->setEnabled(rising && CXPosttrigger->isChecked());
}

void TConfigForm4::CBFormatChange() {
    const bool ascii = CBFormat->currentText() == "ASCII";
    for (QWidget* w : std::initializer_list<QWidget*>{CBASCIISeparator, CBASCIIFormat, CXASCIIHeader})
        w->setEnabled(ascii);
    UpdateFilePath();
}

void TConfigForm4::UpdateFilePath() {
    FilePathInput in;
    in.Directory = FromQ(EDDirectory->text());
    in.Filename = FromQ(EDFilename->text());
    in.Timestamp = RBFilenameTimestamp->isChecked();
    in.UseDefaultExt = CXUseDefaultEXT->isChecked();
    in.FormatPosition = CBFormat->currentIndex();
    in.BinaryExt = FromQ(EDBinaryDefaultEXT->text());
    in.ASCIIExt = FromQ(EDASCIIDefaultEXT->text());
    in.Today = TodayText();
    Label2->setText(ToQ(FilePathPreview(in)));
}

void TConfigForm4::BDirectoryClick() {
    const QString chosen = ChooseDirectory("Choose data directory", EDDirectory->text());
    if (chosen.isEmpty()) return;
    EDDirectory->setText(chosen);
    UpdateFilePath();
}

void TConfigForm4::BOkClick() {
    const auto integer = [](QLineEdit* edit) {
        int32_t v = 0;
        TextToInt(FromQ(edit->text()), v);
        return v;
    };
    const auto real = [](QLineEdit* edit) {
        double v = 0;
        TextToFloat(FromQ(edit->text()), v);
        return v;
    };
    Storage& st = GConfiguration.Storage;
    st.Directory = FromQ(EDDirectory->text());
    st.Filename = FromQ(EDFilename->text());
    st.ExtendFilename = RBFilenameTimestamp->isChecked();
    st.UseDefaultFileExt = CXUseDefaultEXT->isChecked();
    st.BinaryDefaultExt = FromQ(EDBinaryDefaultEXT->text());
    st.ASCIIDefaultExt = FromQ(EDASCIIDefaultEXT->text());
    for (int k = 0; k < 3; ++k) {
        if (RBFilesize[k]->isChecked()) st.MaximumFilesize = k;
        if (RBRecord[k]->isChecked()) st.RecordingMode = k;
    }
    st.MaximumLines = integer(EDFileLines);
    st.MaximumKB = integer(EDFileKB);
    st.OverwriteFiles = CXOverwrite->isChecked();
    st.OverwriteFilesCount = integer(EDOverwriteCount);
    st.SyncChannel = std::max(CBTriggerChannel->currentIndex(), 0);
    st.TriggerMode = std::max(CBTriggerMode->currentIndex(), 0);
    st.ResetXAxis = CXResetXAxis->isChecked();
    st.RealDate = CXRealDate->isChecked();
    st.ASCIIHeader = CXASCIIHeader->isChecked();
    st.Format = FromQ(CBFormat->currentText());
    st.Separator = std::max(CBASCIISeparator->currentIndex(), 0);
    st.ASCIIFormat = FromQ(CBASCIIFormat->currentText());
    st.XFormat = std::max(CBXFormat->currentIndex(), 0);
    st.LimitedRecording = CXPosttrigger->isChecked();
    st.LimitedRecordingTime = real(EDPosttriggerTime);
    st.PretriggerRecording = CXPretrigger->isChecked();
    st.PretriggerRecordingTime = real(EDPretriggerTime);
    accept();
}

} // namespace fenrik
