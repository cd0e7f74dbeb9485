// Zentrel's start-up without a window: Orvel's command line, settings and
// batch builds read through Zentrel's variant (profile "Tarvo\Mibo", the Mibo
// processor by default, the Mibo options header), plus the co-processor's
// addressing and host system.
#pragma once

#include "command_line.h"
#include "ide_variant.h"
#include "settings.h"

#include <string>
#include <vector>

inline constexpr const char* kZentrelProfileName = "Tarvo\\Mibo";
inline constexpr int kMiboProcessorCode = 0x9001;

// The host system the communication process runs on ("Tarvo-Vedra T11" or
// "Tarvo-Sorel T11") and the folder of its driver process.
extern std::string g_MiboHostSystem;
extern std::string g_DriverDirectory;

IdeVariant ZentrelVariant();

// Orvel's parser with Zentrel's one processor switch, /PX1. Orvel's others,
// which a hand-off from Orvel passes on, are ignored with a warning.
StartupOptions ParseZentrelCommandLine(const std::vector<std::string>& args);
// The switches that command line takes, for --help and a usage error.
std::string ZentrelCommandLineUsage();

// Zentrel's settings beyond Orvel's (read after them): Prozessor/HOST,
// Directory/DRV and, when Option/Remember_devicno is not 0, Addressen/CardId
// and Addressen/prozessor_id.
void LoadZentrelSettings(const settings::Settings& profile);

// The whole start-up up to the window: variant, profile, settings, switches.
// False with the usage message for a bad command line.
bool InitializeZentrel(const StartupOptions& options, std::string& usageError);
