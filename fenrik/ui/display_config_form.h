// "Display configuration": one tab per display window with its lines, its
// Y axes, its X axis and trigger, its general options and (through the
// digital display dialog) its digital displays.
#pragma once

#include "config_grid.h"
#include "digital_config_form.h"
#include "form_support.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <functional>
#include <vector>

namespace fenrik {

class TConfigForm2 : public QDialog {
public:
    explicit TConfigForm2(QWidget* parent = nullptr);
    ~TConfigForm2() override;

    // Edits GConfiguration's display windows starting at tab StartWindow;
    // with OpenDigital the digital display dialog opens by itself. True
    // when OK wrote them.
    bool ShowForWindow(int StartWindow, bool OpenDigital);
    // Its first steps without the modal run (tests show the form themselves).
    void Prepare(int StartWindow, bool OpenDigital);

    void FormShow();
    void FillWindowTab(int i);
    bool StoreWindowTab(int i);
    void SortYAxes();
    void CellClick(QTableWidget* grid, int row, int column); // row, column 1..
    void BNewGraphClick();
    void BDeleteGraphClick();
    void BNewYAxisClick();
    void BDeleteYAxisClick();
    void BNewWindowClick();
    void BDeleteWindowClick();
    void BDigitalClick();
    void BOkClick();
    // The tab change: commits a shown editor, then stores the tab.
    bool TabControl1Changing();

    int CurrentTab() const { return current_; }
    const std::vector<DisplayWindow>& Windows() const { return WorkWindows; }
    int GraphRows() const { return GraphCount; }

    // Edits the digital displays of a window; true when it took them.
    std::function<bool(DisplayWindow&)> EditDigital;

    QTabBar* TabControl1;
    QTableWidget *SG2, *SG3;
    CellEditors *LineEditors, *AxisEditors;
    QPushButton *BNewGraph, *BDeleteGraph, *BDigital, *BNewYAxis, *BDeleteYAxis, *BColorChange, *BColorReset,
        *BNewWindow, *BDeleteWindow, *BHelp, *BOk, *BCancel;
    QLineEdit *EDWindowTitle, *EDScale, *EDTitleX, *EDWidthTime, *EDPretriggerTime;
    QCheckBox *CXLegend, *CXComment, *CXYSeparators, *CXRelativeXValues, *CXRealDate, *CXShowOnlyTriggered;
    QComboBox *CBXFormat, *CBSynchronize;
    QLabel* PanelBackground;
    TConfigDigitalForm* ConfigDigitalForm;
    QTimer* Timer1;

private:
    CheckResult CommitLine(int row, int column, std::string& text);
    CheckResult CommitAxis(int row, int column, std::string& text);
    void SetBackground(int32_t color);
    void FillGraphRow(int row, const Graph& g); // row 0..
    void FillYAxisRow(int row, const YAxis& a); // row 0..
    TGraphArray LineAxes() const;               // the lines' axis cells
    void SetLineAxes(const TGraphArray& graphs);
    void ResetControls();
    std::vector<DisplayWindow> WorkWindows;
    int GraphCount = 0;
    int current_ = 0;
    int StartWindow = 0;
    bool OpenDigitalOnShow = false;
    int32_t background_ = kDefaultBackColor;
    std::vector<FieldCheck*> checks_;
    WidthItemDelegate* widthItems_;
    QAbstractItemDelegate* plainItems_;
};

} // namespace fenrik
