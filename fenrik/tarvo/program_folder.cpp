#include "program_folder.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace fenrik {

namespace {

std::mutex g_Mutex;
std::string g_Folder, g_Name = "fenrik";
bool g_Set = false;

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

} // namespace

std::string ProgramFolder() {
    std::lock_guard lock(g_Mutex);
    if (!g_Set) {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        g_Folder = ec ? std::string("./") : WithSlash(exe.parent_path().string());
        g_Set = true;
    }
    return g_Folder;
}

std::string ProgramPath() {
    const std::string folder = ProgramFolder();
    std::lock_guard lock(g_Mutex);
    return folder + g_Name;
}

void SetProgramFolder(const std::string& folder, const std::string& programName) {
    std::lock_guard lock(g_Mutex);
    g_Folder = WithSlash(folder);
    g_Name = programName;
    g_Set = true;
}

} // namespace fenrik
