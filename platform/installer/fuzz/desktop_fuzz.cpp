/*
 * Feeds one block of bytes to the .desktop reader, the command-line splitter, the pattern matcher
 * and the registry reader in turn, and returns false as soon as a checked property fails.
 */
#include "desktop_fuzz.h"

#include "installer.h"
#include "port.h"

#include <unistd.h>

#include <string>

namespace installer {

bool FuzzDesktopOnce(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ExecProgram(text);
    // No token of a command line holds a blank that no quote protected.
    for (const std::string& token : SplitCommandLine(text))
        if (token.find_first_of(" \t") != std::string::npos && text.find('"') == std::string::npos)
            return false;
    const std::string line = text.substr(0, text.find('\n'));
    if (!MatchPattern(line, "*", true)) return false;
    // A name without wildcards must match itself as a pattern, even with case compared.
    if (line.find_first_of("*?") == std::string::npos && !MatchPattern(line, line, false)) return false;
    // The registry reads whatever file it is given.
    static const std::string dir = [] {
        char tmpl[] = "/tmp/tarvo-installer-fuzz-XXXXXX";
        const char* made = mkdtemp(tmpl);
        return std::string(made ? made : "/tmp");
    }();
    Registry registry(dir);
    // A failed write says nothing about the readers, so the round counts as passed.
    if (!port::WriteFileBytes(registry.HiveFile(Hive::LocalMachine), text)) return true;
    if (auto key = registry.OpenKey(Hive::LocalMachine, "Software\\Fuzz", false)) key->ReadInt("Value");
    registry.KeyExists(Hive::LocalMachine, line);
    return true;
}

} // namespace installer
