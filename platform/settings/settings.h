// Settings in place of the registry. A registry key becomes one INI file, a
// section of the key one [Section], a value one Name=value line:
//   per user     "Software\<company>\<profile>"  -> $XDG_CONFIG_HOME/<company>/<profile>.conf
//   machine-wide "SOFTWARE\<company>\<family>\<section>"
//                                                 -> [section] of <first
//                                                 $XDG_CONFIG_DIRS>/<company>/<family>.conf
// Names of sections and values compare without case, as in the registry.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// The maker's company key and the hardware family's profile name.
inline constexpr const char* kCompanyKey = "Brenholt Meßtechnik GmbH";
inline constexpr const char* kProfileName = "Tarvo";

// One INI-backed key. Reads keep the file's lines in memory; every write goes
// to disk at once (written to a temporary file and renamed), like the
// registry's write-through. Lines it did not change are kept byte for byte.
class Settings {
public:
    Settings() = default;
    explicit Settings(std::filesystem::path file);

    // (Re)reads the file; a missing file is an empty key. False when the file
    // exists but cannot be read.
    bool Load();
    const std::filesystem::path& File() const { return m_file; }

    bool Has(std::string_view section, std::string_view name) const;
    // A value that is missing or not a decimal number gives `def`.
    int GetInt(std::string_view section, std::string_view name, int def) const;
    std::string GetString(std::string_view section, std::string_view name, std::string_view def) const;
    std::optional<std::string> Find(std::string_view section, std::string_view name) const;

    // False when the file cannot be written (the value is kept in memory),
    // and, changing nothing, for what one line cannot hold: a value with a
    // line break, a name that is empty, holds "=" or starts like a comment
    // or a section. A quoted value is read literally, backslashes included.
    bool WriteInt(std::string_view section, std::string_view name, int value);
    bool WriteString(std::string_view section, std::string_view name, std::string_view value);
    bool Remove(std::string_view section, std::string_view name);

private:
    // Every line is written back as `raw` + `end` (its own line end), so
    // that lines the program did not change stay byte for byte.
    struct Line {
        std::string raw;     // the line without its line end
        std::string end;     // "\r\n", "\n", or "" for a last line without one
        std::string section; // for a section header
        std::string name;    // for a value
        std::string value;
        enum Kind { Other, Section, Value } kind = Other;
    };
    // Index of the value line, or -1.
    long FindLine(std::string_view section, std::string_view name) const;
    bool Set(std::string_view section, std::string_view name, std::string_view value);
    bool Save() const;
    std::string NewLineEnd() const;

    std::filesystem::path m_file;
    std::vector<Line> m_lines;
};

// $XDG_CONFIG_HOME (default ~/.config) and the first of $XDG_CONFIG_DIRS
// (default /etc/xdg).
std::filesystem::path UserConfigDir();
std::filesystem::path MachineConfigDir();

// File of the per-user profile "Software\<company>\<profileName>";
// profileName may hold "\" ("Tarvo\Mibo" -> <company>/Tarvo/Mibo.conf).
std::filesystem::path UserProfileFile(std::string_view profileName = kProfileName);
// File that holds the machine-wide key "SOFTWARE\<company>\<family>\...".
std::filesystem::path MachineFile(std::string_view family = kProfileName);

// Maps a registry key path ("Software\<company>\...") to its file and
// section. For a machine-wide key the last element is the section; for a
// per-user key the whole path is the file and the section comes with the
// value. False for a path with too few elements or another root.
struct KeyLocation {
    std::filesystem::path file;
    std::string section; // machine-wide keys only
    bool machineWide = false;
};
bool LocateKey(std::string_view keyPath, bool machineWide, KeyLocation& out);

// Reads a text value of a machine-wide key, e.g.
// ReadMachineString("SOFTWARE\\Brenholt Meßtechnik GmbH\\Tarvo\\Directory", "LIB").
std::optional<std::string> ReadMachineString(std::string_view keyPath, std::string_view name);

// The process's per-user profile (opened on first use from UserProfileFile of
// the profile name set last; "Tarvo" by default).
Settings& Profile();
void SetProfileName(std::string_view profileName);

} // namespace settings
