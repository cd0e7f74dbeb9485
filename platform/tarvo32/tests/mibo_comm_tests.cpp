// The Mibo communication process of the simulated device, driven through the
// host's calls as the command channel makes them.
#include "image_builder.h"
#include "tarvo32_sim.h"
#include "test_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class MiboComm : public ::testing::Test {
protected:
    void SetUp() override {
        TarvoSim_Reset();
        ASSERT_GT(TarvoOrd60_Boot(WriteTempFile("Tarvo11.BTL", "boot").c_str(), kDev, 100000), 1000);
        TigerImageSpec spec;
        spec.process = 13;
        ASSERT_EQ(TarvoOrd61_LoadProcess(WriteTempFile(driverFile_, BuildTigerImage(spec)).c_str(), kDev, 1),
                  1);
        ASSERT_EQ(TarvoOrd67_StartProcess(13, kDev), 0);
    }
    void TearDown() override { TarvoSim_Reset(); }

    // Posts a record and reads PAR_90 up to `reads` times; answers the last value read.
    int32_t Post(std::vector<int32_t> record, int reads = 1) {
        EXPECT_NE(TarvoOrd29_SetData(record.data(), 2, 202, 1, int32_t(record.size()), kDev), 255);
        EXPECT_NE(TarvoOrd402_SetValue(kDev, 1090, 1), 0);
        int32_t value = 0;
        for (int k = 0; k < reads; ++k)
            EXPECT_NE(TarvoOrd404_GetValue(kDev, 1090, &value), 0);
        return value;
    }
    std::vector<int32_t> Reply(int count) {
        std::vector<int32_t> words(static_cast<size_t>(count));
        EXPECT_NE(TarvoOrd24_GetData(words.data(), 2, 201, 1, count, kDev), 255);
        return words;
    }
    TarvoSimMiboState State() {
        TarvoSimMiboState s{};
        EXPECT_EQ(TarvoSim_GetMiboState(kDev, &s), 1);
        return s;
    }
    // Loads blocks with command 1 or 2; answers the result word.
    int32_t Load(int command, std::vector<int32_t> code, std::vector<int32_t> table,
                 std::vector<int32_t> args) {
        if (!code.empty()) TarvoOrd29_SetData(code.data(), 2, 203, 1, int32_t(code.size()), kDev);
        if (!table.empty()) TarvoOrd29_SetData(table.data(), 2, 204, 1, int32_t(table.size()), kDev);
        std::vector<int32_t> r(20, 0);
        r[0] = r[1] = 1;
        r[2] = command;
        r[3] = int32_t(code.size());
        r[4] = int32_t(table.size());
        r[8] = int32_t(args.size());
        std::copy(args.begin(), args.end(), r.begin() + 9);
        EXPECT_EQ(Post(r), -1);
        return Reply(1)[0];
    }
    static std::vector<int32_t> GoodTable() {
        std::vector<int32_t> t(152, 0);
        for (auto [at, v] :
             {std::pair{0, 5}, {1, 5}, {2, 22}, {3, 151}, {4, -1}, {5, 16}, {22, 128}, {151, 4}})
            t[size_t(at)] = v;
        return t;
    }
    std::string driverFile_ = "zentreldrv.tbc";
};

TEST_F(MiboComm, CommandsActAcknowledgeAndReply) {
    EXPECT_STREQ(State().driver, "ZentrelDrv");
    EXPECT_EQ(Post({1, 1, 3, 1, 77}), 0);    // Par 2
    EXPECT_EQ(Post({1, 1, 3, 130, 500}), 0); // delay of process 2
    EXPECT_EQ(Post({1, 1, 6, 1}), 0);        // no program: the flag stays
    EXPECT_EQ(Load(1, {1, 2, 3}, GoodTable(), {'\r'}), 0);
    EXPECT_EQ(Post({1, 1, 6, 1}), 0);
    EXPECT_EQ(Post({1, 1, 4}), -1);
    const std::vector<int32_t> block = Reply(164);
    EXPECT_EQ(block[1], 77);
    EXPECT_EQ(block[129], 500);
    EXPECT_EQ(block[136], 1);
    EXPECT_EQ(Post({1, 1, 7, 1}), 0);
    EXPECT_EQ(State().valueBlock[136], 0);

    const int32_t registers[14] = {-1, 0, 2147483647, -2147483647 - 1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    TarvoSim_SetMiboRegisters(kDev, registers);
    EXPECT_EQ(Post({1, 1, 10}), -1);
    EXPECT_EQ(Reply(14), std::vector<int32_t>(registers, registers + 14));
    TarvoSim_SetMiboStatus(kDev, 42);
    EXPECT_EQ(Post({1, 1, 5}), -1);
    EXPECT_EQ(Reply(1)[0], 42);
    EXPECT_EQ(Post({1, 1, 9, 55, 1}), 0);
    EXPECT_EQ(Post({1, 1, 8, 55}), -1);
    EXPECT_EQ(Reply(1)[0], 1);

    const TarvoSimMiboState s = State();
    EXPECT_EQ(s.commandCounts[3], 2);
    EXPECT_EQ(s.commandCounts[6], 2);
    EXPECT_EQ(s.lastRecord[2], 8);
    EXPECT_EQ(s.loadedCode, 3);
    EXPECT_EQ(s.loadedTable, 152);
}

TEST_F(MiboComm, LoadAnswers) {
    std::vector<int32_t> badTable = GoodTable();
    badTable[22] = 0;
    const struct {
        const char* name;
        int command;
        std::vector<int32_t> code, table, args;
        int32_t answer;
    } cases[] = {
        {"program", 1, {1}, GoodTable(), {'\r'}, 0},
        {"boot loader", 2, {1}, GoodTable(), {}, 0},
        {"code too long", 1, std::vector<int32_t>(8167), GoodTable(), {'\r'}, 1},
        {"table too long", 2, {1}, std::vector<int32_t>(8169), {}, 1},
        {"unmarked program table", 1, {1}, badTable, {'\r'}, 2},
        {"unmarked boot loader table", 2, {1}, badTable, {}, 10},
        {"short table", 1, {1}, {5, 5, 22}, {'\r'}, 2},
        {"other password", 1, {1}, GoodTable(), {'p', 'w'}, 10},
        {"no password", 1, {1}, GoodTable(), {}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.command, c.code, c.table, c.args), c.answer);
    }
    TarvoSim_SetMiboPassword(kDev, "pw");
    EXPECT_EQ(Load(1, {1}, GoodTable(), {'p', 'w'}), 0);
    TarvoSim_SetMiboNextLoadAnswer(kDev, 3);
    EXPECT_EQ(Load(1, {1}, GoodTable(), {'p', 'w'}), 3);
    EXPECT_EQ(Load(1, {1}, GoodTable(), {'p', 'w'}), 0); // once only
}

TEST_F(MiboComm, AnswersOnlyItsOwnIdsAtTheKthReadWhileRunning) {
    EXPECT_EQ(Post({2, 1, 3, 0, 5}, 3), 1); // another card
    EXPECT_EQ(Post({1, 2, 3, 0, 5}, 3), 1); // another processor
    TarvoSim_SetMiboIds(kDev, 2, 3);
    EXPECT_EQ(Post({2, 3, 3, 0, 5}), 0);
    TarvoSim_SetMiboAckRead(kDev, 3);
    EXPECT_EQ(Post({2, 3, 3, 0, 6}, 2), 1);
    int32_t value = 0;
    TarvoOrd404_GetValue(kDev, 1090, &value);
    EXPECT_EQ(value, 0);
    TarvoSim_SetMiboAckRead(kDev, -1);
    EXPECT_EQ(Post({2, 3, 3, 0, 7}, 10), 1);
    TarvoSim_SetMiboAckRead(kDev, 1);
    TarvoSim_SetMiboWrongAck(kDev, 1);
    EXPECT_EQ(Post({2, 3, 3, 0, 8}), -1);
    TarvoSim_SetMiboWrongAck(kDev, 0);
    EXPECT_EQ(TarvoOrd68_StopProcess(13, kDev), 0);
    EXPECT_EQ(State().running, 0);
    EXPECT_EQ(Post({2, 3, 3, 0, 9}, 5), 1); // stopped: no answer
    EXPECT_EQ(State().valueBlock[0], 8);
}

TEST(MiboCommDriver, TheSorelDriverIsRecordedAndResetForgetsAll) {
    TarvoSim_Reset();
    ASSERT_GT(TarvoOrd60_Boot(WriteTempFile("Tarvo11.BTL", "boot").c_str(), kDev, 100000), 1000);
    TigerImageSpec spec;
    spec.process = 13;
    ASSERT_EQ(TarvoOrd61_LoadProcess(WriteTempFile("ZENTRELSORELXLDRV.TBC", BuildTigerImage(spec)).c_str(),
                                     kDev, 1),
              1);
    TarvoSimMiboState s{};
    TarvoSim_GetMiboState(kDev, &s);
    EXPECT_STREQ(s.driver, "ZentrelSorelXLDrv");
    TarvoSim_Reset();
    TarvoSim_GetMiboState(kDev, &s);
    EXPECT_STREQ(s.driver, "");
    EXPECT_EQ(s.passwordLength, 1);
    EXPECT_EQ(s.password[0], '\r');
}

} // namespace
