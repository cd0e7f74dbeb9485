// INI text as the Windows profile functions keep it: sections and keys in
// the order they were first written, "key=value" lines, CRLF, no blank
// lines, 8-bit text as it is. Names match in any letter case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fenrik {

class IniFile {
public:
    // Reads a file; a missing file is an empty one. LF or CRLF lines.
    bool Load(const std::string& fileName);
    void Parse(const std::string& bytes);
    std::string Text() const;

    bool HasKey(const std::string& section, const std::string& key) const;
    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // A text that is no 32-bit integer gives the default.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
    };
    const Section* Find(const std::string& section) const;
    const std::string* FindValue(const std::string& section, const std::string& key) const;
    std::vector<Section> sections_;
};

} // namespace fenrik
