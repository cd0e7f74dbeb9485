// "Digital display configuration": the digital displays of one display
// window, their label, colour and number format, and the panel layout.
#pragma once

#include "config_grid.h"
#include "form_support.h"

#include <QDialog>
#include <QPushButton>
#include <QRadioButton>

namespace fenrik {

class TConfigDigitalForm : public QDialog {
public:
    explicit TConfigDigitalForm(QWidget* parent = nullptr);
    ~TConfigDigitalForm() override;

    // Edits the displays of `window` (left untouched); true for OK, after
    // which the Get... calls hand the results back.
    bool Execute(const DisplayWindow& window);
    // Its first step without the modal run.
    void ShowForWindow(const DisplayWindow& window);

    const TDigitalArray& GetDisplays() const { return WorkDisplays; }
    int32_t GetDisplayCount() const { return DisplayCount; }
    int32_t GetDigits() const;
    int32_t GetDisplayColumns() const;
    int32_t GetFontSize() const;

    void FormShow();
    void CellClick(int row, int column); // row 1.., column 1..
    void BNewDisplayClick();
    void BDeleteDisplayClick();
    void BUseGraphClick();
    void BOkClick();

    QTableWidget* SG1;
    CellEditors* Editors;
    QPushButton *BNewDisplay, *BDeleteDisplay, *BUseGraph, *BHelp, *BOk, *BCancel;
    QLineEdit *EDDigits, *EDDisplayColumns;
    QRadioButton *RBsmall, *RBmedium, *RBlarge;

private:
    void StoreRows();
    DisplayWindow DigitalWindow;
    TDigitalArray WorkDisplays; // a copy: only OK hands it back
    int32_t DisplayCount = 0;
    FieldCheck *digitsCheck_, *columnsCheck_;
};

} // namespace fenrik
