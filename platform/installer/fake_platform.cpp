/*
 * Replaces the installer's desktop calls with scripted answers and logs that can be inspected
 * afterwards. Only StartProcess can launch something real; windows, message boxes and opened
 * documents exist just as entries in containers.
 */
#include "fake_platform.h"

#include <cstring>

namespace installer {

WindowId FakePlatform::AddWindow(std::string title) {
    // One above the highest id in use: with windows 1, 2 and 5 the next is 6. Destroying the
    // highest frees its id for reuse.
    WindowId id = windows.empty() ? 1 : windows.rbegin()->first + 1;
    windows[id] = std::move(title);
    return id;
}

bool FakePlatform::StartProcess(std::string_view cmdLine, pid_t& pid) {
    // Logged before the refusal test, so refused starts are recorded too; pid then stays -1.
    started.emplace_back(cmdLine);
    pid = -1;
    return !refuseStart && SpawnProcess(SplitCommandLine(cmdLine), pid);
}

int FakePlatform::FindExecutable(std::string_view file, std::string_view, std::array<char, 261>& result) {
    auto it = associations.find(std::string(file));
    if (it == associations.end()) return 31;
    // Copies at most 261 bytes and adds no terminating zero, so the caller's array must be zeroed
    // beforehand.
    std::memcpy(result.data(), it->second.second.data(), std::min(it->second.second.size(), result.size()));
    return it->second.first;
}

bool FakePlatform::OpenDocument(std::string_view path) {
    openedDocuments.emplace_back(path);
    return true;
}

bool FakePlatform::OpenProgram(std::string_view program, std::string_view parameters) {
    openedPrograms.emplace_back(program, parameters);
    return true;
}

int FakePlatform::MessageBox(std::string_view text, std::string_view caption, unsigned flags) {
    boxes.push_back({std::string(text), std::string(caption), flags});
    if (!answers.empty()) {
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    // Prepared answers are used up in order; after that, yes/no boxes get No and others OK.
    return (flags & 0xF) == kMbYesNo ? kIdNo : kIdOk;
}

std::optional<WindowId> FakePlatform::FindWindow(std::string_view title) {
    for (const auto& [id, t] : windows)
        if (t == title) return id;
    return std::nullopt;
}

void FakePlatform::ShowNormal(WindowId window) {
    windowActions.push_back("show " + std::to_string(window));
}

void FakePlatform::BringToTop(WindowId window) {
    windowActions.push_back("raise " + std::to_string(window));
}

void FakePlatform::ClickTopLeft(WindowId window) {
    windowActions.push_back("click " + std::to_string(window));
}

void FakePlatform::Destroy(WindowId window) {
    windowActions.push_back("destroy " + std::to_string(window));
    windows.erase(window);
}

} // namespace installer
