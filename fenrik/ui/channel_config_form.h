// "Setup channels": the channel table with its in-place editors, the maths
// dialog of a row, the X-axis channel, the order of the channels and the
// channel scan of a modular system.
#pragma once

#include "config_grid.h"
#include "config_math_form.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>

#include <functional>
#include <vector>

namespace fenrik {

class TConfigForm1 : public QDialog {
public:
    explicit TConfigForm1(QWidget* parent = nullptr);

    // Edits the channels of GConfiguration; true when OK wrote them.
    bool Execute();

    void FormShow();
    void WriteChannels(const TChannelArray& channels, int32_t count);
    void ReadChannelEntry(int row, Channel& channel) const; // row 1..n
    void FillDefaultChannelRow(int row);                    // row 1..n
    void FillXAxisList(bool fromConfiguration);
    void CellClick(int row, int column); // grid row 1..n, column 1..
    void BNewChannelClick();
    void BDeleteChannelClick();
    void BUpClick();
    void BDownClick();
    void BAutoConfigClick();
    void BOkClick();

    int ChannelRows() const { return SG1->rowCount(); }
    int ColumnOf(ChannelColumn column) const;
    const std::vector<DisplayWindow>& Windows() const { return ChannelFormWindows; }

    // The module scan; tests put their own in.
    std::function<void(TChannelArray&)> ScanModules;

    QTableWidget* SG1;
    CellEditors* Editors;
    TConfigMathForm* ConfigMathForm;
    QPushButton *BNewChannel, *BDeleteChannel, *BUp, *BDown, *BHelp, *BOk, *BCancel, *BAutoConfig;
    QWidget* PanelAutoconfig;
    QComboBox* CBXAxis;
    QCheckBox* CXXAxisReset;

private:
    CheckResult Commit(int row, int column, std::string& text);
    void Move(int from, int to);
    void SetRow(int row, const Channel& channel); // row 1..n
    // Columns wide enough for their texts, the form for its columns.
    void FitTable();
    std::vector<ChannelColumn> columns_;
    std::vector<MathRecord> RowMaths; // one per row, moving with it
    std::vector<DisplayWindow> ChannelFormWindows;
    int32_t syncChannel_ = 0;
};

} // namespace fenrik
