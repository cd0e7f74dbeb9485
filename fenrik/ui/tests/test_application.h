// The one application a window test program needs, made by whichever of
// its tests comes first.
#pragma once

#include <QApplication>

namespace fenrik {

inline void EnsureApplication() {
    static int argc = 1;
    static char name[] = "fenrik_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

} // namespace fenrik
