// Project files (.RUV): a text file with a version line, the window
// placements of the frame and one line per source file of the project.
//
//   Orvel Project Version 1
//   Window <name> <x> <y> <width> <height> <state>
//   File <open> <x> <y> <width> <height> <state> <path>
//
// <state> is 0 normal, 1 minimised, 2 maximised; <open> is 1 when the file's
// window was open when the project was saved. <path> is the rest of the line,
// relative to the project's folder when the file lies below it. Lines end in
// "\n" ("\r\n" is read too); empty lines and lines starting with "#" are skipped.
#pragma once

#include <string>
#include <vector>

struct WindowPlacement {
    int x = 0, y = 0, width = 0, height = 0;
    int state = 0;
    bool operator==(const WindowPlacement&) const = default;
};

struct ProjectEntry {
    std::string path; // absolute when loaded
    bool open = false;
    WindowPlacement placement;
    bool operator==(const ProjectEntry&) const = default;
};

class COrvel2Projekt {
public:
    static constexpr int kVersion = 1;

    // Reads the file. On a fault returns false with a message that names the
    // line; the project is then left unchanged.
    bool Load(const std::string& path, std::string& error);
    // Refuses, leaving the old file, an entry whose path is empty or holds a
    // line break (CR, LF) and a window name that is empty or holds a blank:
    // a saved project always loads back the same entries.
    bool Save(const std::string& path, std::string& error);
    // The text of the file as Save writes it (paths relative to `folder`).
    std::string Format(const std::string& folder) const;
    bool Parse(const std::string& text, const std::string& folder, std::string& error);

    const std::string& Path() const { return m_path; }
    std::vector<ProjectEntry>& Entries() { return m_entries; }
    const std::vector<ProjectEntry>& Entries() const { return m_entries; }
    // Named placements of the frame and its panes ("Frame", "Output", ...).
    std::vector<std::pair<std::string, WindowPlacement>>& Windows() { return m_windows; }
    const std::vector<std::pair<std::string, WindowPlacement>>& Windows() const { return m_windows; }

    // Adds a file once (same path); returns its index.
    size_t AddFile(const std::string& path);
    // The paths of all entries in project order.
    std::vector<std::string> GetFileList() const;

private:
    std::string m_path;
    std::vector<ProjectEntry> m_entries;
    std::vector<std::pair<std::string, WindowPlacement>> m_windows;
};
