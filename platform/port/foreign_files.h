// For tests: what may stand at a name a program owns without being its
// own, and must survive every removal and replacement there.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace port::testing {

enum class Foreign { Device, NamedPipe, Folder, LinkToDevice };

inline const char* ForeignName(Foreign kind) {
    switch (kind) {
    case Foreign::Device:
        return "a device";
    case Foreign::NamedPipe:
        return "a named pipe";
    case Foreign::Folder:
        return "a folder";
    case Foreign::LinkToDevice:
        return "a link to a device";
    }
    return "";
}

// The kinds this process can make: a device node needs the super-user.
inline std::vector<Foreign> ForeignKinds() {
    std::vector<Foreign> kinds{Foreign::NamedPipe, Foreign::Folder};
    if (::geteuid() == 0) kinds.insert(kinds.begin(), {Foreign::Device, Foreign::LinkToDevice});
    return kinds;
}

// A link's device stands beside it under this name.
inline std::filesystem::path LinkedDevice(const std::filesystem::path& path) {
    return path.string() + ".node";
}

// Makes `kind` at `path` (a character device like /dev/null, 1:3, in the
// test's own folder); false when it cannot.
inline bool MakeForeign(Foreign kind, const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    switch (kind) {
    case Foreign::Device:
        return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    case Foreign::NamedPipe:
        return ::mkfifo(path.c_str(), 0666) == 0;
    case Foreign::Folder:
        return std::filesystem::create_directory(path, ec);
    case Foreign::LinkToDevice:
        std::filesystem::remove(LinkedDevice(path), ec);
        return ::mknod(LinkedDevice(path).c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
               ::symlink(LinkedDevice(path).c_str(), path.c_str()) == 0;
    }
    return false;
}

// True while what MakeForeign made still stands; of a link, its device
// (the link itself is the program's to replace).
inline bool ForeignStands(Foreign kind, const std::filesystem::path& path) {
    struct stat st {};
    const std::filesystem::path at = kind == Foreign::LinkToDevice ? LinkedDevice(path) : path;
    if (::lstat(at.c_str(), &st) != 0) return false;
    switch (kind) {
    case Foreign::Device:
    case Foreign::LinkToDevice:
        return S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
    case Foreign::NamedPipe:
        return S_ISFIFO(st.st_mode);
    case Foreign::Folder:
        return S_ISDIR(st.st_mode);
    }
    return false;
}

} // namespace port::testing
