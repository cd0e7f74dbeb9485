/*
 * Edits a working copy of all display windows, one tab per window, with a single set of widgets
 * shared by the tabs. Prepare copies the windows from GConfiguration, FillWindowTab loads one into
 * the widgets, StoreWindowTab reads the widgets back, and BOkClick copies everything to
 * GConfiguration. Since the widgets are shared, the window at current_ has to be stored before
 * another is filled, unless it is being deleted. Lines name their Y axis by row number, so sorting
 * or deleting axes also rewrites the axis cells of the line grid.
 */
#include "display_config_form.h"

#include "common.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace fenrik {

namespace {

// Both enums follow the order of the headings given to MakeGrid. The axis columns are also handed
// to CheckYAxisCell as plain numbers, so a changed order has to be matched there.
enum LineColumn { kLNo, kLSource, kLColor, kLWidth, kLDrawOffset, kLYAxis, kLActive };
enum AxisColumn { kANo, kASide, kAPosition, kAPercent, kATitle, kAMin, kAMax, kAIncrement, kAAutoscale };

// The fallback is set again after a failed conversion, so the result doesn't depend on what
// TextToInt left in v.
int32_t IntOf(const std::string& text, int32_t fallback = 0) {
    int32_t v = fallback;
    if (!TextToInt(text, v)) v = fallback;
    return v;
}

double FloatOf(const std::string& text) {
    double v = 0;
    TextToFloat(text, v);
    return v;
}

// Returns the first match, or -1, which the editors' list takes as the selection index. Looking up
// "3" in Numbers(1, 8) gives 2.
int Find(const std::vector<std::string>& items, const std::string& text) {
    for (size_t k = 0; k < items.size(); ++k)
        if (items[k] == text) return static_cast<int>(k);
    return -1;
}

// Both ends are included: 1 to 3 gives "1", "2", "3". If `to` is below `from`, the list is empty.
std::vector<std::string> Numbers(int from, int to) {
    std::vector<std::string> out;
    for (int k = from; k <= to; ++k)
        out.push_back(std::to_string(k));
    return out;
}

} // namespace

// Builds the widgets once and without window data; Prepare adds the tabs and FillWindowTab loads
// the values.
TConfigForm2::TConfigForm2(QWidget* parent) : QDialog(parent) {
    setObjectName("ConfigForm2");
    setWindowTitle("Display configuration");
    setMinimumSize(698, 500);
    auto* layout = new QVBoxLayout(this);
    TabControl1 = new QTabBar(this);
    layout->addWidget(TabControl1);

    SG2 = MakeGrid(this, {{"No.", 25},
                          {"Source", 120},
                          {"Color", 60},
                          {"Width", 60},
                          {"DrawOffset", 60},
                          {"Y-Axis", 60},
                          {"Active", 50}});
    // The active cell holds "1" or "0" here, whereas the digital display grid uses "1" or an empty
    // text. The two forms can't share their toggle or store code as it stands.
    SG2->setItemDelegate(new GridDelegate(
        SG2, {{kLColor, CellLook::Color}, {kLWidth, CellLook::Width}, {kLActive, CellLook::CheckNotZero}}));
    layout->addWidget(SG2);
    auto* lineButtons = new QHBoxLayout;
    BNewGraph = new QPushButton("New line", this);
    BNewGraph->setToolTip("Add a new graph");
    BDeleteGraph = new QPushButton("Delete line", this);
    BDeleteGraph->setToolTip("Delete selected graph");
    BDigital = new QPushButton("D&igital display...", this);
    BDigital->setToolTip("Configuration for digital displays");
    for (QPushButton* b : {BNewGraph, BDeleteGraph, BDigital})
        lineButtons->addWidget(b);
    lineButtons->addStretch();
    layout->addLayout(lineButtons);

    SG3 = MakeGrid(this, {{"No.", 25},
                          {"Side", 60},
                          {"Position", 60},
                          {"Percent", 60},
                          {"Title", 120},
                          {"Min", 60},
                          {"Max", 60},
                          {"Increment", 60},
                          {"Autoscale", 80}});
    layout->addWidget(SG3);
    auto* axisButtons = new QHBoxLayout;
    BNewYAxis = new QPushButton("New Y-Axis", this);
    BNewYAxis->setToolTip("Add a new Y-Axis");
    BDeleteYAxis = new QPushButton("Delete Y-Axis", this);
    BDeleteYAxis->setToolTip("Delete selected Y-Axis");
    axisButtons->addWidget(BNewYAxis);
    axisButtons->addWidget(BDeleteYAxis);
    axisButtons->addStretch();
    layout->addLayout(axisButtons);

    LineEditors = new CellEditors(
        SG2, [this](int row, int column, std::string& text) { return CommitLine(row, column, text); });
    AxisEditors = new CellEditors(
        SG3, [this](int row, int column, std::string& text) { return CommitAxis(row, column, text); });
    // Only side and position are given to the sort, so a change in another column can't alter the
    // order and needs no new sort.
    AxisEditors->Committed = [this](int, int column) {
        if (column == kASide || column == kAPosition) SortYAxes();
    };

    auto* boxes = new QHBoxLayout;
    auto* general = new QGroupBox("General", this);
    auto* g = new QGridLayout(general);
    EDWindowTitle = MakeEdit(general, 64);
    CXLegend = new QCheckBox("Show Legend", general);
    CXComment = new QCheckBox("Show Comment", general);
    CXYSeparators = new QCheckBox("Show Separators if multiple Y-Axes are used", general);
    PanelBackground = new QLabel("Background Color", general);
    PanelBackground->setAutoFillBackground(true);
    BColorChange = new QPushButton("Change", general);
    BColorReset = new QPushButton("Reset", general);
    EDScale = MakeEdit(general);
    EDScale->hide();
    g->addWidget(new QLabel("Window title", general), 0, 0);
    g->addWidget(EDWindowTitle, 0, 1, 1, 2);
    g->addWidget(CXLegend, 1, 0, 1, 3);
    g->addWidget(CXComment, 2, 0, 1, 3);
    g->addWidget(CXYSeparators, 3, 0, 1, 3);
    g->addWidget(PanelBackground, 4, 0);
    g->addWidget(BColorChange, 4, 1);
    g->addWidget(BColorReset, 4, 2);
    boxes->addWidget(general);

    auto* xAxis = new QGroupBox("X-Axis", this);
    auto* x = new QGridLayout(xAxis);
    EDTitleX = MakeEdit(xAxis, 64);
    CBXFormat = new QComboBox(xAxis);
    // The index of an item is what gets stored as XAxis.Format, and index 3 enables the date
    // option. Items can't be reordered or inserted without changing the meaning of stored
    // configurations.
    CBXFormat->addItems({"Samples", "Milliseconds", "Time", "Date/Time"});
    EDWidthTime = MakeEdit(xAxis, 10);
    CXRelativeXValues = new QCheckBox("Relative X-axis values", xAxis);
    CXRealDate = new QCheckBox("Use date for X-axis", xAxis);
    x->addWidget(new QLabel("Title", xAxis), 0, 0);
    x->addWidget(EDTitleX, 0, 1);
    x->addWidget(new QLabel("Format", xAxis), 1, 0);
    x->addWidget(CBXFormat, 1, 1);
    x->addWidget(new QLabel("Width [ms]", xAxis), 2, 0);
    x->addWidget(EDWidthTime, 2, 1);
    x->addWidget(CXRelativeXValues, 3, 0, 1, 2);
    x->addWidget(CXRealDate, 4, 0, 1, 2);
    boxes->addWidget(xAxis);

    auto* trigger = new QGroupBox("Trigger", this);
    auto* t = new QGridLayout(trigger);
    CBSynchronize = new QComboBox(trigger);
    EDPretriggerTime = MakeEdit(trigger, 10);
    CXShowOnlyTriggered = new QCheckBox("Show triggered shots only", trigger);
    t->addWidget(new QLabel("Trigger channel", trigger), 0, 0);
    t->addWidget(CBSynchronize, 0, 1);
    t->addWidget(new QLabel("Pretrigger [ms]", trigger), 1, 0);
    t->addWidget(EDPretriggerTime, 1, 1);
    t->addWidget(CXShowOnlyTriggered, 2, 0, 1, 2);
    boxes->addWidget(trigger);
    layout->addLayout(boxes);

    auto* bottom = new QHBoxLayout;
    BNewWindow = new QPushButton("&New window", this);
    BNewWindow->setToolTip("Add a new display window");
    BDeleteWindow = new QPushButton("&Delete window", this);
    BDeleteWindow->setToolTip("Delete selected display window");
    MakeDialogButtons(this, 3000, BHelp, BOk, BCancel);
    bottom->addWidget(BNewWindow);
    bottom->addWidget(BDeleteWindow);
    bottom->addStretch();
    for (QPushButton* b : {BHelp, BOk, BCancel})
        bottom->addWidget(b);
    layout->addLayout(bottom);
    for (QPushButton* b : {BNewGraph, BDeleteGraph, BDigital, BNewYAxis, BDeleteYAxis, BColorChange,
                           BColorReset, BNewWindow, BDeleteWindow})
        b->setAutoDefault(false);

    // One combo box serves all list columns of the line grid. Its own delegate is kept so that
    // CellClick can put it back after the width list has used the other one.
    widthItems_ = new WidthItemDelegate(this);
    plainItems_ = LineEditors->ComboBoxSG->view()->itemDelegate();
    ConfigDigitalForm = new TConfigDigitalForm(this);
    // Copies the digital settings into the window after OK only; Cancel returns false and leaves w
    // as it was. The display state simply follows from whether at least one display is left.
    EditDigital = [this](DisplayWindow& w) {
        if (!ConfigDigitalForm->Execute(w)) return false;
        w.DigitalDisplays = ConfigDigitalForm->GetDisplays();
        w.DigitalDisplaySize = ConfigDigitalForm->GetDisplayCount();
        w.DigitalDisplayWidth = ConfigDigitalForm->GetDigits();
        w.DigitalDisplayColumns = ConfigDigitalForm->GetDisplayColumns();
        w.DigitalDisplayFont = ConfigDigitalForm->GetFontSize();
        w.DigitalDisplayState = w.DigitalDisplaySize > 0;
        return true;
    };
    // Prepare calls FormShow before exec(), so opening the digital dialog straight from there
    // would bring it up ahead of this form. The timer can fire only once an event loop is running.
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (!OpenDigitalOnShow) return;
        // Cleared before the call, because BDigitalClick stays in a modal dialog until the user
        // closes it.
        OpenDigitalOnShow = false;
        BDigitalClick();
    });

    // A click that took the focus from a refused entry is dropped; a shown
    // editor is committed first.
    const auto guarded = [this](void (TConfigForm2::*handler)()) {
        // The handlers work from cell texts, so an entry still sitting in an editor would be
        // missed without the two commits. If either one is refused, the handler doesn't run.
        return [this, handler] {
            if (FieldCheck::Busy() || CellEditors::Busy()) return;
            if (LineEditors->Visible() && !LineEditors->CommitEditor()) return;
            if (AxisEditors->Visible() && !AxisEditors->CommitEditor()) return;
            (this->*handler)();
        };
    };
    connect(BNewGraph, &QPushButton::clicked, this, guarded(&TConfigForm2::BNewGraphClick));
    connect(BDeleteGraph, &QPushButton::clicked, this, guarded(&TConfigForm2::BDeleteGraphClick));
    connect(BNewYAxis, &QPushButton::clicked, this, guarded(&TConfigForm2::BNewYAxisClick));
    connect(BDeleteYAxis, &QPushButton::clicked, this, guarded(&TConfigForm2::BDeleteYAxisClick));
    connect(BNewWindow, &QPushButton::clicked, this, guarded(&TConfigForm2::BNewWindowClick));
    connect(BDeleteWindow, &QPushButton::clicked, this, guarded(&TConfigForm2::BDeleteWindowClick));
    connect(BDigital, &QPushButton::clicked, this, guarded(&TConfigForm2::BDigitalClick));
    connect(BOk, &QPushButton::clicked, this, guarded(&TConfigForm2::BOkClick));
    // Not guarded like the buttons above: changing the colour touches background_ and the panel
    // but no grid cell.
    connect(BColorChange, &QPushButton::clicked, this, [this] {
        QColor chosen;
        if (PickColor()(ColorOfText(std::to_string(background_), 0), chosen))
            SetBackground(IntOf(TextOfColor(chosen)));
    });
    connect(BColorReset, &QPushButton::clicked, this, [this] { SetBackground(kDefaultBackColor); });
    connect(CBXFormat, &QComboBox::currentIndexChanged, this,
            [this](int index) { CXRealDate->setEnabled(index == 3); });
    connect(SG2, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (!CellEditors::Busy()) CellClick(SG2, row + 1, column + 1);
    });
    connect(SG3, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (!CellEditors::Busy()) CellClick(SG3, row + 1, column + 1);
    });
    // The tab bar reports a change after it has switched, so a refusal has to switch it back.
    // Until FillWindowTab runs, current_ and the widgets still belong to the old window, which is
    // what gets stored. With current_ at 0 and a click on tab 2, a cancelled warning puts the bar
    // back on 0. An index of -1 means that no tab is left.
    connect(TabControl1, &QTabBar::currentChanged, this, [this](int index) {
        if (index < 0 || index == current_) return;
        if (!TabControl1Changing()) {
            const QSignalBlocker block(TabControl1);
            TabControl1->setCurrentIndex(current_);
            return;
        }
        FillWindowTab(index);
    });

    // The width and pretrigger checks each compare with the text now in the other field, not with
    // the stored window, so they also take account of changes that haven't been stored yet.
    checks_.push_back(new FieldCheck(
        EDWidthTime,
        [this](const QString& text) {
            bool warn = false;
            CheckResult error = CheckWidthTime(FromQ(text), FromQ(EDPretriggerTime->text()), warn);
            // The width stays; the pretrigger is to be looked at.
            if (!error && warn)
                QTimer::singleShot(0, this, [this] {
                    Messages().Show(MessageIcon::Warning, MessageButtons::Ok,
                                    "Please check pretrigger time. Must be below width.");
                    EDPretriggerTime->setFocus();
                });
            return error;
        },
        false));
    checks_.push_back(new FieldCheck(
        EDPretriggerTime,
        [this](const QString& text) { return CheckPretriggerTime(FromQ(text), FromQ(EDWidthTime->text())); },
        false));
    checks_.push_back(new FieldCheck(
        EDScale,
        [](const QString& text) -> CheckResult {
            int32_t v = 0;
            if (!TextToInt(FromQ(text), v)) return std::string("Please enter a valid increment value.");
            return std::nullopt;
        },
        false));
}

// The checks are detached while the edits still exist; the base destructor deletes the child
// widgets afterwards.
TConfigForm2::~TConfigForm2() {
    for (FieldCheck* check : checks_)
        check->Detach();
}

void TConfigForm2::Prepare(int start, bool openDigital) {
    const TConfiguration& c = GConfiguration;
    // Takes no more windows than are stored and treats a negative count as 0: a count of 4 with 2
    // stored windows copies 2.
    WorkWindows.assign(c.DisplayWindows.begin(),
                       c.DisplayWindows.begin() +
                           std::min<size_t>(std::max(c.DisplayWindowCount, 0), c.DisplayWindows.size()));
    // Guarantees at least one window. The clamp below needs this, as its upper bound would
    // otherwise be -1, and so does FillWindowTab, which indexes without a check. With 3 windows, a
    // start of 5 becomes 2.
    if (WorkWindows.empty()) WorkWindows.push_back(NewDisplayWindow(c));
    StartWindow = std::clamp(start, 0, static_cast<int>(WorkWindows.size()) - 1);
    OpenDigitalOnShow = openDigital;
    // Removing and adding tabs would emit currentChanged, and its handler could store the old
    // widget contents into the newly copied windows.
    const QSignalBlocker block(TabControl1);
    while (TabControl1->count() > 0)
        TabControl1->removeTab(0);
    // Tab i stands for WorkWindows[i]; adding and deleting windows has to keep the two in step.
    for (size_t i = 0; i < WorkWindows.size(); ++i)
        TabControl1->addTab(i == 0 ? QString("Main Window") : "Window " + QString::number(i));
    FormShow();
}

bool TConfigForm2::ShowForWindow(int start, bool openDigital) {
    Prepare(start, openDigital);
    return exec() == QDialog::Accepted;
}

void TConfigForm2::FormShow() {
    {
        const QSignalBlocker block(TabControl1);
        TabControl1->setCurrentIndex(StartWindow);
    }
    // Called directly because the blocked signal doesn't load the tab. The sort comes after it,
    // since it works on the cell texts.
    FillWindowTab(StartWindow);
    SortYAxes();
    BCancel->setFocus();
    // Stops a start still pending from an earlier showing, so the digital dialog opens only if it
    // was asked for this time.
    Timer1->stop();
    if (OpenDigitalOnShow) Timer1->start();
}

// background_ is the value that gets stored; the palette merely displays it.
void TConfigForm2::SetBackground(int32_t color) {
    background_ = color;
    QPalette p = PanelBackground->palette();
    p.setColor(QPalette::Window, ColorOfText(std::to_string(color), 0));
    PanelBackground->setPalette(p);
}

void TConfigForm2::FillGraphRow(int row, const Graph& g) {
    SetCellText(SG2, row, kLSource, ChannelNameOrUndefined(GConfiguration, g.Source));
    SetCellText(SG2, row, kLColor, g.Color);
    SetCellText(SG2, row, kLWidth, std::to_string(g.Width));
    SetCellText(SG2, row, kLDrawOffset, NumberText(g.DrawOffset));
    // Graph::YAxis counts from 0 and the cell from 1, so axis 0 shows as "1". StoreWindowTab and
    // LineAxes subtract the 1 again.
    SetCellText(SG2, row, kLYAxis, std::to_string(g.YAxis + 1));
    SetCellText(SG2, row, kLActive, g.Active ? "1" : "0");
}

void TConfigForm2::FillYAxisRow(int row, const YAxis& a) {
    SetCellText(SG3, row, kASide, a.Side == 0 ? "left" : "right");
    SetCellText(SG3, row, kAPosition, std::to_string(a.Position));
    SetCellText(SG3, row, kAPercent, std::to_string(a.Percent));
    SetCellText(SG3, row, kATitle, a.Title);
    SetCellText(SG3, row, kAMin, NumberText(a.Min));
    SetCellText(SG3, row, kAMax, NumberText(a.Max));
    SetCellText(SG3, row, kAIncrement, NumberText(a.Increment));
    // An AutoScale of 0 means "Yes". StoreWindowTab relies on the same two words and on "left" for
    // side 0, so the texts have to stay the same in both places.
    SetCellText(SG3, row, kAAutoscale, a.AutoScale == 0 ? "Yes" : "No");
}

// Overwrites all widgets, so whatever they held for the previous window is lost unless it was
// stored before. The caller has to pass a valid index.
void TConfigForm2::FillWindowTab(int i) {
    current_ = i;
    DisplayWindow& w = WorkWindows[i];
    const TConfiguration& c = GConfiguration;
    // The line grid has one row both for a single line and for none, so GraphCount is the real
    // number of lines. The axis grid has no placeholder row, and its row count can be used
    // directly.
    GraphCount = std::min<int>(std::max(w.GraphsSize, 0), static_cast<int>(w.Graphs.size()));
    SetRows(SG2, std::max(GraphCount, 1));
    for (int k = 0; k < GraphCount; ++k) {
        Graph& g = w.Graphs[k];
        // g refers to the working copy, so a line without a channel is switched off there as well.
        if (ChannelNameOrUndefined(c, g.Source) == "not defined") g.Active = false;
        FillGraphRow(k, g);
    }
    if (GraphCount == 0)
        for (int col = 1; col < SG2->columnCount(); ++col)
            SetCellText(SG2, 0, col, "");
    const int axes = std::min<int>(std::max(w.YAxisNewSize, 0), static_cast<int>(w.YAxes.size()));
    SetRows(SG3, axes);
    for (int k = 0; k < axes; ++k)
        FillYAxisRow(k, w.YAxes[k]);
    EDWindowTitle->setText(ToQ(w.TitleText));
    CXLegend->setChecked(w.Legend);
    CXComment->setChecked(w.Comment);
    CXYSeparators->setChecked(w.YSeparators);
    SetBackground(w.BackColor);
    EDTitleX->setText(ToQ(w.XAxis.Title));
    CBXFormat->setCurrentIndex(w.XAxis.Format);
    EDScale->setText("1");
    EDWidthTime->setText(ToQ(NumberText(w.XAxis.WidthTime)));
    EDPretriggerTime->setText(ToQ(NumberText(w.XAxis.PretriggerTime)));
    CBSynchronize->clear();
    CBSynchronize->addItem("none");
    for (int32_t k = 0; k < c.ChannelCount && k < static_cast<int32_t>(c.Channels.size()); ++k)
        CBSynchronize->addItem(ToQ(c.Channels[k].Name));
    // Entry 0 is "none", so channel numbers count from 1 here. With 4 channels, 4 selects the last
    // one, while 5 or a negative number falls back to "none".
    CBSynchronize->setCurrentIndex(
        w.XAxis.SyncChannel <= c.ChannelCount && w.XAxis.SyncChannel >= 0 ? w.XAxis.SyncChannel : 0);
    CXShowOnlyTriggered->setChecked(w.XAxis.ShowOnlyTriggered);
    CXRelativeXValues->setChecked(w.XAxis.RelativeXValues);
    CXRealDate->setChecked(w.XAxis.RealDate);
    // Set explicitly, because the combo box sends no change signal when the new window has the
    // same format as the previous one.
    CXRealDate->setEnabled(w.XAxis.Format == 3);
    BDeleteGraph->setEnabled(GraphCount > 0);
    BDeleteYAxis->setEnabled(axes >= 2);
    // The main window, index 0, can't be deleted.
    BDeleteWindow->setEnabled(i > 0);
    for (FieldCheck* check : checks_)
        check->Remember();
}

// Reads the widgets back into window i, which has to be the one they were filled from. Returns
// false if the user cancels the warning about undefined channels; the values are stored even then,
// and the result tells the caller to stay on this tab.
bool TConfigForm2::StoreWindowTab(int i) {
    DisplayWindow& w = WorkWindows[i];
    const TConfiguration& c = GConfiguration;
    w.GraphsSize = GraphCount;
    w.Graphs.resize(GraphCount);
    bool warn = false;
    for (int k = 0; k < GraphCount; ++k) {
        Graph& g = w.Graphs[k];
        g.Color = CellText(SG2, k, kLColor);
        g.Width = IntOf(CellText(SG2, k, kLWidth));
        g.DrawOffset = FloatOf(CellText(SG2, k, kLDrawOffset));
        g.YAxis = IntOf(CellText(SG2, k, kLYAxis)) - 1;
        // Read before ResolveSource, which is given the flag with the source; a line that ends up
        // inactive then shows "0" in its cell.
        g.Active = CellText(SG2, k, kLActive) == "1";
        if (ResolveSource(c, CellText(SG2, k, kLSource), g.Source, g.Active)) warn = true;
        if (!g.Active) SetCellText(SG2, k, kLActive, "0");
    }
    bool result = true;
    if (warn) result = AskOkCancel(MessageIcon::Error, "Not defined channels will be deactivated.");
    const int axes = SG3->rowCount();
    w.YAxisNewSize = axes;
    w.YAxes.resize(axes);
    for (int k = 0; k < axes; ++k) {
        YAxis& a = w.YAxes[k];
        a.Side = CellText(SG3, k, kASide) == "left" ? 0 : 1;
        a.Position = IntOf(CellText(SG3, k, kAPosition));
        a.Percent = IntOf(CellText(SG3, k, kAPercent));
        a.Title = CellText(SG3, k, kATitle);
        a.Min = FloatOf(CellText(SG3, k, kAMin));
        a.Max = FloatOf(CellText(SG3, k, kAMax));
        a.Increment = FloatOf(CellText(SG3, k, kAIncrement));
        // A text other than these two leaves the stored AutoScale unchanged.
        const std::string scale = CellText(SG3, k, kAAutoscale);
        if (scale == "Yes") a.AutoScale = 0;
        if (scale == "No") a.AutoScale = 1;
    }
    w.TitleText = FromQ(EDWindowTitle->text());
    w.Legend = CXLegend->isChecked();
    w.Comment = CXComment->isChecked();
    w.YSeparators = CXYSeparators->isChecked();
    w.BackColor = background_;
    w.XAxis.Title = FromQ(EDTitleX->text());
    // A combo box without a selection reports -1, for instance after a stored format outside its
    // list. That is saved as 0, the first entry; the trigger channel below is treated the same
    // way.
    w.XAxis.Format = std::max(CBXFormat->currentIndex(), 0);
    w.XAxis.Scale = 1;
    w.XAxis.WidthTime = FloatOf(FromQ(EDWidthTime->text()));
    w.XAxis.PretriggerTime = FloatOf(FromQ(EDPretriggerTime->text()));
    w.XAxis.SyncChannel = std::max(CBSynchronize->currentIndex(), 0);
    w.XAxis.ShowOnlyTriggered = CXShowOnlyTriggered->isChecked();
    w.XAxis.RelativeXValues = CXRelativeXValues->isChecked();
    w.XAxis.RealDate = CXRealDate->isChecked();
    return result;
}

// Wraps the axis cells in graphs that carry nothing but the axis index, the form in which the sort
// and delete functions take them. SetLineAxes writes the result back.
TGraphArray TConfigForm2::LineAxes() const {
    TGraphArray graphs(GraphCount);
    for (int k = 0; k < GraphCount; ++k)
        graphs[k].YAxis = IntOf(CellText(SG2, k, kLYAxis)) - 1;
    return graphs;
}

void TConfigForm2::SetLineAxes(const TGraphArray& graphs) {
    for (int k = 0; k < GraphCount; ++k)
        SetCellText(SG2, k, kLYAxis, std::to_string(graphs[k].YAxis + 1));
}

// Sorts on side and position alone and then moves whole rows as text, so titles and limits travel
// along without being converted to numbers and back. If the sorted axes carry the old rows 2, 0,
// 1, the new row 0 gets the texts of old row 2, row 1 those of 0, and row 2 those of 1.
void TConfigForm2::SortYAxes() {
    const int n = SG3->rowCount();
    TYAxisArray axes(n);
    for (int k = 0; k < n; ++k) {
        axes[k].Side = CellText(SG3, k, kASide) == "left" ? 0 : 1;
        axes[k].Position = IntOf(CellText(SG3, k, kAPosition));
        axes[k].ChartAxisIndex = k; // where the row stood
    }
    TGraphArray graphs = LineAxes();
    // Qualified because the plain name would find this member function. The graphs go along so
    // that each line can keep its axis when the axis moves.
    fenrik::SortYAxes(axes, graphs);
    // All rows are copied before any is written, as writing straight into the grid would overwrite
    // texts still to be moved. The number column is left out, so grid column 1 is element 0 of a
    // copied row.
    std::vector<std::vector<std::string>> rows(n);
    for (int k = 0; k < n; ++k)
        for (int col = 1; col < SG3->columnCount(); ++col)
            rows[k].push_back(CellText(SG3, k, col));
    for (int k = 0; k < n; ++k)
        for (int col = 1; col < SG3->columnCount(); ++col)
            SetCellText(SG3, k, col, rows[axes[k].ChartAxisIndex][col - 1]);
    SetLineAxes(graphs);
}

// Serves both grids with one-based positions; clicks on the number column do nothing. Toggles and
// colours change the cell at once, while the other columns open an editor whose text is checked
// when it is committed.
void TConfigForm2::CellClick(QTableWidget* grid, int row, int column) {
    if (row < 1 || column < 2 || row > grid->rowCount()) return;
    const int r = row - 1, col = column - 1;
    const std::string text = CellText(grid, r, col);
    const TConfiguration& c = GConfiguration;
    if (grid == SG2) {
        if (GraphCount == 0) return;
        // The list's own delegate stays with it; only the width list draws lines.
        LineEditors->ComboBoxSG->view()->setItemDelegate(plainItems_);
        switch (col) {
        case kLColor: {
            // A cell without a usable colour starts the picker with the default colour belonging
            // to this line's number.
            int32_t fallback = 0;
            TextToInt(GetDefaultColorRGB(row), fallback);
            QColor chosen;
            if (PickColor()(ColorOfText(text, fallback), chosen))
                SetCellText(SG2, r, col, TextOfColor(chosen));
            break;
        }
        case kLActive:
            // Any text other than "0" counts as on, so the first click switches it off.
            SetCellText(SG2, r, col, text == "0" ? "1" : "0");
            break;
        case kLDrawOffset:
            LineEditors->Open(r, col, CellEditors::Kind::Text);
            break;
        case kLSource: {
            std::vector<std::string> names;
            for (int32_t k = 0; k < c.ChannelCount && k < static_cast<int32_t>(c.Channels.size()); ++k)
                names.push_back(c.Channels[k].Name);
            const int at = Find(names, text);
            LineEditors->Open(r, col, CellEditors::Kind::List, names, at < 0 && !names.empty() ? 0 : at);
            break;
        }
        case kLWidth:
            LineEditors->ComboBoxSG->view()->setItemDelegate(widthItems_);
            // A width outside 1 to 8 isn't found and opens the list without a selection. The
            // line-drawing delegate stays in place until the next click in the line grid restores
            // the plain one.
            LineEditors->Open(r, col, CellEditors::Kind::List, Numbers(1, 8), Find(Numbers(1, 8), text));
            return;
        case kLYAxis: {
            // Offers just the axes that exist now: 3 axis rows give "1" to "3". A number no longer
            // in the list preselects the first axis.
            const std::vector<std::string> items = Numbers(1, SG3->rowCount());
            const int at = Find(items, text);
            LineEditors->Open(r, col, CellEditors::Kind::List, items, at < 0 ? 0 : at);
            break;
        }
        default:
            break;
        }
        return;
    }
    if (col == kASide || col == kAAutoscale) {
        const std::vector<std::string> items =
            col == kASide ? std::vector<std::string>{"left", "right"} : std::vector<std::string>{"Yes", "No"};
        AxisEditors->Open(r, col, CellEditors::Kind::List, items, Find(items, text));
    } else {
        AxisEditors->Open(r, col, CellEditors::Kind::Text);
    }
}

CheckResult TConfigForm2::CommitLine(int, int column, std::string& text) {
    // The draw offset is the one line column typed as free text; source, width and axis are picked
    // from lists and need no check.
    if (column == kLDrawOffset) return CheckDrawOffset(text);
    return std::nullopt;
}

// "Position" is read as an integer by the sorting and the store: a text
// that is none is refused like the other numbers.
CheckResult TConfigForm2::CommitAxis(int, int column, std::string& text) {
    return CheckYAxisCell(column, text);
}

void TConfigForm2::BNewGraphClick() {
    if (GraphCount >= kMaxGraphs) return;
    // From zero lines the count becomes 1 and the blank placeholder row is reused. NewGraph gets
    // the new count, so lines are numbered from 1.
    ++GraphCount;
    SetRows(SG2, GraphCount);
    FillGraphRow(GraphCount - 1, NewGraph(GConfiguration, GraphCount));
    SG2->setCurrentCell(GraphCount - 1, 1);
    BDeleteGraph->setEnabled(true);
}

void TConfigForm2::BDeleteGraphClick() {
    const int r = SG2->currentRow();
    if (GraphCount == 0 || r < 0 || r >= GraphCount) return;
    // Changes only the grid and GraphCount; the working window follows at the next StoreWindowTab.
    --GraphCount;
    if (GraphCount > 0) {
        SG2->removeRow(r);
        SetRows(SG2, GraphCount);
    } else {
        for (int col = 1; col < SG2->columnCount(); ++col)
            SetCellText(SG2, 0, col, "");
        BDeleteGraph->setEnabled(false);
    }
}

void TConfigForm2::BNewYAxisClick() {
    const int n = SG3->rowCount();
    if (n >= kMaxYAxes) return;
    // Holds the last axis row, or nothing if there is none, as the starting point for the new
    // axis's side and position.
    TYAxisArray above;
    if (n > 0) {
        YAxis last;
        last.Side = CellText(SG3, n - 1, kASide) == "left" ? 0 : 1;
        last.Position = IntOf(CellText(SG3, n - 1, kAPosition));
        above.push_back(last);
    }
    SetRows(SG3, n + 1);
    FillYAxisRow(n, NewYAxisAfter(above));
    SG3->setCurrentCell(n, 1);
    BDeleteYAxis->setEnabled(n + 1 >= 2);
}

// Works on the grid alone, with blank axes standing in for the rows, since the texts stay in their
// cells. With 3 axes and the second one deleted, lines on "3" become "2" and lines on "2" become
// "1". One axis has to remain for the lines to refer to.
void TConfigForm2::BDeleteYAxisClick() {
    const int n = SG3->rowCount();
    const int r = SG3->currentRow();
    if (n < 2 || r < 0) return;
    TYAxisArray axes(n);
    // Collected before the row goes, while the axis numbers in the line grid still match the axis
    // rows.
    TGraphArray graphs = LineAxes();
    // Lines follow their axis; those on the deleted one go to the first.
    DeleteYAxis(axes, graphs, r);
    SetLineAxes(graphs);
    SG3->removeRow(r);
    SetRows(SG3, n - 1);
    BDeleteYAxis->setEnabled(n - 1 >= 2);
}

void TConfigForm2::BNewWindowClick() {
    if (TabControl1->count() >= kMaxWindows) return;
    // The widgets are about to be loaded with the new window, so the current one is saved first.
    // Cancelling the warning adds no window.
    if (!StoreWindowTab(current_)) return;
    WorkWindows.push_back(NewDisplayWindow(GConfiguration));
    const int index = static_cast<int>(WorkWindows.size()) - 1;
    {
        const QSignalBlocker block(TabControl1);
        TabControl1->addTab("Window " + QString::number(index));
        TabControl1->setCurrentIndex(index);
    }
    FillWindowTab(index);
    BDeleteWindow->setEnabled(true);
}

// The window's widgets are not stored, since it is discarded together with its edits.
void TConfigForm2::BDeleteWindowClick() {
    const int i = current_;
    if (i <= 0) return;
    WorkWindows.erase(WorkWindows.begin() + i);
    {
        // After the erase, current_ points at the following window or past the end. An unblocked
        // removeTab could make the change handler store the deleted window's widgets there.
        const QSignalBlocker block(TabControl1);
        TabControl1->removeTab(i);
        // Later tabs move down by one and are renamed to match their index: deleting window 1 of 0
        // to 3 turns "Window 2" and "Window 3" into "Window 1" and "Window 2".
        for (int k = i; k < TabControl1->count(); ++k)
            TabControl1->setTabText(k, "Window " + QString::number(k));
        TabControl1->setCurrentIndex(i - 1);
    }
    FillWindowTab(i - 1);
}

void TConfigForm2::BDigitalClick() {
    // Storing first gives the digital dialog the lines as they are now, which it needs for taking
    // over the graph setup. Its result goes into the working window and reaches GConfiguration
    // with OK.
    if (!StoreWindowTab(current_)) return;
    EditDigital(WorkWindows[current_]);
}

// The editors are committed first because StoreWindowTab reads the cells, not the editors. False
// keeps the user on the current tab.
bool TConfigForm2::TabControl1Changing() {
    if (LineEditors->Visible() && !LineEditors->CommitEditor()) return false;
    if (AxisEditors->Visible() && !AxisEditors->CommitEditor()) return false;
    return StoreWindowTab(current_);
}

void TConfigForm2::BOkClick() {
    // Storing the current tab is enough, as the others were stored when the user left them.
    if (!StoreWindowTab(current_)) return;
    TConfiguration& c = GConfiguration;
    // The count is set before the loop, which writes to DisplayWindows by index up to that number.
    c.SetDisplayWindowCount(static_cast<int32_t>(WorkWindows.size()));
    for (size_t k = 0; k < WorkWindows.size(); ++k)
        c.DisplayWindows[k] = WorkWindows[k];
    accept();
}

} // namespace fenrik
