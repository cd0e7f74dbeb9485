/*
 * Exercises port::MachineLock both between processes and between threads of one process. The
 * fixture gives each test its own folder and lock file, and a forked child plays the other program
 * by taking flock on that file directly. Tests then check waiting, timeouts, re-entry by the
 * owning thread and release when a holder dies. Timed cases depend on the child reporting that it
 * holds the lock before the parent tries.
 */
#include "machine_lock.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class MachineLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps test processes running in parallel off each other's lock
        // file.
        dir_ = std::filesystem::temp_directory_path() /
               ("machine_lock_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        file_ = dir_ / "zentrel.lock";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // A child that takes the file's lock, reports it and then holds it for
    // holdMs (forever when negative).
    pid_t ForkHolder(int holdMs) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT, 0666);
            // _exit ends the child without running the test program's exit handlers or flushing
            // its copied stdio buffers.
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
            const char c = 'x';
            if (::write(ready[1], &c, 1) != 1) ::_exit(1);
            if (holdMs < 0)
                for (;;)
                    ::pause();
            ::usleep(useconds_t(holdMs) * 1000);
            ::_exit(0);
        }
        ::close(ready[1]);
        char c = 0;
        // Blocks until the child has the lock. The parent's write end is closed by now, so a child
        // that fails early gives end of file (0) here instead of a hang.
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        return pid;
    }

    std::filesystem::path dir_, file_;
};

TEST_F(MachineLockTest, NewFileIsOpenToEveryUser) {
    // With this mask a plain create with mode 0666 would yield 0644, so the check below shows that
    // the mask does not narrow the mode.
    const mode_t old = ::umask(022);
    port::MachineLock lock(file_);
    ASSERT_TRUE(lock.Lock(1s));
    lock.Unlock();
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
}

TEST_F(MachineLockTest, OtherProgramHoldingItMakesUsWaitThenWeGetIt) {
    const pid_t child = ForkHolder(300);
    port::MachineLock lock(file_);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(lock.Lock(10s));
    // The child's 300 ms may start slightly before `start`; the 100 ms of slack absorbs that.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    lock.Unlock();
    int status = 0;
    ::waitpid(child, &status, 0);
}

TEST_F(MachineLockTest, HolderThatNeverLetsGoTimesOutAndAKilledHolderFreesIt) {
    const pid_t child = ForkHolder(-1);
    port::MachineLock lock(file_);
    EXPECT_FALSE(lock.Lock(100ms));
    ::kill(child, SIGKILL);
    // Once the child is reaped its descriptors are closed, and the kernel has dropped its flock.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(lock.Lock(1s));
    lock.Unlock();
}

TEST_F(MachineLockTest, OwnerReentersAndOtherThreadWaitsForTheLastUnlock) {
    port::MachineLock lock(file_);
    ASSERT_TRUE(lock.Lock(1s));
    ASSERT_TRUE(lock.Lock(1s));
    std::atomic<bool> got{false};
    std::thread other([&] {
        if (lock.Lock(5s)) {
            got = true;
            lock.Unlock();
        }
    });
    // Two locks less one unlock leaves a depth of one, so the other thread must still wait.
    lock.Unlock();
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(got.load()); // still held once
    lock.Unlock();
    other.join();
    EXPECT_TRUE(got.load());
}

TEST_F(MachineLockTest, AnUnlockByAnotherThreadChangesNothing) {
    port::MachineLock lock(file_);
    lock.Unlock(); // never taken
    ASSERT_TRUE(lock.Lock(1s));
    std::atomic<bool> got{false};
    std::thread([&] {
        lock.Unlock(); // not its own
        got = lock.Lock(100ms);
    }).join();
    EXPECT_FALSE(got.load());
    lock.Unlock();
    std::thread([&] {
        got = lock.Lock(1s);
        if (got) lock.Unlock();
    }).join();
    EXPECT_TRUE(got.load());
}

TEST_F(MachineLockTest, UiAndBuildThreadsExcludeEachOther) {
    port::MachineLock lock(file_);
    // Plain ints on purpose: only the lock guards them. An overlap could raise `most` to 2 or lose
    // increments from the expected 2 * 200 = 400.
    int inside = 0, most = 0, total = 0;
    auto worker = [&] {
        for (int k = 0; k < 200; ++k) {
            ASSERT_TRUE(lock.Lock(10s));
            most = std::max(most, ++inside);
            ++total;
            --inside;
            lock.Unlock();
        }
    };
    std::thread ui(worker), build(worker);
    ui.join();
    build.join();
    EXPECT_EQ(most, 1);
    EXPECT_EQ(total, 400);
}

TEST_F(MachineLockTest, UnopenableFileFailsAtOnce) {
    port::MachineLock lock(dir_ / "missing" / "zentrel.lock");
    EXPECT_FALSE(lock.Lock(1s));
    // A first failure that left this thread recorded as owner would let this call succeed as a
    // re-entry.
    EXPECT_FALSE(lock.Lock(1s)); // and does not stay half taken
}

} // namespace
