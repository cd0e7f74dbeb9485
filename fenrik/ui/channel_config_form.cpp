/*
 * Loads the configured channels into a grid, lets them be edited there and writes them to
 * GConfiguration when OK is clicked. FormShow picks the columns and fills the rows; the click
 * handlers then work on the cell texts, with the maths record of each row held beside them in
 * RowMaths. References to channels by number (display windows, X axis, sync channel) are adjusted
 * when a row is moved or deleted. The grid counts from 0, while channel numbers and several
 * methods count from 1, so the offsets of one matter.
 */
#include "channel_config_form.h"

#include "common.h"
#include "setup_negotiation.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace fenrik {

TConfigForm1::TConfigForm1(QWidget* parent) : QDialog(parent) {
    setObjectName("ConfigForm1");
    setWindowTitle("Setup channels");
    setMinimumSize(650, 300);
    auto* layout = new QVBoxLayout(this);
    PanelAutoconfig = new QWidget(this);
    auto* autoLayout = new QHBoxLayout(PanelAutoconfig);
    BAutoConfig = new QPushButton("AutoConfig", PanelAutoconfig);
    autoLayout->addWidget(BAutoConfig);
    autoLayout->addStretch();
    layout->addWidget(PanelAutoconfig);
    // The grid starts without columns, as these depend on the configuration; WriteChannels sets
    // them.
    SG1 = MakeGrid(this, {});
    layout->addWidget(SG1);
    // An edited text reaches its cell once Commit has accepted it, and the column is then widened
    // to hold it.
    Editors = new CellEditors(
        SG1, [this](int row, int column, std::string& text) { return Commit(row, column, text); });
    Editors->Committed = [this](int, int column) { FitColumns(SG1, column); };
    ConfigMathForm = new TConfigMathForm(this);

    auto* bottom = new QHBoxLayout;
    BNewChannel = new QPushButton("&New channel", this);
    BNewChannel->setToolTip("Add a new channel");
    BDeleteChannel = new QPushButton("&Delete channel", this);
    BDeleteChannel->setToolTip("Delete selected channel");
    BUp = new QPushButton("Up", this);
    BDown = new QPushButton("Down", this);
    auto* xAxis = new QGroupBox("X Axis", this);
    auto* xLayout = new QHBoxLayout(xAxis);
    xLayout->addWidget(new QLabel("X-Axis", xAxis));
    CBXAxis = new QComboBox(xAxis);
    xLayout->addWidget(CBXAxis);
    CXXAxisReset = new QCheckBox("Reset X-Axis to 0 at communication start", xAxis);
    xLayout->addWidget(CXXAxisReset);
    MakeDialogButtons(this, 2000, BHelp, BOk, BCancel);
    for (QPushButton* b : {BNewChannel, BDeleteChannel, BUp, BDown})
        bottom->addWidget(b);
    bottom->addWidget(xAxis);
    bottom->addStretch();
    for (QPushButton* b : {BHelp, BOk, BCancel})
        bottom->addWidget(b);
    layout->addLayout(bottom);
    // Without auto-default, Enter in the dialog does not press one of these buttons.
    for (QPushButton* b : {BAutoConfig, BNewChannel, BDeleteChannel, BUp, BDown})
        b->setAutoDefault(false);

    // A click that took the focus from a refused editor is dropped.
    const auto guarded = [this](void (TConfigForm1::*handler)()) {
        // The handler runs only when no error box is pending and the text of an open editor has
        // been accepted. BOkClick thus reads a grid that already holds the last typed value.
        return [this, handler] {
            if (!CellEditors::Busy() && (!Editors->Visible() || Editors->CommitEditor())) (this->*handler)();
        };
    };
    connect(BNewChannel, &QPushButton::clicked, this, guarded(&TConfigForm1::BNewChannelClick));
    connect(BDeleteChannel, &QPushButton::clicked, this, guarded(&TConfigForm1::BDeleteChannelClick));
    connect(BUp, &QPushButton::clicked, this, guarded(&TConfigForm1::BUpClick));
    connect(BDown, &QPushButton::clicked, this, guarded(&TConfigForm1::BDownClick));
    connect(BAutoConfig, &QPushButton::clicked, this, guarded(&TConfigForm1::BAutoConfigClick));
    connect(BOk, &QPushButton::clicked, this, guarded(&TConfigForm1::BOkClick));
    // The signal counts from 0 and CellClick from 1: a click at 0, 2 arrives as 1, 3.
    connect(SG1, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (!CellEditors::Busy()) CellClick(row + 1, column + 1);
    });
    // Entry 0 is the sample index, for which the reset box is hidden.
    connect(CBXAxis, &QComboBox::currentIndexChanged, this,
            [this](int index) { CXXAxisReset->setVisible(index > 0); });
    ScanModules = [](TChannelArray& channels) { GetConfig(channels); };
}

bool TConfigForm1::Execute() {
    FormShow();
    return exec() == QDialog::Accepted;
}

// Gives the grid column, counted from 0, or -1 when the configuration does not show that column.
int TConfigForm1::ColumnOf(ChannelColumn column) const {
    for (size_t k = 0; k < columns_.size(); ++k)
        if (columns_[k] == column) return static_cast<int>(k);
    return -1;
}

void TConfigForm1::FormShow() {
    const TConfiguration& c = GConfiguration;
    PanelAutoconfig->setVisible(c.AutoConfig);
    // The columns must be chosen first: WriteChannels, SetRow and ColumnOf all read columns_, and
    // the X-axis list is built from the names in the grid.
    columns_ =
        ChannelColumns(c.OPC, c.PrecTransferSelection, c.PrecCalcSelection, c.AnalogGain, c.RecordFormat);
    // The count is limited to the array's size, so a larger ChannelCount does not read past its
    // end.
    WriteChannels(c.Channels, std::min<int32_t>(c.ChannelCount, static_cast<int32_t>(c.Channels.size())));
    CXXAxisReset->setChecked(c.XChannelReset);
    FillXAxisList(true);
    BDeleteChannel->setEnabled(ChannelRows() > 1);
    // The handlers adjust this copy, and BOkClick writes it back. A negative window count copies
    // none, and one that is too large stops at the end of the array.
    ChannelFormWindows.assign(c.DisplayWindows.begin(),
                              c.DisplayWindows.begin() + std::min<size_t>(std::max(c.DisplayWindowCount, 0),
                                                                          c.DisplayWindows.size()));
    syncChannel_ = c.Storage.SyncChannel;
    BCancel->setFocus();
}

// RowMaths must already have an entry for the row, since it is written by index.
void TConfigForm1::SetRow(int row, const Channel& channel) {
    RowMaths[row - 1] = MathOf(channel);
    SetCellText(SG1, row - 1, 0, " " + std::to_string(row));
    for (size_t k = 1; k < columns_.size(); ++k)
        SetCellText(SG1, row - 1, static_cast<int>(k), ChannelCellText(columns_[k], channel));
}

// Rebuilds headers, delegate and rows from columns_. Optional columns add to the form's starting
// width: with AnalogGain and RecordFormat alone it is 803 + 70 + 100 = 973.
void TConfigForm1::WriteChannels(const TChannelArray& channels, int32_t count) {
    int width = 803;
    std::vector<std::pair<std::string, int>> heads;
    std::map<int, CellLook> looks;
    for (size_t k = 0; k < columns_.size(); ++k) {
        const ChannelColumn col = columns_[k];
        heads.emplace_back(ChannelHeader(col), ChannelColumnWidth(col));
        if (col == ChannelColumn::Record || col == ChannelColumn::Active)
            looks[static_cast<int>(k)] = CellLook::CheckOne;
        if (col == ChannelColumn::AnalogGain) width += 70;
        if (col == ChannelColumn::Source || col == ChannelColumn::PrecTrans || col == ChannelColumn::PrecCalc)
            width += 60;
        if (col == ChannelColumn::RecordFormat) width += 100;
    }
    resize(width, std::max(height(), 400));
    SG1->setColumnCount(static_cast<int>(heads.size()));
    QStringList labels;
    for (size_t k = 0; k < heads.size(); ++k) {
        labels << ToQ(heads[k].first);
        SG1->setColumnWidth(static_cast<int>(k), heads[k].second);
    }
    SG1->setHorizontalHeaderLabels(labels);
    // A view neither owns its delegate nor deletes the one it replaces, so without this a delegate
    // would be left behind at each call.
    delete SG1->itemDelegate();
    SG1->setItemDelegate(new GridDelegate(SG1, looks));
    SG1->setRowCount(count);
    // Sized before the loop because SetRow assigns into it.
    RowMaths.assign(count, MathRecord{});
    for (int32_t k = 1; k <= count; ++k)
        SetRow(k, channels[k - 1]);
    FitTable();
}

// Widens but never narrows: columns of 900 in total need 960, so a form of 803 grows to 960 and
// one of 973 stays.
void TConfigForm1::FitTable() {
    FitColumns(SG1);
    int columns = 0;
    for (int c = 0; c < SG1->columnCount(); ++c)
        columns += SG1->columnWidth(c);
    // Room for the grid's frame and scroll bar beside the columns.
    if (columns + 60 > width()) resize(columns + 60, height());
}

// Starts from a fresh channel, so nothing from the target's earlier contents survives. The maths
// comes from RowMaths, as the cell shows only its text.
void TConfigForm1::ReadChannelEntry(int row, Channel& channel) const {
    channel = Channel{};
    // What an absent column leaves.
    channel.AnalogGain = 1.0;
    channel.TransType = 1;
    channel.ValType = 0;
    channel.RecordFormat = "0.0000";
    channel.Source = 0;
    for (size_t k = 1; k < columns_.size(); ++k)
        ReadChannelCell(columns_[k], CellText(SG1, row - 1, static_cast<int>(k)), channel);
    SetMath(channel, RowMaths[row - 1]);
}

// The row must already exist in both the grid and RowMaths.
void TConfigForm1::FillDefaultChannelRow(int row) {
    Channel c = NewChannel(row);
    SetRow(row, c);
    // A new row's pack cell is empty (read back as 0).
    SetCellText(SG1, row - 1, ColumnOf(ChannelColumn::Pack), "");
}

// Entry k of the list is channel k, so the list has to be refilled after a change to names, order
// or number of rows.
void TConfigForm1::FillXAxisList(bool fromConfiguration) {
    const int remembered = CBXAxis->currentIndex();
    // Clearing and filling would fire currentIndexChanged for passing states. With the signals
    // blocked, the reset box has to be updated by hand at the end.
    const QSignalBlocker block(CBXAxis);
    CBXAxis->clear();
    CBXAxis->addItem("index (sample synchronous)");
    const int name = ColumnOf(ChannelColumn::Name);
    for (int r = 0; r < ChannelRows(); ++r)
        CBXAxis->addItem(ToQ(CellText(SG1, r, name)));
    CBXAxis->setCurrentIndex(0);
    if (fromConfiguration) {
        if (GConfiguration.XChannel <= GConfiguration.ChannelCount && GConfiguration.XChannel >= 0)
            CBXAxis->setCurrentIndex(GConfiguration.XChannel);
    } else if (remembered <= ChannelRows()) {
        // An earlier state without a selection, -1, becomes entry 0.
        CBXAxis->setCurrentIndex(std::max(remembered, 0));
    }
    if (CBXAxis->currentIndex() < 0) CBXAxis->setCurrentIndex(0);
    CXXAxisReset->setVisible(CBXAxis->currentIndex() > 0);
}

// Column 1 holds the row number and cannot be edited.
void TConfigForm1::CellClick(int row, int column) {
    if (row < 1 || column < 2 || row > ChannelRows()) return;
    const ChannelColumn col = columns_[column - 1];
    const int r = row - 1, c = column - 1;
    if (col == ChannelColumn::Math) {
        std::vector<std::string> names;
        const int name = ColumnOf(ChannelColumn::Name);
        // The names run up to and including the clicked row: row 3 hands over the names of
        // channels 1 to 3.
        for (int k = 0; k < row; ++k)
            names.push_back(CellText(SG1, k, name));
        // The row's record is replaced only when the dialog returns 1.
        if (ConfigMathForm->EditMathFunction(row, RowMaths[r], names) == 1) {
            ConfigMathForm->GetMathRecord(RowMaths[r]);
            std::string text;
            GetMathString(RowMaths[r].FIndex, text);
            SetCellText(SG1, r, c, text);
            FitColumns(SG1, c);
        }
        return;
    }
    // These columns hold 0 or 1 and toggle on the click itself, without an editor.
    if (col == ChannelColumn::Record || col == ChannelColumn::Active) {
        int32_t v = 0;
        TextToInt(CellText(SG1, r, c), v);
        SetCellText(SG1, r, c, v != 0 ? "0" : "1");
        return;
    }
    bool editable = false;
    const std::string restore = CellText(SG1, r, c);
    const std::vector<std::string> items = ChannelCellItems(col, restore, editable);
    if (items.empty()) {
        Editors->Open(r, c, CellEditors::Kind::Text);
        return;
    }
    // A fixed list preselects the cell's present text, or nothing (-1) if the text is not among
    // the items. An editable list starts at its first item.
    int selection = editable ? 0 : -1;
    for (size_t k = 0; !editable && k < items.size(); ++k)
        if (items[k] == restore) selection = static_cast<int>(k);
    Editors->Open(r, c, editable ? CellEditors::Kind::EditableList : CellEditors::Kind::List, items,
                  selection);
}

// Called by CellEditors with a row from 0; a returned error keeps the text out of the cell.
CheckResult TConfigForm1::Commit(int row, int column, std::string& text) {
    const ChannelColumn col = columns_[column];
    CheckResult error = CheckChannelCell(col, row + 1, text);
    if (!error && col == ChannelColumn::Name) {
        // CellEditors writes the cell only after this returns, but FillXAxisList reads the names
        // from the grid now.
        SetCellText(SG1, row, column, text);
        FillXAxisList(false);
    }
    return error;
}

void TConfigForm1::BNewChannelClick() {
    const int n = ChannelRows();
    // The table stops growing at 256 channels.
    if (n >= 256) return;
    SG1->setRowCount(n + 1);
    // The maths entry has to exist before FillDefaultChannelRow writes to it.
    RowMaths.emplace_back();
    FillDefaultChannelRow(n + 1);
    FitTable();
    SG1->setCurrentCell(n, 1);
    BDeleteChannel->setEnabled(true);
    FillXAxisList(false);
}

void TConfigForm1::BDeleteChannelClick() {
    const int n = ChannelRows();
    const int r = SG1->currentRow();
    // The last remaining channel cannot be deleted, and without a current row nothing happens.
    if (n <= 1 || r < 0) return;
    // Refilling the list keeps the old position, not the old channel, so the adjusted index is
    // held in x and set after the refill.
    int32_t x = CBXAxis->currentIndex();
    // Every reference follows: later channels move down, references to the
    // deleted one become undefined.
    DeleteChannelReference({&ChannelFormWindows, &RowMaths, &x, &syncChannel_}, r + 1, n);
    SG1->removeRow(r);
    for (int k = 0; k < SG1->rowCount(); ++k)
        SetCellText(SG1, k, 0, " " + std::to_string(k + 1));
    BDeleteChannel->setEnabled(SG1->rowCount() > 1);
    FillXAxisList(false);
    CBXAxis->setCurrentIndex(x);
}

// Swaps the cell texts of two rows from column 1 on; column 0 keeps the row numbers in place.
void TConfigForm1::Move(int from, int to) {
    for (int c = 1; c < SG1->columnCount(); ++c) {
        const std::string a = CellText(SG1, from, c);
        SetCellText(SG1, from, c, CellText(SG1, to, c));
        SetCellText(SG1, to, c, a);
    }
    int32_t x = CBXAxis->currentIndex();
    // References count channels from 1: moving grid row 2 up to row 1 swaps channels 3 and 2.
    SwapChannelReference({&ChannelFormWindows, &RowMaths, &x, &syncChannel_}, from + 1, to + 1);
    SG1->setCurrentCell(to, std::max(SG1->currentColumn(), 1));
    FillXAxisList(false);
    CBXAxis->setCurrentIndex(x);
}

void TConfigForm1::BUpClick() {
    const int r = SG1->currentRow();
    // Covers both the first row and the absence of a current row (-1).
    if (r >= 1) Move(r, r - 1);
}

void TConfigForm1::BDownClick() {
    const int r = SG1->currentRow();
    if (r >= 0 && r + 1 < ChannelRows()) Move(r, r + 1);
}

void TConfigForm1::BAutoConfigClick() {
    TChannelArray channels;
    {
        // The inner block ends the life of the wait cursor before an error box can open.
        WaitCursor wait;
        ScanModules(channels);
    }
    // An empty result leaves the table as it was.
    if (channels.empty()) {
        ShowError("Auto config failed.");
        return;
    }
    // The scan replaces the channels: old references point nowhere.
    WriteChannels(channels, static_cast<int32_t>(channels.size()));
    FillXAxisList(false);
    BDeleteChannel->setEnabled(ChannelRows() > 1);
}

void TConfigForm1::BOkClick() {
    TConfiguration& c = GConfiguration;
    const int n = ChannelRows();
    // The count is set before the loop below writes the channels one by one.
    c.SetChannelCount(n);
    c.XChannel = CBXAxis->currentIndex();
    c.XChannelReset = CXXAxisReset->isChecked();
    for (int k = 1; k <= n; ++k)
        ReadChannelEntry(k, c.Channels[k - 1]);
    // Bounded by both sizes, so windows beyond the copied ones keep their settings.
    for (size_t w = 0; w < ChannelFormWindows.size() && w < c.DisplayWindows.size(); ++w)
        c.DisplayWindows[w] = ChannelFormWindows[w];
    c.Storage.SyncChannel = syncChannel_;
    accept();
}

} // namespace fenrik
