// The CD launcher without its windows: the command words, the backdrop's
// bands, the association lookup, the .NET check and the setup menu's logic.
#pragma once

#include "installer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

inline constexpr const char* kProgramName = "Tarvo Setup";
inline constexpr const char* kProgramVersion = "4.7.0.0";

// ---- Start-up ------------------------------------------------------------

enum class CommandWord { None, Clean, Restore };
// The first parameter in upper case, exactly "CLEAN" or "RESTORE".
CommandWord ParseCommandWord(int argc, const char* const* argv);

// The libraries of an old driver installation, in the order both words use.
inline constexpr const char* kOldDriverFiles[] = {"/tarvo32.dll", "/tarvo.dll", "/tarvont.dll",
                                                  "/tarvo95.dll", "/Sorbel.dll"};
inline constexpr const char* kSharedDllsKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";
inline constexpr const char* kRunOnceKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
inline constexpr const char* kSaveFolder = "/Tarvosave";
// "/tarvo32.dll" -> "/tarvo32.DLX": everything from the last dot is replaced.
std::string SavedCopyName(std::string_view name);

// CLEAN: deletes the system folder's copies, moves the Windows folder's
// copies into the save folder and removes their SharedDlls counters. Silent;
// false, with the first failure, when a copy could not be saved (the live
// file and an earlier saved copy then stay as they were).
bool Clean(const std::filesystem::path& machine, std::string* failure = nullptr);
// RESTORE: puts the saved copies back and says how it went. Gives the
// number of files restored; a copy that fails leaves both files and is put
// into `failure`.
int Restore(const std::filesystem::path& machine, installer::Platform& platform,
            std::string* failure = nullptr);

// ---- Backdrop ------------------------------------------------------------

struct Band {
    int top = 0, bottom = 0; // bottom exclusive
    int blue = 0;
};
// The gradient's bands for a client height; a client lower than 50 pixels
// gets bands of one pixel.
std::vector<Band> BackdropBands(int clientHeight);

inline constexpr const char* kInstallerWindowTitle = "Windows Installer";
inline constexpr const char* kReaderSetupWindowTitle = "Adobe Reader 8 - Setup";

// FindExecutable with its result mended: zero bytes between the parts of a
// path with blanks become blanks again; a return of 32 or less gives "".
std::string ShellFindExecutable(installer::Platform& platform, std::string_view fileName,
                                std::string_view defaultDir);

// At the end of the session: the launcher starts once more at the next logon.
void WriteRunOnce(const installer::Registry& registry, std::string_view programPath);

// ---- .NET 1.1 ------------------------------------------------------------

inline constexpr const char* kDotNetPolicyKey = "SOFTWARE\\Microsoft\\.NETFramework\\policy\\v1.1";
inline constexpr const char* kDotNetSetupKey = "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v1.1.4322";
inline constexpr const char* kDotNetDownloadUrl = "https://www.microsoft.com/download/details.aspx?id=26";
inline constexpr const char* kReaderDownloadUrl = "https://get.adobe.com/reader/";

bool CheckDotNet11(const installer::Registry& registry);
// The program between the first two double quotes of a command ("" without two).
std::string QuotedProgram(std::string_view command);
// Opens Url with HKCR "htmlfile\shell\open\command"'s program; silent on failure.
void OpenUrlInBrowser(const installer::Registry& registry, installer::Platform& platform,
                      std::string_view url);

// ---- Setup menu ----------------------------------------------------------

// What the menu uses of the backdrop and of the warning dialogs.
class MenuHost {
public:
    virtual ~MenuHost() = default;
    // Starts the command line, hides the menu until the child ends; false
    // when it could not be started.
    virtual bool ExecAndWait(const std::string& cmdLine, int16_t visibility) = 0;
    virtual std::string ShellFindExecutable(std::string_view fileName, std::string_view defaultDir) = 0;
    // The warning dialogs' modal results: 1 go on, 2 stop.
    virtual int ShowWarning1() = 0;
    virtual int ShowWarning2() = 0;
};

inline constexpr const char* kReadmeWindowTitle = "readme.txt - Notepad";
inline constexpr const char* kMenuCaption = " Setup";
inline constexpr const char* kLoggingCaption = " Logging activated";
inline constexpr const char* kLoggingMode = "iwearucmpv";
inline constexpr const char* kInstallerPolicyKey = "\\Software\\Policies\\Microsoft\\Windows\\Installer";
inline constexpr int kLoggingKeys[3] = {'Q', 'J', 'Z'};

class SetupMenu {
public:
    SetupMenu(installer::Platform& platform, const installer::Registry& registry, MenuHost& host,
              std::string appDir);

    // Finds the installers and the version; false when the launcher must end
    // (an NT-family user who is no administrator, after the message).
    bool FormCreate();
    bool IsUserAdministrator();

    void I2Click(); // driver and Orvel
    void I3Click(); // developer software
    void I4Click(); // readme
    // Exit and the close box: closes the readme window; the caller ends the program.
    void I5Click();
    void I6Click() { OpenPdfDocument("eng"); }
    void I7Click() { OpenPdfDocument("ger"); }

    void OpenPdfDocument(std::string_view suffix);
    // The reader installer for this Windows version ("" when none fits).
    std::string ReaderInstallerName() const;
    void SetInstallerLogging(std::string_view mode);
    // One key press on the form itself; changes `caption` when the sequence completes.
    void FormKeyDown(int virtualKey, std::string& caption);

    const std::string& AppDir() const { return m_appDir; }
    const std::string& SetupDir() const { return m_setupDir; }
    const std::string& DriverInstaller() const { return m_driverInstaller; }
    const std::string& DeveloperInstaller() const { return m_developerInstaller; }

private:
    void RunInstaller(const std::string& name);

    installer::Platform& m_platform;
    const installer::Registry& m_registry;
    MenuHost& m_host;
    std::string m_appDir, m_setupDir;
    std::string m_driverInstaller = "FileDriverWasNotFound.exe";
    std::string m_developerInstaller = "FileDeveloperWasNotFound.exe";
    installer::VersionInfo m_version;
    int m_keySeqPos = 0;
};

} // namespace setup
