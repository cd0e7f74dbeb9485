/*
 * Gives the launcher its machine on Linux: folders, registry keys, child processes, a lock and the
 * services of LinuxPlatform. A registry key is a section of its hive's settings file; Registry
 * looks for the section header itself and hands out RegKey objects that read and write through
 * settings. To open a document, its path goes to xdg-mime, the answer leads to a .desktop file,
 * and that file's Exec line gives the program for SpawnDetached. Detached children wait in one
 * process-wide list until ReapDetached collects them, which SpawnDetached does before each start.
 */
#include "installer.h"

#include "port.h"
#include "settings.h"

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace installer {
namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one both read as "", so callers treat them alike.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string WithSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// "\Software\X\" -> "Software\X": the form a key takes as a section name.
std::string KeySection(std::string_view key) {
    // A key made only of backslashes ends up empty, which KeyExists and OpenKey refuse.
    while (!key.empty() && key.front() == '\\')
        key.remove_prefix(1);
    while (!key.empty() && key.back() == '\\')
        key.remove_suffix(1);
    return std::string(key);
}

std::string TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return std::string(s);
}

// Whether the file holds the header "[section]" (the way settings reads one).
bool HasSectionHeader(const fs::path& file, std::string_view section) {
    std::string bytes;
    // A hive file that cannot be read, or does not exist yet, simply has no sections.
    if (port::ReadFile(file, bytes, port::kMaxSettingsBytes) != port::FileError::None) return false;
    for (size_t start = 0; start < bytes.size();) {
        size_t nl = bytes.find('\n', start);
        size_t end = nl == std::string::npos ? bytes.size() : nl;
        // Blanks are trimmed outside the brackets and again inside, so "[ Software\X ]" with a
        // trailing "\r" still names Software\X.
        std::string t = TrimBlanks(std::string_view(bytes).substr(start, end - start));
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']' &&
            port::EqualsNoCaseAscii(TrimBlanks(std::string_view(t).substr(1, t.size() - 2)), section))
            return true;
        start = end + 1;
    }
    return false;
}

// Runs a program and gives its standard output ("" when it cannot run).
std::string Capture(const std::vector<std::string>& argv) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy made as descriptor 1 below
    // does not carry the flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before the reading starts, or read would wait forever for an
    // end of file.
    close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buf[4096];
        ssize_t n;
        // Read to the end, so that a talkative child never blocks; keep the start.
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            if (out.size() < 65536) out.append(buf, static_cast<size_t>(n));
        int status = 0;
        // Collects the child so that no zombie stays; its exit status is ignored and only its
        // output counts.
        waitpid(pid, &status, 0);
    }
    close(fds[0]);
    // Only the first line is kept, without its blanks; without a newline, find gives npos and the
    // whole text is taken.
    return TrimBlanks(std::string_view(out).substr(0, out.find('\n')));
}

// The program named by a .desktop file id, found in the XDG data folders.
std::string ProgramOfDesktopId(const std::string& id) {
    // The id is joined to a folder path below, so one with a "/" is refused: it could lead out of
    // the applications folder.
    if (id.empty() || id.find('/') != std::string::npos) return "";
    std::vector<fs::path> dirs;
    std::string home = Env("XDG_DATA_HOME");
    dirs.push_back(home.empty() ? fs::path(Env("HOME")) / ".local/share" : fs::path(home));
    std::string sys = Env("XDG_DATA_DIRS");
    if (sys.empty()) sys = "/usr/local/share:/usr/share";
    for (size_t start = 0; start <= sys.size();) {
        // The last entry has no colon, so its end is the string's size; start then passes the size
        // and the loop stops. Empty entries are skipped.
        size_t end = std::min(sys.find(':', start), sys.size());
        if (end > start) dirs.emplace_back(sys.substr(start, end - start));
        start = end + 1;
    }
    for (const auto& d : dirs) {
        std::string text;
        // The first file that can be read decides, even when its Exec line gives no program. The
        // user's folder comes first, so a file there hides a system one of the same id.
        if (port::ReadFile(d / "applications" / id, text, port::kMaxSettingsBytes) == port::FileError::None)
            return ExecProgram(text);
    }
    return "";
}

// A program name without a folder is looked up in $PATH.
std::string InPath(const std::string& program) {
    if (program.empty() || program.find('/') != std::string::npos) return program;
    std::string path = Env("PATH");
    for (size_t start = 0; start <= path.size();) {
        size_t end = std::min(path.find(':', start), path.size());
        fs::path p = fs::path(path.substr(start, end - start)) / program;
        // An empty $PATH entry is skipped here and does not stand for the current folder.
        if (end > start && access(p.c_str(), X_OK) == 0) return p.string();
        start = end + 1;
    }
    return "";
}

} // namespace

fs::path MachineRoot() {
    std::string root = Env("TARVOSETUP_ROOT");
    if (!root.empty()) return root;
    std::string data = Env("XDG_DATA_HOME");
    // A relative $XDG_DATA_HOME is ignored in favour of the home folder, while $TARVOSETUP_ROOT
    // above is taken as it stands.
    fs::path base = data.empty() || data[0] != '/' ? fs::path(Env("HOME")) / ".local/share" : fs::path(data);
    return base / "Tarvo" / "setup-machine";
}

std::string WinDir(const fs::path& root) {
    return (root / "Windows").string();
}

std::string SysDir(const fs::path& root) {
    return (root / "Windows" / "system32").string();
}

std::string ProgramPath() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

std::string ApplicationDir() {
    std::string cd = Env("TARVOSETUP_CD");
    if (!cd.empty()) return WithSlash(cd);
    return WithSlash(fs::path(ProgramPath()).parent_path().string());
}

bool MatchPattern(std::string_view name, std::string_view pattern, bool noCase) {
    // Greedy matcher with one back-track point: linear in practice.
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    auto same = [noCase](char a, char b) {
        if (noCase) {
            // Only the ASCII letters A to Z are folded; other bytes, such as those of UTF-8
            // letters, must match exactly.
            a = static_cast<char>(a >= 'A' && a <= 'Z' ? a + 32 : a);
            b = static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
        }
        return a == b;
    };
    while (n < name.size()) {
        // The test for "*" keeps a star in the pattern a wildcard even when the name has a star at
        // that place.
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], name[n])))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star first matches nothing; its place and the current place in the name are kept
            // for a retry.
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the latest star takes one more character. For "aXbXc" and "a*b*c", the
            // first star is tried at X, which is not "b", so it swallows X and matching goes on at
            // "b". Earlier stars need no retry, since the latest one can absorb whatever they
            // could.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so what is left of the pattern may only be stars, which match nothing.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<std::string> ListFiles(const fs::path& dir, std::string_view pattern, bool noCase) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error code form does not throw: a missing folder gives an empty list, and an error on
    // the way ends the list with the names found so far.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code sec;
        // The check follows symbolic links, so a link to an ordinary file is listed and a dangling
        // one is not.
        if (!it->is_regular_file(sec) || sec) continue;
        if (MatchPattern(name, pattern, noCase)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

RegKey::RegKey(std::shared_ptr<settings::Settings> file, std::string section)
    : m_file(std::move(file)), m_section(std::move(section)) {}

bool RegKey::HasValue(std::string_view name) const {
    return m_file->Has(m_section, name);
}

std::optional<std::string> RegKey::ReadString(std::string_view name) const {
    return m_file->Find(m_section, name);
}

std::optional<int> RegKey::ReadInt(std::string_view name) const {
    auto v = m_file->Find(m_section, name);
    if (!v || v->empty()) return std::nullopt;
    size_t used = 0;
    int32_t n = port::StrToL32(*v, 10, &used);
    // The whole text must have been used: "1x" stops after one of two characters and gives
    // nothing. A leading blank is refused separately, as used may count it.
    if (used != v->size() || (*v)[0] == ' ') return std::nullopt;
    return n;
}

bool RegKey::WriteString(std::string_view name, std::string_view value) {
    return m_file->WriteString(m_section, name, value);
}

bool RegKey::DeleteValue(std::string_view name) {
    return m_file->Remove(m_section, name);
}

fs::path Registry::HiveFile(Hive hive) const {
    switch (hive) {
    case Hive::LocalMachine:
        return m_root / "HKLM.conf";
    case Hive::CurrentUser:
        return m_root / "HKCU.conf";
    case Hive::ClassesRoot:
        break;
    }
    return m_root / "HKCR.conf";
}

bool Registry::KeyExists(Hive hive, std::string_view key) const {
    std::string section = KeySection(key);
    // The file is read anew on each call, and a header without values is enough, so a key outlives
    // its last value.
    return !section.empty() && HasSectionHeader(HiveFile(hive), section);
}

std::optional<RegKey> Registry::OpenKey(Hive hive, std::string_view key, bool create) const {
    std::string section = KeySection(key);
    if (section.empty()) return std::nullopt;
    if (!create && !KeyExists(hive, section)) {
        // Web pages open with the desktop's browser unless the machine says otherwise.
        if (hive != Hive::ClassesRoot || !port::EqualsNoCaseAscii(section, "htmlfile\\shell\\open\\command"))
            return std::nullopt;
        std::string browser = DesktopProgramForWebPages();
        if (browser.empty()) return std::nullopt;
        // This key belongs to a settings object made without a hive file, so the desktop's choice
        // is asked for again at the next open and not kept in HKCR.conf.
        auto memory = std::make_shared<settings::Settings>();
        // The quotes keep a program path with blanks in one token when the command is split later;
        // "/opt/my b/b" becomes "\"/opt/my b/b\" %1".
        memory->WriteString(section, kDefaultValue, "\"" + browser + "\" %1");
        return RegKey(memory, section);
    }
    auto file = std::make_shared<settings::Settings>(HiveFile(hive));
    return RegKey(file, section);
}

// Quotes are dropped and only switch grouping on and off, so they may stand inside a token: a"b
// c"d gives "ab cd". An empty pair gives an empty token, and an unclosed quote runs to the end of
// the line. A backslash is an ordinary character.
std::vector<std::string> SplitCommandLine(std::string_view cmdLine) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < cmdLine.size()) {
        while (i < cmdLine.size() && (cmdLine[i] == ' ' || cmdLine[i] == '\t'))
            ++i;
        if (i >= cmdLine.size()) break;
        std::string token;
        bool quoted = false;
        for (; i < cmdLine.size(); ++i) {
            char c = cmdLine[i];
            if (c == '"') {
                quoted = !quoted;
            } else if ((c == ' ' || c == '\t') && !quoted) {
                break;
            } else {
                token += c;
            }
        }
        out.push_back(std::move(token));
    }
    return out;
}

bool SpawnProcess(const std::vector<std::string>& argv, pid_t& pid) {
    // Set first, so that a refusal by the checks below leaves -1 and not an old process id.
    pid = -1;
    if (argv.empty() || argv[0].empty()) return false;
    struct stat st {};
    // Checked beforehand because posix_spawn may report a program it cannot run only through the
    // child's exit code 127. The file type matters too, since a folder also passes the X_OK test.
    // No $PATH lookup happens, so argv[0] must be a path.
    if (stat(argv[0].c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(argv[0].c_str(), X_OK) != 0)
        return false;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) == 0;
}

namespace {
// Children started but not yet collected. The list has no lock, so its users must stay on one
// thread.
std::vector<pid_t> g_detached;
}

bool SpawnDetached(const std::vector<std::string>& argv) {
    // Collecting before each start keeps ended children from piling up in the list.
    ReapDetached();
    pid_t pid;
    if (!SpawnProcess(argv, pid)) return false;
    g_detached.push_back(pid);
    return true;
}

void Detach(pid_t pid) {
    // StartProcess may hand back -1 for a program without a child. Zero and negative ids must stay
    // out of the list, because waitpid would take them to mean a group of children or any child.
    if (pid > 0) g_detached.push_back(pid);
}

void ReapDetached() {
    std::erase_if(g_detached, [](pid_t pid) {
        int status;
        // Zero means still running, so the id stays. The id itself means the child ended and is
        // now collected, and -1 that there is nothing to wait for; both leave the list.
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

InstanceLock::~InstanceLock() {
    // Closing the descriptor releases the lock; the file itself stays on disk.
    if (m_fd >= 0) close(m_fd);
}

fs::path InstanceLock::LockFile() {
    std::string dir = Env("XDG_RUNTIME_DIR");
    // The user id in the name keeps the fallback folders of different users apart.
    if (dir.empty()) dir = (fs::temp_directory_path() / ("tarvo-" + std::to_string(getuid()))).string();
    return fs::path(dir) / "TarvoSetup.lock";
}

bool InstanceLock::Acquire() {
    // A second call must not open the file again: the new descriptor would conflict with the lock
    // this object already holds.
    if (m_fd >= 0) return true;
    fs::path file = LockFile();
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true; // no place for a lock: the guard cannot work, so it does not stop the launcher
    // The lock is asked for without waiting, so a second launcher learns at once that it is not
    // the first.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

std::string ExecProgram(std::string_view text) {
    bool inEntry = false;
    for (size_t start = 0; start < text.size();) {
        size_t nl = std::min(text.find('\n', start), text.size());
        std::string line = TrimBlanks(text.substr(start, nl - start));
        start = nl + 1;
        if (!line.empty() && line[0] == '[') {
            // Other groups, such as a desktop action, can have Exec lines of their own, which must
            // not be taken.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.rfind("Exec", 0) != 0) continue;
        size_t eq = line.find('=');
        // Only blanks may stand between "Exec" and "=". In "Exec = /bin/yes" the sign is at 5,
        // leaving one blank, which passes; "ExecX=" leaves "X" and is skipped.
        if (eq == std::string::npos || TrimBlanks(std::string_view(line).substr(4, eq - 4)) != "") continue;
        auto parts = SplitCommandLine(std::string_view(line).substr(eq + 1));
        // The first Exec line decides. Only its first token is used, so field codes such as %f are
        // dropped with the other arguments.
        return parts.empty() ? "" : InPath(parts[0]);
    }
    return "";
}

std::string DesktopProgramForFile(const fs::path& file) {
    std::string mime = Capture({"xdg-mime", "query", "filetype", file.string()});
    if (mime.empty()) return "";
    return ProgramOfDesktopId(Capture({"xdg-mime", "query", "default", mime}));
}

std::string DesktopProgramForWebPages() {
    std::string program =
        ProgramOfDesktopId(Capture({"xdg-mime", "query", "default", "x-scheme-handler/http"}));
    // The handler for http links is preferred; the program for HTML files serves only when that
    // one gives nothing.
    if (program.empty()) program = ProgramOfDesktopId(Capture({"xdg-mime", "query", "default", "text/html"}));
    return program;
}

VersionInfo LinuxPlatform::GetVersion() {
    return VersionInfo{};
}

std::vector<std::string> LinuxPlatform::TokenGroupNames() {
    std::vector<std::string> names;
    int n = getgroups(0, nullptr);
    if (n < 0) return names;
    // One extra element keeps the buffer non-empty for a process without supplementary groups.
    std::vector<gid_t> ids(static_cast<size_t>(n) + 1);
    n = getgroups(n, ids.data());
    if (n < 0) return names;
    ids.resize(static_cast<size_t>(n));
    // The effective group need not be in the list from getgroups. Where it is, its name appears
    // twice.
    ids.push_back(getegid());
    for (gid_t id : ids) {
        std::vector<char> buf(16384);
        group gr{};
        group* found = nullptr;
        // A group without a readable name still adds an empty string, so an empty result keeps its
        // meaning of groups that could not be read.
        if (getgrgid_r(id, &gr, buf.data(), buf.size(), &found) == 0 && found && found->gr_name)
            names.emplace_back(found->gr_name);
        else
            names.emplace_back();
    }
    // The superuser may do all an administrator may.
    if (geteuid() == 0) names.push_back(AdministratorsName());
    return names;
}

std::string LinuxPlatform::AdministratorsName() {
    return "sudo";
}

bool LinuxPlatform::StartProcess(std::string_view cmdLine, pid_t& pid) {
    return SpawnProcess(SplitCommandLine(cmdLine), pid);
}

int LinuxPlatform::FindExecutable(std::string_view file, std::string_view, std::array<char, 261>& result) {
    constexpr int kFileNotFound = 2, kNoAssociation = 31, kFound = 42;
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(file), ec)) return kFileNotFound;
    std::string program = DesktopProgramForFile(fs::path(file));
    // At most 260 characters fit, which leaves one byte of the 261 for the ending zero. That zero
    // comes from the caller's zero-filled buffer, as the copy below writes none.
    if (program.empty() || program.size() >= result.size()) return kNoAssociation;
    std::memcpy(result.data(), program.data(), program.size());
    return kFound;
}

bool LinuxPlatform::OpenDocument(std::string_view path) {
    std::string program = DesktopProgramForFile(fs::path(path));
    // The path is an argument of its own and never passes through SplitCommandLine, so blanks and
    // quotes in it need no care.
    return !program.empty() && SpawnDetached({program, std::string(path)});
}

bool LinuxPlatform::OpenProgram(std::string_view program, std::string_view parameters) {
    return SpawnDetached({std::string(program), std::string(parameters)});
}

int LinuxPlatform::MessageBox(std::string_view text, std::string_view caption, unsigned flags) {
    std::string lines(text);
    std::replace(lines.begin(), lines.end(), '\r', '\n');
    std::fprintf(stderr, "%.*s: %s\n", int(caption.size()), caption.data(), lines.c_str());
    // The low four bits tell the button set and the rest icon and modality: 0x0044 is Yes/No with
    // an icon, masks to 4 and is answered No. Nobody is asked, so a question gets the refusing
    // answer.
    return (flags & 0xF) == kMbYesNo ? kIdNo : kIdOk;
}

std::optional<WindowId> LinuxPlatform::FindWindow(std::string_view) {
    return std::nullopt;
}

} // namespace installer
