// The one application a window test program needs, made by whichever of
// its tests comes first.
#pragma once

#include "configuration.h"

#include <QApplication>

namespace fenrik {

inline void EnsureApplication() {
    static int argc = 1;
    static char name[] = "fenrik_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// The application and a configuration of defaults with `channels`
// channels; its first display window, which the test fills in.
inline DisplayWindow& FreshWindowConfiguration(int32_t channels) {
    EnsureApplication();
    GConfiguration = TConfiguration();
    GConfiguration.SetDefaults();
    GConfiguration.SetChannelCount(channels);
    return GConfiguration.DisplayWindows[0];
}

} // namespace fenrik
