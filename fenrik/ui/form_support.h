// What the data logger's forms share: text at the Qt edge, message boxes
// with QMessageBox, the hourglass, the checks of edits on leaving them, the
// device selector with its connection icons, and the main window's side of
// the forms (buffers, status messages).
#pragma once

#include "message_service.h"
#include "tarvo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <string>

namespace fenrik {

// Configuration texts are Windows-1252 bytes; Qt holds Unicode.
QString ToQ(const std::string& bytes);
std::string FromQ(const QString& text);

// The decimal separator and the system language from the system's locale
// (the C library's locale is never consulted).
void UseSystemLocale();

// Message boxes with QMessageBox, parented to the active window.
class QtMessageService : public MessageService {
public:
    MessageAnswer Show(MessageIcon icon, MessageButtons buttons, const std::string& text) override;
};

// The hourglass while a device command runs.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// What the forms ask of the main window: release the sample buffers (their
// sizes depend on what the forms change) and the thread status messages
// (code 6023: "Start communication" enabled for argument 0).
class FormHost {
public:
    virtual ~FormHost() = default;
    virtual void ReleaseBuffers() {}
    virtual void StatusMessage(int32_t code, int32_t argument) {}
};
FormHost& Host();
void SetFormHost(FormHost* host);

// The check of an edit when it is left. The check answers an error text or
// nothing; on an error the box comes after the focus change has finished
// (a modal box inside a focus-out would run it again), then the edit gets
// back the text it had when entered and the focus, and with `recheck` the
// check runs again on that text.
class FieldCheck : public QObject {
public:
    using Check = std::function<std::optional<std::string>(const QString& text)>;
    FieldCheck(QLineEdit* edit, Check check, bool recheck);
    ~FieldCheck() override;
    // The leave handler, as the focus change calls it.
    void Leave();
    // The text the edit had when it was entered.
    const QString& Remembered() const { return remembered_; }
    void Remember() { remembered_ = edit_->text(); }
    // No more checks (the form is going away: its hiding moves the focus).
    void Detach();
    // True while an error box is waiting or shown: a button click that moved
    // the focus away from the refused edit is dropped, as the box takes it.
    static bool Busy();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    Check check_;
    bool recheck_;
    bool pending_ = false;
    bool detached_ = false;
    QString remembered_;
};

// Integer edits: the two messages of a refused entry.
std::optional<std::string> CheckInteger(const QString& text, int32_t low, int32_t high, int32_t& value,
                                        const char* notNumber, const char* outOfRange);

// An edit of the forms (they take up to 10 characters).
QLineEdit* MakeEdit(QWidget* parent, int maxLength = 10);
// The white label that shows a process file, and the path shortened to it.
QLabel* MakeProcessLabel(QWidget* parent);
void ShowShortened(QLabel* label, const std::string& path);

// The connection-type images (link, USB, TCP/IP, USB second generation).
const QPixmap& DeviceImage(int index);

// Draws the items of a device list: the image of the connection type and the
// device number.
class DeviceNoDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A combo box that shows a TDeviceNoList and reports the user's pick to it.
class DeviceNoComboBox : public QComboBox {
public:
    explicit DeviceNoComboBox(QWidget* parent = nullptr);
    ~DeviceNoComboBox() override;
    TDeviceNoList& List() { return list_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Refill();
    TDeviceNoList list_;
    bool filling_ = false;
};

} // namespace fenrik
