// Start-up of Orvel without a window: the settings into the IDE globals, the
// reserved words, the hand-off of co-processor sources to Zentrel, and the
// batch builds of /M and /L.
#pragma once

#include "command_line.h"
#include "settings.h"
#include "source_document.h"

#include <string>
#include <vector>

// The legacy processor setting: a value of 200 or more is a processor code;
// a smaller one an index (0 800, 1 400, 2 200, 3 450, 4 21062, 5 21160,
// 6 0x6000, 7 21065 with the T9 interface enabled else 800, 8 0x9001; any
// other 800).
int MapProcessorSetting(int stored, int interfaceT9Enabled);
// Orvel's default for Prozessor/Prozessor: index 4, the T9 (21062).
inline constexpr int kDefaultProcessorIndex = 4;

// 0 (German) when the system locale is de_DE, de_CH or de_AT, else 1.
int DefaultLanguageEnglish();

// The word that ETC/USER must hold for the special user mode.
inline constexpr const char* kSpecialUserWord = "Entwickler";

// Reads every setting of the profile (and the machine-wide directories) into
// the IDE globals, in the order of the start-up. `batch` clears the syntax
// colouring as /M and /L do.
void LoadSettingsIntoGlobals(const settings::Settings& profile, bool batch);

// A directory setting as the compilers use it: trailing blanks cut, a "/"
// appended, since they put an IMPORT or #INCLUDE name right behind it.
std::string DirectorySetting(std::string dir);
// The machine-wide boot-file directory, else DefaultBootDirectory().
std::string MachineBootDirectory();

// The default of the machine-wide boot-file directory ([Directory] BTL):
// "btl" beside this program, where the build and the installation put them.
std::string DefaultBootDirectory();

// The program that takes co-processor sources: the machine-wide value
// "Path" of "SOFTWARE\<company>\Tarvo\Zentrel", else "zentrel" beside this
// program.
std::string ZentrelProgramPath();
// Starts Zentrel in place of this program with every argument of this one
// (args without the program name), so that "orvel /M x.bas" builds there
// too. Returns only when that fails, with the exit code to end with (a
// message is printed).
int HandOffToZentrel(const std::string& file, const std::vector<std::string>& args);

// The file as named, or the same name in another letter case when only that
// exists (a lower-case "x.bas" for "X.BAS").
std::string ResolveSourceName(const std::string& file);

// Opens the source named on the command line for a batch build and applies
// the document switches (/O in special user mode, /TRACE+). A name that does
// not exist as given is looked up without letter case. False with a message.
bool OpenStartupDocument(const StartupOptions& options, SourceDocument& doc, std::string& error);

// The whole headless run of `orvel` for /M or /L: returns the exit code (0
// built, 1 errors, 2 usage error). Settings must be loaded and the options
// applied before.
int RunBatchBuild(const StartupOptions& options);

// Start-up common to the batch run and the window: settings, switches,
// reserved words. Returns false with a usage message for a bad command line.
bool InitializeOrvel(const StartupOptions& options, std::string& usageError);
