// The launcher's windows under the offscreen platform, with a fake
// platform and the stand-in installer.
#include "fake_platform.h"
#include "forms.h"
#include "qt_platform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>

namespace setup {
namespace {

namespace fs = std::filesystem;
using installer::Hive;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `step` from the event loop every 10 ms until it returns true.
void WhileWaiting(std::function<bool()> step) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (step()) timer->deleteLater();
    });
    timer->start();
}

class Launcher : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "setup_ui_tests";
        static char* argv[] = {name, nullptr};
        if (!qApp) new QApplication(argc, argv);
    }
    void SetUp() override {
        char tmpl[] = "/tmp/tarvo-setup-ui-XXXXXX";
        root = mkdtemp(tmpl);
        cd = root / "my cd"; // paths with blanks
        fs::create_directories(root / "fake");
        setenv("TARVOSETUP_FAKE_DIR", (root / "fake").c_str(), 1);
        platform.groups = {"Administrators"};
        registry = installer::Registry(root / "machine");
    }
    void TearDown() override {
        Release();
        form2.reset();
        form1.reset();
        dlg1.reset();
        dlg2.reset();
        fs::remove_all(root);
    }
    void Release() { std::ofstream(root / "fake" / "release") << ""; }
    std::string Started() { return Read(root / "fake" / "started"); }
    void Installer(const char* name) {
        fs::create_directories(cd / "Setup");
        fs::copy_file(FAKE_INSTALLER, cd / "Setup" / name);
    }
    void DotNet() {
        registry.OpenKey(Hive::LocalMachine, kDotNetPolicyKey, true)->WriteString("4322", "1");
        registry.OpenKey(Hive::LocalMachine, kDotNetSetupKey, true)->WriteString("Install", "1");
    }
    void Open(installer::Platform& p) {
        form1 = std::make_unique<TForm1>(p, registry);
        form2 = std::make_unique<TForm2>(p, registry, *form1, cd.string() + "/");
        form1->SetMenu(form2.get());
        ASSERT_TRUE(form2->Create());
        dlg1 = std::make_unique<TDlgWarning1>(p, registry);
        dlg2 = std::make_unique<TDlgWarning2>();
        form2->SetDialogs(dlg1.get(), dlg2.get());
        form1->resize(800, 600);
        form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
        QTRY_VERIFY(form2->isVisible());
    }
    GlyphButton* Button(const char* name) { return form2->findChild<GlyphButton*>(name); }

    fs::path root, cd;
    installer::FakePlatform platform;
    installer::Registry registry{"/nonexistent"};
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TDlgWarning1> dlg1;
    std::unique_ptr<TDlgWarning2> dlg2;
};

TEST_F(Launcher, BackdropPaintsItsBandsAtAnyHeight) {
    TForm1 backdrop(platform, registry);
    backdrop.resize(800, 1000);
    QImage image = backdrop.grab().toImage();
    ASSERT_EQ(image.height(), 1000);
    auto blue = [&](int row) { return QColor(image.pixel(700, row)); };
    for (int row : {0, 19})
        EXPECT_EQ(blue(row), QColor(0, 0, 230)) << row;
    for (int row : {20, 39})
        EXPECT_EQ(blue(row), QColor(0, 0, 226)) << row;
    EXPECT_EQ(blue(999), QColor(0, 0, 34));
    backdrop.resize(800, 30);
    image = backdrop.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(700, 0)), QColor(0, 0, 230));
    EXPECT_EQ(QColor(image.pixel(700, 29)), QColor(0, 0, 230 - 4 * 29));
    EXPECT_FALSE(backdrop.isEnabled());
    EXPECT_EQ(backdrop.Image1()->geometry(), QRect(32, 32, 517, 59));
    EXPECT_EQ(backdrop.Image2()->geometry(), QRect(20, 100, 165, 39));
}

TEST_F(Launcher, MenuShowsAtTheFirstPaintWithItsButtonsInTabOrder) {
    Open(platform);
    EXPECT_FALSE(form1->MenuPending());
    EXPECT_EQ(form2->windowTitle(), " Setup");
    EXPECT_EQ(form2->size(), QSize(630, 439));
    EXPECT_TRUE(form2->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form2->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    const char* order[] = {"BB4", "BB2", "BB3", "BB6", "BB7", "BB5"};
    QWidget* w = Button("BB4");
    for (const char* name : order) {
        ASSERT_TRUE(w);
        EXPECT_EQ(w->objectName(), name);
        EXPECT_EQ(w->x(), 352);
        EXPECT_EQ(w->size(), QSize(229, 29));
        w = w->nextInFocusChain();
        while (w && !qobject_cast<GlyphButton*>(w) && w != form2.get())
            w = w->nextInFocusChain();
    }
    EXPECT_EQ(Button("BB2")->toolTip(), "Click to install Tarvo-Driver and Orvel");
    EXPECT_EQ(Button("BB2")->y(), 67);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 200);
    const auto& glyphs = Button("BB5")->Glyphs();
    EXPECT_EQ(glyphs[0].size(), QSize(230, 30));
    EXPECT_NE(glyphs[0].toImage(), glyphs[1].toImage());
}

TEST_F(Launcher, MenuHidesExactlyWhileTheInstallerRuns) {
    Installer("TarvoDeveloperSetup.exe");
    const auto keeper = platform.AddWindow(kInstallerWindowTitle);
    const auto reader = platform.AddWindow(kReaderSetupWindowTitle);
    Open(platform);
    bool hiddenWhileRunning = false;
    auto begin = std::chrono::steady_clock::now();
    WhileWaiting([&] {
        if (Started().empty()) return false;
        hiddenWhileRunning = !form2->isVisible() && !form1->isEnabled();
        if (std::chrono::steady_clock::now() - begin < std::chrono::milliseconds(1200)) return false;
        Release();
        return true;
    });
    QTest::mouseClick(Button("BB3"), Qt::LeftButton);
    EXPECT_TRUE(hiddenWhileRunning);
    EXPECT_TRUE(form2->isVisible());
    EXPECT_EQ(Started(), "TarvoDeveloperSetup.exe\n");
    ASSERT_FALSE(platform.started.empty());
    EXPECT_EQ(platform.started.back(), "\"" + cd.string() + "/Setup/TarvoDeveloperSetup.exe\"");
    const std::string raise = "raise " + std::to_string(keeper), click = "click " + std::to_string(reader);
    EXPECT_GE(std::count(platform.windowActions.begin(), platform.windowActions.end(), raise), 2);
    EXPECT_EQ(std::count(platform.windowActions.begin(), platform.windowActions.end(), click), 1);
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(Launcher, WithoutSetupFolderTheMenuStaysAndSaysWhy) {
    DotNet();
    Open(platform);
    QTest::mouseClick(Button("BB2"), Qt::LeftButton);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              "There was a problem with " + cd.string() + "/Setup/FileDriverWasNotFound.exe");
    EXPECT_EQ(platform.boxes[0].flags, 0x1030u);
    EXPECT_TRUE(form2->isVisible());
}

// The focused item answers Return and Enter as it answers Space and a click.
TEST_F(Launcher, TheFocusedItemAnswersReturnAsSpace) {
    DotNet();
    Open(platform);
    form2->activateWindow();
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        Button("BB2")->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), Button("BB2"));
        const size_t before = platform.boxes.size();
        QTest::keyClick(Button("BB2"), key);
        ASSERT_EQ(platform.boxes.size(), before + 1) << key;
        EXPECT_EQ(platform.boxes.back().text,
                  "There was a problem with " + cd.string() + "/Setup/FileDriverWasNotFound.exe");
    }
}

TEST_F(Launcher, AQuitWhileWaitingEndsTheWaitAtOnce) {
    Installer("TarvoDriverSetup.exe");
    DotNet();
    Open(platform);
    WhileWaiting([&] {
        if (Started().empty()) return false;
        QCoreApplication::exit(3);
        return true;
    });
    form2->Logic().I2Click();
    EXPECT_EQ(form1->QuitCode(), 3);
    EXPECT_FALSE(form2->isVisible());
    // Event loops refuse to run after a quit until the application loop has run once more.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Answers the warning dialog that is open with `act`, then the next ones in turn.
void Answer(std::vector<std::function<void(QDialog*)>> acts, std::vector<bool>* quitHadFocus) {
    auto pending = std::make_shared<std::vector<std::function<void(QDialog*)>>>(std::move(acts));
    WhileWaiting([pending, quitHadFocus] {
        auto* dlg = qobject_cast<TDlgWarning*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible()) return pending->empty();
        quitHadFocus->push_back(QApplication::focusWidget() == dlg->BtnQuit());
        auto act = pending->front();
        pending->erase(pending->begin());
        act(dlg);
        return pending->empty();
    });
}

TEST_F(Launcher, WarningsStopTheDriverInstallerUnlessContinuedTwice) {
    Installer("TarvoDriverSetup.exe");
    Release(); // the installer ends at once
    Open(platform);
    using Act = std::function<void(QDialog*)>;
    Act enter = [](QDialog* d) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
    Act esc = [](QDialog* d) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); };
    Act closeBox = [](QDialog* d) { d->close(); };
    Act cont = [](QDialog* d) { static_cast<TDlgWarning*>(d)->BtnCont()->click(); };
    std::vector<bool> focus;
    for (const Act& stop : {enter, esc, closeBox}) {
        Answer({stop}, &focus);
        form2->Logic().I2Click();
    }
    Answer({cont, esc}, &focus);
    form2->Logic().I2Click();
    EXPECT_TRUE(platform.started.empty());
    EXPECT_EQ(dlg2->windowTitle(), "Attention");
    Answer({cont, cont}, &focus);
    form2->Logic().I2Click();
    ASSERT_EQ(platform.started.size(), 1u);
    EXPECT_EQ(focus, std::vector<bool>(7, true));
    EXPECT_EQ(dlg1->windowTitle(), "Information");
    EXPECT_EQ(dlg1->height(), 194);
    EXPECT_GE(dlg1->width(), 553);
}

TEST_F(Launcher, TheLinkStartsTheRegisteredBrowserAtEveryClick) {
    Open(platform);
    registry.OpenKey(Hive::ClassesRoot, "htmlfile\\shell\\open\\command", true)
        ->WriteString("@", "\"/usr/bin/browser\" %1");
    QLabel* link = dlg1->LblMicrosoftLink();
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(link, Qt::LeftButton);
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(platform.openedPrograms.size(), 2u);
    EXPECT_EQ(platform.openedPrograms[0].first, "/usr/bin/browser");
    EXPECT_EQ(platform.openedPrograms[0].second, link->text().toStdString());
    registry.OpenKey(Hive::ClassesRoot, "htmlfile\\shell\\open\\command", true)
        ->WriteString("@", "/usr/bin/browser %1");
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(platform.openedPrograms.size(), 2u);
}

TEST_F(Launcher, KeysCountOnlyOnTheFocusedForm) {
    Open(platform);
    auto logging = [&] {
        auto key = registry.OpenKey(Hive::LocalMachine, kInstallerPolicyKey, false);
        return key ? key->ReadString("Logging").value_or("-") : std::string("no key");
    };
    auto type = [&](QWidget* target, const char* keys) {
        for (const char* k = keys; *k; ++k)
            QTest::keyClick(target, *k == '^' ? Qt::Key_Shift : Qt::Key(*k));
    };
    form2->activateWindow();
    Button("BB4")->setFocus();
    type(Button("BB4"), "QJZ");
    EXPECT_EQ(logging(), "no key");
    form2->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form2.get());
    type(form2.get(), "QQJZQ^JZ");
    EXPECT_EQ(logging(), "no key");
    type(form2.get(), "QJZ");
    EXPECT_EQ(logging(), "\"\"");
    EXPECT_EQ(form2->windowTitle(), "");
    type(form2.get(), "QJZ");
    EXPECT_EQ(logging(), "\"iwearucmpv\"");
    EXPECT_EQ(form2->windowTitle(), " Logging activated");
}

TEST_F(Launcher, ReadmeOpensOnceAndExitClosesIt) {
    fs::create_directories(cd);
    std::ofstream(cd / "readme.txt") << "Tarvo readme\n";
    QtPlatform qt;
    Open(qt);
    auto viewers = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TextViewer*>(w) && w->isVisible()) ++n;
        return n;
    };
    form2->Logic().I4Click();
    QTRY_COMPARE(viewers(), 1);
    TextViewer* viewer = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<TextViewer*>(w)) viewer = v;
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->windowTitle(), "readme.txt - Notepad");
    EXPECT_EQ(viewer->toPlainText(), "Tarvo readme\n");
    EXPECT_TRUE(viewer->isReadOnly());
    viewer->showMinimized();
    form2->Logic().I4Click();
    EXPECT_EQ(viewers(), 1);
    EXPECT_FALSE(viewer->isMinimized());
    QPointer<TextViewer> watch(viewer);
    form2->Logic().I5Click();
    QTRY_VERIFY(watch.isNull());
}

TEST_F(Launcher, LogoutRegistersTheLauncherOnce) {
    TForm1 backdrop(platform, registry);
    backdrop.WMEndSession();
    auto key = registry.OpenKey(Hive::CurrentUser, kRunOnceKey, false);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadString("TarvoSetup").value_or(""), "\"" + installer::ProgramPath() + "\"");
}

} // namespace
} // namespace setup
