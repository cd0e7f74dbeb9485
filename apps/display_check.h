// Whether a program's window can open at all: without a display Qt would
// abort the program, so the programs say so themselves and exit 1.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

// Why a window cannot open, in parentheses ("(DISPLAY is not set)"), or empty
// when the environment names a display (X11, Wayland) or a Qt platform of its
// own (offscreen). A local X display that nobody serves counts as none: Qt
// would abort there too.
inline std::string DisplayProblem(bool english = true) {
    if (const char* v = std::getenv("QT_QPA_PLATFORM"); v && *v) return {};
    if (const char* v = std::getenv("WAYLAND_DISPLAY"); v && *v) return {};
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return english ? "(DISPLAY is not set)" : "(DISPLAY ist nicht gesetzt)";
    // ":N", ":N.S" or "unix:N": the server's socket, abstract or in /tmp.
    std::string_view d = display;
    if (d.starts_with("unix:")) d.remove_prefix(4);
    if (!d.starts_with(':')) return {}; // a remote display: Qt finds out
    d.remove_prefix(1);
    const size_t digits = d.find_first_not_of("0123456789");
    const std::string number(d.substr(0, digits));
    if (number.empty() || (digits != std::string_view::npos && d[digits] != '.')) return {};
    // Looked up among the listening sockets rather than connected to: a
    // connection that closes again makes a server without other clients reset,
    // and the window's own connection could then fail.
    const std::string path = "/tmp/.X11-unix/X" + number;
    std::ifstream sockets("/proc/net/unix");
    if (!sockets) return {};
    for (std::string line; std::getline(sockets, line);)
        if (line.ends_with(" " + path) || line.ends_with(" @" + path)) return {};
    return (english ? "(no X server serves the display " : "(kein X-Server bedient den Bildschirm ") +
           std::string(display) + ")";
}

inline bool HaveDisplay() {
    return DisplayProblem().empty();
}

// "PROGRAM: no display to open the window on (DISPLAY is not set)" and what
// to do instead, on stderr, in the program's language; returns the exit code 1.
inline int NoDisplayExit(const char* program, const std::string& instead = {}, bool english = true) {
    std::fprintf(stderr,
                 english ? "%s: no display to open the window on %s%s\n"
                         : "%s: kein Bildschirm, auf dem sich das Fenster \xC3\xB6"
                           "ffnen kann %s%s\n",
                 program, DisplayProblem(english).c_str(), instead.c_str());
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
