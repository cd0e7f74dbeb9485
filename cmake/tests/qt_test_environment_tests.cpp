// A window test started from a desktop of another language, style, theme
// and fonts sees the platform, locale, style and fonts the tests were
// written against. The test starts itself once more with such a desktop's
// variables and reads what its windows got.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLocale>
#include <QStyle>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// What the second run prints: one fact a line.
std::string Facts() {
    static int argc = 1;
    static char name[] = "qt_test_environment_tests";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QStringList families = QFontDatabase::families();
    families.sort();
    return "platform " + QGuiApplication::platformName().toStdString() + "\nstyle " +
           QApplication::style()->name().toStdString() + "\nlocale " + QLocale().name().toStdString() +
           "\nsans " + QFontInfo(QFont("Sans Serif")).family().toStdString() + "\nmono " +
           QFontInfo(QFont("Monospace")).family().toStdString() + "\nfamilies " +
           families.join(',').toStdString() + "\n";
}

} // namespace

TEST(QtTestEnvironment, TheDesktopsSettingsDoNotReachTheWindows) {
    if (std::getenv("TARVO_PRINT_QT_FACTS")) {
        std::fputs(Facts().c_str(), stdout);
        return;
    }
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tarvo-qt-environment-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // A desktop's fonts: every generic name a serif font.
    {
        std::ofstream conf(dir / "fonts.conf");
        conf << "<?xml version=\"1.0\"?>\n<fontconfig>\n<include>/etc/fonts/fonts.conf</include>\n";
        for (const char* generic : {"sans-serif", "monospace"})
            conf << "<match target=\"pattern\"><test name=\"family\"><string>" << generic
                 << "</string></test><edit name=\"family\" mode=\"prepend\" binding=\"strong\">"
                    "<string>DejaVu Serif</string></edit></match>\n";
        conf << "</fontconfig>\n";
    }
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command =
        "env TARVO_PRINT_QT_FACTS=1 QT_QPA_PLATFORM=xcb DISPLAY=:99 LC_ALL=de_DE.UTF-8 "
        "LANG=de_DE.UTF-8 QT_STYLE_OVERRIDE=Windows QT_QPA_PLATFORMTHEME=gtk3 "
        "QT_SCALE_FACTOR=2 FONTCONFIG_FILE=" +
        (dir / "fonts.conf").string() + " '" + self + "' --gtest_filter=QtTestEnvironment.* 2>&1";
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, p))
            out += line;
        pclose(p);
    }
    fs::remove_all(dir);
    auto fact = [&](const std::string& key) {
        const size_t at = out.find("\n" + key + " ");
        if (at == std::string::npos) return std::string("(none)");
        const size_t from = at + key.size() + 2;
        return out.substr(from, out.find('\n', from) - from);
    };
    out = "\n" + out;
    EXPECT_EQ(fact("platform"), "offscreen") << out;
    EXPECT_EQ(fact("style"), "fusion");
    EXPECT_EQ(fact("locale"), "C");
    EXPECT_EQ(fact("sans"), "DejaVu Sans");
    EXPECT_EQ(fact("mono"), "DejaVu Sans Mono");
    // Only the fonts CI installs, and the generic names fontconfig offers.
    const QStringList generic = {"Monospace", "Sans Serif", "Serif"};
    for (const QString& family : QString::fromStdString(fact("families")).split(','))
        EXPECT_TRUE(family.startsWith("DejaVu") || generic.contains(family)) << family.toStdString();
}
