#include "startup.h"

#include "ide_variant.h"

#include "build_commands.h"
#include "build_output.h"
#include "ide_globals.h"
#include "port.h"
#include "reserved_words.h"

#include <unistd.h>

// The /C lists belong to the preprocessor, which applies them in batch mode.
#if __has_include("preprocessor.h")
#include "preprocessor.h"
#define TARVO_HAVE_GLOBAL_DEFINES 1
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

const char* const kMachineDirectoryKey = "SOFTWARE\\Brenholt Me\xC3\x9Ftechnik GmbH\\Tarvo\\Directory";
const char* const kMachineZentrelKey = "SOFTWARE\\Brenholt Me\xC3\x9Ftechnik GmbH\\Tarvo\\Zentrel";

} // namespace

std::string DirectorySetting(std::string dir) {
    while (!dir.empty() && (dir.back() == ' ' || dir.back() == '\t'))
        dir.pop_back();
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir;
}

std::string ResolveSourceName(const std::string& file) {
    std::error_code ec;
    if (file.empty() || std::filesystem::exists(file, ec)) return file;
    if (auto found = port::ResolvePathNoCase(file)) return found->string();
    return file;
}

int MapProcessorSetting(int stored, int interfaceT9Enabled) {
    if (stored >= 200) return stored;
    switch (stored) {
    case 0:
        return 800;
    case 1:
        return 400;
    case 2:
        return 200;
    case 3:
        return 450;
    case 4:
        return 21062;
    case 5:
        return 21160;
    case 6:
        return 0x6000;
    case 7:
        return interfaceT9Enabled == 1 ? 21065 : 800;
    case 8:
        return 0x9001;
    default:
        return 800;
    }
}

int DefaultLanguageEnglish() {
    const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* v : vars) {
        const char* value = std::getenv(v);
        if (!value || !*value) continue;
        std::string_view loc(value);
        for (const char* german : {"de_DE", "de_CH", "de_AT"})
            if (loc.rfind(german, 0) == 0) return 0;
        return 1;
    }
    return 1;
}

void LoadSettingsIntoGlobals(const settings::Settings& p, bool batch) {
    // First group, in the order of the start-up.
    g_ExtDefaultName = p.GetInt("Option", "ExtDefaultName", 0);
    g_InterfaceT9Enabled = p.GetString("ETC", "T9I", "") == "Enabled" ? 1 : 0;
    g_ProcessorCode = MapProcessorSetting(
        p.GetInt("Prozessor", "Prozessor", CurrentIdeVariant().defaultProcessorIndex), g_InterfaceT9Enabled);
    g_SyntaxColoring = batch ? 0 : p.GetInt("Color", "Enabled", 1);
    static const int kColors[10] = {0, 0x8000, 0x80, 0x800080, 0x800000, 0, 0, 0, 0, 0};
    static const int kBold[10] = {0, 0, 1, 1, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        const std::string n = std::to_string(i);
        g_SyntaxColors[i] = p.GetInt("Color", "Color" + n, kColors[i]);
        g_SyntaxBold[i] = p.GetInt("Color", "Bold" + n, kBold[i]);
        g_SyntaxItalic[i] = p.GetInt("Color", "Italic" + n, 0);
    }
    g_TabSize = p.GetInt("Option", "Tabesize", 2);
    g_ExtendedOutput = p.GetInt("ETC", "ExtOutput", 0);

    // Directories: the machine-wide values are the defaults of the profile's.
    auto machine = [](const char* name) {
        return settings::ReadMachineString(kMachineDirectoryKey, name).value_or("");
    };
    const std::string machineBoot = MachineBootDirectory();
    g_BootLoaderDirectory = DirectorySetting(p.GetString("Directory", "BTL", machineBoot));
    g_IncludeDirectory = DirectorySetting(p.GetString("Directory", "INCLUDE", machine("INCLUDE")));
    g_LibraryDirectory = DirectorySetting(p.GetString("Directory", "LIB", machine("LIB")));
    // Without a setting the system libraries built with the program are found.
    if (g_LibraryDirectory.empty()) {
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) g_LibraryDirectory = (self.parent_path() / "lib").string() + "/";
    }

    // Device settings.
    g_RememberDeviceNumber = p.GetInt("Option", "Remember_devicno", 1);
    g_DeviceNumber = g_RememberDeviceNumber != 0 ? p.GetInt("Addressen", "Linkaddresse", 336) : 0;

    // Second group.
    const int processor = p.GetInt("Prozessor", "Prozessor", CurrentIdeVariant().defaultProcessorIndex);
    g_SystemModel = p.GetInt("Prozessor", "TarvoSystem", 2000);
    g_TarvoSorelFlag = p.GetInt("Prozessor", "TarvoSorel", 0);
    g_Autostart = p.GetInt("Autostart", "Autostart", 0);
    g_BoardMemorySize = port::StrToL32(p.GetString("Prozessor", "IBOARDSIZE", "1000000"), 10);
    g_DebugMode = p.GetInt("Option", "Save_Compil", 0) != 0 ? 1 : 0;
    g_OptimizeOption = p.GetInt("Option", "Opti_Compil", 0);
    g_BootMode = p.GetInt("Option", "Bootmode", 0);
    g_SpecialUserMode = p.GetString("ETC", "USER", "Normal") == kSpecialUserWord ? 1 : 0;
    g_NoNopsCommand = p.GetString("ETC", "NONOPS", "Normal") == "Enabled" ? 1 : 0;
    g_LanguageEnglish = p.GetInt("Option", "Language", DefaultLanguageEnglish()) != 0 ? 1 : 0;
    g_ProcessorCode = MapProcessorSetting(processor, g_InterfaceT9Enabled);

    g_ZentrelPath = ZentrelProgramPath();
}

std::string MachineBootDirectory() {
    return settings::ReadMachineString(kMachineDirectoryKey, "BTL").value_or(DefaultBootDirectory());
}

std::string DefaultBootDirectory() {
    // The boot files are installed beside the program, in btl/.
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    std::filesystem::path beside = self.parent_path() / "btl";
    // Programs of the build tree outside bin/ (tests) find those of bin/.
    std::filesystem::path bin = self.parent_path().parent_path() / "bin" / "btl";
    if (!std::filesystem::is_directory(beside, ec) && std::filesystem::is_directory(bin, ec))
        return bin.string();
    return beside.string();
}

std::string ZentrelProgramPath() {
    if (auto path = settings::ReadMachineString(kMachineZentrelKey, "Path"); path && !path->empty())
        return *path;
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "zentrel";
    return (self.parent_path() / "zentrel").string();
}

int HandOffToZentrel(const std::string& file, const std::vector<std::string>& args) {
    const std::string program = g_ZentrelPath.empty() ? ZentrelProgramPath() : g_ZentrelPath;
    if (access(program.c_str(), X_OK) != 0) {
        std::fprintf(stderr,
                     g_LanguageEnglish
                         ? "orvel: %s is a Mibo source and belongs to Zentrel, which is not available "
                           "(%s not found)\n"
                         : "orvel: %s ist eine Mibo-Quelle und geh\xC3\xB6rt zu Zentrel, das nicht "
                           "verf\xC3\xBCgbar ist (%s nicht gefunden)\n",
                     file.c_str(), program.c_str());
        return 1;
    }
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    std::fprintf(stderr, "orvel: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}

bool OpenStartupDocument(const StartupOptions& o, SourceDocument& doc, std::string& error) {
    const std::string file = ResolveSourceName(o.file);
    doc.process = NewDocumentSettings(g_ProcessorCode);
    doc.flavor = CurrentIdeVariant().headerFlavor;
    if (!doc.Load(file, error)) return false;
    if (o.optLevel >= 0 && g_SpecialUserMode) doc.process.optLevel = o.optLevel;
    if (o.traceOn) doc.trace.enabled = 1;
    return true;
}

bool InitializeOrvel(const StartupOptions& o, std::string& usageError) {
    LoadSettingsIntoGlobals(settings::Profile(), o.batch());
    FillReservedWords();
    ApplyStartupOptions(o);
    usageError.clear();
    for (const std::string& e : o.errors)
        usageError += CurrentIdeVariant().programName + ": " + e + "\n";
    return o.ok();
}

int RunBatchBuild(const StartupOptions& o) {
    const char* program = CurrentIdeVariant().programName.c_str();
    for (const std::string& w : o.warnings)
        std::fprintf(stderr, "%s: %s\n", program, w.c_str());
    if (o.file.empty()) {
        std::fprintf(stderr, "%s: %s needs a source file\n%s", program, o.makeBin ? "/M" : "/L",
                     CommandLineUsage().c_str());
        return 2;
    }
    SourceDocument doc;
    std::string error;
    if (!OpenStartupDocument(o, doc, error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 2;
    }
    BuildOutput out;
    out.SetEcho(true);
#ifdef TARVO_HAVE_GLOBAL_DEFINES
    if (o.definesGiven) {
        g_GlobalDefineNames = o.defineNames;
        g_GlobalDefineValues = o.defineValues;
    }
#endif
    BuildCommandResult r = o.makeBin ? RunMakeBinFile(doc, out, o.outputNameGiven ? o.outputName : "")
                                     : RunMakeLibFile(doc, out, o.outputNameGiven ? o.outputName : "");
    out.EndEchoLine();
    return r.ok ? 0 : 1;
}
