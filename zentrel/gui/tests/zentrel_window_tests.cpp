// The shared window read with Zentrel's variant: caption, untitled source,
// the popups Zentrel has and has not, and its picture.
#include "frame_globals.h"
#include "gui_texts.h"
#include "ide_globals.h"
#include "main_frame_window.h"
#include "orvel_view.h"
#include "zentrel_startup.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ZentrelWindow : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zentrel_window_XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("XDG_CONFIG_HOME", (dir / "home").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (dir / "etc").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char arg0[] = "zentrel_window_tests";
        static char* argv[] = {arg0, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        SetMessageHook([this](const QString& text, MessageKind, bool) {
            boxes.push_back(text);
            return true;
        });
        std::string usage;
        ASSERT_TRUE(InitializeZentrel(ParseZentrelCommandLine({}), usage));
        g_DeviceNumber = 0;
    }
    void TearDown() override {
        SetMessageHook({});
        app.reset();
        SetIdeVariant(IdeVariant{});
        fs::remove_all(dir);
    }
    // The visible top-level popups, without access-key marks.
    static QStringList Popups(QMainWindow& w) {
        QStringList names;
        for (QAction* a : w.menuBar()->actions())
            if (a->isVisible()) names << a->text().remove('&');
        return names;
    }
    // Shown in a popup of the menu bar that is shown itself.
    static bool InVisibleMenu(QAction* a) {
        if (!a->isVisible()) return false;
        for (QObject* o : a->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o); m && m->menuAction()->isVisible()) return true;
        return false;
    }
    static QAction* Find(QMainWindow& w, const QString& text) {
        for (QAction* a : w.findChildren<QAction*>())
            if (a->text().remove('&') == text) return a;
        return nullptr;
    }
    fs::path dir;
    std::unique_ptr<QApplication> app;
    std::vector<QString> boxes;
};

TEST_F(ZentrelWindow, CaptionMenusAndPicture) {
    EXPECT_EQ(g_ProcessorCode, kMiboProcessorCode);
    auto frame = std::make_unique<COrvelMainFrame>();
    frame->resize(1000, 700);
    frame->show();
    frame->NewDocument();
    QApplication::processEvents();
    EXPECT_TRUE(frame->windowTitle().startsWith("Zentrel")) << frame->windowTitle().toStdString();
    ASSERT_NE(frame->GetActiveSourceView(), nullptr);

    const QStringList popups = Popups(*frame);
    EXPECT_FALSE(popups.contains("Debug")) << popups.join(',').toStdString();
    EXPECT_FALSE(popups.contains("Device")) << popups.join(',').toStdString();
    EXPECT_TRUE(popups.contains("Build"));
    for (const char* gone :
         {"Show Resources", "Trace Setup...", "Connect...", "Clear Data...", "Clear Process..."}) {
        QAction* a = Find(*frame, gone);
        ASSERT_NE(a, nullptr) << gone;
        EXPECT_FALSE(InVisibleMenu(a)) << gone;
    }
    QAction* about = Find(*frame, "About Zentrel...");
    EXPECT_NE(about, nullptr);
    // Make Lib File stays grey; Boot, Start and Stop remain on the toolbar and keys.
    for (QAction* menu : frame->menuBar()->actions())
        if (menu->menu()) emit menu->menu()->aboutToShow();
    QAction* makeLib = Find(*frame, "Make Lib File");
    ASSERT_NE(makeLib, nullptr);
    EXPECT_FALSE(makeLib->isEnabled());
    EXPECT_TRUE(Find(*frame, "Make Bin File")->isEnabled());
    QAction* boot = Find(*frame, "Boot");
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F5));
    EXPECT_FALSE(boot->associatedObjects().isEmpty());

    if (const char* shots = std::getenv("TARVO_GUI_SCREENSHOT_DIR"))
        frame->grab().toImage().save(QString::fromLocal8Bit(shots) + "/zentrel.png");
    EXPECT_TRUE(boxes.empty());
}

} // namespace
