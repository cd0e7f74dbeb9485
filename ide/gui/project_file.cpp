/*
 * Keeps a project's files and window placements and stores them as text: a version line, then one
 * line for each window and each file. Format and Parse are counterparts, and Save and Load put the
 * file access around them. Paths below the project's folder are written relative to it and made
 * absolute on loading, so a project moved together with its files still finds them. Names that
 * would break the line format are refused, and a failed Load or Save leaves the project in memory
 * as it was.
 */
#include "project_file.h"

#include "port.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Ends in a blank, so the version number follows it directly.
constexpr const char* kVersionLine = "Orvel Project Version ";

// Reads `count` integers separated by single blanks from `text` at `pos`.
bool ReadInts(std::string_view text, size_t& pos, int* values, int count) {
    for (int i = 0; i < count; ++i) {
        // Each number brings its own leading blank: `pos` must start on the blank before the first
        // number and ends right behind the last. from_chars skips no blanks, so two in a row fail.
        if (pos >= text.size() || text[pos] != ' ') return false;
        ++pos;
        auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), values[i]);
        if (ec != std::errc()) return false;
        pos = static_cast<size_t>(ptr - text.data());
    }
    return true;
}

bool ReadPlacement(std::string_view text, size_t& pos, WindowPlacement& p) {
    int v[5];
    // `p` is written only when all five numbers were read and the state lies in 0 to 2.
    if (!ReadInts(text, pos, v, 5) || v[4] < 0 || v[4] > 2) return false;
    p = {v[0], v[1], v[2], v[3], v[4]};
    return true;
}

void AppendPlacement(std::string& out, const WindowPlacement& p) {
    for (int v : {p.x, p.y, p.width, p.height, p.state}) {
        // The blank goes before each number, as ReadInts expects, so callers add none in front of
        // a placement.
        out += ' ';
        out += std::to_string(v);
    }
}

std::string Relative(const std::string& path, const std::string& folder) {
    if (folder.empty()) return path;
    std::error_code ec;
    // Compares the names alone, without asking the disk. With the folder "/w/p", "/w/p/src/a"
    // becomes "src/a", while "/w/q/a" would be "../q/a" and therefore keeps its full path.
    fs::path rel = fs::path(path).lexically_relative(folder);
    if (rel.empty() || *rel.begin() == "..") return path;
    return rel.generic_string();
}

std::string Absolute(const std::string& path, const std::string& folder) {
    // "src/../a" in the folder "/w/p" gives "/w/p/a"; without a folder a relative path stays
    // relative.
    fs::path p(path);
    fs::path n =
        p.is_absolute() || folder.empty() ? p.lexically_normal() : (fs::path(folder) / p).lexically_normal();
    // The project's own folder is saved as "."; it reads back without a slash behind it.
    if (!n.has_filename() && n.has_relative_path()) n = n.parent_path();
    return n.string();
}

std::string FolderOf(const std::string& path) {
    // Made absolute first: a bare file name has an empty parent, and an empty folder would switch
    // off the conversions in Relative and Absolute.
    fs::path p = fs::absolute(fs::path(path));
    return p.parent_path().string();
}

// A name for a message: line breaks and other controls shown as \r, \n, \xNN.
std::string Visible(std::string_view name) {
    std::string out;
    // As unsigned char, bytes from 0x80 up stay out of the control range, so UTF-8 names pass
    // unchanged; a tab comes out as \x09.
    for (unsigned char c : name) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            out += b;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

} // namespace

std::string COrvel2Projekt::Format(const std::string& folder) const {
    std::string out;
    out.reserve(64 + 64 * (m_entries.size() + m_windows.size()));
    out += kVersionLine;
    out += std::to_string(kVersion);
    out += '\n';
    for (const auto& [name, placement] : m_windows) {
        out += "Window ";
        out += name;
        AppendPlacement(out, placement);
        out += '\n';
    }
    // An open file gives, for example, "File 1 10 20 300 200 0 src/a". The path stands last
    // because it may hold blanks, which a window name may not.
    for (const auto& e : m_entries) {
        out += "File ";
        out += e.open ? '1' : '0';
        AppendPlacement(out, e.placement);
        out += ' ';
        out += Relative(e.path, folder);
        out += '\n';
    }
    return out;
}

bool COrvel2Projekt::Parse(const std::string& text, const std::string& folder, std::string& error) {
    // Results gather in locals and replace the members only at the end, so a fault halfway through
    // loses nothing.
    std::vector<ProjectEntry> entries;
    std::vector<std::pair<std::string, WindowPlacement>> windows;
    bool versionSeen = false;
    size_t start = 0;
    int lineNumber = 0;
    // Reads lineNumber by reference and so names the line in hand; blank and comment lines are
    // counted too.
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Comment lines are not kept, so the next Save writes the file without them.
        if (line.empty() || line.front() == '#') continue;
        if (!versionSeen) {
            if (line.substr(0, std::string_view(kVersionLine).size()) != kVersionLine)
                return fail("not an Orvel project file (no version line)");
            int version = 0;
            // The number must fill the rest of the line: "1x" or a blank behind the number is a
            // bad version line.
            std::string_view v = line.substr(std::string_view(kVersionLine).size());
            auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), version);
            if (ec != std::errc() || ptr != v.data() + v.size() || version < 1)
                return fail("bad version line");
            if (version > kVersion)
                return fail("project version " + std::to_string(version) + " is newer than this program");
            versionSeen = true;
            continue;
        }
        if (line.substr(0, 7) == "Window ") {
            size_t nameEnd = line.find(' ', 7);
            if (nameEnd == std::string_view::npos || nameEnd == 7)
                return fail("window line without placement");
            // Reading starts on the blank behind the name, and nothing may follow the fifth
            // number.
            size_t pos = nameEnd;
            WindowPlacement p;
            if (!ReadPlacement(line, pos, p) || pos != line.size()) return fail("bad window placement");
            const std::string_view name = line.substr(7, nameEnd - 7);
            // What a save would refuse is refused here too, so that a loaded
            // project always saves back.
            if (name.find_first_of(std::string_view("\t\r\0", 3)) != std::string_view::npos)
                return fail("bad window name");
            windows.emplace_back(std::string(name), p);
        } else if (line.substr(0, 5) == "File ") {
            // The length is tested first, so that line[5] exists when it is read.
            if (line.size() < 6 || (line[5] != '0' && line[5] != '1')) return fail("bad open flag");
            ProjectEntry e;
            e.open = line[5] == '1';
            size_t pos = 6;
            if (!ReadPlacement(line, pos, e.placement) || pos + 1 >= line.size() || line[pos] != ' ')
                return fail("bad file entry");
            // Everything behind this one blank is the path, further blanks included.
            const std::string_view path = line.substr(pos + 1);
            if (path.find_first_of(std::string_view("\r\0", 2)) != std::string_view::npos)
                return fail("bad file entry");
            e.path = Absolute(std::string(path), folder);
            entries.push_back(std::move(e));
        } else {
            // At most 40 bytes are quoted, so a very long line cannot swell the message.
            return fail("unknown line \"" + std::string(line.substr(0, 40)) + "\"");
        }
    }
    if (!versionSeen) {
        lineNumber = 1;
        return fail("empty project file");
    }
    m_entries = std::move(entries);
    m_windows = std::move(windows);
    return true;
}

bool COrvel2Projekt::Load(const std::string& path, std::string& error) {
    std::string text;
    if (port::FileError e = port::ReadFile(path, text, port::kMaxSettingsBytes); e != port::FileError::None) {
        error = "cannot read " + path + ": " + port::FileErrorText(e, port::kMaxSettingsBytes);
        return false;
    }
    std::string lineError;
    if (!Parse(text, FolderOf(path), lineError)) {
        error = path + ": " + lineError;
        return false;
    }
    // Set only after success, so a failed load keeps the old path along with the old entries.
    m_path = path;
    return true;
}

bool COrvel2Projekt::Save(const std::string& path, std::string& error) {
    // Refuse what a line cannot hold, so that the file always loads back the
    // same entries; the old file then stays as it was.
    for (const auto& [name, placement] : m_windows)
        if (name.empty() || name.find_first_of(std::string_view(" \t\r\n\0", 5)) != std::string::npos) {
            error = "cannot save " + path + ": the window name \"" + Visible(name) +
                    "\" is empty or holds a blank or a line break";
            return false;
        }
    for (const auto& e : m_entries)
        if (e.path.empty() || e.path.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            error = "cannot save " + path + ": the file name \"" + Visible(e.path) +
                    "\" is empty or holds a line break";
            return false;
        }
    // Written beside and renamed, so that a failed write keeps the old project.
    std::string why;
    // Paths are taken relative to the folder of the file being written, so saving the project into
    // another folder adapts them.
    if (!port::ReplaceFileBytes(path, Format(FolderOf(path)), &why, port::LinkMode::Replace)) {
        error = why.empty() ? "cannot write " + path : why;
        return false;
    }
    m_path = path;
    return true;
}

size_t COrvel2Projekt::AddFile(const std::string& path) {
    // Normalizing makes duplicates comparable: "/w/./a" and "/w/a" share one entry, whose index is
    // returned. The comparison is by exact text, so a link or another letter case makes an entry
    // of its own.
    std::string abs = Absolute(path, {});
    // Without a folder above, a relative path is still relative here; it is resolved against the
    // current directory.
    if (!fs::path(abs).is_absolute()) abs = fs::absolute(abs).lexically_normal().string();
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].path == abs) return i;
    ProjectEntry e;
    e.path = abs;
    m_entries.push_back(e);
    return m_entries.size() - 1;
}

// The order is that of the entries, so an index from AddFile fits this list as long as the entries
// stay unchanged.
std::vector<std::string> COrvel2Projekt::GetFileList() const {
    std::vector<std::string> list;
    list.reserve(m_entries.size());
    for (const auto& e : m_entries)
        list.push_back(e.path);
    return list;
}
