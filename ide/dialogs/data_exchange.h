// Data exchange between a dialog's members and its controls, in the load or
// the save direction. A refused field keeps the dialog open: its box is
// shown, the field gets the focus, and the fields after it are not taken.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

struct CDataExchange {
    bool m_bSaveAndValidate = false;
    bool failed = false;
    QString failText; // the box of the refused field
    QWidget* failField = nullptr;
    bool Fail(QWidget* field, const QString& text);
};

// Integers; a range of low..high when low < high.
void DDX_Text(CDataExchange& dx, QLineEdit* edit, int32_t& value);
void DDX_Text(CDataExchange& dx, QLineEdit* edit, int32_t& value, int low, int high);
void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::string& value); // UTF-8
// Radio group with the ids 0, 1, ...: -1 when none is checked.
void DDX_Radio(CDataExchange& dx, QButtonGroup* group, int& value);
void DDX_Check(CDataExchange& dx, QCheckBox* box, int& value);
void DDX_CBIndex(CDataExchange& dx, QComboBox* combo, int& value);
// Load selects the first item that begins with the text (any letter case);
// an editable combo without one shows the text. Save reads the text.
void DDX_CBString(CDataExchange& dx, QComboBox* combo, std::string& value);
// Load selects the item equal to the text, or nothing.
void DDX_CBStringExact(CDataExchange& dx, QComboBox* combo, std::string& value);
// An editable combo read as an integer; any integer typed is taken.
void DDX_CBInt(CDataExchange& dx, QComboBox* combo, int32_t& value);
// Hexadecimal field: "0000001FH".
void DDX_Hex(CDataExchange& dx, QLineEdit* edit, int32_t& value);
// The two conversions on an edit of their own (the parameter windows): false
// for an empty field, the value unchanged.
bool ReadHexField(const QLineEdit* edit, int32_t* value);
void WriteHexField(QLineEdit* edit, int32_t value);

// Gives every control of `dialog` that takes an access key one that no other
// control of its page (the dialog, or a tab of it) has: "&" before a word's
// first letter where one is free, else before another letter. Keys the
// texts already have are kept.
void GiveAccessKeys(QWidget* dialog);
// The text of a control that takes an access key: a group box, a button (a
// radio button of a group box goes by the arrow keys: its group has the
// key) or the label of a field; empty for any other widget.
QString AccessKeyText(const QWidget* control);

// A dialog of the window with the framework's exchange: the load runs when
// the dialog is first shown (OnInitDialog), the save on OK.
class COrvelDialog : public QDialog {
    Q_OBJECT
public:
    explicit COrvelDialog(QWidget* parent = nullptr);
    int DoModal() { return exec(); }
    // False when a field was refused (its box was shown).
    bool UpdateData(bool save);
    void accept() override; // OK: saves, stays open on a refusal

protected:
    virtual void DoDataExchange(CDataExchange& dx) = 0;
    virtual void OnInitDialog() { UpdateData(false); }
    // OK after a successful save; the default closes the dialog.
    virtual void OnOK() { QDialog::accept(); }
    void showEvent(QShowEvent* event) override;
    bool m_initialised = false;
};
