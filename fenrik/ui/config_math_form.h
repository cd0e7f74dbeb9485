// "Mathematical function": the maths function of one channel, its
// parameters and its source channels, built from the function catalogue.
#pragma once

#include "config_forms.h"
#include "form_support.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>

#include <string>
#include <vector>

namespace fenrik {

class TConfigMathForm : public QDialog {
public:
    explicit TConfigMathForm(QWidget* parent = nullptr);
    ~TConfigMathForm() override;

    // Channel `ChannelNo` (1-based) with its maths block; `ChannelNames`
    // holds the names of the channels 1..ChannelNo. 1 for OK, 2 for Cancel.
    int EditMathFunction(int32_t ChannelNo, const MathRecord& record,
                         const std::vector<std::string>& ChannelNames);
    // Its first steps without the modal run (tests show the form themselves).
    void Prepare(int32_t ChannelNo, const MathRecord& record, const std::vector<std::string>& ChannelNames);
    // The edited block, after an OK.
    void GetMathRecord(MathRecord& record) const { record = model_.Record(); }
    // Shows function `Index` (catalogue index).
    void ChangeMathFunction(int32_t Index);
    void BOkClick();

    QComboBox *CBFunction, *CBChannel1, *CBChannel2;
    QLabel *LBLValue[4], *LBLChannel1, *LBLChannel2, *LBLWarning;
    QLineEdit* EDValue[4];
    QComboBox* CBValue[4];
    QCheckBox* CXValue[4];
    QPushButton *BHelp, *BOk, *BCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    MathDialogModel model_;
    FieldCheck* checks_[4];
};

} // namespace fenrik
