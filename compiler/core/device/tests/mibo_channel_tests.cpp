/*
 * Runs the Mibo channel against a fake co-processor with a virtual clock, so handshakes and
 * timeouts are checked without a device. The fixture points the lock file into a folder of its own
 * before the first exchange and installs the fake's calls for each test. One test drives a table
 * of operations through success, wrong acknowledgement, silence and failing calls. The others
 * check reply words, the argument limit and the serialising of two threads.
 */
#include "mibo_channel.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

// A co-processor behind fake device calls and a virtual clock that moves
// 1 ms per reading.
struct FakeDevice {
    std::map<int, std::vector<int32_t>> written; // data number -> last words written
    std::vector<int32_t> reply;                  // what DATA 201 reads give
    int32_t answer = 0;                          // value 1090 after the post
    bool silent = false;                         // 1090 keeps showing the post
    // Names the call that fails: "29:202" fails only writes to DATA 202, while "24", "402" and
    // "404" fail every call of that kind. Empty means no forced failure.
    std::string failing;                         // "29:202", "24", "402", "404"
    int64_t now = 0;
    int postReads = 0;
    // One entry for each reply read that succeeded, so an empty list proves that DATA 201 was not
    // fetched.
    std::vector<int> replyCounts;

    // The lambdas hold `this`, so the fake must outlive the installed calls and stay at its
    // address. Assigning a new FakeDevice to the same object resets its state without breaking
    // them.
    MiboChannelCalls Calls() {
        MiboChannelCalls c;
        c.writeData = [this](const int32_t* words, int number, int count, int device) {
            if (failing == "29:" + std::to_string(number)) return 255;
            written[number].assign(words, words + count);
            return 0;
        };
        c.readData = [this](int32_t* words, int number, int count, int device) {
            if (failing == "24" || number != kMiboReplyData) return 255;
            replyCounts.push_back(count);
            // Words beyond the prepared reply read as 0: with reply {1} and a count of 164, word 0
            // is 1 and the other 163 are 0.
            for (int k = 0; k < count; ++k)
                words[k] = k < int(reply.size()) ? reply[size_t(k)] : 0;
            return 0;
        };
        c.setValue = [this](int device, int number, int32_t value) {
            if (failing == "402" || number != kMiboAckValue || value != 1) return 0;
            // Counts the polls since the latest post, so 1 means that the first poll already saw
            // the acknowledgement.
            postReads = 0;
            return 1;
        };
        c.getValue = [this](int device, int number, int32_t* value) {
            if (failing == "404" || number != kMiboAckValue) return 0;
            ++postReads;
            *value = silent ? 1 : answer;
            return 1;
        };
        // Time moves only by being read: the first reading gives 0 and leaves `now` at 1. A 3000
        // ms timeout thus needs no real waiting on this clock.
        c.tickMs = [this] { return now++; };
        return c;
    }
};

class MiboChannelTest : public ::testing::Test {
protected:
    // The lock file moves into a folder of the test's own, gone afterwards.
    static const std::string& Folder() {
        // The process id keeps test programs that run at the same time out of each other's folder
        // and lock file.
        static const std::string dir =
            std::filesystem::temp_directory_path() / ("mibo_channel_" + std::to_string(::getpid()));
        return dir;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(Folder()); }
    // Must run before any exchange, because the channel reads the lock file setting at the first
    // one.
    static void SetUpTestSuite() {
        const std::string& dir = Folder();
        std::filesystem::create_directories(dir + "/Brenholt Meßtechnik GmbH");
        std::ofstream(dir + "/Brenholt Meßtechnik GmbH/Tarvo.conf")
            << "[Zentrel]\nLockFile=" << dir << "/zentrel.lock\n";
        ::setenv("XDG_CONFIG_DIRS", dir.c_str(), 1);
    }
    void SetUp() override {
        // These two ids are the leading 3 and 2 of every record in Operations().
        g_MiboCardId = 3;
        g_MiboProcessorId = 2;
        SetMiboChannelCalls(fake.Calls());
    }
    // The installed calls point into `fake`, which dies with the fixture, so the real ones are
    // bound again first.
    void TearDown() override { SetMiboChannelCalls(BindTarvo32MiboChannelCalls()); }

    // The channel is free: another thread takes it at once.
    static bool LockIsFree() {
        // The lock is re-entrant, so the test's own thread would get it even while still holding
        // it. Only a second thread can tell whether an exchange left it taken.
        bool free = false;
        std::thread other([&] {
            free = LockMiboChannel();
            if (free) UnlockMiboChannel();
        });
        other.join();
        return free;
    }

    FakeDevice fake;
};

struct Operation {
    const char* name;
    std::function<int()> run; // 1 / result on success
    std::vector<int32_t> record;
    // The acknowledgement the operation waits for: 0 where no reply follows, -1 where DATA 201
    // holds one.
    int32_t ack;
    int replyWords;
};

const int32_t kCode[3] = {11, 12, 13};
const int32_t kTable[2] = {21, 22};
// 0xC3 is 195, and 195 - 256 = -61, so the record must carry the negative word unchanged.
const int32_t kPassword[2] = {'A', -61}; // a sign-extended 0xC3

// A load record has 20 words: card, processor, command, two block counts, three zeros, the
// argument count at index 8 and eleven argument places, unused ones 0. The other records end with
// their last used word. The reply buffers are static because the returned lambdas write to them
// after this function has returned.
std::vector<Operation> Operations() {
    static int32_t block[164], word;
    static int flag;
    return {
        {"program load",
         [] { return SendMiboDataCommand(336, kCode, 3, kTable, 2, 1, 2, kPassword); },
         {3, 2, 1, 3, 2, 0, 0, 0, 2, 'A', -61, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         -1,
         1},
        {"boot loader load",
         [] { return SendMiboDataCommand(336, kCode, 3, kTable, 2, 2, 0, nullptr); },
         {3, 2, 2, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         -1,
         1},
        {"parameter 1", [] { return int(SetMiboParameter(1, 77)); }, {3, 2, 3, 0, 77}, 0, 0},
        {"delay of process 2", [] { return int(SetMiboProcessDelay(2, 500)); }, {3, 2, 3, 130, 500}, 0, 0},
        {"value block", [] { return int(ReadMiboValueBlock(block)); }, {3, 2, 4}, -1, 164},
        {"status word", [] { return int(ReadMiboStatusWord(&word)); }, {3, 2, 5}, -1, 1},
        {"start", [] { return int(StartMiboProcess(4)); }, {3, 2, 6, 4}, 0, 0},
        {"stop", [] { return int(StopMiboProcess(1)); }, {3, 2, 7, 1}, 0, 0},
        {"boot loader query", [] { return int(QueryMiboBootloaderEnabled(&flag)); }, {3, 2, 8, 55}, -1, 1},
        {"boot loader switch", [] { return int(SetMiboBootloaderEnabled(1)); }, {3, 2, 9, 55, 1}, 0, 0},
        {"registers", [] { return int(ReadMiboRegisters(block)); }, {3, 2, 10}, -1, 14},
    };
}

TEST_F(MiboChannelTest, EachOperationSendsItsRecordAwaitsItsAcknowledgementAndReadsItsReply) {
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.name);
        fake = FakeDevice{};
        SetMiboChannelCalls(fake.Calls());
        fake.answer = op.ack;
        fake.reply = {1}; // the query's flag, a load's result 1, the first word elsewhere
        const int result = op.run();
        EXPECT_EQ(result, 1);
        EXPECT_EQ(fake.written[kMiboRecordData], op.record);
        EXPECT_EQ(fake.postReads, 1);
        if (op.replyWords)
            EXPECT_EQ(fake.replyCounts, std::vector<int>{op.replyWords});
        else
            EXPECT_TRUE(fake.replyCounts.empty());
        // Commands 1 and 2 are the loads, the only operations that fill DATA 203 and 204.
        if (op.record[2] <= 2) {
            EXPECT_EQ(fake.written[kMiboBlock1Data], std::vector<int32_t>(kCode, kCode + 3));
            EXPECT_EQ(fake.written[kMiboBlock2Data], std::vector<int32_t>(kTable, kTable + 2));
        }

        // The other acknowledgement is none: the wait runs to the deadline.
        fake = FakeDevice{};
        SetMiboChannelCalls(fake.Calls());
        fake.answer = op.ack == 0 ? -1 : 0;
        // Covers both kinds of failure: false counts as 0, and a load gives -1.
        EXPECT_LE(op.run(), 0);
        EXPECT_GE(fake.now, kMiboAckTimeoutMs);
        // A reading that returns 3000 leaves `now` at 3001, so the bound has room for one more
        // reading.
        EXPECT_LE(fake.now, kMiboAckTimeoutMs + 2);
        EXPECT_TRUE(fake.replyCounts.empty());
        EXPECT_TRUE(LockIsFree());

        // A silent co-processor: false or -1 after 3000 virtual ms, never later.
        fake = FakeDevice{};
        SetMiboChannelCalls(fake.Calls());
        fake.silent = true;
        EXPECT_EQ(op.run(), op.record[2] <= 2 ? -1 : 0);
        EXPECT_LE(fake.now, kMiboAckTimeoutMs + 2);

        // A failing call at each step ends the exchange with the lock free.
        const bool load = op.record[2] <= 2;
        // Each operation fails only at calls it makes: a load has six steps to try, a start only
        // three.
        std::vector<std::string> steps = {"29:202", "402", "404"};
        if (load) steps.insert(steps.end(), {"29:203", "29:204"});
        if (op.replyWords) steps.push_back("24");
        for (const std::string& step : steps) {
            SCOPED_TRACE(step);
            fake = FakeDevice{};
            SetMiboChannelCalls(fake.Calls());
            fake.answer = op.ack;
            fake.failing = step;
            EXPECT_EQ(op.run(), load ? -1 : 0);
            EXPECT_TRUE(LockIsFree());
        }
    }
}

TEST_F(MiboChannelTest, ReplyWordsReachTheCaller) {
    fake.answer = -1;
    for (int k = 0; k < 164; ++k)
        fake.reply.push_back(1000 + k);
    SetMiboChannelCalls(fake.Calls());
    int32_t block[164] = {};
    ASSERT_TRUE(ReadMiboValueBlock(block));
    EXPECT_EQ(block[0], 1000);
    EXPECT_EQ(block[163], 1163);
    // One word more than the call fills. The 99 at index 14 shows a write past the fourteen words.
    int32_t registers[15] = {};
    registers[14] = 99;
    ASSERT_TRUE(ReadMiboRegisters(registers));
    EXPECT_EQ(registers[13], 1013);
    EXPECT_EQ(registers[14], 99); // no word beyond the fourteen
    // A load hands on the co-processor's result word itself, here 10, and does not reduce it to
    // success or failure.
    fake.reply = {10};
    SetMiboChannelCalls(fake.Calls());
    EXPECT_EQ(SendMiboDataCommand(336, kCode, 3, kTable, 2, 1, 0, nullptr), 10);
}

TEST_F(MiboChannelTest, ArgumentListsTheRecordCannotHoldAreRefusedUntouched) {
    fake.answer = -1;
    SetMiboChannelCalls(fake.Calls());
    const std::vector<int32_t> twelve(12, 'x');
    EXPECT_EQ(SendMiboDataCommand(336, kCode, 3, kTable, 2, 1, 12, twelve.data()), -1);
    EXPECT_EQ(SendMiboDataCommand(336, kCode, 3, kTable, 2, 1, -1, twelve.data()), -1);
    // Nothing was written, so the count is checked before the first device call, not after the
    // blocks have gone out.
    EXPECT_TRUE(fake.written.empty());
    // Eleven is the largest count that fits: the arguments take indexes 9 to 19 of the 20 words.
    // The result is 0 because the fake's reply is empty.
    EXPECT_EQ(SendMiboDataCommand(336, kCode, 3, kTable, 2, 1, 11, twelve.data()), 0);
    EXPECT_EQ(fake.written[kMiboRecordData][8], 11);
    EXPECT_EQ(fake.written[kMiboRecordData][19], 'x');
}

TEST_F(MiboChannelTest, ExchangesOfTwoThreadsNeverInterleave) {
    // Each exchange checks that no other one began between its post and its reply.
    std::atomic<int> inside{0}, most{0};
    MiboChannelCalls c = fake.Calls();
    // Guards the fake's own data for the length of one call. It does not span an exchange, so it
    // cannot hide two exchanges that overlap.
    std::mutex fakeMutex;
    // A copy, captured by value, so that the wrappers call the fake's functions and not
    // themselves.
    auto base = c;
    c.writeData = [&, base](const int32_t* w, int n, int count, int d) {
        std::lock_guard g(fakeMutex);
        // Writing the record opens an exchange and reading the reply closes it. Serialised
        // exchanges move `inside` 0, 1, 0; a second record written before the first reply was read
        // would make it 2, and `most` keeps that peak.
        if (n == kMiboRecordData) most = std::max(most.load(), ++inside);
        return base.writeData(w, n, count, d);
    };
    c.readData = [&, base](int32_t* w, int n, int count, int d) {
        std::lock_guard g(fakeMutex);
        --inside;
        return base.readData(w, n, count, d);
    };
    c.setValue = [&, base](int d, int n, int32_t v) {
        std::lock_guard g(fakeMutex);
        return base.setValue(d, n, v);
    };
    c.getValue = [&, base](int d, int n, int32_t* v) {
        std::lock_guard g(fakeMutex);
        return base.getValue(d, n, v);
    };
    c.tickMs = [&, base] {
        std::lock_guard g(fakeMutex);
        return base.tickMs();
    };
    // The status word comes as a reply, so the exchange needs -1 to get as far as the read that
    // lowers `inside`.
    fake.answer = -1;
    SetMiboChannelCalls(c);
    auto worker = [] {
        int32_t word = 0;
        for (int k = 0; k < 200; ++k)
            EXPECT_TRUE(ReadMiboStatusWord(&word));
    };
    std::thread ui(worker), build(worker);
    ui.join();
    build.join();
    EXPECT_EQ(most.load(), 1);
}

} // namespace
