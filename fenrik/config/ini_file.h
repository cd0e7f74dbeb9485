// INI text as the Windows profile functions keep it: sections and keys in
// the order they were first written, "key=value" lines, CRLF, no blank
// lines, 8-bit text as it is. Names match in any letter case.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace fenrik {

class IniFile {
public:
    // Longest name or value kept: the profile functions hand no more to a
    // program, and a longer one is cut at reading.
    static constexpr size_t kMaxValueLength = 2047;

    // Reads a file (at most the settings limit); a missing file is an empty
    // one. LF or CRLF lines.
    bool Load(const std::string& fileName);
    void Parse(const std::string& bytes);
    std::string Text() const;
    // Where the first name or value stood that the last Parse cut ("the
    // value of [Channel1] Name"); empty when none was.
    const std::string& FirstCut() const { return firstCut_; }

    bool HasSection(const std::string& section) const { return Find(section) != nullptr; }
    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // A text that is no 32-bit integer gives the default.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

private:
    // Names are looked up by their upper-case form, so that a file of many
    // sections or keys reads in linear time.
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
        std::unordered_map<std::string, size_t> index;
    };
    const Section* Find(const std::string& section) const;
    Section& FindOrAdd(const std::string& section);
    const std::string* FindValue(const std::string& section, const std::string& key) const;
    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> index_;
    std::string firstCut_;
};

} // namespace fenrik
