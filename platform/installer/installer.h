// The machine the CD launcher works on. Linux has no Windows directory, no
// registry and no Windows Installer, so the launcher works on a sandbox
// machine folder and on the small set of system services declared here.
#pragma once

#include <sys/types.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {
class Settings;
}

namespace installer {

// $TARVOSETUP_ROOT, else $XDG_DATA_HOME/Tarvo/setup-machine (default ~/.local/share).
std::filesystem::path MachineRoot();
// The machine's Windows and system folders, without a trailing "/".
std::string WinDir(const std::filesystem::path& root);
std::string SysDir(const std::filesystem::path& root);

// The folder of the running program with a trailing "/", or $TARVOSETUP_CD
// (a trailing "/" added) when that is set.
std::string ApplicationDir();
// The full path of the running program.
std::string ProgramPath();

// Names of the ordinary, not hidden files in `dir` whose names match the
// pattern ("*" any run, "?" one character), in byte order of their names.
// `noCase` matches letters without regard to case, as Windows does.
std::vector<std::string> ListFiles(const std::filesystem::path& dir, std::string_view pattern,
                                   bool noCase = true);
bool MatchPattern(std::string_view name, std::string_view pattern, bool noCase);

// Registry hives, one file each in the machine folder.
enum class Hive { LocalMachine, CurrentUser, ClassesRoot };

// An open registry key: a section of its hive's file. Value names compare
// without case; the default value is named "@".
class RegKey {
public:
    RegKey(std::shared_ptr<settings::Settings> file, std::string section);
    bool HasValue(std::string_view name) const;
    std::optional<std::string> ReadString(std::string_view name) const;
    // A value that holds a decimal number; anything else gives nothing.
    std::optional<int> ReadInt(std::string_view name) const;
    bool WriteString(std::string_view name, std::string_view value);
    // True when the value is gone afterwards.
    bool DeleteValue(std::string_view name);

private:
    std::shared_ptr<settings::Settings> m_file;
    std::string m_section;
};

inline constexpr const char* kDefaultValue = "@";

class Registry {
public:
    explicit Registry(std::filesystem::path root) : m_root(std::move(root)) {}
    std::filesystem::path HiveFile(Hive hive) const;
    // Key paths use "\" and compare without case; a leading "\" is ignored.
    bool KeyExists(Hive hive, std::string_view key) const;
    // Without `create`, a key that does not exist does not open. A created
    // key is stored with its first value.
    std::optional<RegKey> OpenKey(Hive hive, std::string_view key, bool create) const;

private:
    std::filesystem::path m_root;
};

// Splits a command line as CreateProcess does: the first token, in double
// quotes or up to the first blank, is the program; the rest are arguments
// separated by blanks, double quotes grouping.
std::vector<std::string> SplitCommandLine(std::string_view cmdLine);

// Starts `argv[0]` with `argv` (posix_spawn) at the launcher's priority. A
// program that is missing or not executable gives false.
bool SpawnProcess(const std::vector<std::string>& argv, pid_t& pid);
// The same for a child nobody waits for; ReapDetached collects the ended ones.
bool SpawnDetached(const std::vector<std::string>& argv);
// Hands a started child to ReapDetached.
void Detach(pid_t pid);
void ReapDetached();

// Windows version record, as the launcher reads it.
struct VersionInfo {
    bool isWinNT = true;
    int versionCode = 600; // major x 100 + minor
    int build = 0;
};

// Holds $XDG_RUNTIME_DIR/TarvoSetup.lock while the object lives.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    // False when another launcher of this login holds it.
    bool Acquire();
    static std::filesystem::path LockFile();

private:
    int m_fd = -1;
};

// Message box flags and answers, as the launcher passes and reads them.
inline constexpr unsigned kMbOk = 0x0000, kMbYesNo = 0x0004, kMbIconInformation = 0x0040,
                          kMbIconWarning = 0x0030, kMbSystemModal = 0x1000;
inline constexpr int kIdOk = 1, kIdYes = 6, kIdNo = 7;

using WindowId = unsigned long;

// The system services the launcher uses besides files and the registry.
class Platform {
public:
    virtual ~Platform() = default;

    virtual VersionInfo GetVersion() = 0;
    // Whether Windows programs (a reader's installer) cannot run here.
    virtual bool RunsNoWindowsPrograms() const { return false; }
    // Names of the groups in the caller's token; empty when they cannot be read.
    virtual std::vector<std::string> TokenGroupNames() = 0;
    // Account name of the built-in Administrators alias; empty when unknown.
    virtual std::string AdministratorsName() = 0;

    // Starts a command line and hands back the child (-1 for a program of
    // the launcher's own, which needs no waiting). False: not started.
    virtual bool StartProcess(std::string_view cmdLine, pid_t& pid) = 0;

    // FindExecutable: the return code (32 or less is a failure) and the
    // zero-filled result buffer.
    virtual int FindExecutable(std::string_view file, std::string_view defaultDir,
                               std::array<char, 261>& result) = 0;
    // The shell's "open" of a document, and of a program with parameters.
    virtual bool OpenDocument(std::string_view path) = 0;
    virtual bool OpenProgram(std::string_view program, std::string_view parameters) = 0;

    virtual int MessageBox(std::string_view text, std::string_view caption, unsigned flags) = 0;

    // Top-level windows by exact title.
    virtual std::optional<WindowId> FindWindow(std::string_view title) = 0;
    virtual void ShowNormal(WindowId window) = 0;
    virtual void BringToTop(WindowId window) = 0;
    virtual void ClickTopLeft(WindowId window) = 0;
    virtual void Destroy(WindowId window) = 0;
};

// The Linux services: the NT family 6.0, groups from getgroups, "sudo" as the
// Administrators alias, processes by posix_spawn, associations from xdg-mime.
// It finds no windows, and its message boxes are lines on stderr answered
// with OK (or No): the Qt layer adds the windows.
class LinuxPlatform : public Platform {
public:
    VersionInfo GetVersion() override;
    bool RunsNoWindowsPrograms() const override { return true; }
    std::vector<std::string> TokenGroupNames() override;
    std::string AdministratorsName() override;
    bool StartProcess(std::string_view cmdLine, pid_t& pid) override;
    int FindExecutable(std::string_view file, std::string_view defaultDir,
                       std::array<char, 261>& result) override;
    bool OpenDocument(std::string_view path) override;
    bool OpenProgram(std::string_view program, std::string_view parameters) override;
    int MessageBox(std::string_view text, std::string_view caption, unsigned flags) override;
    std::optional<WindowId> FindWindow(std::string_view title) override;
    void ShowNormal(WindowId) override {}
    void BringToTop(WindowId) override {}
    void ClickTopLeft(WindowId) override {}
    void Destroy(WindowId) override {}
};

// The desktop's program for a file (by its MIME type) or for web pages, from
// `xdg-mime query default` and the Exec line of its .desktop file: the
// program path, or "" when there is none.
std::string DesktopProgramForFile(const std::filesystem::path& file);
std::string DesktopProgramForWebPages();
// The program of a .desktop file's Exec line ("" when it has none).
std::string ExecProgram(std::string_view desktopFileText);

} // namespace installer
