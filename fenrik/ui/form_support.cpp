/*
 * Joins the byte strings of the configuration to Qt's widgets: text passes through ToQ on its way
 * to a widget and through FromQ on its way back. An edit refused by its FieldCheck gets its error
 * box from a zero timer, and one flag shared by the field checks keeps further checks out until
 * that box is done. The device combo box mirrors a list object: the list's callbacks refill the
 * widget, and the user's pick goes back to the list. Form requests go to the registered host or to
 * a stand-by that ignores them.
 */
#include "form_support.h"

#include "common.h"
#include "configuration.h"
#include "port.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QStylePainter>
#include <QTimer>

#include <QPointer>

#include <algorithm>
#include <atomic>

namespace fenrik {

// The bytes go to UTF-8 first because fromStdString expects UTF-8. The euro sign is the single
// byte 0x80 in Windows-1252 and the three bytes E2 82 AC in UTF-8.
QString ToQ(const std::string& bytes) {
    return QString::fromStdString(port::Cp1252ToUtf8(bytes));
}

// Windows-1252 has far fewer characters than Unicode, so a text typed by the user need not survive
// the way to bytes and back.
std::string FromQ(const QString& text) {
    return port::Utf8ToCp1252(text.toStdString());
}

void UseSystemLocale() {
    const QLocale system = QLocale::system();
    const QString point = system.decimalPoint();
    // A decimal point that is not a comma counts as a dot, so the program works with just these
    // two separators.
    SetDecimalSeparator(point == "," ? ',' : '.');
    SetSystemLanguageId(LanguageIdOfLocaleName(system.name().toStdString()));
}

MessageAnswer QtMessageService::Show(MessageIcon icon, MessageButtons buttons, const std::string& text) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QApplication::applicationName());
    QString shown = ToQ(text);
    // The pair must be replaced before the single return: "a\r\nb" gives one line break this way,
    // but two if each '\r' were turned first.
    shown.replace("\r\n", "\n").replace('\r', '\n');
    box.setText(shown);
    switch (icon) {
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MessageButtons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Return and Escape both answer No here, so Yes takes a deliberate choice.
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        return buttons == MessageButtons::OkCancel ? MessageAnswer::Cancel : MessageAnswer::Ok;
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    }
}

WaitCursor::WaitCursor() {
    // Qt keeps override cursors on a stack, so nested objects work as long as each one's
    // destructor takes off exactly what its constructor put on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

namespace {

FormHost g_NoHost;
std::atomic<FormHost*> g_Host{nullptr};
bool g_CheckBusy = false;

} // namespace

FormHost& Host() {
    // The pointer is loaded once, so the test and the use see the same host even if SetFormHost
    // runs in between. The host is not owned.
    FormHost* h = g_Host.load();
    return h ? *h : g_NoHost;
}

void SetFormHost(FormHost* host) {
    g_Host.store(host);
}

FieldCheck::FieldCheck(QLineEdit* edit, Check check, bool recheck)
    : QObject(edit), edit_(edit), check_(std::move(check)), recheck_(recheck) {
    // The edit is both parent and watched object, so the check lives no longer than its edit.
    edit_->installEventFilter(this);
}

FieldCheck::~FieldCheck() {
    // A box that will never come must not hold the other forms.
    if (pending_) g_CheckBusy = false;
}

bool FieldCheck::Busy() {
    return g_CheckBusy;
}

void FieldCheck::Detach() {
    // The flag is needed besides removing the filter because Leave is public and can be called
    // directly. A box already queued still comes.
    detached_ = true;
    edit_->removeEventFilter(this);
}

bool FieldCheck::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Only a move of the focus inside the window enters or leaves an
        // edit; another window or a menu coming up does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool inside = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (inside && !g_CheckBusy) {
            if (event->type() == QEvent::FocusIn)
                Remember();
            else
                Leave();
        }
    }
    return QObject::eventFilter(watched, event);
}

void FieldCheck::Leave() {
    // Tested again although eventFilter has done so, for callers that use Leave directly.
    if (g_CheckBusy || detached_) return;
    const std::optional<std::string> error = check_(edit_->text());
    if (!error) return;
    g_CheckBusy = true;
    pending_ = true;
    QPointer<QLineEdit> edit = edit_;
    const std::string text = *error;
    // With `this` as context the queued call is dropped if the check is destroyed before it runs;
    // the destructor then clears the shared flag.
    QTimer::singleShot(0, this, [this, edit, text] {
        ShowError(text);
        pending_ = false;
        if (edit) {
            edit->setText(remembered_);
            // The shared flag is still up here, so the edit that loses the focus to this one does
            // not run its own check.
            edit->setFocus();
        }
        g_CheckBusy = false;
        // The answer is ignored; the run matters for what the check sets itself, which the refused
        // text may have changed.
        if (edit && recheck_) check_(edit->text());
    });
}

std::optional<std::string> CheckInteger(const QString& text, int32_t low, int32_t high, int32_t& value,
                                        const char* notNumber, const char* outOfRange) {
    // `value` is written before the range is tested: with limits 1 to 10, "12" leaves 12 in it and
    // answers `outOfRange`. Both limits are themselves allowed.
    if (!TextToInt(FromQ(text), value)) return std::string(notNumber);
    if (value < low || value > high) return std::string(outOfRange);
    return std::nullopt;
}

QLineEdit* MakeEdit(QWidget* parent, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    return edit;
}

QLabel* MakeProcessLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAutoFillBackground(true);
    QPalette white = label->palette();
    white.setColor(QPalette::Window, Qt::white);
    label->setPalette(white);
    label->setFixedWidth(260);
    return label;
}

void ShowShortened(QLabel* label, const std::string& path) {
    const QString shown = ToQ(path);
    label->setToolTip(shown);
    // Four pixels are kept free: a label 260 wide leaves 256 for the text. Cutting in the middle
    // keeps the start of the path and the file name; the tool tip has it whole.
    label->setText(label->fontMetrics().elidedText(shown, Qt::ElideMiddle, label->width() - 4));
}

namespace {

QPixmap MakeDeviceImage(int k) {
    static const char* const kLabels[4] = {"LINK", "USB", "TCP", "USB2"};
    static const QColor kColours[4] = {QColor(90, 90, 160), QColor(40, 120, 40), QColor(160, 80, 20),
                                       QColor(20, 110, 140)};
    QPixmap p(30, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setPen(kColours[k]);
    painter.setBrush(kColours[k].lighter(170));
    // The outline reaches one pixel beyond the given size, so 29 by 15 fills the 30 by 16 pixmap
    // exactly.
    painter.drawRoundedRect(0, 0, 29, 15, 3, 3);
    QFont f = painter.font();
    f.setPixelSize(9);
    f.setBold(true);
    painter.setFont(f);
    painter.drawText(QRect(0, 0, 30, 16), Qt::AlignCenter, kLabels[k]);
    return p;
}

void DrawDeviceItem(QPainter& painter, const QRect& rect, const std::string& item) {
    const DeviceItemDraw draw = DrawDeviceNoItem(item);
    const QRect text(rect.left() + draw.textLeft, rect.top() + 1, rect.width() - draw.textLeft,
                     rect.height() - 1);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, ToQ(draw.text));
    // A negative image number means an item without an icon.
    if (draw.image >= 0) painter.drawPixmap(rect.left() + 2, rect.top() + 1, DeviceImage(draw.image));
}

} // namespace

const QPixmap& DeviceImage(int index) {
    // Built on the first call, not at program start, because a QPixmap needs the application
    // object. Indexes outside 0 to 3 are clamped: 7 gives image 3.
    static const QPixmap images[4] = {MakeDeviceImage(0), MakeDeviceImage(1), MakeDeviceImage(2),
                                      MakeDeviceImage(3)};
    return images[std::clamp(index, 0, 3)];
}

void DeviceNoDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const std::string item = FromQ(index.data(Qt::UserRole).toString());
    // With the text removed the style paints only background and selection; icon and number are
    // then drawn on top from the raw item in UserRole.
    o.text.clear();
    QStyle* style = o.widget ? o.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
    painter->save();
    painter->setPen(
        o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    DrawDeviceItem(*painter, o.rect, item);
    painter->restore();
}

QSize DeviceNoDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Room for the 16 pixel image, drawn one pixel below the top, and one pixel under it.
    size.setHeight(18);
    return size;
}

DeviceNoComboBox::DeviceNoComboBox(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new DeviceNoDelegate(this));
    setMinimumWidth(85);
    list_.OnItemsChanged = [this] { Refill(); };
    list_.OnSelectionChanged = [this] {
        // Marks the index change as the list's own, so it is not reported back as a pick.
        filling_ = true;
        setCurrentIndex(list_.ItemIndex());
        filling_ = false;
    };
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (!filling_) list_.UserSelect(index);
    });
}

DeviceNoComboBox::~DeviceNoComboBox() {
    // `list_` is destroyed after this body, when the widget part is already going; without
    // callbacks it cannot call into it.
    list_.OnItemsChanged = nullptr;
    list_.OnSelectionChanged = nullptr;
}

void DeviceNoComboBox::Refill() {
    filling_ = true;
    clear();
    for (const std::string& item : list_.Items()) {
        // Rows keep the order of the list, so a row index is valid in both. The visible text is
        // the shortened form, the raw item goes to UserRole for the delegate.
        addItem(ToQ(DrawDeviceNoItem(item).text));
        setItemData(count() - 1, ToQ(item), Qt::UserRole);
    }
    setCurrentIndex(list_.ItemIndex());
    filling_ = false;
}

void DeviceNoComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Leaves the style only the frame and arrow to draw; the current item follows from `list_`, in
    // the same look as the rows.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.setPen(palette().color(QPalette::Text));
    DrawDeviceItem(painter, field, list_.Text());
}

} // namespace fenrik
