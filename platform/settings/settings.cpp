#include "settings.h"

#include "port.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <system_error>

namespace settings {
namespace {

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return std::string(s.substr(b, e - b));
}

// A value is quoted only when its blanks at either end or a leading quote
// would be lost otherwise. Inside the quotes every byte is literal: paths
// hold backslashes.
bool NeedsQuotes(std::string_view v) {
    if (v.empty()) return false;
    return v.front() == ' ' || v.front() == '\t' || v.back() == ' ' || v.back() == '\t' || v.front() == '"';
}

std::string Quote(std::string_view v) {
    if (!NeedsQuotes(v)) return std::string(v);
    std::string out;
    out.reserve(v.size() + 2);
    out += '"';
    out += v;
    out += '"';
    return out;
}

std::string Unquote(const std::string& v) {
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') return v;
    return v.substr(1, v.size() - 2);
}

// What one line can hold and read back as the same section, name and value.
bool Storable(std::string_view section, std::string_view name, std::string_view value) {
    if (value.find_first_of("\r\n") != std::string_view::npos) return false;
    if (section.empty() || section.find_first_of("\r\n") != std::string_view::npos ||
        Trim(section) != section)
        return false;
    if (name.empty() || name.find_first_of("=\r\n") != std::string_view::npos) return false;
    if (name.front() == ';' || name.front() == '#' || name.front() == '[') return false;
    return Trim(name) == name;
}

std::string EnvOr(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::filesystem::path HomeDir() {
    std::string home = EnvOr("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

// "a\b\c" -> {"a","b","c"}; empty elements are dropped.
std::vector<std::string> SplitKey(std::string_view key) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : key) {
        if (c == '\\' || c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

std::string g_profileName = kProfileName;
std::unique_ptr<Settings> g_profile;

} // namespace

Settings::Settings(std::filesystem::path file) : m_file(std::move(file)) {
    Load();
}

bool Settings::Load() {
    m_lines.clear();
    std::error_code ec;
    if (m_file.empty() || !std::filesystem::exists(m_file, ec)) return true;
    std::string bytes;
    if (port::ReadFile(m_file, bytes, port::kMaxSettingsBytes) != port::FileError::None) return false;
    std::string section;
    for (size_t start = 0; start < bytes.size();) {
        size_t nl = bytes.find('\n', start);
        size_t end = nl == std::string::npos ? bytes.size() : nl;
        Line line;
        line.end = nl == std::string::npos ? "" : "\n";
        if (nl != std::string::npos && end > start && bytes[end - 1] == '\r') {
            --end;
            line.end.insert(0, "\r");
        }
        line.raw = bytes.substr(start, end - start);
        start = end + line.end.size();
        std::string t = Trim(line.raw);
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            line.kind = Line::Section;
            section = line.section = Trim(std::string_view(t).substr(1, t.size() - 2));
        } else if (!t.empty() && t[0] != ';' && t[0] != '#' && t.find('=') != std::string::npos) {
            size_t eq = t.find('=');
            line.kind = Line::Value;
            line.section = section;
            line.name = Trim(std::string_view(t).substr(0, eq));
            line.value = Unquote(Trim(std::string_view(t).substr(eq + 1)));
        }
        m_lines.push_back(std::move(line));
    }
    return true;
}

long Settings::FindLine(std::string_view section, std::string_view name) const {
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& l = m_lines[i];
        if (l.kind == Line::Value && port::EqualsNoCaseAscii(l.section, section) &&
            port::EqualsNoCaseAscii(l.name, name))
            return static_cast<long>(i);
    }
    return -1;
}

bool Settings::Has(std::string_view section, std::string_view name) const {
    return FindLine(section, name) >= 0;
}

std::optional<std::string> Settings::Find(std::string_view section, std::string_view name) const {
    long i = FindLine(section, name);
    if (i < 0) return std::nullopt;
    return m_lines[static_cast<size_t>(i)].value;
}

int Settings::GetInt(std::string_view section, std::string_view name, int def) const {
    auto v = Find(section, name);
    if (!v) return def;
    std::string t = Trim(*v);
    size_t used = 0;
    int32_t n = port::StrToL32(t, 10, &used);
    if (used == 0 || used != t.size()) return def;
    return n;
}

std::string Settings::GetString(std::string_view section, std::string_view name, std::string_view def) const {
    auto v = Find(section, name);
    return v ? *v : std::string(def);
}

bool Settings::WriteInt(std::string_view section, std::string_view name, int value) {
    return Set(section, name, std::to_string(value));
}

bool Settings::WriteString(std::string_view section, std::string_view name, std::string_view value) {
    return Set(section, name, value);
}

bool Settings::Remove(std::string_view section, std::string_view name) {
    long i = FindLine(section, name);
    if (i < 0) return true;
    m_lines.erase(m_lines.begin() + i);
    return Save();
}

bool Settings::Set(std::string_view section, std::string_view name, std::string_view value) {
    if (!Storable(section, name, value)) return false;
    long i = FindLine(section, name);
    if (i >= 0) {
        Line& l = m_lines[static_cast<size_t>(i)];
        if (l.value != value) {
            l.value = std::string(value);
            l.raw = l.name + "=" + Quote(value); // the name as the file spells it
        }
        return Save();
    }
    const std::string end = NewLineEnd();
    Line line;
    line.kind = Line::Value;
    line.section = std::string(section);
    line.name = std::string(name);
    line.value = std::string(value);
    line.raw = line.name + "=" + Quote(value);
    line.end = end;
    // After the last value of the section, or after its header.
    long at = -1;
    std::string current;
    for (size_t k = 0; k < m_lines.size(); ++k) {
        const Line& l = m_lines[k];
        if (l.kind == Line::Section) current = l.section;
        if (l.kind != Line::Other && port::EqualsNoCaseAscii(current, section)) at = static_cast<long>(k);
    }
    if (at >= 0) {
        m_lines.insert(m_lines.begin() + at + 1, std::move(line));
    } else {
        if (!m_lines.empty() && !Trim(m_lines.back().raw).empty()) {
            Line blank;
            blank.end = end;
            m_lines.push_back(std::move(blank));
        }
        Line header;
        header.kind = Line::Section;
        header.section = std::string(section);
        header.raw = "[" + header.section + "]";
        header.end = end;
        m_lines.push_back(std::move(header));
        m_lines.push_back(std::move(line));
    }
    return Save();
}

std::string Settings::NewLineEnd() const {
    // New lines end like the file's first line.
    return m_lines.empty() || m_lines.front().end.empty() ? "\n" : m_lines.front().end;
}

bool Settings::Save() const {
    if (m_file.empty()) return false;
    std::string out;
    out.reserve(m_lines.size() * 32);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& l = m_lines[i];
        out += l.raw;
        // A last line without a line end gets one when lines were added after
        // it; one that stops on a CR gets only the LF, so its bytes stay.
        if (l.end.empty() && i + 1 < m_lines.size())
            out += !l.raw.empty() && l.raw.back() == '\r' ? "\n" : NewLineEnd();
        else
            out += l.end;
    }
    std::error_code ec;
    std::filesystem::create_directories(m_file.parent_path(), ec);
    // A link in the profile's place is replaced, as every written file's is.
    return port::ReplaceFileBytes(m_file, out, nullptr, port::LinkMode::Replace);
}

std::filesystem::path UserConfigDir() {
    std::string v = EnvOr("XDG_CONFIG_HOME");
    if (!v.empty() && v[0] == '/') return v;
    return HomeDir() / ".config";
}

std::filesystem::path MachineConfigDir() {
    std::string v = EnvOr("XDG_CONFIG_DIRS");
    size_t start = 0;
    while (start <= v.size()) {
        size_t end = v.find(':', start);
        if (end == std::string::npos) end = v.size();
        std::string dir = v.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/') return dir;
        start = end + 1;
    }
    return "/etc/xdg";
}

std::filesystem::path UserProfileFile(std::string_view profileName) {
    std::filesystem::path p = UserConfigDir() / kCompanyKey;
    auto parts = SplitKey(profileName);
    if (parts.empty()) parts.push_back(kProfileName);
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        p /= parts[i];
    return p / (parts.back() + ".conf");
}

std::filesystem::path MachineFile(std::string_view family) {
    return MachineConfigDir() / kCompanyKey / (std::string(family) + ".conf");
}

bool LocateKey(std::string_view keyPath, bool machine, KeyLocation& out) {
    auto parts = SplitKey(keyPath);
    if (parts.size() < 3 || !port::EqualsNoCaseAscii(parts[0], "Software")) return false;
    std::filesystem::path base = (machine ? MachineConfigDir() : UserConfigDir()) / parts[1];
    out = KeyLocation{};
    out.machineWide = machine;
    if (machine) {
        if (parts.size() < 4) return false;
        for (size_t i = 2; i + 2 < parts.size(); ++i)
            base /= parts[i];
        out.file = base / (parts[parts.size() - 2] + ".conf");
        out.section = parts.back();
    } else {
        for (size_t i = 2; i + 1 < parts.size(); ++i)
            base /= parts[i];
        out.file = base / (parts.back() + ".conf");
    }
    return true;
}

std::optional<std::string> ReadMachineString(std::string_view keyPath, std::string_view name) {
    KeyLocation loc;
    if (!LocateKey(keyPath, true, loc)) return std::nullopt;
    Settings s(loc.file);
    return s.Find(loc.section, name);
}

Settings& Profile() {
    if (!g_profile) g_profile = std::make_unique<Settings>(UserProfileFile(g_profileName));
    return *g_profile;
}

void SetProfileName(std::string_view profileName) {
    g_profileName = std::string(profileName);
    g_profile.reset();
}

} // namespace settings
