/*
 * Copies values between dialog members and Qt controls in the direction one flag selects, and
 * hands out keyboard access keys. UpdateData runs the dialog's DoDataExchange with a fresh
 * CDataExchange; the first DDX function that refuses its field records the text and the widget
 * there, and later ones return at once. UpdateData then reports the refusal, and accept goes on to
 * OnOK only without one. Fields taken before the refused one have already reached their members by
 * then.
 */
#include "data_exchange.h"

#include "dialog_logic.h"
#include "gui_texts.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>

#include <map>
#include <vector>

// Only records the refusal; UpdateData shows the box after the exchange has ended. A second call
// would replace the first text and field, which is why the DDX functions test `failed` before
// doing anything.
bool CDataExchange::Fail(QWidget* field, const QString& text) {
    failed = true;
    failText = text;
    failField = field;
    return false;
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, int32_t& value) {
    // With 0 and 0, low < high is false, so no range is checked.
    DDX_Text(dx, edit, value, 0, 0);
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, int32_t& value, int low, int high) {
    if (dx.failed) return;
    if (!dx.m_bSaveAndValidate) {
        edit->setText(QString::number(value));
        return;
    }
    // Parsed into a local so that a refused text leaves the member as it was.
    int32_t v = 0;
    if (!ParseDialogInt(edit->text().toStdString(), v)) {
        dx.Fail(edit, QString::fromUtf8(kEnterIntegerText));
        return;
    }
    // The range is checked only on save; a load shows a stored value even when it lies outside.
    if (low < high && (v < low || v > high)) {
        dx.Fail(edit, QString::fromStdString(IntegerRangeText(low, high)));
        return;
    }
    value = v;
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::string& value) {
    if (dx.failed) return;
    if (dx.m_bSaveAndValidate)
        value = edit->text().toStdString();
    else
        edit->setText(QString::fromStdString(value));
}

void DDX_Radio(CDataExchange& dx, QButtonGroup* group, int& value) {
    if (dx.failed) return;
    if (dx.m_bSaveAndValidate) {
        value = group->checkedId();
        return;
    }
    // No radio stays checked for a value the group does not have.
    group->setExclusive(false);
    // Qt does not let the checked button of an exclusive group be unchecked, so the loop can clear
    // it only while exclusivity is off.
    for (QAbstractButton* b : group->buttons())
        b->setChecked(group->id(b) == value);
    group->setExclusive(true);
}

// Any nonzero value loads as checked, but a save writes 1: a member holding 5 comes back as 1.
void DDX_Check(CDataExchange& dx, QCheckBox* box, int& value) {
    if (dx.failed) return;
    if (dx.m_bSaveAndValidate)
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

// An index outside the list clears the selection. With three items, 3 loads as -1, and an
// untouched save then stores -1.
void DDX_CBIndex(CDataExchange& dx, QComboBox* combo, int& value) {
    if (dx.failed) return;
    if (dx.m_bSaveAndValidate)
        value = combo->currentIndex();
    else
        combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
}

void DDX_CBString(CDataExchange& dx, QComboBox* combo, std::string& value) {
    if (dx.failed) return;
    if (dx.m_bSaveAndValidate) {
        value = combo->currentText().toStdString();
        return;
    }
    const QString text = QString::fromStdString(value);
    int found = -1;
    // Every item starts with an empty text, so without the isEmpty test an empty value would
    // select the first item.
    for (int i = 0; i < combo->count() && found < 0 && !text.isEmpty(); ++i)
        if (combo->itemText(i).startsWith(text, Qt::CaseInsensitive)) found = i;
    combo->setCurrentIndex(found);
    // Must follow setCurrentIndex, since setting the index to -1 clears the edit text of an
    // editable combo.
    if (found < 0 && combo->isEditable()) combo->setEditText(text);
}

// For the value "T1" in a list of "T10" and "T1", DDX_CBString would stop at "T10"; this one
// selects "T1".
void DDX_CBStringExact(CDataExchange& dx, QComboBox* combo, std::string& value) {
    if (dx.failed) return;
    if (dx.m_bSaveAndValidate) {
        value = combo->currentText().toStdString();
        return;
    }
    const int found = combo->findText(QString::fromStdString(value), Qt::MatchExactly);
    combo->setCurrentIndex(found);
    if (found < 0 && combo->isEditable()) combo->setEditText(QString::fromStdString(value));
}

void DDX_CBInt(CDataExchange& dx, QComboBox* combo, int32_t& value) {
    if (dx.failed) return;
    if (!dx.m_bSaveAndValidate) {
        std::string text = std::to_string(value);
        // Numbers need the exact match: by prefix, 1 could select an item "10".
        DDX_CBStringExact(dx, combo, text);
        return;
    }
    int32_t v = 0;
    if (!ParseDialogInt(combo->currentText().toStdString(), v)) {
        dx.Fail(combo, QString::fromUtf8(kEnterIntegerText));
        return;
    }
    value = v;
}

// `value` is dereferenced unconditionally, so it must not be null.
bool ReadHexField(const QLineEdit* edit, int32_t* value) {
    return ReadHexText(edit->text().toStdString(), *value);
}

void WriteHexField(QLineEdit* edit, int32_t value) {
    edit->setText(QString::fromStdString(WriteHexText(value)));
}

void DDX_Hex(CDataExchange& dx, QLineEdit* edit, int32_t& value) {
    if (dx.failed) return;
    if (!dx.m_bSaveAndValidate) {
        WriteHexField(edit, value);
        return;
    }
    if (!ReadHexField(edit, &value))
        dx.Fail(edit, Tr("Please enter a hexadecimal number.", "Bitte eine Hexadezimalzahl eingeben."));
}

namespace {

// The access key of a text ("&Save" has s), or a null character.
QChar AccessKeyOf(const QString& text) {
    // Stops one short of the end, so text[i + 1] exists and a lone "&" at the end is no key. "R&&D
    // &Open" skips the pair and gives o.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return text[i + 1].toLower();
        ++i; // "&&" is an ampersand
    }
    return {};
}

// Where the key of `text` goes: a word's first letter not in `used`, else any
// other letter; -1 when every letter is taken.
qsizetype FreeKeyAt(const QString& text, const QString& used) {
    // Pass 0 accepts only word starts, pass 1 any letter or digit. "Save as" with s used gives
    // index 5, the a of "as"; with s and a used, pass 1 gives index 2, the v.
    for (int pass = 0; pass < 2; ++pass)
        for (qsizetype i = 0; i < text.size(); ++i) {
            const bool wordStart = i == 0 || !text[i - 1].isLetterOrNumber();
            if (!text[i].isLetterOrNumber() || (pass == 0 && !wordStart) || used.contains(text[i].toLower()))
                continue;
            return i;
        }
    return -1;
}

// The page a control belongs to: a tab of the dialog, or the dialog.
QWidget* PageOf(QWidget* control, QWidget* dialog) {
    // QTabWidget keeps its pages in a QStackedWidget, so the ancestor whose parent is such a stack
    // is the tab page.
    for (QWidget* w = control->parentWidget(); w && w != dialog; w = w->parentWidget())
        if (qobject_cast<QStackedWidget*>(w->parentWidget())) return w;
    return dialog;
}

} // namespace

QString AccessKeyText(const QWidget* control) {
    if (auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
    // Has to come before the QAbstractButton test, which a radio button would pass as well.
    if (auto* radio = qobject_cast<const QRadioButton*>(control))
        return qobject_cast<QGroupBox*>(radio->parentWidget()) ? QString() : radio->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
    if (auto* label = qobject_cast<const QLabel*>(control);
        label && label->buddy() && label->textFormat() != Qt::RichText)
        return label->text();
    return {};
}

void GiveAccessKeys(QWidget* dialog) {
    struct Control {
        QWidget* widget;
        QString text;
    };
    std::vector<Control> controls;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (const QString text = AccessKeyText(w); !text.isEmpty()) controls.push_back({w, text});
    }
    std::map<QWidget*, QString> used; // per page
    // Existing keys are collected for the whole dialog first, so that a new key cannot collide
    // with one that a later control already carries.
    for (const Control& c : controls)
        if (const QChar key = AccessKeyOf(c.text); !key.isNull()) used[PageOf(c.widget, dialog)] += key;
    for (const Control& c : controls) {
        if (!AccessKeyOf(c.text).isNull()) continue;
        QString& taken = used[PageOf(c.widget, dialog)];
        const qsizetype at = FreeKeyAt(c.text, taken);
        // With no letter free the control keeps its text and gets no key.
        if (at < 0) continue;
        taken += c.text[at].toLower();
        const QString text = QString(c.text).insert(at, '&');
        // AccessKeyText returns text only for group boxes, buttons and labels, so what remains in
        // the last branch is a QLabel.
        if (auto* button = qobject_cast<QAbstractButton*>(c.widget))
            button->setText(text);
        else if (auto* group = qobject_cast<QGroupBox*>(c.widget))
            group->setTitle(text);
        else
            static_cast<QLabel*>(c.widget)->setText(text);
    }
}

COrvelDialog::COrvelDialog(QWidget* parent) : QDialog(parent) {}

bool COrvelDialog::UpdateData(bool save) {
    CDataExchange dx;
    dx.m_bSaveAndValidate = save;
    DoDataExchange(dx);
    if (!dx.failed) return true;
    ShowMessage(this, dx.failText, MessageKind::Warning);
    // A refusal may come without a field; then only the box is shown.
    if (dx.failField) {
        dx.failField->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(dx.failField)) edit->selectAll();
    }
    return false;
}

void COrvelDialog::accept() {
    if (UpdateData(true)) OnOK();
}

void COrvelDialog::showEvent(QShowEvent* event) {
    // Qt sends a show event again whenever the dialog reappears; the flag keeps a later one from
    // reloading the controls over what the user typed. Access keys come after OnInitDialog so that
    // texts set there are covered.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
        GiveAccessKeys(this);
    }
    QDialog::showEvent(event);
}
