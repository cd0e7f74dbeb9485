/*
 * Supplies what the configuration dialogs share: grids of text cells, editors laid over a cell,
 * delegates that draw cell texts as marks, colours or lines, and the standard dialog buttons. Cell
 * texts are the data; the delegates change only how they look. CellEditors opens one editor at a
 * time and passes its text to the form's commit function when the focus leaves or another cell is
 * opened. A refused text sets a busy flag shared by all grids until its error box has been closed.
 */
#include "config_grid.h"

#include "common.h"
#include "form_support.h"
#include "message_service.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace fenrik {

namespace {
// One flag for all CellEditors objects: a refused text in one grid also holds back commits and
// guarded clicks in the others.
bool g_CellBusy = false;
std::function<void(int32_t)> g_FormHelp;
} // namespace

void SetFormHelp(std::function<void(int32_t context)> help) {
    g_FormHelp = std::move(help);
}

// Does nothing until a handler has been set.
void ShowFormHelp(int32_t context) {
    if (g_FormHelp) g_FormHelp(context);
}

// The grid's own editing is switched off, because CellEditors places its widgets over the cells
// instead.
QTableWidget* MakeGrid(QWidget* parent, const std::vector<std::pair<std::string, int>>& columns) {
    auto* grid = new QTableWidget(parent);
    grid->setColumnCount(static_cast<int>(columns.size()));
    QStringList headers;
    for (size_t k = 0; k < columns.size(); ++k) {
        headers << ToQ(columns[k].first);
        grid->setColumnWidth(static_cast<int>(k), columns[k].second);
    }
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setFixedHeight(20);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    return grid;
}

// A cell that was never written has no item and reads as an empty text.
std::string CellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? FromQ(item->text()) : std::string();
}

// Creates the item on first use; the grid owns it from then on.
void SetCellText(QTableWidget* grid, int row, int column, const std::string& text) {
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setText(ToQ(text));
}

// Sets the number of rows and numbers them from 1 in column 0, with a leading blank if asked.
void SetRows(QTableWidget* grid, int rows, bool blank) {
    grid->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        SetCellText(grid, r, 0, (blank ? " " : "") + std::to_string(r + 1));
}

// A negative column means all of them. The present width is part of the maximum, so a column grows
// but never shrinks.
void FitColumns(QTableWidget* grid, int column) {
    const int first = column < 0 ? 0 : column, last = column < 0 ? grid->columnCount() - 1 : column;
    const QAbstractItemView* view = grid; // where the hint is public
    for (int c = first; c <= last; ++c)
        grid->setColumnWidth(c, std::max({grid->columnWidth(c), view->sizeHintForColumn(c),
                                          grid->horizontalHeader()->sectionSizeHint(c)}));
}

CellEditors::CellEditors(QTableWidget* grid, Commit commit, int maxLength)
    : QObject(grid), grid_(grid), commit_(std::move(commit)) {
    // As children of the viewport, the editors share the coordinates that visualRect returns in
    // Place.
    QWidget* host = grid->viewport();
    EditSG = new QLineEdit(host);
    EditSG->setMaxLength(maxLength);
    EditSG->hide();
    ComboBoxSG = new QComboBox(host);
    ComboBoxSG->setMaxVisibleItems(20);
    ComboBoxSG->hide();
    EditSG->installEventFilter(this);
    ComboBoxSG->installEventFilter(this);
    // The grid is watched too, so that its hiding can discard an open editor.
    grid->installEventFilter(this);
    edit_ = EditSG;
    combo_ = ComboBoxSG;
}

// Hides both editors without asking Shown, because isVisible is already false for a child of a
// hidden form.
void CellEditors::Discard() {
    if (!Alive()) return;
    // Hiding a focused editor raises a focus-out event, which would otherwise commit the text
    // being dropped.
    discarding_ = true;
    EditSG->hide();
    ComboBoxSG->hide();
    discarding_ = false;
    row_ = column_ = -1;
}

CellEditors::~CellEditors() {
    // A box that will never come must not hold the other forms.
    if (pending_) g_CellBusy = false;
}

// While the grid is being destroyed, events can still arrive after an editor is gone. The casts
// fail for a null pointer and for a widget of which only the base part is left.
bool CellEditors::Alive() const {
    return qobject_cast<const QLineEdit*>(edit_.data()) && qobject_cast<const QComboBox*>(combo_.data());
}

bool CellEditors::Busy() {
    return g_CellBusy;
}

QWidget* CellEditors::Shown() const {
    if (EditSG->isVisible()) return EditSG;
    if (ComboBoxSG->isVisible()) return ComboBoxSG;
    return nullptr;
}

bool CellEditors::Visible() const {
    return Shown() != nullptr;
}

QString CellEditors::EditorText() const {
    return EditSG->isVisible() ? EditSG->text() : ComboBoxSG->currentText();
}

// One pixel larger than the cell: 2 further on the left and top, 3 on the
// right and bottom.
void CellEditors::Place(QWidget* editor) {
    const QRect cell = grid_->visualRect(grid_->model()->index(row_, column_));
    editor->setGeometry(
        QRect(QPoint(cell.left() + 2, cell.top() + 2), QPoint(cell.right() + 3, cell.bottom() + 3)));
    editor->show();
    editor->raise();
    editor->setFocus(Qt::MouseFocusReason);
}

// An editor still open is committed first; if its text is refused, it stays and the new cell is
// not opened.
void CellEditors::Open(int row, int column, Kind kind, const std::vector<std::string>& items, int selection) {
    if (Visible() && !CommitEditor()) return;
    row_ = row;
    column_ = column;
    // Kept so that a refused text can be replaced by the cell's former one.
    restore_ = ToQ(CellText(grid_, row, column));
    if (kind == Kind::Text) {
        EditSG->setText(restore_);
        EditSG->selectAll();
        Place(EditSG);
        return;
    }
    ComboBoxSG->clear();
    ComboBoxSG->setEditable(kind == Kind::EditableList);
    for (const std::string& item : items)
        ComboBoxSG->addItem(ToQ(item));
    ComboBoxSG->setCurrentIndex(selection);
    // In an editable list the inner line edit receives the keys, so it needs the filter as well.
    if (kind == Kind::EditableList && ComboBoxSG->lineEdit()) {
        comboEdit_ = ComboBoxSG->lineEdit();
        ComboBoxSG->lineEdit()->installEventFilter(this);
        ComboBoxSG->lineEdit()->selectAll();
    }
    Place(ComboBoxSG);
}

// True means no text is left waiting, which includes the case that no editor was open. False means
// the text was refused or an earlier refusal is still pending.
bool CellEditors::CommitEditor() {
    if (!Alive()) return true;
    QWidget* editor = Shown();
    if (!editor || g_CellBusy) return !g_CellBusy;
    std::string text = FromQ(EditorText());
    // The text goes in by reference, so the commit function may change it; what it leaves there is
    // written to the cell.
    if (CheckResult error = commit_(row_, column_, text)) {
        g_CellBusy = true;
        pending_ = true;
        // The editor may be gone by the time the box closes; the guarded pointer is then null and
        // the restore is skipped.
        QPointer<QWidget> shown = editor;
        const std::string message = *error;
        // The box after the focus change: a modal box inside it would run
        // the commit again.
        QTimer::singleShot(0, this, [this, shown, message] {
            ShowError(message);
            if (shown) {
                if (shown == EditSG) {
                    EditSG->setText(restore_);
                    EditSG->selectAll();
                } else {
                    ComboBoxSG->setEditText(restore_);
                }
                shown->setFocus();
            }
            // Cleared only after the box and the return of the focus, so those focus changes do
            // not start another commit.
            g_CellBusy = false;
            pending_ = false;
        });
        return false;
    }
    SetCellText(grid_, row_, column_, text);
    editor->hide();
    // Runs after the cell has its new text, so a handler such as the channel form's can fit the
    // column to it.
    if (Committed) Committed(row_, column_);
    return true;
}

// Turns key and focus events of the editors into commits.
bool CellEditors::eventFilter(QObject* watched, QEvent* event) {
    if (!Alive()) return false;
    // The form closed (Cancel, Escape): an editor left open would show
    // again over the next opening.
    if (watched == grid_ && event->type() == QEvent::Hide && !event->spontaneous()) Discard();
    const bool ours = watched == EditSG || watched == ComboBoxSG || (comboEdit_ && watched == comboEdit_);
    if (ours && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Moving the focus to the grid raises the focus-out that commits. The key is then
            // swallowed, so the dialog does not act on Enter.
            grid_->setFocus();
            return true;
        }
    }
    if (ours && event->type() == QEvent::FocusOut && !g_CellBusy && !discarding_) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup, such as the list's own, is not leaving
        // the cell.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            QWidget* focus = QApplication::focusWidget();
            // The list's own line edit taking the focus is no leave.
            const bool inside = focus && (focus == ComboBoxSG || ComboBoxSG->isAncestorOf(focus));
            if (!(watched != EditSG && inside)) CommitEditor();
        }
    }
    return QObject::eventFilter(watched, event);
}

GridDelegate::GridDelegate(QObject* parent, std::map<int, CellLook> looks)
    : QStyledItemDelegate(parent), looks_(std::move(looks)) {}

namespace {
void DrawCheck(QPainter* p, const QRect& cell) {
    // The check mark, 8 pixels in and 2 down, in a 16 x 14 box.
    const QPoint o = cell.topLeft() + QPoint(8, 2);
    QPen pen(Qt::black, 2);
    p->setPen(pen);
    p->drawLine(o + QPoint(2, 7), o + QPoint(6, 11));
    p->drawLine(o + QPoint(6, 11), o + QPoint(14, 2));
}
} // namespace

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const auto look = looks_.find(index.column());
    // Columns without an entry in the map and cells without data are drawn in the normal way.
    if (look == looks_.end() || look->second == CellLook::Plain || !index.data().isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const std::string text = FromQ(index.data().toString());
    painter->save();
    // Filled with the base colour even when selected, so these cells show no highlight.
    painter->fillRect(option.rect, option.palette.base());
    const QRect r = option.rect;
    switch (look->second) {
    case CellLook::CheckOne:
        if (text == "1") DrawCheck(painter, r);
        break;
    case CellLook::CheckNotZero:
        if (text != "0") DrawCheck(painter, r);
        break;
    case CellLook::CheckNotEmpty:
        if (!text.empty()) DrawCheck(painter, r);
        break;
    case CellLook::Color:
    case CellLook::ColorOr255: {
        int32_t fallback = 255;
        // An unreadable text falls back to the default colour for the row's number counted from 1;
        // for ColorOr255 the fallback stays 255, which ColorOfText turns into pure red.
        if (look->second == CellLook::Color) TextToInt(GetDefaultColorRGB(index.row() + 1), fallback);
        const QRect swatch = r.adjusted(5, 6, -5, -6);
        painter->fillRect(swatch, ColorOfText(text, fallback));
        painter->setPen(Qt::white);
        painter->drawRect(swatch);
        break;
    }
    case CellLook::Width: {
        int32_t width = 1;
        // A text that is not a number is drawn as a line of width 1.
        if (!TextToInt(text, width)) width = 1;
        painter->setPen(QPen(Qt::black, width));
        painter->drawLine(r.left() + 4, r.top() + 9, r.right() - 4, r.top() + 9);
        break;
    }
    case CellLook::Plain:
        break;
    }
    painter->restore();
}

// Draws the text as a line of that width. Unlike GridDelegate, it shows the selection, with a
// white line on the highlight colour.
void WidthItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    int32_t width = 1;
    if (!TextToInt(FromQ(index.data().toString()), width)) width = 1;
    painter->setPen(QPen(selected ? Qt::white : Qt::black, width));
    const QRect r = option.rect;
    painter->drawLine(r.left() + 4, r.top() + 6, r.right() - 4, r.top() + 6);
    painter->restore();
}

// Hands the three buttons back through the references and leaves placing them to the caller. Help,
// F1 and Cancel are connected here; OK is not, because each form has its own steps before it
// accepts.
void MakeDialogButtons(QDialog* form, int32_t helpContext, QPushButton*& help, QPushButton*& ok,
                       QPushButton*& cancel) {
    help = new QPushButton("?", form);
    help->setToolTip("Online Help");
    ok = new QPushButton("&OK", form);
    cancel = new QPushButton("&Cancel", form);
    for (QPushButton* b : {help, ok, cancel})
        b->setAutoDefault(false);
    QObject::connect(help, &QPushButton::clicked, form, [helpContext] { ShowFormHelp(helpContext); });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), form);
    QObject::connect(f1, &QShortcut::activated, form, [helpContext] { ShowFormHelp(helpContext); });
    QObject::connect(cancel, &QPushButton::clicked, form, &QDialog::reject);
}

// Red is in the lowest byte, then green, then blue: 65280 is pure green and 16711680 pure blue. A
// text that is not a number uses the fallback.
QColor ColorOfText(const std::string& text, int fallback) {
    int32_t value = 0;
    if (!TextToInt(text, value)) value = fallback;
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The reverse of ColorOfText: red 255, green 128, blue 0 give 255 + 128 * 256 = 33023.
std::string TextOfColor(const QColor& color) {
    return std::to_string(color.red() | (color.green() << 8) | (color.blue() << 16));
}

// Returns a reference to the one shared picker, so a caller can also replace it. The default one
// returns false on cancel and leaves the chosen colour untouched.
ColorPicker& PickColor() {
    static ColorPicker picker = [](const QColor& start, QColor& chosen) {
        const QColor c = QColorDialog::getColor(start);
        if (!c.isValid()) return false;
        chosen = c;
        return true;
    };
    return picker;
}

} // namespace fenrik
