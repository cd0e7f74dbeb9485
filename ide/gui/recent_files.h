// The recent-file list of the File menu: ten entries, newest first, kept in
// the profile section "Recent File List" as "File1" ... "File10".
#pragma once

#include <string>
#include <vector>

class CRecentFileList {
public:
    static constexpr int kSize = 10;
    static constexpr const char* kSection = "Recent File List";

    explicit CRecentFileList(int size = kSize, int displayLength = 100)
        : m_size(size), m_displayLength(displayLength) {}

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
    std::vector<std::string> m_entries;
};
