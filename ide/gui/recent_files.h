// A recent list of the File menu: ten entries, newest first, kept in a
// profile section ("Recent File List", "Recent Project List") as "File1" ...
// "File10".
#pragma once

#include <string>
#include <vector>

class CRecentFileList {
public:
    static constexpr int kSize = 10;
    static constexpr const char* kSection = "Recent File List";
    static constexpr const char* kProjectSection = "Recent Project List";

    explicit CRecentFileList(int size = kSize, int displayLength = 100, const char* section = kSection)
        : m_size(size), m_displayLength(displayLength), m_section(section) {}
    const char* Section() const { return m_section; }

    // Puts the path first; an entry of the same file moves up instead of
    // appearing twice; the oldest entry falls off the end.
    void Add(const std::string& path);
    void Remove(const std::string& path);
    const std::vector<std::string>& Entries() const { return m_entries; }
    int Size() const { return m_size; }

    // Menu text of an entry, shortened in the middle to the display length.
    std::string DisplayName(size_t index) const;
    void SetDisplayLength(int length) { m_displayLength = length; }

    // Value name of entry i (0-based): "File1" ...
    static std::string EntryName(int index);
    // Takes the stored values (empty ones are skipped).
    void SetEntries(const std::vector<std::string>& stored);

private:
    int m_size;
    int m_displayLength;
    const char* m_section;
    std::vector<std::string> m_entries;
};
