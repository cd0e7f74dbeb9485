/*
 * Turns Zentrel's arguments and profile into the global state that Orvel's shared code then works
 * with. ParseZentrelCommandLine takes out the processor switches and leaves the rest to Orvel's
 * parser; InitializeZentrel receives the resulting options. The order there matters: the variant
 * and the profile name are set before InitializeOrvel runs, and LoadZentrelSettings comes last
 * because it reads g_RememberDeviceNumber and g_DeviceNumber.
 */
#include "zentrel_startup.h"

#include "ide_globals.h"
#include "mibo_channel.h"
#include "port.h"
#include "startup.h"

std::string g_MiboHostSystem = "Tarvo-Vedra T11";
std::string g_DriverDirectory;

IdeVariant ZentrelVariant() {
    IdeVariant v;
    v.programName = "zentrel";
    v.defaultProcessorIndex = 8; // 0x9001
    v.headerFlavor = HeaderFlavor::Zentrel;
    v.title = "Zentrel";
    v.debugCommands = false;
    v.libraryBuild = false; // only /L builds a library
    v.processCount = 4;
    v.compileErrorBox = true;
    v.processesPaneHeight = 130;
    v.openFilter = v.saveFilter = "Zentrel Files(*.bas *.BAS);;Include Files(*.INC *.inc);;All Files (*)";
    return v;
}

// Switches are compared in upper case, but a warning quotes the argument as typed. For {"/px1",
// "/P4", "a.bas"} the parser sees only "a.bas", processorCode becomes 0x9001 and one warning names
// "/P4". Without /PX1 the code is set to 0, whatever the parser put there.
StartupOptions ParseZentrelCommandLine(const std::vector<std::string>& args) {
    static const char* const kOrvelProcessors[] = {"/P2", "/P4",  "/P5",  "/P8",
                                                   "/P9", "/P10", "/P11", "/PADSP"};
    std::vector<std::string> rest;
    std::vector<std::string> warnings;
    bool mibo = false;
    for (const std::string& a : args) {
        const std::string up = port::ToUpperAscii(a);
        if (up == "/PX1") {
            mibo = true;
            continue;
        }
        bool orvels = false;
        for (const char* s : kOrvelProcessors)
            orvels = orvels || up == s;
        if (orvels) {
            warnings.push_back(a + " is ignored: Zentrel builds for the Mibo only (/PX1)");
            continue;
        }
        rest.push_back(a);
    }
    StartupOptions o = ParseCommandLine(rest);
    o.processorCode = mibo ? kMiboProcessorCode : 0;
    o.warnings.insert(o.warnings.end(), warnings.begin(), warnings.end());
    return o;
}

void LoadZentrelSettings(const settings::Settings& p) {
    g_MiboHostSystem = p.GetString("Prozessor", "HOST", "Tarvo-Vedra T11");
    g_DriverDirectory = DirectorySetting(p.GetString("Directory", "DRV", MachineBootDirectory()));
    // With the option at 0 the card and processor numbers keep the values they already have. The
    // device number below is copied in both cases.
    if (g_RememberDeviceNumber != 0) {
        g_MiboCardId = p.GetInt("Addressen", "CardId", 1);
        g_MiboProcessorId = p.GetInt("Addressen", "prozessor_id", 1);
    }
    g_MiboDeviceNumber = g_DeviceNumber;
}

bool InitializeZentrel(const StartupOptions& o, std::string& usageError) {
    SetIdeVariant(ZentrelVariant());
    settings::SetProfileName(kZentrelProfileName);
    const bool ok = InitializeOrvel(o, usageError);
    // Runs after a failed InitializeOrvel too, so the host system and the driver folder come from
    // the profile either way.
    LoadZentrelSettings(settings::Profile());
    return ok;
}

std::string ZentrelCommandLineUsage() {
    return "usage: zentrel [file[.BAS]] [/M | /L] [/A name] [/C name=value]... [/PX1]\n"
           "               [/O0|/O1|/O2] [/B+|/B-] [/SV|/SS|/SN|/SD]\n"
           "  /M  Make Bin File and exit      /L  Make Lib File and exit (batch, no window)\n"
           "  /A  output name of the batch build  /C  define name as value in every line\n"
           "  /PX1  the Mibo co-processor (the only processor, and the default)\n"
           "  /O  optimisation level (special user mode only)   /B  Sorel flag\n"
           "  /S  system model: V Vedra, S Sorel, N Nilo16, D Dorka\n"
           "Switches are whole arguments in any letter case; any other argument is the file.\n"
           "Orvel's other processor switches are ignored with a warning.\n";
}
