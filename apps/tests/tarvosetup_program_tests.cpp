// tarvosetup as a user runs it: CLEAN without a display, and one launcher
// per login beside which the command words still run.
#include "orvel_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

// Runs the real tarvosetup program in a throwaway folder and checks its exit codes, its output and
// the files it leaves. The fixture makes the folder and points the program at it through
// environment variables; Touch plants files, Run carries out one command in a shell, and Read
// fetches what is there afterwards. The launcher test instead spawns a process that stays up,
// waits until its lock is held, and runs further commands beside it. That process id lives in the
// fixture, so TearDown ends it even when an assertion has left the test early.
extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TarvoSetupRun : public ::testing::Test {
protected:
    void SetUp() override {
        program = fs::path(std::getenv("TARVO_BIN")) / "tarvosetup";
        char tmpl[] = "/tmp/tarvo-setuprun-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directories(dir / "run");
        fs::create_directories(dir / "machine");
    }
    // The guard matters: `first` stays -1 in a test that spawns nothing, and kill with -1 would
    // signal every process the user may signal. The child is reaped before its folder is deleted.
    void TearDown() override {
        if (first > 0) {
            kill(first, SIGKILL);
            int status;
            waitpid(first, &status, 0);
        }
        fs::remove_all(dir);
    }
    // Run appends the command directly, so the trailing space is needed. Unsetting the display
    // variables makes the result the same on a desktop and on a build machine.
    std::string Env() const {
        return "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM TARVOSETUP_ROOT='" +
               (dir / "machine").string() + "' XDG_RUNTIME_DIR='" + (dir / "run").string() + "' ";
    }
    int Run(const std::string& args, std::string& out) {
        return RunShell(Env() + "timeout 20 '" + program.string() + "' " + args + " 2>&1", out);
    }
    void Touch(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Tries the lock without waiting, through a descriptor of its own. If the lock is free it is
    // taken for a moment and closing gives it back; a lock file that does not exist yet counts as
    // not held.
    bool LockHeld() {
        int fd = open((dir / "run" / "TarvoSetup.lock").c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return false;
        bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
        close(fd);
        return held;
    }

    fs::path program, dir;
    pid_t first = -1;
};

TEST_F(TarvoSetupRun, CleanWorksWithoutADisplayAndSaysNothing) {
    const fs::path win = dir / "machine" / "Windows";
    Touch(win / "tarvo32.dll", "windows copy");
    Touch(win / "system32" / "tarvo32.dll", "system copy");
    Touch(dir / "machine" / "HKLM.conf", "[Software\\Microsoft\\Windows\\CurrentVersion\\SharedDlls]\n" +
                                             win.string() + "/tarvo32.dll=1\n" + win.string() +
                                             "/system32/drivers/tarvo.sys=1\n");
    std::string out;
    EXPECT_EQ(Run("clean", out), 0);
    EXPECT_EQ(out, "");
    EXPECT_FALSE(fs::exists(win / "system32" / "tarvo32.dll"));
    EXPECT_EQ(Read(win / "Tarvosave" / "tarvo32.DLX"), "windows copy");
    EXPECT_EQ(Read(dir / "machine" / "HKLM.conf"),
              "[Software\\Microsoft\\Windows\\CurrentVersion\\SharedDlls]\n");
}

TEST_F(TarvoSetupRun, WithoutADisplayRestoreSaysItOnStderrAndTheMenuRefuses) {
    std::string out;
    EXPECT_EQ(Run("RESTORE", out), 0);
    EXPECT_EQ(out, "Information: Could not find any saved Tarvo-Driver !\n");
    const fs::path win = dir / "machine" / "Windows";
    Touch(win / "Tarvosave" / "Sorbel.DLX", "saved");
    EXPECT_EQ(Run("restore", out), 0);
    EXPECT_EQ(out, "Information: Old Tarvo-Driver restored !\n");
    EXPECT_EQ(Read(win / "Sorbel.dll"), "saved");
    EXPECT_FALSE(fs::exists(win / "Tarvosave"));
    EXPECT_EQ(Run("", out), 1);
    EXPECT_NE(out.find("no display"), std::string::npos) << out;
}

TEST_F(TarvoSetupRun, OneLauncherPerLoginAndCleanBesideIt) {
    // "CLEANUP" is no command word: it starts the launcher.
    const std::string env = "TARVOSETUP_ROOT=" + (dir / "machine").string(),
                      runtime = "XDG_RUNTIME_DIR=" + (dir / "run").string();
    std::vector<std::string> vars = {env, runtime, "QT_QPA_PLATFORM=offscreen", "TARVOSETUP_CD=" SETUP_CD};
    // Variables set above are left out of the copy, so none of them is passed twice.
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("TARVOSETUP_", 0) != 0 &&
            std::string_view(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0 &&
            std::string_view(*e).rfind("QT_QPA_PLATFORM=", 0) != 0)
            vars.emplace_back(*e);
    // These pointers lead into the strings of `vars`, which must not change from here until the
    // spawn.
    std::vector<char*> envp;
    for (auto& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string path = program.string(), word = "CLEANUP";
    char* argv[] = {path.data(), word.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawn(&first, argv[0], &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    bool held = false;
    // Up to 1000 tries 10 ms apart, so the launcher gets at least ten seconds to take its lock.
    for (int i = 0; i < 1000 && !(held = LockHeld()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(held);

    std::string out;
    Touch(dir / "machine" / "Windows" / "tarvo.dll", "old");
    EXPECT_EQ(Run("CLEAN", out), 0);
    EXPECT_TRUE(fs::exists(dir / "machine" / "Windows" / "Tarvosave" / "tarvo.DLX"));
    // Without a display a launcher that opened a window would fail.
    EXPECT_EQ(Run("", out), 0);
    EXPECT_EQ(out, "");
    int status = 0;
    // With WNOHANG, 0 means the child has not ended; its process id would come back if it had.
    EXPECT_EQ(waitpid(first, &status, WNOHANG), 0); // the first one still runs
}

} // namespace
