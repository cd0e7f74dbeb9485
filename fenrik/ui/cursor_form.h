// The cursor window: a vertical line that follows the mouse on a display
// window's chart and the X and Y values of the nearest points.
#pragma once

#include "configuration.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QAction;
class QCPItemStraightLine;

namespace fenrik {

class TDataForm;

// The X texts of the cursor at x (samples, or X units with an X channel):
// the first line and, for a real date, the time on the second.
std::pair<std::string, std::string> CursorXTexts(double x, const XAxis& axis, bool xChannel,
                                                 int32_t sampleRate, int64_t transferStartMs);

class TCursorForm : public QWidget {
public:
    explicit TCursorForm(QWidget* parent = nullptr);
    void ShowForChart(TDataForm* form, QAction* button);
    // The cursor moved to x on the chart's axis.
    void CursorChange(double x);
    int WindowNo() const { return windowNo_; }
    TDataForm* Form() const { return form_; }
    QLabel* LBLX;
    QLineEdit *EDX, *EDX2;
    QGroupBox *GBX, *GBY;
    QPushButton* BClose;
    std::vector<QLineEdit*> Rows;
    std::vector<QLabel*> RowLabels;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Detach();
    int windowNo_ = 0;
    TDataForm* form_ = nullptr;
    QAction* button_ = nullptr;
    QCPItemStraightLine* line_ = nullptr;
    QMetaObject::Connection moveConnection_;
};

} // namespace fenrik
