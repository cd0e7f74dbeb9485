// The launcher's windows on Qt: the backdrop (TForm1), the setup menu
// (TForm2) and the two .NET warnings (TDlgWarning1, TDlgWarning2).
#pragma once

#include "launcher.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>

class QPushButton;

namespace setup {

// The two forms refer to each other: the backdrop shows and hides the menu, the menu runs its
// commands through the backdrop.
class TForm2;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    TForm1(installer::Platform& platform, const installer::Registry& registry);
    // The backdrop does not own the menu. If this comes after the first paint, the menu waits for
    // the next one.
    void SetMenu(TForm2* menu) { m_menu = menu; }

    // True means that the command was started, not that it succeeded. Events are handled during
    // the call, so other slots can run before it returns.
    bool ExecAndWait(const std::string& cmdLine, int16_t visibility);
    std::string ShellFindExecutable(std::string_view fileName, std::string_view defaultDir);
    void WMEndSession();
    void Timer1Timer();

    // True until a paint has opened the menu.
    bool MenuPending() const { return m_menuPending; }
    // The exit code of a quit that came while an installer ran, or -1.
    int QuitCode() const { return m_quitCode; }
    QLabel* Image1() const { return m_image1; }
    QLabel* Image2() const { return m_image2; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void KeepReaderWindow();

    // Both references are kept for the window's whole life, so their objects must outlive it.
    installer::Platform& m_platform;
    const installer::Registry& m_registry;
    // Turns null by itself when the menu is destroyed, hence the tests before each use.
    QPointer<TForm2> m_menu;
    QLabel* m_image1;
    QLabel* m_image2;
    QTimer m_timer1;
    bool m_menuPending = true;
    // Belongs to one installer run; ExecAndWait clears it before waiting.
    bool m_readerClicked = false;
    int m_quitCode = -1;
};

// A picture button: a glyph of four states (normal, disabled, pressed, held).
class GlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    GlyphButton(const QString& label, bool glyphLeft, QWidget* parent);
    const std::array<QPixmap, 4>& Glyphs() const { return m_glyphs; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::array<QPixmap, 4> m_glyphs;
    bool m_glyphLeft;
};

// Common frame of the two warnings. The protected constructor leaves creation to the derived
// classes, which add their text with AddLabel.
class TDlgWarning : public QDialog {
    Q_OBJECT
public:
    QPushButton* BtnCont() const { return m_btnCont; }
    QPushButton* BtnQuit() const { return m_btnQuit; }
    // Esc and the title bar's close button end up here. QDialog's own version would return 0,
    // which neither button gives; this way they count as Quit.
    void reject() override { done(2); }

protected:
    TDlgWarning(const char* caption, int width, int height, int buttonTop);
    void showEvent(QShowEvent* event) override;
    QLabel* AddLabel(const QString& text, int left, int top);

private:
    QPushButton* m_btnCont;
    QPushButton* m_btnQuit;
};

class TDlgWarning1 : public TDlgWarning {
    Q_OBJECT
public:
    TDlgWarning1(installer::Platform& platform, const installer::Registry& registry);
    QLabel* LblMicrosoftLink() const { return m_link; }
    void lblMicrosoftLinkClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    installer::Platform& m_platform;
    const installer::Registry& m_registry;
    QLabel* m_link;
};

class TDlgWarning2 : public TDlgWarning {
    Q_OBJECT
public:
    TDlgWarning2();
};

// MenuHost is a private base: SetupMenu gets it as *this from the constructor, while other callers
// cannot use the form as a host.
class TForm2 : public QWidget, private MenuHost {
    Q_OBJECT
public:
    TForm2(installer::Platform& platform, const installer::Registry& registry, TForm1& backdrop,
           std::string appDir);
    // The dialogs remain the caller's. Set them before Create(), because a missing one answers 2.
    void SetDialogs(TDlgWarning1* first, TDlgWarning2* second) {
        m_dlg1 = first;
        m_dlg2 = second;
    }
    // FormCreate; false when the launcher must end.
    bool Create();
    SetupMenu& Logic() { return m_logic; }
    // BB4, BB2, BB3, BB6, BB7, BB5 in tab order.
    const std::array<GlyphButton*, 6>& Buttons() const { return m_buttons; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool ExecAndWait(const std::string& cmdLine, int16_t visibility) override;
    std::string ShellFindExecutable(std::string_view fileName, std::string_view defaultDir) override;
    int ShowWarning1() override;
    int ShowWarning2() override;

    TForm1& m_backdrop;
    SetupMenu m_logic;
    // The buttons are children of the form, which deletes them; these pointers only give access.
    std::array<GlyphButton*, 6> m_buttons{};
    QPointer<TDlgWarning1> m_dlg1;
    QPointer<TDlgWarning2> m_dlg2;
};

// Our own artwork.
QPixmap TitlePicture();   // 517 x 59
// As with the other two pictures, the QApplication must exist before the call, since QPixmap
// depends on it.
QPixmap VersionPicture(); // 165 x 39
QPixmap MenuBackground(); // 640 x 440

} // namespace setup
