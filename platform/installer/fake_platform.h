// A platform for tests: a version and identity set by the test, recorded
// message boxes, shell calls and window actions, and a window list of its own.
#pragma once

#include "installer.h"

#include <deque>
#include <map>

namespace installer {

class FakePlatform : public Platform {
public:
    struct Box {
        std::string text, caption;
        unsigned flags = 0;
    };

    VersionInfo version;
    std::vector<std::string> groups{"users"};
    std::string administrators = "Administrators";
    // Started command lines; processes really start unless `refuseStart`.
    std::vector<std::string> started;
    bool refuseStart = false;
    // FindExecutable answers by file: return code and raw buffer bytes.
    std::map<std::string, std::pair<int, std::string>> associations;
    std::vector<std::string> openedDocuments;
    std::vector<std::pair<std::string, std::string>> openedPrograms;
    std::vector<Box> boxes;
    std::deque<int> answers; // next answers of message boxes; IDOK (or IDNO) when empty
    // Windows by id, and what was done to them ("raise 3", "click 3", ...).
    std::map<WindowId, std::string> windows;
    std::vector<std::string> windowActions;

    WindowId AddWindow(std::string title);

    bool noWindowsPrograms = false; // as on Linux
    VersionInfo GetVersion() override { return version; }
    bool RunsNoWindowsPrograms() const override { return noWindowsPrograms; }
    std::vector<std::string> TokenGroupNames() override { return groups; }
    std::string AdministratorsName() override { return administrators; }
    bool StartProcess(std::string_view cmdLine, pid_t& pid) override;
    int FindExecutable(std::string_view file, std::string_view defaultDir,
                       std::array<char, 261>& result) override;
    bool OpenDocument(std::string_view path) override;
    bool OpenProgram(std::string_view program, std::string_view parameters) override;
    int MessageBox(std::string_view text, std::string_view caption, unsigned flags) override;
    std::optional<WindowId> FindWindow(std::string_view title) override;
    void ShowNormal(WindowId window) override;
    void BringToTop(WindowId window) override;
    void ClickTopLeft(WindowId window) override;
    void Destroy(WindowId window) override;
};

} // namespace installer
