/*
 * Edits a working copy of one window's digital displays in a grid, with digits, columns and font
 * below it. ShowForWindow takes the copy and FormShow writes it to the cells; from then on the
 * cell texts hold the current values, changed by CellClick and the buttons, until BOkClick reads
 * them back into WorkDisplays. Throughout, grid row k has to describe element k of WorkDisplays,
 * so adding and deleting change both. After OK the caller collects the result through the Get...
 * calls.
 */
#include "digital_config_form.h"

#include "common.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace fenrik {

namespace {
// Zero-based grid columns, in the order of the headings given to MakeGrid. CellClick counts from 1
// and subtracts 1 before comparing with these.
enum Column { kNo, kSource, kName, kColor, kFormat, kActive };
}

TConfigDigitalForm::TConfigDigitalForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ConfigDigitalForm");
    setWindowTitle("Digital display configuration");
    setMinimumSize(526, 320);
    auto* layout = new QVBoxLayout(this);
    SG1 = MakeGrid(
        this, {{"No.", 25}, {"Source", 120}, {"Name", 180}, {"Color", 60}, {"Format", 100}, {"Active", 50}});
    SG1->setItemDelegate(
        new GridDelegate(SG1, {{kColor, CellLook::ColorOr255}, {kActive, CellLook::CheckNotEmpty}}));
    layout->addWidget(SG1);
    // Accepts whatever is typed: an empty CheckResult means no error, so names and formats are not
    // checked here.
    Editors = new CellEditors(SG1, [](int, int, std::string&) { return CheckResult(); });

    auto* buttons = new QHBoxLayout;
    BNewDisplay = new QPushButton("&New display", this);
    BDeleteDisplay = new QPushButton("&Delete display", this);
    BDeleteDisplay->setToolTip("Delete selected digital display");
    BUseGraph = new QPushButton("&Use graph setup", this);
    BUseGraph->setToolTip("Use the same setup as defined for the analog graphs");
    for (QPushButton* b : {BNewDisplay, BDeleteDisplay, BUseGraph})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    auto* groups = new QHBoxLayout;
    auto* width = new QGroupBox("Display Width", this);
    auto* w = new QGridLayout(width);
    EDDigits = MakeEdit(width);
    EDDisplayColumns = MakeEdit(width);
    w->addWidget(new QLabel("Digits", width), 0, 0);
    w->addWidget(EDDigits, 0, 1);
    w->addWidget(new QLabel("Display Columns", width), 1, 0);
    w->addWidget(EDDisplayColumns, 1, 1);
    groups->addWidget(width);
    auto* size = new QGroupBox("Display Size", this);
    auto* s = new QVBoxLayout(size);
    s->addWidget(new QLabel("Font", size));
    RBsmall = new QRadioButton("Small", size);
    RBmedium = new QRadioButton("Medium", size);
    RBlarge = new QRadioButton("Large", size);
    for (QRadioButton* b : {RBsmall, RBmedium, RBlarge})
        s->addWidget(b);
    groups->addWidget(size);
    layout->addLayout(groups);

    auto* bottom = new QHBoxLayout;
    MakeDialogButtons(this, 8000, BHelp, BOk, BCancel);
    bottom->addWidget(BHelp);
    bottom->addStretch();
    bottom->addWidget(BOk);
    bottom->addWidget(BCancel);
    layout->addLayout(bottom);
    // Push buttons in a QDialog are auto-default, so Enter could otherwise press one of these
    // three while a field is being edited.
    for (QPushButton* b : {BNewDisplay, BDeleteDisplay, BUseGraph})
        b->setAutoDefault(false);

    // Wraps a button handler. The click is dropped while a field or cell check is running, and an
    // open cell editor has to commit first; a refused commit cancels the click. The handlers can
    // therefore rely on the cells holding the latest entry.
    const auto guarded = [this](void (TConfigDigitalForm::*handler)()) {
        return [this, handler] {
            if (!FieldCheck::Busy() && !CellEditors::Busy() &&
                (!Editors->Visible() || Editors->CommitEditor()))
                (this->*handler)();
        };
    };
    connect(BNewDisplay, &QPushButton::clicked, this, guarded(&TConfigDigitalForm::BNewDisplayClick));
    connect(BDeleteDisplay, &QPushButton::clicked, this, guarded(&TConfigDigitalForm::BDeleteDisplayClick));
    connect(BUseGraph, &QPushButton::clicked, this, guarded(&TConfigDigitalForm::BUseGraphClick));
    connect(BOk, &QPushButton::clicked, this, guarded(&TConfigDigitalForm::BOkClick));
    connect(SG1, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (!CellEditors::Busy()) CellClick(row + 1, column + 1);
    });
    digitsCheck_ = new FieldCheck(
        EDDigits, [](const QString& text) { return CheckDigits(FromQ(text)); }, false);
    columnsCheck_ = new FieldCheck(
        EDDisplayColumns, [](const QString& text) { return CheckColumns(FromQ(text)); }, false);
}

// Runs before the base destructor deletes the group boxes and the edits in them, which the two
// checks were built on.
TConfigDigitalForm::~TConfigDigitalForm() {
    digitsCheck_->Detach();
    columnsCheck_->Detach();
}

bool TConfigDigitalForm::Execute(const DisplayWindow& window) {
    ShowForWindow(window);
    return exec() == QDialog::Accepted;
}

void TConfigDigitalForm::ShowForWindow(const DisplayWindow& window) {
    DigitalWindow = window;
    WorkDisplays = window.DigitalDisplays;
    // The count may disagree with the array, so the smaller one wins and a negative count becomes
    // 0: a size of 5 with 3 stored displays gives 3, a size of -1 gives 0.
    DisplayCount =
        std::min<int32_t>(std::max(window.DigitalDisplaySize, 0), static_cast<int32_t>(WorkDisplays.size()));
    // An auto-exclusive group doesn't let its checked button be unchecked, so exclusivity is
    // lifted for a moment. Otherwise the choice from an earlier window would survive a font value
    // outside 0 to 2.
    for (QRadioButton* b : {RBsmall, RBmedium, RBlarge}) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    if (window.DigitalDisplayFont == 2) RBsmall->setChecked(true);
    if (window.DigitalDisplayFont == 1) RBmedium->setChecked(true);
    if (window.DigitalDisplayFont == 0) RBlarge->setChecked(true);
    EDDigits->setText(QString::number(window.DigitalDisplayWidth));
    EDDisplayColumns->setText(QString::number(window.DigitalDisplayColumns));
    digitsCheck_->Remember();
    columnsCheck_->Remember();
    FormShow();
}

void TConfigDigitalForm::FormShow() {
    const TConfiguration& c = GConfiguration;
    // With no displays one blank row remains, which is why the other methods test DisplayCount and
    // not the grid's row count.
    SetRows(SG1, std::max(DisplayCount, 1), false);
    for (int k = 0; k < DisplayCount; ++k) {
        DigitalDisplay& d = WorkDisplays[k];
        const std::string source = ChannelNameOrUndefined(c, d.Source);
        // A display whose channel no longer exists is switched off in the working copy too, not
        // just in its cell.
        if (source == "not defined") d.Active = false;
        SetCellText(SG1, k, kSource, source);
        SetCellText(SG1, k, kName, d.Name);
        SetCellText(SG1, k, kColor, d.Color);
        SetCellText(SG1, k, kFormat, d.NumberFormat);
        SetCellText(SG1, k, kActive, d.Active ? "1" : "");
    }
    if (DisplayCount == 0)
        for (int col = 1; col < SG1->columnCount(); ++col)
            SetCellText(SG1, 0, col, "");
    BDeleteDisplay->setEnabled(DisplayCount > 0);
    BCancel->setFocus();
}

// Takes one-based positions; the number column and the blank placeholder row are ignored. A click
// on row 1, column 4 becomes r = 0, col = 3, the colour cell.
void TConfigDigitalForm::CellClick(int row, int column) {
    if (row < 1 || column < 2 || DisplayCount == 0 || row > DisplayCount) return;
    const int r = row - 1, col = column - 1;
    const std::string text = CellText(SG1, r, col);
    switch (col) {
    case kColor: {
        QColor chosen;
        if (PickColor()(ColorOfText(text, 255), chosen)) SetCellText(SG1, r, col, TextOfColor(chosen));
        break;
    }
    case kActive:
        SetCellText(SG1, r, col, text.empty() ? "1" : "");
        break;
    case kName:
    case kFormat:
        Editors->Open(r, col, CellEditors::Kind::Text);
        break;
    case kSource: {
        const TConfiguration& c = GConfiguration;
        std::vector<std::string> names;
        int selection = -1;
        for (int32_t k = 0; k < c.ChannelCount && k < static_cast<int32_t>(c.Channels.size()); ++k) {
            names.push_back(c.Channels[k].Name);
            // Channel names may repeat, so the first match is kept: A, B, B with the text B
            // selects 1. Without a match the first channel is preselected, and an empty list keeps
            // -1.
            if (c.Channels[k].Name == text && selection < 0) selection = k;
        }
        if (selection < 0 && !names.empty()) selection = 0;
        Editors->Open(r, col, CellEditors::Kind::List, names, selection);
        break;
    }
    default:
        break;
    }
}

// Only brings the vector to the length of DisplayCount. The cell texts are not read here; BOkClick
// does that.
void TConfigDigitalForm::StoreRows() {
    WorkDisplays.resize(DisplayCount);
}

void TConfigDigitalForm::BNewDisplayClick() {
    if (DisplayCount >= kMaxDigitalDisplays) return;
    StoreRows();
    ++DisplayCount;
    SetRows(SG1, DisplayCount, false);
    // Gets the count after the increment, so the first display is created as number 1.
    const DigitalDisplay d = NewDigitalDisplay(GConfiguration, DisplayCount);
    const int r = DisplayCount - 1;
    SetCellText(SG1, r, kSource, ChannelNameOrUndefined(GConfiguration, d.Source));
    SetCellText(SG1, r, kName, "");
    SetCellText(SG1, r, kColor, d.Color);
    SetCellText(SG1, r, kFormat, d.NumberFormat);
    SetCellText(SG1, r, kActive, "1");
    WorkDisplays.resize(DisplayCount);
    WorkDisplays[r] = d;
    // Makes the new row current, so a following delete acts on it.
    SG1->setCurrentCell(r, 1);
    BDeleteDisplay->setEnabled(true);
}

void TConfigDigitalForm::BDeleteDisplayClick() {
    const int r = SG1->currentRow();
    // currentRow is -1 when no cell is current.
    if (DisplayCount == 0 || r < 0 || r >= DisplayCount) return;
    WorkDisplays.resize(DisplayCount);
    WorkDisplays.erase(WorkDisplays.begin() + r);
    --DisplayCount;
    if (DisplayCount > 0) {
        SG1->removeRow(r);
        SetRows(SG1, DisplayCount, false);
    } else {
        // The last display's row is blanked and kept, giving the same empty state as FormShow.
        for (int col = 1; col < SG1->columnCount(); ++col)
            SetCellText(SG1, 0, col, "");
    }
    BDeleteDisplay->setEnabled(DisplayCount > 0);
}

// Replaces all rows, including edits made since the dialog opened. The graphs come from the copy
// taken in ShowForWindow.
void TConfigDigitalForm::BUseGraphClick() {
    WorkDisplays = DisplaysFromGraphs(DigitalWindow);
    DisplayCount = static_cast<int32_t>(WorkDisplays.size());
    FormShow();
}

int32_t TConfigDigitalForm::GetDigits() const {
    int32_t v = 0;
    TextToInt(FromQ(EDDigits->text()), v);
    return v;
}

int32_t TConfigDigitalForm::GetDisplayColumns() const {
    int32_t v = 0;
    TextToInt(FromQ(EDDisplayColumns->text()), v);
    return v;
}

// Large is what remains when neither small nor medium is checked, so having no button checked
// gives the same result as large.
int32_t TConfigDigitalForm::GetFontSize() const {
    return FontOfChoice(RBsmall->isChecked(), RBmedium->isChecked());
}

void TConfigDigitalForm::BOkClick() {
    const TConfiguration& c = GConfiguration;
    WorkDisplays.resize(DisplayCount);
    bool warn = false;
    for (int k = 0; k < DisplayCount; ++k) {
        DigitalDisplay& d = WorkDisplays[k];
        d.Name = CellText(SG1, k, kName);
        d.Color = CellText(SG1, k, kColor);
        d.NumberFormat = CellText(SG1, k, kFormat);
        // Has to be read before ResolveSource, which is handed the flag together with the source.
        // The resulting state is then shown in the cell.
        d.Active = !CellText(SG1, k, kActive).empty();
        if (ResolveSource(c, CellText(SG1, k, kSource), d.Source, d.Active)) warn = true;
        if (!d.Active) SetCellText(SG1, k, kActive, "");
    }
    // Cancelling the warning keeps the dialog open for corrections.
    if (warn && !AskOkCancel(MessageIcon::Error, "Not defined channels will be deactivated.")) return;
    accept();
}

} // namespace fenrik
