// The zentrel program, the IDE of the Mibo co-processor: batch builds (/M,
// /L) run without a window; otherwise the window opens when this build has one.
// Built twice, as orvel is: zentrel starts zentrel-window for the window.
#include "command_line.h"
#include "display_check.h"
#include "ide_globals.h"
#include "startup.h"
#include "zentrel_startup.h"

#include <cstdio>
#include <string>
#include <vector>

#ifdef TARVO_HAVE_MIBO
#include "mibo/target.h"
#endif
#ifdef TARVO_HAVE_GUI
#include "ide/gui/gui_entry.h"
#include "zentrel_window.h"
#elif defined(TARVO_WINDOW_PROGRAM)
#include "window_program.h"
#endif

int main(int argc, char** argv) {
    if (PrintUsageIfAsked(argc, argv, ZentrelCommandLineUsage())) return 0;
#ifdef TARVO_HAVE_MIBO
    RegisterMiboCompiler();
#endif
    const StartupOptions options = ParseZentrelCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    std::string usage;
    if (!InitializeZentrel(options, usage)) {
        std::fprintf(stderr, "%s%s", usage.c_str(), ZentrelCommandLineUsage().c_str());
        return 2;
    }
    if (options.batch()) return RunBatchBuild(options);
#if defined(TARVO_HAVE_GUI) || defined(TARVO_WINDOW_PROGRAM)
    const auto warn = [&] {
        for (const std::string& w : options.warnings)
            std::fprintf(stderr, "zentrel: %s\n", w.c_str());
    };
    if (!HaveDisplay()) {
        warn();
        return NoDisplayExit("zentrel", BatchBuildAdvice("zentrel", g_LanguageEnglish != 0),
                             g_LanguageEnglish != 0);
    }
#ifdef TARVO_HAVE_GUI
    warn();
    InstallZentrelWindow();
    return RunOrvelGui(argc, argv, options);
#else
    // The window program warns itself.
    return RunWindowProgram("zentrel", TARVO_WINDOW_PROGRAM, argv, g_LanguageEnglish != 0);
#endif
#else
    return NoWindowExit("zentrel");
#endif
}
