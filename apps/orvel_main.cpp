// The orvel program: batch builds (/M, /L) run without a window; otherwise
// the window opens when this build has one. Built twice: orvel itself, which
// links no window library and starts orvel-window for the window, and
// orvel-window, the whole program (TARVO_HAVE_GUI).
#include "build_commands.h"
#include "command_line.h"
#include "display_check.h"
#include "ide_globals.h"
#include "source_document.h"
#include "startup.h"

#include <cstdio>
#include <string>
#include <vector>

#ifdef TARVO_HAVE_SHARC
#include "sharc/target.h"
#endif
#ifdef TARVO_HAVE_TIGER
#include "tiger/target.h"
#endif
#ifdef TARVO_HAVE_TRANSPUTER
#include "transputer/target.h"
#endif
#ifdef TARVO_HAVE_GUI
#include "ide/gui/gui_entry.h"
#elif defined(TARVO_WINDOW_PROGRAM)
#include "window_program.h"
#endif

int main(int argc, char** argv) {
    if (PrintUsageIfAsked(argc, argv, CommandLineUsage())) return 0;
#ifdef TARVO_HAVE_SHARC
    RegisterSharcCompiler();
#endif
#ifdef TARVO_HAVE_TIGER
    RegisterTigerCompiler();
#endif
#ifdef TARVO_HAVE_TRANSPUTER
    RegisterTransputerCompiler();
#endif
    const StartupOptions options = ParseCommandLine(argc, argv);
    std::string usage;
    if (!InitializeOrvel(options, usage)) {
        std::fprintf(stderr, "%s%s", usage.c_str(), CommandLineUsage().c_str());
        return 2;
    }

    // A co-processor source belongs to Zentrel.
    const std::string file = ResolveSourceName(options.file);
    if (!file.empty() && IsCoprocessorSource(file))
        return HandOffToZentrel(file, std::vector<std::string>(argv + 1, argv + argc));

    if (options.batch()) return RunBatchBuild(options);
#if defined(TARVO_HAVE_GUI) || defined(TARVO_WINDOW_PROGRAM)
    if (!HaveDisplay())
        return NoDisplayExit("orvel", BatchBuildAdvice("orvel", g_LanguageEnglish != 0),
                             g_LanguageEnglish != 0);
#ifdef TARVO_HAVE_GUI
    return RunOrvelGui(argc, argv, options);
#else
    return RunWindowProgram("orvel", TARVO_WINDOW_PROGRAM, argv, g_LanguageEnglish != 0);
#endif
#else
    return NoWindowExit("orvel");
#endif
}
