/*
 * Turns the program's arguments into a StartupOptions and later copies that into the IDE globals.
 * The parser walks the arguments once, storing what depends on position (file, output name,
 * defines, processor, debug and timing) and noting each switch in a set. The remaining options are
 * worked out from that set afterwards, so their order on the line does not count. Bad input does
 * not stop the parsing but is collected in errors or warnings for the caller. Values of -1 or 0
 * mark what no switch set, and ApplyStartupOptions leaves the matching globals alone.
 */
#include "command_line.h"

#include <cstdio>

#include "ide_globals.h"
#include "port.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace {

// Every switch; /A and /C take the following argument(s) as their value.
const char* const kSwitches[] = {"/M",   "/L",   "/A",      "/C",  "/P2", "/P4", "/P5", "/P8", "/P9",
                                 "/P10", "/P11", "/PADSP",  "/O",  "/O0", "/O1", "/O2", "/D+", "/D-",
                                 "/T+",  "/T-",  "/TRACE+", "/B+", "/B-", "/SV", "/SS", "/SN", "/SD"};

// The switch an argument stands for (upper case), or "".
std::string SwitchOf(const std::string& arg) {
    if (arg.size() < 2 || arg[0] != '/') return {};
    // Only a whole argument matches: "/o2" gives "/O2", while "/O2x" and "/mnt/x.bas" give "".
    std::string up = port::ToUpperAscii(arg);
    for (const char* s : kSwitches)
        if (up == s) return up;
    return {};
}

// An argument that looks like a switch but is none: "/X", "/Q7". An absolute
// path ("/mnt/x.bas", "/x.bas", an existing "/data") is a file.
bool LooksLikeUnknownSwitch(const std::string& arg) {
    // Longer arguments count as files: "/Q7" goes on to the next tests, "/longname" with its nine
    // characters does not.
    if (arg.size() < 2 || arg[0] != '/' || arg.size() > 8) return false;
    if (arg.find('/', 1) != std::string::npos || arg.find('.') != std::string::npos) return false;
    std::error_code ec;
    // A lookup that fails gives false instead of throwing, so such an argument is reported as an
    // unknown switch.
    return !std::filesystem::exists(arg, ec);
}

// Drops inner blanks too, not just those at the ends: "my name" becomes "myname".
std::string RemoveBlanks(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return std::string(s.substr(b, e - b));
}

// 0 means "no processor switch"; the parser's else-if chain relies on it to fall through to the
// next test.
int ProcessorOfSwitch(const std::string& sw) {
    if (sw == "/P2") return 200;
    if (sw == "/P4") return 400;
    if (sw == "/P5") return 450;
    if (sw == "/P8") return 800;
    if (sw == "/P9" || sw == "/PADSP") return 21062;
    if (sw == "/P10") return 21160;
    if (sw == "/P11") return 0x6000;
    return 0;
}

} // namespace

StartupOptions ParseCommandLine(const std::vector<std::string>& args) {
    StartupOptions o;
    std::set<std::string> seen;
    bool definesStopped = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string sw = SwitchOf(arg);
        if (sw.empty()) {
            if (LooksLikeUnknownSwitch(arg)) {
                o.errors.push_back("unknown switch " + arg);
            } else if (!o.file.empty()) {
                o.errors.push_back("more than one file named: " + o.file + " and " + arg);
            } else {
                o.file = arg;
            }
            continue;
        }
        seen.insert(sw);
        if (sw == "/A") {
            std::string name;
            // A following switch is not eaten as the name: "/A /M" warns about /A and still
            // handles /M.
            if (i + 1 < args.size() && SwitchOf(args[i + 1]).empty()) name = Trim(args[++i]);
            if (name.empty()) {
                o.warnings.push_back("/A without an output name is ignored");
            } else {
                o.outputName = name;
                o.outputNameGiven = true;
            }
        } else if (sw == "/C") {
            // name=value, also given as "name =value", "name= value" or "name = value".
            std::string text;
            auto takeNext = [&] {
                if (i + 1 >= args.size() || !SwitchOf(args[i + 1]).empty()) return false;
                if (!text.empty()) text += ' ';
                text += args[++i];
                return true;
            };
            // Up to three arguments are joined with blanks. For "name" "=" "value" the first call
            // takes "name", the second "=" because it starts with the equals sign, and the third
            // "value" because nothing stands behind the sign yet.
            takeNext();
            if (text.find('=') == std::string::npos && i + 1 < args.size() && !args[i + 1].empty() &&
                args[i + 1][0] == '=')
                takeNext();
            if (size_t eq = text.find('=');
                eq != std::string::npos && RemoveBlanks(text.substr(eq + 1)).empty())
                takeNext();
            // Tested only after the arguments are taken; otherwise the value of an ignored /C
            // would be read as the file name.
            if (definesStopped) continue;
            // The search starts at the second character, so "=5" has no separator and is
            // malformed. Only the first sign found splits: "A=B=C" defines A as "B=C".
            size_t eq = text.find('=', text.empty() ? 0 : 1);
            std::string name = eq == std::string::npos ? std::string() : RemoveBlanks(text.substr(0, eq));
            std::string value = eq == std::string::npos ? std::string() : RemoveBlanks(text.substr(eq + 1));
            if (name.empty() || value.empty()) {
                // As before: a malformed pair ends the /C processing; pairs taken stay.
                o.warnings.push_back("/C " + text +
                                     ": not name=value; this and later /C switches are ignored");
                definesStopped = true;
                continue;
            }
            o.defineNames.push_back(name);
            o.defineValues.push_back(value);
            o.definesGiven = true;
        } else if (int code = ProcessorOfSwitch(sw)) {
            o.processorCode = code;
        } else if (sw == "/D+" || sw == "/D-") {
            o.debugMode = sw == "/D+" ? 1 : 0;
        } else if (sw == "/T+" || sw == "/T-") {
            o.timingAnalyser = sw == "/T+" ? 1 : 0;
        }
    }

    // The set keeps no order and no repeats, so below it is the order of the tests that settles
    // conflicts.
    auto has = [&](const char* s) { return seen.count(s) != 0; };
    o.makeBin = has("/M");
    o.makeLib = has("/L") && !o.makeBin;
    // Needs makeBin and makeLib, set just above, and overrides a /D+ stored in the loop.
    if (o.batch()) o.debugMode = 0;
    o.traceOn = has("/TRACE+");
    // Tested in this order; a later one wins.
    if (has("/O")) o.optLevel = 1;
    if (has("/O2")) o.optLevel = 2;
    if (has("/O1")) o.optLevel = 1;
    if (has("/O0")) o.optLevel = 0;
    if (has("/B+")) o.sorelFlag = 0;
    if (has("/B-")) o.sorelFlag = 1;
    // With several model switches /SS wins over /SV, /SV over /SN and /SN over /SD, wherever they
    // stand.
    if (has("/SD")) o.systemModel = 4000;
    if (has("/SN")) o.systemModel = 3000;
    if (has("/SV")) o.systemModel = 1000;
    if (has("/SS")) o.systemModel = 2000;

    // A name without an extension means the .BAS source; a file of exactly
    // that name, or only a project of it, is taken as it is.
    if (!o.file.empty()) {
        // Only the last path component is checked for a dot, so "my.dir/prog" still gets an
        // extension.
        std::string leaf = std::filesystem::path(o.file).filename().string();
        std::error_code ec;
        auto exists = [](const std::string& f) {
            std::error_code e;
            return std::filesystem::is_regular_file(f, e) || port::ResolvePathNoCase(f).has_value();
        };
        if (leaf.find('.') == std::string::npos && !std::filesystem::is_regular_file(o.file, ec)) {
            // For "prog", a project is chosen only if PROG.BAS is not found in any form exists()
            // accepts and the .RUV is; with neither present the name becomes "prog.BAS".
            if (!exists(o.file + ".BAS") && exists(o.file + ".RUV"))
                o.file += ".RUV";
            else
                o.file += ".BAS";
        }
    }
    return o;
}

StartupOptions ParseCommandLine(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return ParseCommandLine(args);
}

void ApplyStartupOptions(const StartupOptions& o) {
    if (o.debugMode >= 0) g_DebugMode = o.debugMode;
    if (o.timingAnalyser >= 0) g_TimingAnalyser = o.timingAnalyser;
    if (o.processorCode != 0) g_ProcessorCode = o.processorCode;
    if (o.sorelFlag >= 0) g_TarvoSorelFlag = o.sorelFlag;
    // Runs after the /B value is copied, so a model switch decides the flag: "/B- /SN" ends with
    // 0, "/B+ /SD" with 1.
    if (o.systemModel != 0) {
        g_SystemModel = o.systemModel;
        g_TarvoSorelFlag = o.systemModel == 4000 ? 1 : 0;
    }
    // Written in both cases, unlike the globals above; syntax colouring is only ever switched off
    // here.
    g_BatchMode = o.batch() ? 1 : 0;
    if (o.batch()) g_SyntaxColoring = 0;
}

std::string CommandLineUsage() {
    return "usage: orvel [file[.BAS]] [/M | /L] [/A name] [/C name=value]... "
           "[/P2|/P4|/P5|/P8|/P9|/P10|/P11|/PADSP]\n"
           "             [/O|/O0|/O1|/O2] [/D+|/D-] [/T+|/T-] [/TRACE+] [/B+|/B-] [/SV|/SS|/SN|/SD]\n"
           "  /M  Make Bin File and exit      /L  Make Lib File and exit (batch, no window)\n"
           "  /A  output name of the batch build  /C  define name as value in every line\n"
           "  /P  processor: 2 T2, 4 T4, 5 T5, 8 T8, 9 or ADSP T9 (21062), 10 T10 (21160), 11 T11\n"
           "  /O  optimisation level (special user mode only)   /D  Debug Mode   /T  timing analyser\n"
           "  /B  Sorel flag   /S  system model: V Vedra, S Sorel, N Nilo16, D Dorka\n"
           "Switches are whole arguments in any letter case; any other argument is the file.\n";
}

bool PrintUsageIfAsked(int argc, char** argv, const std::string& usage) {
    // With a second argument present nothing is printed, and the parser then treats "/?" as an
    // unknown switch.
    if (argc != 2) return false;
    const std::string a = argv[1];
    if (a != "--help" && a != "-h" && a != "/?") return false;
    std::fputs(usage.c_str(), stdout);
    return true;
}

int NoWindowExit(const char* program) {
    std::fprintf(stderr,
                 "%s: this build has no window (it was built without Qt 6 Widgets); "
                 "use /M or /L for a batch build\n",
                 program);
    return 1;
}
