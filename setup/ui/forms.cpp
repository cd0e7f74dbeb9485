/*
 * Builds the launcher's windows and runs its installers without freezing them. The backdrop's
 * first paint shows the menu, and a click there goes to SetupMenu, which calls back through TForm2
 * into TForm1::ExecAndWait. That call hides the menu, waits for the child in a nested event loop
 * and shows the menu again. The caller therefore has to join the parts first: SetMenu on the
 * backdrop, and SetDialogs on the menu before Create, since a warning without its dialog counts as
 * "quit".
 */
#include "forms.h"

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>

namespace setup {
namespace {

// The hint pause of the menu's buttons.
class HintPauseStyle : public QProxyStyle {
public:
    // The delay is in milliseconds. Other hints go on to the base style, so only the tooltip
    // timing changes.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return 200;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// The length is passed along because a string_view need not end in a null byte.
QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// White lettering on a transparent ground.
QPixmap Lettering(int width, int height, const QString& text, int pixelSize) {
    QPixmap pm(width, height);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f("Sans Serif");
    f.setBold(true);
    // This is the largest size tried. In a picture 165 wide the text may take 161 pixels, and the
    // size drops by one until it does. At 8 pixels the loop stops, and longer text is then cut by
    // the picture.
    f.setPixelSize(pixelSize);
    // The lettering fits its picture whatever font the machine has.
    while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(text) > width - 4)
        f.setPixelSize(f.pixelSize() - 1);
    // The painter keeps its own copy of the font, so it is set only after the size is final.
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
    return pm;
}

// One menu button: the name becomes the object name, the hint the tooltip, and the label is
// painted on the face. A row's index also selects its click handler in TForm2's constructor, so
// rows and handlers must be reordered together.
struct ButtonRow {
    const char* name;
    int top;
    const char* hint;
    const char* label;
};
// In tab order; all at left 352, 229 x 29.
constexpr ButtonRow kButtons[6] = {
    {"BB4", 37, "Click to show readme.txt", "Show readme.txt"},
    {"BB2", 67, "Click to install Tarvo-Driver and Orvel", "Driver and Orvel setup"},
    {"BB3", 99, "Click to install developer tools and documents", "Developer-Software setup"},
    {"BB6", 128, "Click to show features_eng.pdf", "Show Features_eng.pdf"},
    {"BB7", 157, "Click to show features_ger.pdf", "Show Features_ger.pdf"},
    {"BB5", 186, "Click to exit", "Exit"},
};

// Gives a descriptor that turns readable when the process ends; the caller must close it. The
// result is -1 where the headers lack the call or the kernel refuses it, and ExecAndWait then
// relies on polling alone.
pid_t PidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<pid_t>(syscall(SYS_pidfd_open, pid, 0));
#else
    return -1;
#endif
}

} // namespace

// The size must agree with the label geometry set in TForm1's constructor, or the picture is cut
// or leaves a gap.
QPixmap TitlePicture() {
    return Lettering(517, 59, "Tarvo Software Setup", 44);
}

QPixmap VersionPicture() {
    return Lettering(165, 39, "Version 4", 30);
}

// The picture is slightly larger than the menu's fixed 630 x 439, so its last 10 columns and last
// row are not seen. Keep anything important out of them.
QPixmap MenuBackground() {
    QPixmap pm(640, 440);
    pm.fill(QColor(255, 255, 197));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f("Sans Serif");
    f.setBold(true);
    f.setPixelSize(34);
    p.setFont(f);
    p.setPen(QColor(0, 0, 150));
    p.drawText(QRect(24, 24, 300, 44), Qt::AlignLeft | Qt::AlignVCenter, "Tarvo");
    f.setPixelSize(13);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(24, 66, 300, 20), Qt::AlignLeft, "Real-time measurement and control");
    // The hardware: a processor board and a rack of modules.
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(20, 110, 60));
    p.drawRoundedRect(QRect(30, 120, 260, 150), 6, 6);
    p.setBrush(QColor(30, 30, 30));
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRect(50 + i * 80, 150, 56, 56));
    p.setBrush(QColor(200, 170, 60));
    // Twenty contacts, 12 pixels apart: the first starts at x = 40, the last at 40 + 19 * 12 =
    // 268, which still lies on the board that ends at 290.
    for (int i = 0; i < 20; ++i)
        p.drawRect(QRect(40 + i * 12, 250, 7, 14));
    p.setBrush(QColor(170, 170, 175));
    p.drawRect(QRect(30, 300, 580, 110));
    p.setBrush(QColor(90, 90, 100));
    // The tenth module starts at 42 + 9 * 56 = 546 and ends at 592, inside the rack's right edge
    // at 610.
    for (int i = 0; i < 10; ++i)
        p.drawRect(QRect(42 + i * 56, 310, 46, 90));
    return pm;
}

// ---- Backdrop -------------------------------------------------------------

TForm1::TForm1(installer::Platform& platform, const installer::Registry& registry)
    : m_platform(platform), m_registry(registry) {
    setWindowTitle(kProgramName);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(1270, 967);
    setEnabled(false); // it takes no input
    m_image1 = new QLabel(this);
    m_image1->setPixmap(TitlePicture());
    m_image1->setGeometry(32, 32, 517, 59);
    m_image2 = new QLabel(this);
    m_image2->setPixmap(VersionPicture());
    m_image2->setGeometry(20, 100, 165, 39);
    for (QLabel* l : {m_image1, m_image2})
        l->setAttribute(Qt::WA_TranslucentBackground);
    m_timer1.setInterval(500);
    connect(&m_timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    // The timer also ticks inside ExecAndWait's nested loop, so Timer1Timer must cope with a child
    // that is still running.
    m_timer1.start();
    // Logging out stands in for the end of the session.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { WMEndSession(); });
}

void TForm1::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width();
    // The bands are worked out anew from the current height at each paint, so they follow a
    // resized window.
    for (const Band& b : BackdropBands(height()))
        p.fillRect(QRect(0, b.top, w, b.bottom - b.top), QColor(0, 0, b.blue));
    if (m_menuPending && m_menu) {
        // Cleared before show(), so the menu is opened from here once only. Otherwise a repaint
        // during an installation would bring back the menu that ExecAndWait has hidden. While no
        // menu is set the flag stays, and a later paint does the work.
        m_menuPending = false;
        m_menu->show();
    }
}

void TForm1::Timer1Timer() {
    if (auto window = m_platform.FindWindow(kInstallerWindowTitle)) m_platform.BringToTop(*window);
    installer::ReapDetached();
}

// Acts once per installer run. Until the window turns up, each poll tick looks again; after the
// click the flag stops further ones, until ExecAndWait resets it.
void TForm1::KeepReaderWindow() {
    if (m_readerClicked) return;
    if (auto window = m_platform.FindWindow(kReaderSetupWindowTitle)) {
        m_platform.ClickTopLeft(*window);
        m_platform.BringToTop(*window);
        m_readerClicked = true;
    }
}

// Starts the command and returns when its process has ended or the program is told to quit. The
// child's exit status is read but not passed on.
bool TForm1::ExecAndWait(const std::string& cmdLine, int16_t) {
    // Stays at or below zero when the platform handled the command without a child, as with the
    // built-in text viewer. The wait is then skipped and the menu returns at once.
    pid_t pid = -1;
    if (!m_platform.StartProcess(cmdLine, pid)) {
        if (m_menu) m_menu->show();
        return false;
    }
    setEnabled(true);
    if (m_menu) m_menu->hide();
    setEnabled(false);
    m_readerClicked = false;
    if (pid > 0) {
        // Wait in an event loop that the child's end wakes: paint and timers go on.
        QEventLoop loop;
        bool ended = false;
        // With WNOHANG a result of 0 means the child still runs. The pid means it has ended, and
        // -1 that there is nothing to wait for; both end the loop, so a child collected elsewhere
        // cannot hold it forever. The flag keeps a late wake from calling waitpid again on a pid
        // already given up.
        auto reap = [&] {
            int status;
            if (!ended && waitpid(pid, &status, WNOHANG) != 0) {
                ended = true;
                loop.exit(0);
            }
        };
        std::unique_ptr<QSocketNotifier> notifier;
        const int pidfd = PidfdOpen(pid);
        if (pidfd >= 0) {
            notifier = std::make_unique<QSocketNotifier>(pidfd, QSocketNotifier::Read);
            // Naming the loop as context ties the connection to its lifetime, as the lambda refers
            // to locals of this call.
            connect(notifier.get(), &QSocketNotifier::activated, &loop, reap);
        }
        // Without a pidfd the poll is the only wake; with one it only keeps the reader window.
        QTimer poll;
        poll.setInterval(pidfd >= 0 ? 100 : 20);
        connect(&poll, &QTimer::timeout, &loop, [&] {
            KeepReaderWindow();
            reap();
        });
        poll.start();
        // A short-lived child may be gone already, so it is checked once before the loop starts.
        reap();
        // An exit() called before exec() has no effect, so entering the loop after an early end
        // could wait for a wake that no longer comes.
        const int rc = ended ? 0 : loop.exec();
        // The notifier has to go before the close, or it would watch a descriptor number that is
        // closed or already reused.
        notifier.reset();
        if (pidfd >= 0) ::close(pidfd);
        if (!ended) {
            // A quit came while waiting: the program ends now, the installer runs on.
            installer::Detach(pid);
            // The code is kept for QuitCode() and handed to the application again, so the outer
            // loop ends with it too. The menu stays hidden on this path.
            m_quitCode = rc;
            QCoreApplication::exit(rc);
            return true;
        }
    }
    // The pointer is tested again because the menu may have been destroyed while the nested loop
    // ran.
    if (m_menu) m_menu->show();
    return true;
}

std::string TForm1::ShellFindExecutable(std::string_view fileName, std::string_view defaultDir) {
    // The setup:: qualifier is needed: inside the class the member's own name hides the free
    // function.
    return setup::ShellFindExecutable(m_platform, fileName, defaultDir);
}

void TForm1::WMEndSession() {
    WriteRunOnce(m_registry, installer::ProgramPath());
}

// ---- Picture buttons ------------------------------------------------------

GlyphButton::GlyphButton(const QString& label, bool glyphLeft, QWidget* parent)
    : QAbstractButton(parent), m_glyphLeft(glyphLeft) {
    setFocusPolicy(Qt::StrongFocus);
    // The label exists only as pixels and the button's text stays empty, so assistive tools get
    // the name from here.
    setAccessibleName(label);
    // Normal, disabled, pressed, held.
    const QColor faces[4] = {QColor(0, 60, 160), QColor(150, 150, 150), QColor(0, 30, 110),
                             QColor(0, 90, 200)};
    // The index is the state number paintEvent uses, so the order of the faces must not change on
    // one side only.
    for (int i = 0; i < 4; ++i) {
        QPixmap pm(230, 30);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(faces[i]);
        p.drawRoundedRect(QRectF(1, 1, 228, 28), 6, 6);
        QFont f("Sans Serif");
        f.setBold(true);
        f.setPixelSize(14);
        p.setFont(f);
        p.setPen(i == 1 ? QColor(220, 220, 220) : Qt::white);
        // The pressed face (i = 2) has its text one pixel further right and down, at 13,1 instead
        // of 12,0, so the button seems to sink.
        p.drawText(QRect(i == 2 ? 13 : 12, i == 2 ? 1 : 0, 210, 30), Qt::AlignLeft | Qt::AlignVCenter, label);
        m_glyphs[static_cast<size_t>(i)] = pm;
    }
}

void GlyphButton::keyPressEvent(QKeyEvent* event) {
    // Return and Enter press the focused item as Space does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier, which is masked out. With Ctrl, Alt or Shift
    // held the key goes to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void GlyphButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The first match wins: a disabled button shows face 1 even if checked, and a pressed one
    // shows 2 before 3.
    size_t state = !isEnabled() ? 1 : isDown() ? 2 : isChecked() ? 3 : 0;
    const QPixmap& glyph = m_glyphs[state];
    // The glyph sits left of the (empty) caption or on top of it.
    const int x = m_glyphLeft ? 0 : (width() - glyph.width()) / 2;
    // The face is 230 x 30 and the menu's buttons are 229 x 29. (29 - 30) / 2 truncates to 0, so
    // the face starts at the corner and loses its last row and column.
    p.drawPixmap(x, (height() - glyph.height()) / 2, glyph);
    if (hasFocus()) {
        p.setPen(QPen(QColor(255, 255, 255), 1, Qt::DotLine));
        p.drawRoundedRect(QRectF(3.5, 3.5, width() - 7, height() - 7), 4, 4);
    }
}

// ---- Warning dialogs ------------------------------------------------------

TDlgWarning::TDlgWarning(const char* caption, int width, int height, int buttonTop) {
    setWindowTitle(caption);
    // The menu stays on top as well, so without that flag a warning could open beneath it.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(width, height);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    m_btnCont = new QPushButton("Continue Installation (Not Recommended)", this);
    m_btnCont->setGeometry(64, buttonTop, 273, 33);
    m_btnQuit = new QPushButton("&Quit Installation", this);
    m_btnQuit->setGeometry(368, buttonTop, 121, 33);
    // Enter quits by default; continuing takes a deliberate choice.
    m_btnQuit->setDefault(true);
    setTabOrder(m_btnQuit, m_btnCont);
    // These numbers are what exec() returns and what ShowWarning1 and ShowWarning2 pass to
    // SetupMenu: 1 goes on, 2 quits.
    connect(m_btnCont, &QPushButton::clicked, this, [this] { done(1); });
    connect(m_btnQuit, &QPushButton::clicked, this, [this] { done(2); });
}

void TDlgWarning::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Set at each show, since a dialog shown again would otherwise keep the focus where it was
    // last left.
    m_btnQuit->setFocus();
}

QLabel* TDlgWarning::AddLabel(const QString& text, int left, int top) {
    auto* label = new QLabel(text, this);
    label->move(left, top);
    // The label needs its real size before it is measured. At left 16 and 560 wide its right edge
    // is 575, so a form 556 wide grows to 575 + 16 = 591. The height never changes.
    label->adjustSize();
    // Where the machine's font is wider than the form was drawn for, the
    // form grows so that no line is cut.
    if (label->geometry().right() + 16 > width()) setFixedWidth(label->geometry().right() + 16);
    return label;
}

TDlgWarning1::TDlgWarning1(installer::Platform& platform, const installer::Registry& registry)
    : TDlgWarning("Information", 553, 194, 152), m_platform(platform), m_registry(registry) {
    AddLabel("The Microsoft (R) .NET 1.1 Framework was not found on this PC.", 16, 16);
    AddLabel("It is required by some parts of this installation (e.g. Quellis.exe).", 16, 48);
    AddLabel("Please quit this installation and either ", 16, 64);
    AddLabel("- install the Framework from the directory \"dotNet_framework1.1\" on the Tarvo-CD  or", 16,
             80);
    AddLabel("- download the .Net Framework Redistributable Package from", 16, 96);
    m_link = AddLabel(kDotNetDownloadUrl, 96, 120);
    QPalette pal = m_link->palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Link));
    m_link->setPalette(pal);
    m_link->setCursor(Qt::PointingHandCursor);
    // QLabel has no click signal, so the dialog watches the label's events itself.
    m_link->installEventFilter(this);
}

// The type test has to come before the cast, which is valid for mouse events only. Returning true
// ends the event here; others go on as usual.
bool TDlgWarning1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_link && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        lblMicrosoftLinkClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TDlgWarning1::lblMicrosoftLinkClick() {
    // The visible text is itself the address to open, so changing the label changes the target.
    OpenUrlInBrowser(m_registry, m_platform, m_link->text().toStdString());
}

TDlgWarning2::TDlgWarning2() : TDlgWarning("Attention", 556, 140, 100) {
    AddLabel("Attention:", 16, 8);
    AddLabel(
        "If you continue with the installation, please be aware that some Tarvo programs (e.g. Quellis.exe) "
        "will not work",
        16, 32);
    AddLabel(
        "and may produce cryptic error messages, as long as the Microsoft (R) .NET Framework is not present.",
        16, 48);
}

// ---- Setup menu -----------------------------------------------------------

TForm2::TForm2(installer::Platform& platform, const installer::Registry& registry, TForm1& backdrop,
               std::string appDir)
    : m_backdrop(backdrop), m_logic(platform, registry, *this, std::move(appDir)) {
    setWindowTitle(kMenuCaption);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setFixedSize(630, 439);
    // A click on the bare background gives the form the focus, which keyPressEvent requires while
    // a button has it. Tab skips the form.
    setFocusPolicy(Qt::ClickFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 197));
    setPalette(pal);
    setAutoFillBackground(true);
    // Made before the buttons, as later siblings lie above earlier ones; created last it would
    // cover them.
    auto* i10 = new QLabel(this);
    i10->setPixmap(MenuBackground());
    i10->setGeometry(0, 0, 643, 441);
    i10->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Runs parallel to kButtons, so BB4 at index 0 calls I4Click. The null entry belongs to BB5,
    // the exit button, which closes the form and reaches I5Click through closeEvent.
    void (SetupMenu::*handlers[6])() = {&SetupMenu::I4Click, &SetupMenu::I2Click, &SetupMenu::I3Click,
                                        &SetupMenu::I6Click, &SetupMenu::I7Click, nullptr};
    for (size_t i = 0; i < 6; ++i) {
        const ButtonRow& row = kButtons[i];
        auto* b = new GlyphButton(row.label, i == 0, this);
        b->setObjectName(row.name);
        b->setGeometry(352, row.top, 229, 29);
        b->setToolTip(row.hint);
        if (handlers[i])
            connect(b, &QAbstractButton::clicked, this, [this, h = handlers[i]] { (m_logic.*h)(); });
        else
            connect(b, &QAbstractButton::clicked, this, [this] { close(); });
        // Links each button to the one before it, which must already be stored; the first has
        // none.
        if (i > 0) setTabOrder(m_buttons[i - 1], b);
        m_buttons[i] = b;
    }
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TForm2::Create() {
    // The style applies to the whole program, and QApplication takes ownership of it.
    QApplication::setStyle(new HintPauseStyle);
    return m_logic.FormCreate();
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    // Only keys pressed while the form itself holds the focus; keys a
    // button leaves unused come here too and do not count.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && focus != this) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The caption goes in and is read back, so whatever FormKeyDown leaves in it becomes the new
    // title.
    std::string caption = windowTitle().toStdString();
    m_logic.FormKeyDown(event->key(), caption);
    setWindowTitle(Text(caption));
}

void TForm2::closeEvent(QCloseEvent* event) {
    // The exit button and the title bar's close button both arrive here, so I5Click runs on either
    // way out.
    m_logic.I5Click();
    event->accept();
    // Needed because the backdrop is still open and would keep the program running without its
    // menu.
    QCoreApplication::quit();
}

bool TForm2::ExecAndWait(const std::string& cmdLine, int16_t visibility) {
    return m_backdrop.ExecAndWait(cmdLine, visibility);
}

std::string TForm2::ShellFindExecutable(std::string_view fileName, std::string_view defaultDir) {
    return m_backdrop.ShellFindExecutable(fileName, defaultDir);
}

int TForm2::ShowWarning1() {
    // Without a dialog, whether never set or already destroyed, the answer is the one for
    // quitting.
    return m_dlg1 ? m_dlg1->exec() : 2;
}

int TForm2::ShowWarning2() {
    return m_dlg2 ? m_dlg2->exec() : 2;
}

} // namespace setup
