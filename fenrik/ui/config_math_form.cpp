/*
 * Runs a fixed-size modal dialog on top of a MathDialogModel and moves values between the two.
 * Prepare opens the model and fills the lists, ChangeMathFunction rewrites the four parameter rows
 * from the model whenever a function is chosen, and BOkClick hands the raw widget values back for
 * the model to accept or refuse. A row owns an edit, a list and a check box at once, and the kind
 * the model reports decides which of them shows. GetMathRecord copies the model's record.
 */
#include "config_math_form.h"

#include "config_grid.h"

#include "common.h"

#include <QGroupBox>

namespace fenrik {

TConfigMathForm::TConfigMathForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ConfigMathForm");
    setFixedSize(434, 211);
    auto* group = new QGroupBox("Mathematical function", this);
    group->setGeometry(4, 8, 425, 169);
    auto* label = new QLabel("Function", group);
    label->move(8, 20);
    CBFunction = new QComboBox(group);
    CBFunction->setGeometry(112, 16, 305, 21);
    // The row tops are 40, 64, 88 and 112. The check's lambda takes k by value because it runs
    // long after this loop has ended.
    for (int k = 0; k < 4; ++k) {
        const int top = 40 + 24 * k;
        LBLValue[k] = new QLabel(QString("Value%1").arg(k + 1), group);
        LBLValue[k]->move(8, top + 4);
        EDValue[k] = MakeEdit(group, 64);
        EDValue[k]->setGeometry(112, top, 100, 21);
        CBValue[k] = new QComboBox(group);
        // Rows 1 to 3 stand at the edit's place; row 4 keeps its own.
        CBValue[k]->setGeometry(k < 3 ? 112 : 168, top, 100, 21);
        CXValue[k] = new QCheckBox(group);
        CXValue[k]->setGeometry(8, top + 4, 201, 17);
        checks_[k] = new FieldCheck(
            EDValue[k], [this, k](const QString& text) { return model_.CheckValue(k, FromQ(text)); }, false);
    }
    LBLChannel1 = new QLabel("Source channel", group);
    LBLChannel1->move(220, 44);
    CBChannel1 = new QComboBox(group);
    CBChannel1->setGeometry(317, 40, 100, 21);
    LBLChannel2 = new QLabel("Second channel", group);
    LBLChannel2->move(220, 68);
    CBChannel2 = new QComboBox(group);
    CBChannel2->setGeometry(317, 64, 100, 21);
    LBLWarning = new QLabel("Function is only available in index (sample synchronous) x-axis mode.", group);
    LBLWarning->move(8, 142);
    MakeDialogButtons(this, 6000, BHelp, BOk, BCancel);
    BHelp->setGeometry(4, 182, 25, 25);
    BOk->setGeometry(229, 182, 97, 25);
    BCancel->setGeometry(333, 182, 97, 25);

    // The activated signal comes only from the user's choice, not from setCurrentIndex, so Prepare
    // has to call ChangeMathFunction itself.
    connect(CBFunction, &QComboBox::activated, this,
            [this](int position) { ChangeMathFunction(PopupToIndex(position)); });
    // A click that arrives while a field check is busy is dropped, and the model is not asked to
    // accept anything.
    connect(BOk, &QPushButton::clicked, this, [this] {
        if (!FieldCheck::Busy()) BOkClick();
    });
}

// The checks are detached here while model_, which their lambdas use, and the edits, which the
// base class deletes later, both still exist.
TConfigMathForm::~TConfigMathForm() {
    for (FieldCheck* check : checks_)
        check->Detach();
}

// The model is opened first because the selections set below are read from it. The rows come last,
// through ChangeMathFunction.
void TConfigMathForm::Prepare(int32_t ChannelNo, const MathRecord& record,
                              const std::vector<std::string>& ChannelNames) {
    setWindowTitle("Mathematical function for channel " + QString::number(ChannelNo));
    model_.Open(ChannelNo, record);
    CBFunction->clear();
    for (const std::string& name : MathFunctionNames())
        CBFunction->addItem(ToQ(name));
    // A list position equals a channel number, with 0 for the channel itself: three names for
    // channel 3 give four entries, and position 2 is channel 2. BOkClick passes these positions on
    // unchanged.
    for (QComboBox* list : {CBChannel1, CBChannel2}) {
        list->clear();
        list->addItem("-- self --");
        for (int32_t k = 0; k < ChannelNo && k < static_cast<int32_t>(ChannelNames.size()); ++k)
            list->addItem(ToQ(ChannelNames[k]));
    }
    CBChannel1->setCurrentIndex(model_.Record().FChannel1);
    CBChannel2->setCurrentIndex(model_.Record().FChannel2);
    CBFunction->setCurrentIndex(model_.ListPosition());
    ChangeMathFunction(model_.Function());
}

int TConfigMathForm::EditMathFunction(int32_t ChannelNo, const MathRecord& record,
                                      const std::vector<std::string>& ChannelNames) {
    Prepare(ChannelNo, record, ChannelNames);
    return exec() == QDialog::Accepted ? 1 : 2;
}

void TConfigMathForm::ChangeMathFunction(int32_t Index) {
    model_.ChangeFunction(Index);
    const MathConfig& info = model_.Info();
    LBLChannel1->setVisible(Index > 0);
    CBChannel1->setVisible(Index > 0);
    LBLChannel2->setVisible(info.SecondChannel);
    CBChannel2->setVisible(info.SecondChannel);
    // Kinds 1 and 2 show the label with the edit, kind 3 the label with the list, and kind 4 the
    // check box, which carries the label text itself. A row of another kind is hidden completely.
    for (int k = 0; k < 4; ++k) {
        const MathRowView& row = model_.Row(k);
        LBLValue[k]->setVisible(row.Kind >= 1 && row.Kind <= 3);
        LBLValue[k]->setText(ToQ(row.Label));
        EDValue[k]->setVisible(row.Kind == 1 || row.Kind == 2);
        EDValue[k]->setText(ToQ(row.Text));
        // Called once the new text is in place, so the check does not keep the previous function's
        // text.
        checks_[k]->Remember();
        CBValue[k]->setVisible(row.Kind == 3);
        CBValue[k]->clear();
        for (const std::string& item : row.Items)
            CBValue[k]->addItem(ToQ(item));
        // A row without a list gets -1, and BOkClick reads that same -1 back for it.
        CBValue[k]->setCurrentIndex(row.Kind == 3 ? row.Selection : -1);
        CXValue[k]->setVisible(row.Kind == 4);
        CXValue[k]->setText(ToQ(row.Label));
        CXValue[k]->setChecked(row.Checked);
    }
    LBLWarning->setVisible(info.IndexModeOnly);
}

// Every shown value is checked against the chosen function: a value carried
// over from the previous function or an edit not yet left cannot slip past.
void TConfigMathForm::BOkClick() {
    // Hidden widgets are read as well, so the arrays always have an entry for each row.
    std::string texts[4];
    int32_t selections[4];
    bool checked[4];
    for (int k = 0; k < 4; ++k) {
        texts[k] = FromQ(EDValue[k]->text());
        selections[k] = CBValue[k]->currentIndex();
        checked[k] = CXValue[k]->isChecked();
    }
    if (CheckResult error = model_.Accept(CBChannel1->currentIndex(), CBChannel2->currentIndex(), texts,
                                          selections, checked)) {
        // After the message the focus goes to the first visible edit whose text fails its own
        // check. If the error lies elsewhere, the focus is not moved.
        ShowError(*error);
        for (int k = 0; k < 4; ++k)
            if (EDValue[k]->isVisible() && model_.CheckValue(k, texts[k])) {
                EDValue[k]->setFocus();
                break;
            }
        return;
    }
    accept();
}

void TConfigMathForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    BCancel->setFocus();
}

} // namespace fenrik
