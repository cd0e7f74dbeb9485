// Whether a program's window can open at all: without a display Qt would
// abort the program, so the programs say so themselves and exit 1.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// True when the environment names a display (X11, Wayland) or a Qt platform
// of its own (offscreen).
inline bool HaveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

// "PROGRAM: no display to open the window on (DISPLAY is not set)" and what
// to do instead, on stderr, in the program's language; returns the exit code 1.
inline int NoDisplayExit(const char* program, const std::string& instead = {}, bool english = true) {
    std::fprintf(stderr,
                 english ? "%s: no display to open the window on (DISPLAY is not set)%s\n"
                         : "%s: kein Bildschirm, auf dem sich das Fenster \xC3\xB6"
                           "ffnen kann (DISPLAY ist nicht gesetzt)%s\n",
                 program, instead.c_str());
    return 1;
}

// The batch builds of an IDE, for its no-display line.
inline std::string BatchBuildAdvice(const char* program, bool english) {
    const std::string p = program;
    if (!english)
        return "; ohne Fenster \xC3\xBC"
               "bersetzen: " +
               p + " /M DATEI.BAS (Bin-Datei erzeugen) oder " + p + " /L DATEI.BAS (Lib-Datei erzeugen)";
    return "; build without a window instead: " + p + " /M FILE.BAS (Make Bin File) or " + p +
           " /L FILE.BAS (Make Lib File)";
}
