/*
 * Carries out the launcher's window, message and document calls with Qt. A window id is the
 * address of a top-level widget: FindWindow hands it out, and the other window calls look it up
 * again among the widgets that still exist, so an id whose window is gone does nothing. Notepad
 * commands open in a built-in viewer, and other commands go on to LinuxPlatform.
 */
#include "qt_platform.h"

#include "port.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace setup {
namespace {

// The closing blank is part of the match, so a longer program name that merely begins the same way
// does not count.
constexpr std::string_view kNotepad = "notepad.exe ";

QString FromBytes(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Compares addresses only and never follows the id, which may belong to a deleted widget.
QWidget* Window(installer::WindowId id) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (reinterpret_cast<installer::WindowId>(w) == id) return w;
    return nullptr;
}

} // namespace

TextViewer::TextViewer(const QString& path) {
    // StartProcess creates the viewer without a parent and keeps no pointer, so closing it has to
    // free it.
    setAttribute(Qt::WA_DeleteOnClose);
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWindowTitle(QFileInfo(path).fileName() + " - Notepad");
    resize(700, 500);
}

bool QtPlatform::StartProcess(std::string_view cmdLine, pid_t& pid) {
    // For a viewer this stays -1 although the call succeeds, which tells ExecAndWait that there is
    // no child to wait for.
    pid = -1;
    if (cmdLine.size() > kNotepad.size() &&
        port::EqualsNoCaseAscii(cmdLine.substr(0, kNotepad.size()), kNotepad)) {
        // The rest of the line is one path, blanks and all.
        std::string path(cmdLine.substr(kNotepad.size()));
        std::string bytes;
        // Read before the viewer is created, so a failure leaves no empty window behind.
        if (port::ReadFile(path, bytes, port::kMaxSourceBytes) != port::FileError::None) return false;
        auto* viewer = new TextViewer(FromBytes(path));
        // The bytes are taken as Windows-1252 and converted first, as QString expects UTF-8 here.
        viewer->setPlainText(QString::fromStdString(port::Cp1252ToUtf8(bytes)));
        viewer->show();
        return true;
    }
    return LinuxPlatform::StartProcess(cmdLine, pid);
}

bool QtPlatform::OpenDocument(std::string_view path) {
    // fromLocalFile keeps characters such as '#' as part of the file name instead of reading them
    // as URL syntax.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(FromBytes(path)));
}

int QtPlatform::MessageBox(std::string_view text, std::string_view caption, unsigned flags) {
    QMessageBox box;
    box.setWindowTitle(FromBytes(caption));
    // A line-joining carriage return is a line break on the screen.
    box.setText(FromBytes(text).replace('\r', '\n'));
    // The second hex digit selects the icon, the lowest the buttons: 0x34 gives the warning icon
    // and button group 4.
    switch (flags & 0xF0) {
    case 0x10:
        box.setIcon(QMessageBox::Critical);
        break;
    case 0x20:
        box.setIcon(QMessageBox::Question);
        break;
    case 0x30:
        box.setIcon(QMessageBox::Warning);
        break;
    case 0x40:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    const bool yesNo = (flags & 0xF) == installer::kMbYesNo;
    box.setStandardButtons(yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const int answer = box.exec();
    // A box with only OK reports OK however it was closed. With Yes and No, anything but Yes
    // counts as No.
    if (!yesNo) return installer::kIdOk;
    return answer == QMessageBox::Yes ? installer::kIdYes : installer::kIdNo;
}

// Sees this program's own windows only, hidden ones included, and needs the exact title.
std::optional<installer::WindowId> QtPlatform::FindWindow(std::string_view title) {
    const QString wanted = FromBytes(title);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == wanted) return reinterpret_cast<installer::WindowId>(w);
    return std::nullopt;
}

void QtPlatform::ShowNormal(installer::WindowId id) {
    if (QWidget* w = Window(id)) w->showNormal();
}

void QtPlatform::BringToTop(installer::WindowId id) {
    if (QWidget* w = Window(id)) {
        w->raise();
        w->activateWindow();
    }
}

void QtPlatform::ClickTopLeft(installer::WindowId id) {
    QWidget* w = Window(id);
    if (!w) return;
    const QPointF at(0, 0), global = w->mapToGlobal(QPoint(0, 0));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the window has handled the whole click when this method
    // returns.
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void QtPlatform::Destroy(installer::WindowId id) {
    // close() is a request that the widget's closeEvent can refuse.
    if (QWidget* w = Window(id)) w->close();
}

} // namespace setup
