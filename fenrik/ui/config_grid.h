// The grids of the configuration dialogs: a table with a text editor or a
// list laid over the clicked cell, committed when it loses the focus, and
// the drawing of check marks, colour swatches and line widths.
#pragma once

#include "config_forms.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fenrik {

// A grid with a header row, rows 20 pixels high and no editing of its own.
QTableWidget* MakeGrid(QWidget* parent, const std::vector<std::pair<std::string, int>>& columns);
std::string CellText(const QTableWidget* grid, int row, int column);
void SetCellText(QTableWidget* grid, int row, int column, const std::string& text);
// Sets the row count; new rows get their "No." cell (" " and the number
// when `blank`, else the number).
void SetRows(QTableWidget* grid, int rows, bool blank = true);
// Widens a column (-1: every column) until its header and texts show whole
// in the desktop's font; the set widths are the least a column keeps.
void FitColumns(QTableWidget* grid, int column = -1);

class CellEditors : public QObject {
public:
    enum class Kind { Text, List, EditableList };
    // Checks the text of (row, column); may rewrite it into what the cell
    // shows. An error refuses the entry.
    using Commit = std::function<CheckResult(int row, int column, std::string& text)>;
    CellEditors(QTableWidget* grid, Commit commit, int maxLength = 64);
    ~CellEditors() override;

    void Open(int row, int column, Kind kind, const std::vector<std::string>& items = {}, int selection = -1);
    bool Visible() const;
    // Hides a shown editor, storing nothing (the form was cancelled). Runs
    // by itself when the grid's form is closed.
    void Discard();
    // Commits a shown editor: false when refused (the box follows).
    bool CommitEditor();
    int Row() const { return row_; }
    int Column() const { return column_; }
    // True while a refusal's box is waiting or shown.
    static bool Busy();
    // Runs after a cell took an accepted text.
    std::function<void(int row, int column)> Committed;

    QLineEdit* EditSG;
    QComboBox* ComboBoxSG;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place(QWidget* editor);
    QWidget* Shown() const;
    // False while the editors are being destroyed (their hiding moves the focus).
    bool Alive() const;
    QString EditorText() const;
    QTableWidget* grid_;
    Commit commit_;
    int row_ = -1, column_ = -1;
    QString restore_;
    bool pending_ = false;
    bool discarding_ = false;
    // Held as plain objects: they are looked at while being destroyed.
    QPointer<QObject> edit_, comboEdit_, combo_;
};

// How a column is drawn.
enum class CellLook { Plain, CheckOne, CheckNotZero, CheckNotEmpty, Color, ColorOr255, Width };
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(QObject* parent, std::map<int, CellLook> looks);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    std::map<int, CellLook> looks_;
};

// How the configuration forms ask for help at a context number; the main
// window sets it to its help binding. Unset, a request does nothing.
void SetFormHelp(std::function<void(int32_t context)> help);
void ShowFormHelp(int32_t context);

// The help, OK and Cancel buttons of a form: help (and F1) asks for `helpContext`,
// Cancel (like Escape) closes writing nothing.
void MakeDialogButtons(QDialog* form, int32_t helpContext, QPushButton*& help, QPushButton*& ok,
                       QPushButton*& cancel);

// The items of the line-width list, each drawn as a line of its width.
class WidthItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// A decimal RGB text (red in the low byte) as a colour, and back.
QColor ColorOfText(const std::string& text, int fallback);
std::string TextOfColor(const QColor& color);

// The colour dialog of the forms; tests put their own in.
using ColorPicker = std::function<bool(const QColor& start, QColor& chosen)>;
ColorPicker& PickColor();

} // namespace fenrik
