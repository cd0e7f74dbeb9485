// Runs the orvel program as a user does: in a temporary folder, no display,
// a private profile.
#pragma once

#include "port.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Runs a shell command; returns the exit code, stdout (and what the command
// sends there) in `out`.
inline int RunShell(const std::string& cmd, std::string& out) {
    out.clear();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class OrvelRun : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("TARVO_BIN");
        ASSERT_NE(bin, nullptr);
        orvel = std::filesystem::path(bin) / "orvel";
        char tmpl[] = "/tmp/tarvo-orvel-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void Profile(const std::string& text) {
        std::filesystem::path p = dir / "home" / "Brenholt Meßtechnik GmbH" / "Tarvo.conf";
        std::filesystem::create_directories(p.parent_path());
        ASSERT_TRUE(port::WriteFileBytes(p, text));
    }
    // The shell command that runs orvel with `args`, to be run in `dir`.
    std::string Command(const std::string& args) const {
        return "env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME='" + (dir / "home").string() +
               "' XDG_CONFIG_DIRS='" + (dir / "etc").string() + "' LANG=C '" + orvel.string() + "' " + args;
    }
    // Runs orvel in `dir`; returns the exit code, output in `out` (stdout and stderr).
    int Run(const std::string& args, std::string& out) {
        return RunShell("cd '" + dir.string() + "' && " + Command(args) + " 2>&1", out);
    }

    std::filesystem::path orvel, dir;
};
