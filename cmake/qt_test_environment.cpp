// Linked into every test that opens windows: before main, the process gets
// the platform, fonts, locale and style the tests were written against, so
// that neither the desktop it is started from nor the fonts installed on the
// machine change what a window shows or measures. Programs the tests start
// inherit the same.
#include <cstdlib>
#include <initializer_list>

namespace {

struct QtTestEnvironment {
    QtTestEnvironment() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("FONTCONFIG_FILE", TARVO_TEST_FONTS, 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("QT_STYLE_OVERRIDE", "Fusion", 1);
        // A desktop's theme plug-in brings its own fonts, palette and style;
        // scale factors change every geometry.
        for (const char* name :
             {"LANGUAGE", "QT_QPA_PLATFORMTHEME", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
              "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI",
              "QT_USE_PHYSICAL_DPI", "QT_SCALE_FACTOR_ROUNDING_POLICY"})
            unsetenv(name);
    }
};

const QtTestEnvironment environment;

} // namespace
