/*
 * Keeps a bounded list of paths, newest first. Add drops entries of the same file through Remove,
 * puts the path in front and cuts the list to its size. SetEntries refills the list from stored
 * values in their given order, and DisplayName shortens an entry for showing.
 */
#include "recent_files.h"

#include <filesystem>

namespace {
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    // With the error code, a path that cannot be looked up counts as a different file instead of
    // throwing.
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}
} // namespace

void CRecentFileList::Add(const std::string& path) {
    if (path.empty()) return;
    Remove(path);
    m_entries.insert(m_entries.begin(), path);
    if (m_entries.size() > static_cast<size_t>(m_size)) m_entries.resize(static_cast<size_t>(m_size));
}

void CRecentFileList::Remove(const std::string& path) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (SameFile(*it, path))
            it = m_entries.erase(it);
        else
            ++it;
    }
}

std::string CRecentFileList::DisplayName(size_t index) const {
    if (index >= m_entries.size()) return {};
    const std::string& p = m_entries[index];
    if (m_displayLength <= 3 || p.size() <= static_cast<size_t>(m_displayLength)) return p;
    // Keep the file name whole and as much of the folder as fits.
    size_t keep = static_cast<size_t>(m_displayLength) - 3;
    size_t slash = p.find_last_of('/');
    size_t nameLength = slash == std::string::npos ? p.size() : p.size() - slash;
    // With display length 20, "/very/long/folder/name/with/parts/prog.bas" gives keep 17 and
    // nameLength 9 (slash included), so tail is 9 and the result is "/very/lo.../prog.bas".
    size_t tail = std::min(keep, std::max(keep / 2, nameLength));
    return p.substr(0, keep - tail) + "..." + p.substr(p.size() - tail);
}

std::string CRecentFileList::EntryName(int index) {
    return "File" + std::to_string(index + 1);
}

void CRecentFileList::SetEntries(const std::vector<std::string>& stored) {
    m_entries.clear();
    for (const auto& s : stored) {
        if (!s.empty() && m_entries.size() < static_cast<size_t>(m_size)) m_entries.push_back(s);
    }
}
