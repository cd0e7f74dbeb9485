#include "ini_file.h"

#include "common.h"
#include "port.h"

namespace fenrik {

namespace {

std::string Trim(const std::string& text) {
    const size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const size_t e = text.find_last_not_of(" \t");
    return text.substr(b, e - b + 1);
}

} // namespace

bool IniFile::Load(const std::string& fileName) {
    std::string bytes;
    sections_.clear();
    if (!port::ReadFileBytes(fileName, bytes)) return false;
    Parse(bytes);
    return true;
}

void IniFile::Parse(const std::string& bytes) {
    sections_.clear();
    Section* current = nullptr;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = Trim(line);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            const std::string name =
                Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            current = const_cast<Section*>(Find(name));
            if (!current) {
                sections_.push_back(Section{name, {}});
                current = &sections_.back();
            }
            continue;
        }
        if (!current) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        bool known = false;
        for (auto& kv : current->keys)
            if (port::EqualsNoCaseAscii(kv.first, key)) {
                known = true; // the first one counts, as the profile functions read it
                break;
            }
        if (!known) current->keys.emplace_back(key, value);
    }
}

std::string IniFile::Text() const {
    std::string text;
    for (const Section& s : sections_) {
        text += "[" + s.name + "]\r\n";
        for (const auto& [key, value] : s.keys)
            text += key + "=" + value + "\r\n";
    }
    return text;
}

const IniFile::Section* IniFile::Find(const std::string& section) const {
    for (const Section& s : sections_)
        if (port::EqualsNoCaseAscii(s.name, section)) return &s;
    return nullptr;
}

const std::string* IniFile::FindValue(const std::string& section, const std::string& key) const {
    const Section* s = Find(section);
    if (!s) return nullptr;
    for (const auto& kv : s->keys)
        if (port::EqualsNoCaseAscii(kv.first, key)) return &kv.second;
    return nullptr;
}

bool IniFile::HasKey(const std::string& section, const std::string& key) const {
    return FindValue(section, key) != nullptr;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& def) const {
    const std::string* value = FindValue(section, key);
    return value ? *value : def;
}

int32_t IniFile::ReadInteger(const std::string& section, const std::string& key, int32_t def) const {
    const std::string* text = FindValue(section, key);
    int32_t value = def;
    return text && TextToInt(*text, value) ? value : def;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    Section* s = const_cast<Section*>(Find(section));
    if (!s) {
        sections_.push_back(Section{section, {}});
        s = &sections_.back();
    }
    for (auto& kv : s->keys)
        if (port::EqualsNoCaseAscii(kv.first, key)) {
            kv.second = value;
            return;
        }
    s->keys.emplace_back(key, value);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

} // namespace fenrik
