/*
 * Turns INI text into sections with ordered keys and back, keeping a hash index beside each list.
 * Parse fills the lists, the Read methods look names up through the index, the Write methods
 * replace or append, and Text prints the lists in their order. A list and its index must change
 * together, since an index entry is a position in the list; no single entry is ever removed, so
 * positions hold until the next Parse or Load.
 */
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
    // Emptied before the read, so that a file that can't be read leaves an empty object and not
    // the contents of the last one.
    sections_.clear();
    index_.clear();
    firstCut_.clear();
    if (port::ReadFile(fileName, bytes, port::kMaxSettingsBytes) != port::FileError::None) return false;
    Parse(bytes);
    return true;
}

void IniFile::Parse(const std::string& bytes) {
    sections_.clear();
    index_.clear();
    firstCut_.clear();
    Section* current = nullptr;
    size_t at = 0;
    // Cuts a name or value that is too long, noting where the first one stood.
    const auto cut = [this, &current](std::string text, const std::string* key) {
        if (text.size() <= kMaxValueLength) return text;
        text.resize(kMaxValueLength);
        if (!firstCut_.empty()) return text;
        if (!current)
            firstCut_ = "the section name [" + text.substr(0, 20) + "...]";
        else if (!key)
            firstCut_ = "a key name in [" + current->name + "]";
        else
            firstCut_ = "the value of [" + current->name + "] " + *key;
        return text;
    };
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        // Without a last line feed this steps past the end, which stops the loop after the
        // unfinished line has been read.
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = Trim(line);
        // Comment lines aren't kept, so Text gives the file back without them.
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            // Cleared before cut runs, so that a long section name is reported as such and not as
            // a key of the section before.
            current = nullptr;
            // A missing ']' takes the rest of the line: "[broken" opens the section broken. A name
            // met before reopens that section, and its new keys are appended there.
            current = &FindOrAdd(cut(
                Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)), nullptr));
            continue;
        }
        if (!current) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = cut(Trim(line.substr(0, eq)), nullptr);
        std::string value = cut(Trim(line.substr(eq + 1)), &key);
        // The first one counts, as the profile functions read it.
        if (current->index.emplace(port::ToUpperAscii(key), current->keys.size()).second)
            current->keys.emplace_back(std::move(key), std::move(value));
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
    const auto it = index_.find(port::ToUpperAscii(section));
    return it == index_.end() ? nullptr : &sections_[it->second];
}

IniFile::Section& IniFile::FindOrAdd(const std::string& section) {
    // The size is taken before the push, so it is the new entry's position. The returned reference
    // holds until a further section is added, as the vector may then move.
    const auto [it, added] = index_.emplace(port::ToUpperAscii(section), sections_.size());
    if (added) sections_.push_back(Section{section, {}, {}});
    return sections_[it->second];
}

const std::string* IniFile::FindValue(const std::string& section, const std::string& key) const {
    const Section* s = Find(section);
    if (!s) return nullptr;
    const auto it = s->index.find(port::ToUpperAscii(key));
    return it == s->index.end() ? nullptr : &s->keys[it->second].second;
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
    Section& s = FindOrAdd(section);
    // An existing key keeps its place and first spelling: X=3 written after x=1 gives x=3.
    const auto [it, added] = s.index.emplace(port::ToUpperAscii(key), s.keys.size());
    if (added)
        s.keys.emplace_back(key, value);
    else
        s.keys[it->second].second = value;
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

} // namespace fenrik
