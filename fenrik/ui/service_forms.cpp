/*
 * Builds the modal dialogs around service access and picks the helper that opens help files. The
 * password dialog compares its text with the machine setting each time OK is pressed and ends as
 * accepted only on a match. The service dialog copies GConfiguration into its controls when it is
 * shown and writes them back each time it is about to finish, so it has no way out that discards
 * changes. Help goes through one replaceable pointer, with the desktop viewer as the fallback.
 */
#include "service_forms.h"

#include "common.h"
#include "configuration.h"
#include "form_support.h"
#include "main_window.h"
#include "message_service.h"
#include "program_folder.h"
#include "settings.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace fenrik {

// The settings file is loaded again on each call, so a changed entry counts from the next OK
// without a restart.
std::string ServicePassword() {
    settings::Settings s(settings::MachineFile("Fenrik"));
    s.Load();
    return s.GetString("Service", "Password", "kelpo");
}

TPasswordForm::TPasswordForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Security check");
    resize(289, 106);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel("Please enter password:", this));
    EDPassword = new QLineEdit(this);
    EDPassword->setEchoMode(QLineEdit::Password);
    v->addWidget(EDPassword);
    auto* row = new QHBoxLayout;
    BOk = new QPushButton("Ok", this);
    BCancel = new QPushButton("Cancel", this);
    row->addStretch();
    row->addWidget(BOk);
    row->addWidget(BCancel);
    v->addLayout(row);
    // As the default button it also takes Return from the edit field, so the keyboard goes through
    // the same comparison as the mouse.
    BOk->setDefault(true);
    connect(BOk, &QPushButton::clicked, this, [this] { BOkClick(); });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Clearing here and not in the constructor keeps a dialog object that is shown again from opening
// with the text of its last use.
void TPasswordForm::showEvent(QShowEvent* event) {
    EDPassword->clear();
    EDPassword->setFocus();
    QDialog::showEvent(event);
}

// The comparison is exact, upper and lower case included. A mismatch leaves the dialog open with
// the text in place, so the user can correct it or cancel.
void TPasswordForm::BOkClick() {
    if (FromQ(EDPassword->text()) == ServicePassword())
        accept();
    else
        Messages().Show(MessageIcon::Error, MessageButtons::Ok, "Password not accepted.");
}

TDebugForm::TDebugForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Debug");
    resize(487, 497);
    auto* v = new QVBoxLayout(this);
    // Returns the layout inside the new group box. Adding a widget to that layout makes the group
    // box its parent, so the dialog still owns everything through the tree.
    auto group = [&](const char* title) {
        auto* g = new QGroupBox(title, this);
        auto* l = new QVBoxLayout(g);
        v->addWidget(g);
        return l;
    };
    auto box = [this](QVBoxLayout* l, const char* text) {
        auto* c = new QCheckBox(text, this);
        l->addWidget(c);
        return c;
    };
    QVBoxLayout* g = group("Tarvo Last Error");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    g->addWidget(Memo1);
    BClear = new QPushButton("Clear", this);
    g->addWidget(BClear);
    // This empties only the display. GLastErrorText keeps its value and is appended again at the
    // next show.
    connect(BClear, &QPushButton::clicked, Memo1, &QPlainTextEdit::clear);
    g = group("Communication logging");
    // The protocol file goes to the home folder, which stands for C:\ here.
    CXComProtocol = box(g, "Communication protocol file to C:\\");
    CXComDisplay = box(g, "Communication time usage display");
    g = group("Threading");
    CXCalcRecordThread = box(g, "Extra Thread for Calc and Record");
    g = group("Special Features");
    CXObsoleteProcessors = box(g, "Enable T2, T4, T5, T8 support");
    CXAutoConfig = box(g, "Enable autoconfig");
    CXExtra = box(g, "Enable extra form");
    CXTable = box(g, "Enable table form");
    CXOPC = box(g, "Enable OPC Support");
    g = group("Setup");
    CXAnalogGain = box(g, "Enable analog gain");
    CXPrecCalcSelection = box(g, "Enable precision calculation selection");
    CXPrecTransferSelection = box(g, "Enable precision transfer selection");
    CXAdditionalMath = box(g, "Enable additional mathfunctions");
    CXRecordFormat = box(g, "Enable record format");
    g = group("User Interface Options");
    auto* form = new QFormLayout;
    EDPoints = new QLineEdit(this);
    form->addRow("Points per Line", EDPoints);
    g->addLayout(form);
    g = group("Communication Features");
    CXStartStopSignal = box(g, "Start/Stop Signal PAR_1");
    BClose = new QPushButton("Close", this);
    v->addWidget(BClose);
    connect(BClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TDebugForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// The error text is appended, so showing the same dialog twice lists it twice. DebugMode is a bit
// set: 1 checks the protocol box, 2 the time display, 3 both.
void TDebugForm::FormShow() {
    const TConfiguration& c = GConfiguration;
    Memo1->appendPlainText(ToQ(GLastErrorText));
    CXComProtocol->setChecked(c.DebugMode & 1);
    CXComDisplay->setChecked(c.DebugMode & 2);
    CXCalcRecordThread->setChecked(c.CalcRecordThread);
    CXObsoleteProcessors->setChecked(c.ObsoleteProcessors);
    CXAutoConfig->setChecked(c.AutoConfig);
    CXExtra->setChecked(c.Extra);
    CXTable->setChecked(c.Table);
    CXOPC->setChecked(c.OPC);
    CXAnalogGain->setChecked(c.AnalogGain);
    CXPrecCalcSelection->setChecked(c.PrecCalcSelection);
    CXPrecTransferSelection->setChecked(c.PrecTransferSelection);
    CXAdditionalMath->setChecked(c.AdditionalMath);
    CXRecordFormat->setChecked(c.RecordFormat);
    CXStartStopSignal->setChecked(c.StartStopSignal);
    EDPoints->setText(QString::number(c.MaxGraphPoints));
}

// The order matters: the boxes are stored and announced before the points are parsed. With "abc"
// as points the box changes stay, MaxGraphPoints keeps its old value and false is returned; with "
// 500 " the blanks are trimmed and 500 is stored.
bool TDebugForm::FormClose() {
    TConfiguration& c = GConfiguration;
    c.DebugMode = (CXComProtocol->isChecked() ? 1 : 0) + (CXComDisplay->isChecked() ? 2 : 0);
    c.CalcRecordThread = CXCalcRecordThread->isChecked();
    c.ObsoleteProcessors = CXObsoleteProcessors->isChecked();
    c.AutoConfig = CXAutoConfig->isChecked();
    c.Extra = CXExtra->isChecked();
    c.Table = CXTable->isChecked();
    c.OPC = CXOPC->isChecked();
    c.AnalogGain = CXAnalogGain->isChecked();
    c.PrecCalcSelection = CXPrecCalcSelection->isChecked();
    c.PrecTransferSelection = CXPrecTransferSelection->isChecked();
    c.AdditionalMath = CXAdditionalMath->isChecked();
    c.RecordFormat = CXRecordFormat->isChecked();
    c.StartStopSignal = CXStartStopSignal->isChecked();
    // Calling an empty std::function throws, hence the test. The listener still sees the old
    // MaxGraphPoints here.
    if (OnOptionsChanged) OnOptionsChanged();
    int32_t points = 0;
    if (!TextToInt(FromQ(EDPoints->text().trimmed()), points)) {
        Messages().Show(MessageIcon::Error, MessageButtons::Ok,
                        "'" + FromQ(EDPoints->text()) + "' is not a valid integer value.");
        return false;
    }
    c.MaxGraphPoints = points;
    return true;
}

// Close, Escape and the title bar's close button all end here, so each of them stores the options.
// Not calling the base class is what keeps the dialog open after a bad number.
void TDebugForm::done(int result) {
    if (FormClose()) QDialog::done(result);
}

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About");
    setFixedSize(408, 196);
    auto* v = new QVBoxLayout(this);
    auto* title = new QLabel("Fenrik", this);
    QFont f("Arial", 13);
    f.setBold(true);
    f.setItalic(true);
    title->setFont(f);
    v->addWidget(title);
    v->addWidget(new QLabel("Tarvo Datalogger", this));
    LBL3 = new QLabel("Version XXXX", this);
    v->addWidget(LBL3);
    v->addWidget(new QLabel("19.03.2007", this));
    v->addWidget(new QLabel("Brenholt Meßtechnik GmbH", this));
    auto* close = new QPushButton("&Close", this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(close);
}

void TAboutForm::showEvent(QShowEvent* event) {
    std::string version;
    GetVersion(version);
    LBL3->setText(ToQ("Version " + version));
    QDialog::showEvent(event);
}

namespace {

class DesktopHelp : public HelpService {
public:
    // The context is ignored, so the file opens at its start. A missing file gives false before
    // the desktop is asked.
    bool Open(const std::string& file, int) override {
        const QString path = ToQ(ProgramFolder() + file);
        return QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

// Not owned: a service set here must live until it is replaced. Null selects the desktop viewer.
HelpService* g_Help = nullptr;

} // namespace

HelpService& Help() {
    static DesktopHelp desktop;
    return g_Help ? *g_Help : desktop;
}

void SetHelpService(HelpService* service) {
    g_Help = service;
}

std::string HelpFileName(int32_t helpLanguage) {
    return helpLanguage == 1031 ? "Fenrik_ger.chm" : "Fenrik_eng.chm";
}

} // namespace fenrik
