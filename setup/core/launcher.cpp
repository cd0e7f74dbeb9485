/*
 * Two start-up words act on an installed machine's folders and registry: one sets old driver files
 * aside, the other puts them back from the same saved names. The rest serves a menu that finds its
 * installer programs once, then runs them, shows a readme and opens PDF documents. Message boxes,
 * windows and started programs are reached through the platform object or the menu host, so the
 * logic runs without real windows. FormCreate has to come before the click handlers, because it
 * stores the installer names and the Windows version they read.
 */
#include "launcher.h"

#include "port.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace setup {
namespace fs = std::filesystem;
using installer::Hive;

namespace {

// A regular file (or a link to one): a device, a pipe or a folder of a
// driver file's name is never the launcher's to save or remove.
bool IsFile(const fs::path& p) {
    // With the error code overload a missing or unreadable path gives false instead of an
    // exception.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// `to` is either its old self or a whole copy of `from`; the first failure
// is kept for the caller to tell.
bool CopyOver(const fs::path& from, const fs::path& to, std::string* failure) {
    // A local string takes this call's reason, so a later failure cannot overwrite the first one
    // in `failure`, which may be null.
    std::string why;
    if (port::ReplaceFileWithCopy(from, to, &why)) return true;
    if (failure && failure->empty()) *failure = why;
    return false;
}

} // namespace

CommandWord ParseCommandWord(int argc, const char* const* argv) {
    // The count is tested before argv[1] is read, so a start without parameters never reaches past
    // the array.
    if (argc < 2 || !argv[1]) return CommandWord::None;
    std::string word = port::ToUpperAscii(argv[1]);
    if (word == "CLEAN") return CommandWord::Clean;
    if (word == "RESTORE") return CommandWord::Restore;
    return CommandWord::None;
}

std::string SavedCopyName(std::string_view name) {
    size_t dot = name.rfind('.');
    size_t slash = name.rfind('/');
    // A dot before the last slash belongs to a folder, not to the file: "/a.b/tarvo" has its dot
    // at 2 and its slash at 4, so it becomes "/a.b/tarvo.DLX".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string(name) + ".DLX";
    return std::string(name.substr(0, dot)) + ".DLX";
}

bool Clean(const fs::path& machine, std::string* failure) {
    const std::string winDir = installer::WinDir(machine), sysDir = installer::SysDir(machine);
    const fs::path saveFolder = winDir + kSaveFolder;
    std::error_code ec;
    bool ok = true;
    for (const char* name : kOldDriverFiles) {
        // The system folder's copy is deleted without being saved, so Restore has nothing to bring
        // it back from.
        if (IsFile(sysDir + name)) port::RemoveOwnFile(sysDir + name);
        const fs::path live = winDir + name;
        if (!IsFile(live)) continue;
        // The folder is made only once there is a live file to save, so a machine without one gets
        // no empty folder. The result is not looked at here; what counts is whether the copy below
        // succeeds.
        fs::create_directory(saveFolder, ec);
        // The live copy goes only once it is saved.
        if (CopyOver(live, winDir + kSaveFolder + SavedCopyName(name), failure))
            port::RemoveOwnFile(live);
        else
            ok = false;
    }
    installer::Registry registry(machine);
    // Passing false opens the key without creating it, so cleaning leaves no new key behind. The
    // values are named by full path, which is why the Windows folder is put before each file name.
    if (auto key = registry.OpenKey(Hive::LocalMachine, kSharedDllsKey, false)) {
        for (const char* name : kOldDriverFiles)
            if (key->HasValue(winDir + name)) key->DeleteValue(winDir + name);
        const std::string driver = winDir + "/system32/drivers/tarvo.sys";
        if (key->HasValue(driver)) key->DeleteValue(driver);
    }
    return ok;
}

int Restore(const fs::path& machine, installer::Platform& platform, std::string* failure) {
    const std::string winDir = installer::WinDir(machine);
    int restored = 0;
    // Kept apart from `failure` because the message box needs the reason even when the caller
    // passed null.
    std::string failed;
    for (const char* name : kOldDriverFiles) {
        const fs::path saved = winDir + kSaveFolder + SavedCopyName(name);
        if (!IsFile(saved)) continue;
        // The saved copy is removed only after it is back in the Windows folder, so a failed copy
        // can be tried again by a second run.
        if (CopyOver(saved, winDir + name, &failed)) {
            port::RemoveOwnFile(saved);
            ++restored;
        }
    }
    ::rmdir((winDir + kSaveFolder).c_str()); // only an empty folder goes, never a file of its name
    // Assigned even when empty, so a successful run clears whatever the caller's string held.
    if (failure) *failure = failed;
    // A copy that failed keeps the saved and the live file; it is no "not found".
    if (!failed.empty()) {
        // A failure outranks the count: with two files restored and one failed, the box shows the
        // error while 2 is still returned.
        platform.MessageBox("Could not restore the saved Tarvo-Driver: " + failed, "Error",
                            installer::kMbOk | installer::kMbIconWarning | installer::kMbSystemModal);
        return restored;
    }
    platform.MessageBox(
        restored > 0 ? "Old Tarvo-Driver restored !" : "Could not find any saved Tarvo-Driver !",
        "Information", installer::kMbOk | installer::kMbIconInformation | installer::kMbSystemModal);
    return restored;
}

std::vector<Band> BackdropBands(int clientHeight) {
    // A negative height is treated as 0, which still gives two bands of one pixel.
    clientHeight = std::max(clientHeight, 0);
    uint16_t h = static_cast<uint16_t>(clientHeight / 50);
    if (h == 0) h = 1; // a client lower than 50 pixels would divide by 0
    // The division drops a remainder, and the two extra bands make up for it. A height of 1049
    // gives h = 20 and 1049 / 20 + 2 = 54 bands, ending at 1080, below the client's edge.
    const uint16_t n = static_cast<uint16_t>(clientHeight / h + 2);
    std::vector<Band> bands;
    bands.reserve(n);
    // Blue falls by 4 for each band. The double modulo keeps it within 0..255 where a plain %
    // would stay negative: band 57 has 2, band 58 has -2 and becomes 254.
    for (int i = 0; i < n; ++i)
        bands.push_back({i * h, (i + 1) * h, ((230 - 4 * i) % 256 + 256) % 256});
    return bands;
}

std::string ShellFindExecutable(installer::Platform& platform, std::string_view fileName,
                                std::string_view defaultDir) {
    // Filled with zeros, so the text is ended by zeros wherever the lookup stops writing.
    std::array<char, 261> buf{};
    if (platform.FindExecutable(fileName, defaultDir, buf) <= 32) return "";
    // A path with blanks can come back split by zeros; two zeros end it.
    for (size_t i = 0; i + 1 < buf.size(); ++i) {
        if (buf[i] != 0) continue;
        if (buf[i + 1] == 0) break;
        buf[i] = ' ';
    }
    // Without a zero the search stops at the buffer's end, so at most 261 characters are taken and
    // nothing past the array is read.
    return std::string(buf.data(), std::find(buf.begin(), buf.end(), '\0') - buf.begin());
}

// The quotes keep a program path with blanks together as one word. The value name is fixed, so
// writing again replaces the entry; if the key cannot be opened, nothing is written.
void WriteRunOnce(const installer::Registry& registry, std::string_view programPath) {
    if (auto key = registry.OpenKey(Hive::CurrentUser, kRunOnceKey, true))
        key->WriteString("TarvoSetup", "\"" + std::string(programPath) + "\"");
}

// Both marks are needed: the policy value only has to exist, whatever it holds, while "Install"
// has to read as the number 1. A key that is absent counts as a missing mark.
bool CheckDotNet11(const installer::Registry& registry) {
    auto policy = registry.OpenKey(Hive::LocalMachine, kDotNetPolicyKey, false);
    const bool a = policy && policy->HasValue("4322");
    auto setup = registry.OpenKey(Hive::LocalMachine, kDotNetSetupKey, false);
    const bool b = setup && setup->ReadInt("Install") == 1;
    return a && b;
}

std::string QuotedProgram(std::string_view command) {
    size_t first = command.find('"');
    if (first == std::string_view::npos) return "";
    // For `x "a b" "c"` the first quote is at 2, the rest starts at the letter a, and the next
    // quote is at 3 within it, giving "a b".
    std::string_view rest = command.substr(first + 1);
    size_t second = rest.find('"');
    if (second == std::string_view::npos) return "";
    return std::string(rest.substr(0, second));
}

void OpenUrlInBrowser(const installer::Registry& registry, installer::Platform& platform,
                      std::string_view url) {
    auto key = registry.OpenKey(Hive::ClassesRoot, "htmlfile\\shell\\open\\command", false);
    // A missing key and a missing default value both end up as an empty command, and nothing is
    // opened.
    const std::string command = key ? key->ReadString(installer::kDefaultValue).value_or("") : "";
    if (command.empty()) return;
    // Only the quoted program is taken from the command. Its other parts, such as %1, are dropped
    // and the address is handed over separately.
    const std::string program = QuotedProgram(command);
    if (!program.empty()) platform.OpenProgram(program, url);
}

// `appDir` has to end with a slash, since names are appended to it directly. The setup folder is
// built from m_appDir because the parameter has been moved from by then. The three references are
// kept, so their objects must outlive the menu.
SetupMenu::SetupMenu(installer::Platform& platform, const installer::Registry& registry, MenuHost& host,
                     std::string appDir)
    : m_platform(platform), m_registry(registry), m_host(host), m_appDir(std::move(appDir)),
      m_setupDir(m_appDir + "Setup/") {}

bool SetupMenu::FormCreate() {
    m_keySeqPos = 0;
    // The loop does not stop at a match, so the last fitting name in the listing wins, and one
    // file with both parts serves both menu items. Without a match the default names from the
    // class stay.
    for (const std::string& name : installer::ListFiles(m_setupDir, "Tarvo*.exe")) {
        if (name.find("Deve") != std::string::npos) m_developerInstaller = name;
        if (name.find("Driv") != std::string::npos) m_driverInstaller = name;
    }
    m_version = m_platform.GetVersion();
    // The administrator check applies to the NT family only; on other versions the groups are not
    // even asked for.
    if (m_version.isWinNT && !IsUserAdministrator()) {
        m_platform.MessageBox("To install Tarvo-Software you have to be Administrator.\r"
                              "Please log in as Administrator before starting the setup program",
                              "Information", installer::kMbIconWarning | installer::kMbSystemModal);
        return false;
    }
    return true;
}

bool SetupMenu::IsUserAdministrator() {
    const std::vector<std::string> groups = m_platform.TokenGroupNames();
    // An empty group list, like an empty administrators' name below, counts as "no administrator".
    if (groups.empty()) return false;
    const std::string admins = m_platform.AdministratorsName();
    if (admins.empty()) return false;
    // By name only; a failed lookup (an empty name) matches nothing.
    return std::any_of(groups.begin(), groups.end(),
                       [&](const std::string& g) { return !g.empty() && g == admins; });
}

// A box appears only when the program could not be started; how the installer itself ended is not
// known here.
void SetupMenu::RunInstaller(const std::string& name) {
    if (!m_host.ExecAndWait("\"" + m_setupDir + name + "\"", 5))
        m_platform.MessageBox("There was a problem with " + m_setupDir + name, "Error",
                              installer::kMbIconWarning | installer::kMbSystemModal);
}

void SetupMenu::I2Click() {
    // The second warning is shown only if the first was not answered with 2, and either one can
    // stop the installer.
    if (!CheckDotNet11(m_registry)) {
        if (m_host.ShowWarning1() == 2) return;
        if (m_host.ShowWarning2() == 2) return;
    }
    RunInstaller(m_driverInstaller);
}

// Unlike the driver item, this one starts without looking for .NET.
void SetupMenu::I3Click() {
    RunInstaller(m_developerInstaller);
}

void SetupMenu::I4Click() {
    // The window is recognised by its title alone; finding it avoids starting a second Notepad.
    if (auto window = m_platform.FindWindow(kReadmeWindowTitle)) {
        m_platform.ShowNormal(*window);
        m_platform.BringToTop(*window);
        return;
    }
    const std::string readme = m_appDir + "readme.txt";
    pid_t pid;
    if (m_platform.StartProcess("notepad.exe " + readme, pid)) return;
    // A menu item that does nothing looks broken: say why nothing came up.
    std::string bytes;
    // The file is read only to learn the reason, and its text is not used. No error means that the
    // file is readable and the viewer was what failed.
    const port::FileError error = port::ReadFile(readme, bytes, port::kMaxSourceBytes);
    m_platform.MessageBox(
        error == port::FileError::None
            ? "There was a problem with " + readme
            : readme + " cannot be shown: " + port::FileErrorText(error, port::kMaxSourceBytes) + ".",
        "Error", installer::kMbIconWarning | installer::kMbSystemModal);
}

void SetupMenu::I5Click() {
    if (auto window = m_platform.FindWindow(kReadmeWindowTitle)) m_platform.Destroy(*window);
}

// Relies on the version stored by FormCreate. Outside the NT family code 410 is split by build:
// 1998 gets the older reader, 2222 the newer one, and codes above 410 get none.
std::string SetupMenu::ReaderInstallerName() const {
    const int code = m_version.versionCode;
    if (m_version.isWinNT) return code >= 500 ? "AdbeRdr80_en_US.exe" : "AdbeRdr709_en_US_distrib.exe";
    if (code < 410 || (code == 410 && m_version.build < 2000)) return "rp505enu.exe";
    if (code == 410) return "AdbeRdr602_distrib_enu.exe";
    return "";
}

void SetupMenu::OpenPdfDocument(std::string_view suffix) {
    const std::string pattern = "*" + std::string(suffix) + ".pdf";
    const auto docs = installer::ListFiles(m_appDir, pattern);
    if (docs.empty()) {
        // As for the readme: a menu item that does nothing looks broken.
        m_platform.MessageBox(m_appDir + pattern + " cannot be shown: no such file.", "Error",
                              installer::kMbIconWarning | installer::kMbSystemModal);
        return;
    }
    // Several documents may end in the suffix; the first in the listing is opened.
    const std::string document = m_appDir + docs.front();
    if (!m_host.ShellFindExecutable(document, "/").empty()) {
        m_platform.OpenDocument(document);
        return;
    }
    // Any viewer serves, and the CD's reader installers do not run here.
    if (m_platform.RunsNoWindowsPrograms()) {
        m_platform.MessageBox("No program to open PDF files is installed.\r"
                              "Please install a PDF viewer to open " +
                                  document + ".",
                              "Information", installer::kMbOk | installer::kMbSystemModal);
        return;
    }
    const std::string readerDir = m_appDir + "Adobe_Reader/";
    const std::string wanted = ReaderInstallerName();
    // An empty name is never used as a search pattern. No fitting version and no such file on the
    // CD both lead to the download message.
    const auto found = wanted.empty() ? std::vector<std::string>{} : installer::ListFiles(readerDir, wanted);
    if (found.empty()) {
        m_platform.MessageBox("To open this document, Adobe Reader has to be installed before.\r"
                              "Please download the Adobe Reader from : \r" +
                                  std::string(24, ' ') + kReaderDownloadUrl,
                              "Information", installer::kMbOk | installer::kMbSystemModal);
        return;
    }
    const int answer = m_platform.MessageBox("To open this document, Adobe Reader has to be installed.\r"
                                             " Do you want to install Adobe Reader now ?",
                                             "Information", installer::kMbYesNo | installer::kMbSystemModal);
    if (answer != installer::kIdYes) return;
    if (!m_host.ExecAndWait("\"" + readerDir + found.front() + "\"", 5)) return;
    // The viewer is looked up again because a started installer may have ended without installing
    // one.
    if (!m_host.ShellFindExecutable(document, "/").empty()) m_platform.OpenDocument(document);
}

// The quotes are part of the stored text, so an empty mode leaves a value of two quote characters
// rather than removing it.
void SetupMenu::SetInstallerLogging(std::string_view mode) {
    if (auto key = m_registry.OpenKey(Hive::LocalMachine, kInstallerPolicyKey, true))
        key->WriteString("Logging", "\"" + std::string(mode) + "\"");
}

void SetupMenu::FormKeyDown(int virtualKey, std::string& caption) {
    // A wrong key sets the position to 0 and is not tried again as a first key: in Q, Q, J, Z the
    // second Q resets, and J and Z then match nothing.
    if (virtualKey == kLoggingKeys[m_keySeqPos])
        ++m_keySeqPos;
    else
        m_keySeqPos = 0;
    if (m_keySeqPos < 3) return;
    // The caption is the switch's state. Any text in it counts as on, so with a non-empty starting
    // caption the first full sequence switches logging off.
    if (caption.empty()) {
        SetInstallerLogging(kLoggingMode);
        caption = kLoggingCaption;
    } else {
        SetInstallerLogging("");
        caption.clear();
    }
    // Without this the next key press would read past the three entries of kLoggingKeys.
    m_keySeqPos = 0;
}

} // namespace setup
