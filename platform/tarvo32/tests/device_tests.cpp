// Every entry of libtarvo32 against the simulated device.
#include "image_builder.h"
#include "system_symbols.h"
#include "tarvo32_sim.h"
#include "test_device.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace {

class Device : public ::testing::Test {
protected:
    void SetUp() override {
        TarvoSim_Reset();
        boot9_ = WriteTempFile("Tarvo9.BTL", "boot");
        ASSERT_EQ(Tarvoboot(boot9_.c_str(), kDev, 100000, 0), 0x200000);
    }
    void TearDown() override { TarvoSim_Reset(); }

    // Loads a SHARC image file; answers the load entry's result.
    int16_t LoadSpec(const SharcImageSpec& spec, const std::string& name = "proc.T91") {
        return TarvoOrd61_LoadProcess(WriteTempFile(name, BuildSharcImage(spec)).c_str(), kDev, 0);
    }
    int32_t Value(int32_t number) {
        int32_t v = -12345;
        EXPECT_NE(TarvoOrd404_GetValue(kDev, number, &v), 0) << number;
        return v;
    }
    std::string boot9_;
};

TEST_F(Device, BootFileChoosesTheProcessor) {
    const struct {
        const char* file;
        int16_t type;
    } cases[] = {{"Tarvo2.BTL", 2},    {"TARVO4.btl", 4},     {"Tarvo5.BTL", 146},  {"Tarvo8.BTL", 8},
                 {"Tarvo9.BTL", 1000}, {"Tarvo10.BTL", 1010}, {"Tarvo11.BTL", 1011}};
    for (const auto& c : cases) {
        const std::string path = WriteTempFile(c.file, "boot");
        EXPECT_GT(TarvoOrd60_Boot(path.c_str(), kDev, 100000), 1000) << c.file;
        EXPECT_EQ(TarvoProzessorTyp(kDev), c.type) << c.file;
        EXPECT_EQ(TarvoTest_Version(kDev, 0), 0);
        EXPECT_EQ(TarvoGetErrorCode(), 0);
    }
    // Another name keeps the processor; the answer is the memory size either way.
    const std::string other = WriteTempFile("mine.btl", "boot");
    EXPECT_EQ(TarvoOrd208_Boot(other.c_str(), kDev, 100000), 0x200000);
    EXPECT_EQ(TarvoProzessorTyp(kDev), 1011);
}

TEST_F(Device, BootFailures) {
    EXPECT_EQ(Tarvoboot("/nonexistent/Tarvo9.BTL", kDev, 100000, 1), 0);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_BOOTFILE);
    EXPECT_EQ(Tarvoboot(nullptr, kDev, 100000, 1), 0);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_BOOTFILE);
    EXPECT_EQ(Tarvoboot(WriteTempFile("Tarvo9.BTL", "").c_str(), kDev, 100000, 1), 0);
    EXPECT_EQ(Tarvoboot(boot9_.c_str(), 999, 100000, 1), 0);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_LINK_UNKNOWN);
    // A device that is not booted asks to be booted and refuses process calls.
    TarvoSim_SetBooted(kDev, 0);
    EXPECT_NE(TarvoOrd62_TestBoot(kDev, 0), 0);
    EXPECT_NE(TarvoTest_Version(kDev, 0), 0);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_NOT_BOOTED);
    EXPECT_EQ(Orvel_Start(1, kDev), 255);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_NOT_BOOTED);
}

TEST_F(Device, FileLoadStartAndStop) {
    SharcImageSpec spec;
    spec.process = 3;
    spec.delay = 4000;
    spec.loops = 7;
    spec.data = {{5, 3, 11, 2, 0}};
    ASSERT_EQ(LoadSpec(spec, "proc.T93"), 1);
    TarvoSimProcessInfo info;
    ASSERT_EQ(TarvoSim_GetProcessInfo(kDev, 3, &info), 1);
    EXPECT_TRUE(info.loaded);
    EXPECT_FALSE(info.running);
    EXPECT_EQ(info.codeWords, 3);
    EXPECT_EQ(Value(913), 4000);
    EXPECT_EQ(Value(923), 7);
    EXPECT_EQ(Get_Data_Length(5, kDev), 10);

    EXPECT_EQ(Value(903), 0);
    TarvoOrd400_StartProcessCode(kDev, 2 * 3 + 99);
    EXPECT_EQ(Value(903), 1);
    EXPECT_EQ(Get_OrvelPar(3 - 100, kDev), 1);
    EXPECT_EQ(TarvoOrd68_StopProcess(3, kDev), 0);
    EXPECT_EQ(Value(903), 0);
    EXPECT_EQ(Orvel_Start(3, kDev), 0);
    EXPECT_EQ(Orvel_Stop(3, kDev), 0);
    // Start of an empty slot, and process numbers outside 1..15.
    EXPECT_EQ(TarvoOrd67_StartProcess(4, kDev), 255);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_PROCESS_NOT_LOADED);
    EXPECT_EQ(TarvoOrd68_StopProcess(16, kDev), 255);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_PROCESS_NUMBER);
    TarvoOrd400_StartProcessCode(kDev, 100);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_PROCESS_NUMBER);
    // Clear process removes it.
    EXPECT_EQ(TarvoOrd602_ClearProcess(3, kDev), 0);
    ASSERT_EQ(TarvoSim_GetProcessInfo(kDev, 3, &info), 1);
    EXPECT_FALSE(info.loaded);
}

TEST_F(Device, MalformedFileIsRefusedWholeAndTheOldProcessStays) {
    SharcImageSpec spec;
    ASSERT_EQ(LoadSpec(spec), 1);
    std::string bad = BuildSharcImage(spec);
    bad.resize(bad.size() - 3);
    EXPECT_EQ(Orvelload(WriteTempFile("bad.T91", bad).c_str(), kDev, 0), 0);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_IMAGE);
    EXPECT_EQ(TarvoOrd61_LoadProcess("/nonexistent/x.T91", kDev, 1), 0);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_PROCESSFILE);
    EXPECT_EQ(TarvoOrd61_LoadProcess(nullptr, kDev, 1), 0);
    // A file for the 21160 on a 21062.
    EXPECT_EQ(LoadSpec(spec, "proc.TA1"), 0);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_IMAGE_PROCESSOR);
    TarvoSimProcessInfo info;
    ASSERT_EQ(TarvoSim_GetProcessInfo(kDev, 1, &info), 1);
    EXPECT_TRUE(info.loaded);
    EXPECT_NE(std::strstr(info.fileName, "proc.T91"), nullptr);
}

TEST_F(Device, TigerSharcFileTakesItsProcessNumberFromTheImage) {
    const std::string boot11 = WriteTempFile("TARVO11.BTL", "boot");
    ASSERT_GT(TarvoOrd60_Boot(boot11.c_str(), kDev, 100000), 1000);
    TigerImageSpec spec;
    spec.process = 13;
    spec.data = {{201, 3, 165, 3, 0}, {202, 3, 21, 3, 0}};
    ASSERT_EQ(TarvoOrd61_LoadProcess(WriteTempFile("ZentrelDrv.TBC", BuildTigerImage(spec)).c_str(), kDev, 1),
              1);
    EXPECT_EQ(TarvoOrd67_StartProcess(13, kDev), 0);
    EXPECT_EQ(Value(5903), 1);
    EXPECT_EQ(Get_Data_Length(201, kDev), 164);
    int32_t pointer = 0;
    ASSERT_EQ(TarvoOrd699_ReadMemory(0x10022C + 202, 1, &pointer, kDev), 0);
    EXPECT_NE(pointer, 0);
    uint32_t running13 = 0;
    for (const SystemSymbol_adsp& s : SystemSymbolTable_tiger(1))
        if (s.name == "PROZESS13_RUNNING") running13 = s.address;
    ASSERT_NE(running13, 0u);
    int32_t word = 0;
    ASSERT_EQ(TarvoOrd699_ReadMemory(static_cast<int32_t>(running13), 1, &word, kDev), 0);
    EXPECT_EQ(word, 1);
    // A SHARC image is no TigerSHARC image.
    EXPECT_EQ(
        TarvoOrd61_LoadProcess(WriteTempFile("p.TB1", BuildSharcImage(SharcImageSpec{})).c_str(), kDev, 1),
        0);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_IMAGE);
}

TEST_F(Device, FilesThatAreNoImagesFailAtOnce) {
    // A named pipe and a file far larger than any image or boot file: refused
    // without waiting for a writer and without reading gigabytes.
    const std::string pipe = WriteTempFile("pipe.T91", "");
    std::filesystem::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = WriteTempFile("huge.T91", ""), hugeBoot = WriteTempFile("Tarvo9.BTL", "");
    std::filesystem::resize_file(huge, std::uintmax_t(64) << 30);
    std::filesystem::resize_file(hugeBoot, std::uintmax_t(64) << 30);
    const struct {
        const char* what;
        std::function<int()> call;
        int32_t error;
    } cases[] = {
        {"pipe as process file", [&] { return TarvoOrd61_LoadProcess(pipe.c_str(), kDev, 0); },
         TARVO_ERR_PROCESSFILE},
        {"huge process file", [&] { return Orvelload(huge.c_str(), kDev, 0); }, TARVO_ERR_IMAGE},
        {"pipe as boot file", [&] { return Tarvoboot(pipe.c_str(), kDev, 100000, 0); }, TARVO_ERR_BOOTFILE},
        {"huge boot file", [&] { return TarvoOrd60_Boot(hugeBoot.c_str(), kDev, 100000); },
         TARVO_ERR_BOOTFILE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(TarvoGetErrorCode(), c.error) << c.what;
    }
    std::filesystem::remove(huge);
    std::filesystem::remove(hugeBoot);
    std::filesystem::remove(pipe);
}

TEST_F(Device, TransputerLoads) {
    ASSERT_GT(TarvoOrd60_Boot(WriteTempFile("Tarvo8.BTL", "boot").c_str(), kDev, 100000), 1000);
    // From a file: the example process of the writer.
    const std::string file = std::string("4000001F") + '\x01' + "3F2043F" + '\x00' + "\x11\x22\x33" +
                             "0F1000F0F" + '\x00' + 'F' + '\x01' + "F2F2000000";
    ASSERT_EQ(Orvelload(WriteTempFile("t.T81", file).c_str(), kDev, 0), 1);
    EXPECT_EQ(Value(911), 1000);
    EXPECT_EQ(Orvel_Start(1, kDev), 0);
    // From memory: rows of 12 bytes from row 0; a negative number or length names a parameter.
    ASSERT_EQ(Set_OrvelPar(4, 50, kDev), 1);
    ASSERT_EQ(Set_OrvelPar(6, 12, kDev), 1);
    std::vector<uint8_t> rows(12 * 3, 0);
    auto put = [&](size_t at, int32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            rows[at + size_t(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    };
    put(12, 5, 4), put(16, 4, 2), put(20, -4, 4);   // DATA_5, LONG, PAR_4 elements
    put(24, -6, 4), put(28, 5, 2), put(32, 101, 4); // DATA_(PAR_6), FLOAT, 100 elements
    const uint8_t code[8] = {1, 2, 3, 4, 5, 6, 7, 0};
    const int32_t fixups[4] = {4, 9, 0, 0};
    EXPECT_EQ(
        TarvoOrd408_LoadTransputer(2 * 3 + 198, 5000, 2, rows.data(), 8, code, 1, fixups, kDev, 0, 1, 6), 1);
    EXPECT_EQ(Get_Data_Length(5, kDev), 50);
    EXPECT_EQ(Get_Data_Length(12, kDev), 100);
    TarvoSimProcessInfo info;
    ASSERT_EQ(TarvoSim_GetProcessInfo(kDev, 3, &info), 1);
    EXPECT_TRUE(info.loaded);
    EXPECT_EQ(info.codeWords, 8);
    EXPECT_EQ(info.fixupCount, 1);
    // Refused: a code that is no process, FINISH beyond the code, not enough memory.
    EXPECT_EQ(TarvoOrd408_LoadTransputer(199, 5000, 0, nullptr, 8, code, 0, nullptr, kDev, 0, 1, 0), 0);
    EXPECT_EQ(TarvoOrd408_LoadTransputer(2 * 4 + 198, 5000, 0, nullptr, 8, code, 0, nullptr, kDev, 0, 1, 9),
              0);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_IMAGE);
    EXPECT_EQ(
        TarvoOrd408_LoadTransputer(2 * 4 + 198, 0x7FFFFFF, 0, nullptr, 8, code, 0, nullptr, kDev, 0, 1, 0),
        2);
    EXPECT_EQ(TarvoOrd611_LastError(), TARVO_ERR_MEMORY);
    // A length named by a parameter that holds the largest int: refused, not wrapped.
    ASSERT_EQ(Set_OrvelPar(7, INT32_MAX, kDev), 1);
    rows.assign(12 * 2, 0);
    put(12, 7, 4), put(16, 4, 2), put(20, -7, 4);
    EXPECT_EQ(
        TarvoOrd408_LoadTransputer(2 * 5 + 198, 5000, 1, rows.data(), 8, code, 0, nullptr, kDev, 0, 1, 6), 0);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_IMAGE);
    // The largest length (64 Mi words) is a length, only too big for the memory; one more is none.
    for (const auto& [par, answer] : {std::pair{64 * 1024 * 1024 - 1, 2}, {64 * 1024 * 1024, 0}}) {
        ASSERT_EQ(Set_OrvelPar(7, par, kDev), 1);
        EXPECT_EQ(
            TarvoOrd408_LoadTransputer(2 * 5 + 198, 5000, 1, rows.data(), 8, code, 0, nullptr, kDev, 0, 1, 6),
            answer)
            << par;
        EXPECT_EQ(TarvoGetErrorCode(), answer == 2 ? TARVO_ERR_MEMORY : TARVO_ERR_IMAGE) << par;
    }
    // The SHARC load is refused on a transputer.
    EXPECT_EQ(TarvoOrd409_LoadSharc(1, 0, 0, nullptr, 0, nullptr, 0, nullptr, kDev, 1, 1, 0, 0, 0, 0, 0, 2, 0,
                                    0, 0, 0),
              0);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_IMAGE_PROCESSOR);
}

TEST_F(Device, SharcLoadFromMemory) {
    const std::vector<SharcDataRecord> records = {{239, 3, 101, 2, 0}, {2, 5, 21, 0, 1}};
    const std::vector<uint8_t> table = SharcDataTable(records);
    const std::string code = SharcWordBytes(1) + SharcWordBytes(2) + SharcWordBytes(3) + SharcWordBytes(4);
    const int32_t fixups[] = {2, 17, 0, 0};
    auto load = [&](int16_t process, const void* t, const void* c, int32_t words, int32_t event,
                    int16_t timer) {
        return TarvoOrd409_LoadSharc(process, 40, 2, t, words, c, 1, fixups, kDev, timer, 1, 0, event, 3, 0,
                                     0, 6, 0, 0, 0, 0);
    };
    ASSERT_EQ(load(11, table.data(), code.data(), 4, 1, 1), 1);
    TarvoSimProcessInfo info;
    ASSERT_EQ(TarvoSim_GetProcessInfo(kDev, 11, &info), 1);
    EXPECT_EQ(info.codeWords, 4);
    EXPECT_EQ(info.dataCount, 2);
    EXPECT_EQ(info.fixupCount, 1);
    EXPECT_EQ(info.finish, 3);
    EXPECT_EQ(Get_Data_Length(239, kDev), 100);
    EXPECT_EQ(Ist_Data_Fifo(2, kDev), 1);
    EXPECT_EQ(GetDataTyp(2, kDev), 5);

    // Refused whole: null pointers, entries outside the code, bad flags.
    EXPECT_EQ(load(12, nullptr, code.data(), 4, 1, 1), 0);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_ARGUMENT);
    EXPECT_EQ(load(12, table.data(), nullptr, 4, 1, 1), 0);
    EXPECT_EQ(load(12, table.data(), code.data(), 4, 9, 1), 0);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_IMAGE);
    EXPECT_EQ(load(12, table.data(), code.data(), 4, 1, 3), 0);
    EXPECT_EQ(load(0, table.data(), code.data(), 4, 1, 1), 0);
    EXPECT_EQ(load(12, table.data(), code.data(), -4, 1, 1), 0);
    ASSERT_EQ(TarvoSim_GetProcessInfo(kDev, 12, &info), 1);
    EXPECT_FALSE(info.loaded);
    // The transputer load is refused on a SHARC.
    EXPECT_EQ(TarvoOrd408_LoadTransputer(200, 100, 0, nullptr, 0, nullptr, 0, nullptr, kDev, 0, 1, 0), 0);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_IMAGE_PROCESSOR);
}

TEST_F(Device, LoadWithoutMemoryAnswersTwoAndLeavesNothing) {
    TarvoSim_SetMemory(kDev, 40000, 65536, 500);
    SharcImageSpec spec;
    spec.process = 4;
    spec.dramExtern = 600;
    EXPECT_EQ(LoadSpec(spec, "big.T94"), 0);
    EXPECT_EQ(TarvoOrd611_LastError(), TARVO_ERR_MEMORY);
    const std::string code = SharcWordBytes(1);
    EXPECT_EQ(TarvoOrd409_LoadSharc(4, 0, 0, nullptr, 1, code.data(), 0, nullptr, kDev, 1, 1, 0, 0, 0, 0, 0,
                                    2, 0, 600, 0, 0),
              2);
    EXPECT_EQ(TarvoOrd611_LastError(), TARVO_ERR_MEMORY);
    TarvoSimProcessInfo info;
    TarvoSim_GetProcessInfo(kDev, 4, &info);
    EXPECT_FALSE(info.loaded);
    // The download still sets delay and loops before it looks at the answer.
    EXPECT_EQ(TarvoOrd402_SetValue(kDev, 914, 2000), 1);
    EXPECT_EQ(TarvoOrd402_SetValue(kDev, 924, 5), 1);
}

TEST_F(Device, ArraysMayFillTheFreeMemoryExactly) {
    TarvoSim_SetMemory(kDev, 1000, 2000, 3000);
    const std::string code = SharcWordBytes(1) + SharcWordBytes(2) + SharcWordBytes(3);
    // The process itself takes 3 PM words of code and 2 DM words of locals.
    const int32_t dm = TarvoOrd650_FreeMemoryKind(3, kDev) - 2, pm = TarvoOrd650_FreeMemoryKind(1, kDev) - 3,
                  dx = TarvoOrd650_FreeMemoryKind(4, kDev);
    auto load = [&](int memoryClass, int32_t extra) {
        std::vector<SharcDataRecord> records = {{5, 3, dm, 0, 0}, {6, 3, pm, 1, 0}, {7, 3, dx, 2, 0}};
        records[size_t(memoryClass)].elementCount += extra;
        const std::vector<uint8_t> table = SharcDataTable(records);
        return TarvoOrd409_LoadSharc(4, 0, 3, table.data(), 3, code.data(), 0, nullptr, kDev, 1, 1, 0, 0, 0,
                                     0, 0, 2, 0, 0, 0, 0);
    };
    for (int memoryClass = 0; memoryClass < 3; ++memoryClass) {
        EXPECT_EQ(load(memoryClass, 1), 2) << memoryClass;
        EXPECT_EQ(TarvoOrd611_LastError(), TARVO_ERR_MEMORY);
    }
    ASSERT_EQ(load(0, 0), 1);
    for (int32_t kind : {1, 3, 4})
        EXPECT_EQ(TarvoOrd650_FreeMemoryKind(kind, kDev), 0) << kind;
    EXPECT_EQ(Get_Data_Length(5, kDev), dm - 1);
    EXPECT_EQ(Get_Data_Length(6, kDev), pm - 1);
    EXPECT_EQ(Get_Data_Length(7, kDev), dx - 1);
}

TEST_F(Device, ProcessTwoLeavesInternalMemory) {
    TarvoSim_SetMemory(kDev, 10, 65536, 100000);
    const std::string code = SharcWordBytes(1) + SharcWordBytes(2) + SharcWordBytes(3) + SharcWordBytes(4) +
                             SharcWordBytes(5) + SharcWordBytes(6);
    auto load = [&](int16_t process, int32_t words) {
        return TarvoOrd409_LoadSharc(process, 0, 0, nullptr, words, code.data(), 0, nullptr, kDev, 1, 1, 0, 0,
                                     0, 0, 0, 2, 0, 0, 0, 0);
    };
    ASSERT_EQ(load(2, 6), 1);
    EXPECT_EQ(load(1, 6), 3);
    EXPECT_EQ(TarvoOrd650_FreeMemoryKind(1, kDev), 4);
    EXPECT_EQ(load(5, 6), 2);
}

TEST_F(Device, SystemValues) {
    struct Case {
        int32_t number;
        int32_t value;
    };
    for (const Case& c : {Case{1, 3}, Case{911, 40}, Case{920, 41}, Case{5911, 42}, Case{921, 43},
                          Case{5925, 44}, Case{951, 2}, Case{5955, 20}, Case{1001, -5}, Case{1090, 1},
                          Case{1100, 77}, Case{1101, 0x40490FDB}, Case{1200, 9}}) {
        EXPECT_EQ(TarvoOrd402_SetValue(kDev, c.number, c.value), 1) << c.number;
        EXPECT_EQ(Value(c.number), c.value) << c.number;
    }
    // Fenrik's index is the value number minus 1000.
    EXPECT_EQ(Get_OrvelPar(5 - 90, kDev), 0);
    EXPECT_EQ(Set_OrvelPar(1 - 90, 1234, kDev), 1);
    EXPECT_EQ(Value(911), 1234);
    EXPECT_EQ(Set_OrvelPar(7, 99, kDev), 1);
    EXPECT_EQ(Value(1007), 99);
    EXPECT_EQ(Get_OrvelPar(90, kDev), 1);
    EXPECT_EQ(TarvoOrd403_SetFloatValue(kDev, 1102, 2.5f), 1);
    EXPECT_FLOAT_EQ(Get_OrvelFPar(2, kDev), 2.5f);
    EXPECT_EQ(Set_OrvelFPar(3, -1.25f, kDev), 1);
    EXPECT_EQ(TarvoOrd403_SetFloatValue(kDev, 1003, 7.9f), 1);
    EXPECT_EQ(Value(1003), 7);
    // Unknown numbers and a null destination fail with an error code.
    for (int32_t bad : {0, 900, 931, 961, 5900, 5906, 1201, -1}) {
        int32_t v;
        EXPECT_EQ(TarvoOrd404_GetValue(kDev, bad, &v), 0) << bad;
        EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_VALUE_NUMBER);
        EXPECT_EQ(TarvoOrd402_SetValue(kDev, bad, 1), 0) << bad;
    }
    EXPECT_EQ(TarvoOrd404_GetValue(kDev, 1001, nullptr), 0);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_ARGUMENT);
    EXPECT_EQ(Set_OrvelFPar(0, 1.0f, kDev), 0);
    // A boot clears the timing errors and every parameter.
    ASSERT_EQ(Tarvoboot(boot9_.c_str(), kDev, 100000, 0), 0x200000);
    for (int32_t number : {1, 1001, 1100, 1101})
        EXPECT_EQ(Value(number), 0) << number;
}

TEST_F(Device, ValueRangesEndAtTheirLastProcess) {
    const std::string code = SharcWordBytes(1) + SharcWordBytes(2) + SharcWordBytes(3);
    for (int16_t process : {1, 10, 11, 15})
        ASSERT_EQ(TarvoOrd409_LoadSharc(process, 0, 0, nullptr, 3, code.data(), 0, nullptr, kDev, 1, 1, 0, 0,
                                        0, 0, 0, 2, 0, 0, 0, 0),
                  1);
    using Field = int32_t TarvoSimProcessInfo::*;
    const Field delay = &TarvoSimProcessInfo::delay, loops = &TarvoSimProcessInfo::loops,
                error = &TarvoSimProcessInfo::runtimeError;
    const struct {
        int32_t number;
        int16_t process;
        Field field;
    } cases[] = {{911, 1, delay}, {920, 10, delay}, {5911, 11, delay}, {5915, 15, delay},
                 {921, 1, loops}, {930, 10, loops}, {5921, 11, loops}, {5925, 15, loops},
                 {951, 1, error}, {960, 10, error}, {5951, 11, error}, {5955, 15, error}};
    int32_t value = 500;
    for (const auto& c : cases) {
        ++value;
        ASSERT_EQ(TarvoOrd402_SetValue(kDev, c.number, value), 1) << c.number;
        TarvoSimProcessInfo info;
        ASSERT_EQ(TarvoSim_GetProcessInfo(kDev, c.process, &info), 1);
        EXPECT_EQ(info.*c.field, value) << c.number;
        EXPECT_EQ(Value(c.number), value) << c.number;
    }
    // The status numbers start and stop their own process.
    for (const auto& [number, process] : {std::pair{901, 1}, {910, 10}, {5901, 11}, {5905, 15}}) {
        ASSERT_EQ(TarvoOrd402_SetValue(kDev, number, 1), 1) << number;
        TarvoSimProcessInfo info;
        TarvoSim_GetProcessInfo(kDev, int16_t(process), &info);
        EXPECT_TRUE(info.running) << number;
        EXPECT_EQ(TarvoOrd402_SetValue(kDev, number, 0), 1) << number;
        TarvoSim_GetProcessInfo(kDev, int16_t(process), &info);
        EXPECT_FALSE(info.running) << number;
    }
}

TEST_F(Device, ParameterBlocks) {
    for (int k = 1; k <= 14; ++k)
        TarvoOrd402_SetValue(kDev, 1000 + k, k * 10);
    for (int k = 1; k <= 9; ++k)
        TarvoOrd403_SetFloatValue(kDev, 1100 + k, k * 0.5f);
    int32_t par[14] = {};
    float fpar[9] = {};
    ASSERT_EQ(TarvoOrd410_GetParBlock(1, 14, par, kDev), 0);
    ASSERT_EQ(TarvoOrd411_GetFParBlock(1, 9, fpar, kDev), 0);
    EXPECT_EQ(par[13], 140);
    EXPECT_FLOAT_EQ(fpar[8], 4.5f);
    int32_t all[100];
    EXPECT_EQ(Get_OrvelPar_All(1, 100, all, kDev), 0);
    EXPECT_EQ(all[0], 10);
    EXPECT_NE(Get_OrvelPar_All(95, 10, all, kDev), 0);
    EXPECT_NE(TarvoOrd410_GetParBlock(0, 14, par, kDev), 0);
    EXPECT_NE(TarvoOrd410_GetParBlock(1, 14, nullptr, kDev), 0);
    EXPECT_NE(Get_OrvelFPar_All(1, -1, fpar, kDev), 0);
}

TEST_F(Device, DataArrays) {
    ASSERT_EQ(TarvoSim_DeclareData(kDev, 7, 3, 11, 0), 1);
    const int32_t out[3] = {1, -2, 3};
    EXPECT_EQ(TarvoOrd29_SetData(out, 2, 7, 8, 3, kDev), 0);
    int32_t in[3] = {};
    EXPECT_EQ(Get_Data(in, 2, 7, 8, 3, kDev), 0);
    EXPECT_EQ(std::vector<int32_t>(in, in + 3), std::vector<int32_t>(out, out + 3));
    int16_t packed[3] = {};
    EXPECT_EQ(Get_Data_packed(packed, 2, 7, 8, 3, kDev), 0);
    EXPECT_EQ(packed[1], -2);
    EXPECT_EQ(Set_Data(nullptr, 2, 7, 1, 0, kDev), 0); // nothing to move

    struct Case {
        const char* what;
        void* buffer;
        int16_t type, number;
        int32_t first, count;
        int32_t error;
    };
    int32_t big[20];
    const Case cases[] = {
        {"count beyond the array", big, 2, 7, 1, 11, TARVO_ERR_DATA_TOO_SMALL},
        {"last element plus one", big, 2, 7, 10, 2, TARVO_ERR_DATA_TOO_SMALL},
        {"element 0", big, 2, 7, 0, 1, TARVO_ERR_DATA_TOO_SMALL},
        {"negative count", big, 2, 7, 1, -1, TARVO_ERR_ARGUMENT},
        {"null buffer", nullptr, 2, 7, 1, 1, TARVO_ERR_ARGUMENT},
        {"undeclared", big, 2, 8, 1, 1, TARVO_ERR_DATA_UNKNOWN},
        {"number 0", big, 2, 0, 1, 1, TARVO_ERR_DATA_NUMBER},
        {"type 7", big, 7, 7, 1, 1, TARVO_ERR_DATA_TYPE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TarvoOrd24_GetData(c.buffer, c.type, c.number, c.first, c.count, kDev), 255) << c.what;
        EXPECT_EQ(TarvoGetErrorCode(), c.error) << c.what;
        EXPECT_EQ(Set_Data(c.buffer, c.type, c.number, c.first, c.count, kDev), 255) << c.what;
    }
    // Clear data: the array is gone; an absent one is no failure.
    EXPECT_EQ(TarvoOrd406_ClearData(7, kDev), 1);
    EXPECT_EQ(Get_Data_Length(7, kDev), -1);
    EXPECT_EQ(TarvoOrd406_ClearData(7, kDev), 1);
    EXPECT_EQ(TarvoOrd406_ClearData(0, kDev), 0);
    // The timing record is there after a boot, marked "nothing measured".
    int32_t timing[165];
    ASSERT_EQ(TarvoOrd24_GetData(timing, 2, 250, 1, 165, kDev), 0);
    EXPECT_EQ(timing[14], 0x7FFFFFFF);
    EXPECT_EQ(timing[0], 0);
}

TEST_F(Device, Fifos) {
    ASSERT_EQ(TarvoSim_DeclareData(kDev, 3, 3, 5, 1), 1);
    EXPECT_EQ(Get_Fifo_Empty(3, kDev), 4);
    const int32_t four[4] = {1, 2, 3, 4};
    EXPECT_EQ(Set_Fifo(four, 2, 3, 3, kDev), 0);
    EXPECT_EQ(Get_Fifo_Count(3, kDev), 3);
    EXPECT_EQ(Set_Fifo(four, 2, 3, 2, kDev), 255);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_FIFO_TOO_SMALL);
    int32_t got[4] = {};
    EXPECT_EQ(Get_Fifo(got, 2, 3, 4, kDev), 255);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_FIFO_TOO_LESS);
    EXPECT_EQ(Get_Fifo(got, 2, 3, 2, kDev), 0);
    EXPECT_EQ(got[1], 2);
    const int32_t fromProcess[1] = {9};
    EXPECT_EQ(TarvoSim_FifoPut(kDev, 3, 1, fromProcess), 1);
    EXPECT_EQ(Get_Fifo(got, 2, 3, 2, kDev), 0);
    EXPECT_EQ(got[0], 3);
    EXPECT_EQ(got[1], 9);
    EXPECT_EQ(Set_Fifo(four, 2, 3, 2, kDev), 0);
    EXPECT_EQ(Clear_Fifo(3, kDev), 0);
    EXPECT_EQ(Get_Fifo_Count(3, kDev), 0);
    ASSERT_EQ(TarvoSim_DeclareData(kDev, 4, 3, 5, 0), 1);
    EXPECT_EQ(Get_Fifo_Count(4, kDev), -1);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_NOT_FIFO);
    EXPECT_EQ(Get_Fifo(nullptr, 2, 3, 1, kDev), 255);
}

TEST_F(Device, Strings) {
    ASSERT_EQ(TarvoSim_DeclareData(kDev, 9, 3, 19, 0), 1);
    EXPECT_EQ(Set_Data_String("hello", 9, kDev), 0);
    EXPECT_EQ(Get_Data_String_Length(9, kDev), 5);
    char text[16];
    EXPECT_EQ(Get_Data_String(text, sizeof text, 9, kDev), 5);
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(Get_Data_String(text, 5, 9, kDev), -1);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(Set_Data_String("this text is far too long", 9, kDev), 255);
    EXPECT_EQ(Set_Data_String(nullptr, 9, kDev), 255);
    EXPECT_EQ(Get_Data_String(nullptr, 4, 9, kDev), -1);
}

// The process-structure table the compiled code reads: process p's word holds
// its structure address once it is loaded, and is not its running flag.
TEST_F(Device, TheProcessStructureTableHoldsEachLoadedProcess) {
    uint32_t table = 0;
    ASSERT_TRUE(SystemSymbolAddress_adsp("@PROCESSSTRUKTGL", 21062, table));
    for (int p : {1, 2, 9}) {
        SharcImageSpec spec;
        spec.process = p;
        spec.dmLocal = 2;
        ASSERT_EQ(LoadSpec(spec, "proc.T9" + std::to_string(p)), 1) << p;
        int32_t structure = 0, number = 0;
        ASSERT_EQ(TarvoOrd699_ReadMemory(static_cast<int32_t>(table) + p, 1, &structure, kDev), 0);
        ASSERT_NE(structure, 0) << p;
        ASSERT_EQ(TarvoOrd699_ReadMemory(structure, 1, &number, kDev), 0);
        EXPECT_EQ(number, p);
        uint32_t running = 0;
        ASSERT_TRUE(SystemSymbolAddress_adsp("PROZESS" + std::to_string(p) + "_RUNNING", 21062, running));
        EXPECT_NE(table + static_cast<uint32_t>(p), running) << p;
    }
}

TEST_F(Device, MemoryTablesTheIdeReads) {
    SharcImageSpec spec;
    spec.process = 2;
    spec.dmLocal = 6;
    spec.data = {{239, 3, 101, 2, 0}};
    ASSERT_EQ(LoadSpec(spec, "p.T92"), 1);
    int32_t descriptor = 0, local = 0;
    ASSERT_EQ(TarvoOrd699_ReadMemory(0x30000 + 2, 1, &descriptor, kDev), 0);
    ASSERT_NE(descriptor, 0);
    ASSERT_EQ(TarvoOrd699_ReadMemory(descriptor + 4, 1, &local, kDev), 0);
    ASSERT_NE(local, 0);
    ASSERT_EQ(TarvoSim_WriteMemory(kDev, local + 3, -3), 1);
    int32_t locals[6];
    ASSERT_EQ(TarvoOrd699_ReadMemory(local, 6, locals, kDev), 0);
    EXPECT_EQ(locals[3], -3);
    // The DATA pointer table leads to the array's words.
    int32_t array = 0;
    ASSERT_EQ(TarvoOrd699_ReadMemory(0x30130 + 239, 1, &array, kDev), 0);
    const int32_t words[2] = {55, 66};
    ASSERT_EQ(TarvoSim_WriteData(kDev, 239, 1, 2, words), 1);
    int32_t seen[2];
    ASSERT_EQ(TarvoOrd699_ReadMemory(array + 1, 2, seen, kDev), 0);
    EXPECT_EQ(seen[1], 66);
    int32_t empty = -1;
    ASSERT_EQ(TarvoOrd699_ReadMemory(0x30000 + 5, 1, &empty, kDev), 0);
    EXPECT_EQ(empty, 0);
    // The system variables sit where the compilers' table puts them.
    uint32_t par5 = 0, fpar2 = 0, running2 = 0;
    ASSERT_TRUE(SystemSymbolAddress_adsp("PAR_5", 21062, par5));
    ASSERT_TRUE(SystemSymbolAddress_adsp("FPAR_2", 21062, fpar2));
    ASSERT_TRUE(SystemSymbolAddress_adsp("PROZESS2_RUNNING", 21062, running2));
    ASSERT_EQ(Set_OrvelPar(5, 77, kDev), 1);
    ASSERT_EQ(Set_OrvelFPar(2, 1.5f, kDev), 1);
    Orvel_Start(2, kDev);
    int32_t word = 0;
    ASSERT_EQ(TarvoOrd699_ReadMemory(static_cast<int32_t>(par5), 1, &word, kDev), 0);
    EXPECT_EQ(word, 77);
    ASSERT_EQ(TarvoOrd699_ReadMemory(static_cast<int32_t>(fpar2), 1, &word, kDev), 0);
    EXPECT_EQ(word, 0x3FC00000);
    ASSERT_EQ(TarvoOrd699_ReadMemory(static_cast<int32_t>(running2), 1, &word, kDev), 0);
    EXPECT_EQ(word, 1);
    // ... and what the process writes there is what the PC reads.
    ASSERT_EQ(TarvoSim_WriteMemory(kDev, static_cast<int32_t>(par5), -9), 1);
    EXPECT_EQ(Get_OrvelPar(5, kDev), -9);
    EXPECT_NE(TarvoOrd699_ReadMemory(0x30000, 0, seen, kDev), 0);
    EXPECT_NE(TarvoOrd699_ReadMemory(0x30000, 1, nullptr, kDev), 0);
}

TEST_F(Device, ExternalMemoryOfThe21160HoldsAnElementEveryTwoWords) {
    ASSERT_GT(TarvoOrd60_Boot(WriteTempFile("Tarvo10.BTL", "boot").c_str(), kDev, 100000), 1000);
    SharcImageSpec spec;
    spec.data = {{239, 3, 101, 2, 0}, {3, 3, 11, 0, 0}};
    ASSERT_EQ(LoadSpec(spec, "p.TA1"), 1);
    const int32_t words[3] = {7, 8, 9};
    ASSERT_EQ(TarvoSim_WriteData(kDev, 239, 1, 3, words), 1);
    ASSERT_EQ(TarvoSim_WriteData(kDev, 3, 1, 3, words), 1);
    int32_t external = 0, internal = 0;
    ASSERT_EQ(TarvoOrd699_ReadMemory(0x50130 + 239, 1, &external, kDev), 0);
    ASSERT_EQ(TarvoOrd699_ReadMemory(0x50130 + 3, 1, &internal, kDev), 0);
    int32_t seen[4];
    ASSERT_EQ(TarvoOrd699_ReadMemory(external + 2, 4, seen, kDev), 0);
    EXPECT_EQ(std::vector<int32_t>(seen, seen + 4), (std::vector<int32_t>{7, 0, 8, 0}));
    ASSERT_EQ(TarvoOrd699_ReadMemory(internal + 1, 3, seen, kDev), 0);
    EXPECT_EQ(std::vector<int32_t>(seen, seen + 3), (std::vector<int32_t>{7, 8, 9}));
}

TEST_F(Device, DeviceListAndConnectionTypes) {
    ASSERT_EQ(Write_Device_DescriptorV2(0x8001, 1, "usb0"), 1);
    int32_t count = 0;
    EXPECT_EQ(TarvoOrd555_KnownDevices(nullptr, &count), 2);
    EXPECT_EQ(count, 2);
    std::vector<int16_t> numbers(static_cast<size_t>(count));
    EXPECT_EQ(Get_Known_Deviceno(numbers.data(), &count), 1);
    EXPECT_EQ(numbers[0], 336);
    EXPECT_EQ(static_cast<uint16_t>(numbers[1]), 0x8001);
    EXPECT_EQ(TarvoGetConnectionTyp(336), 0);
    EXPECT_EQ(TarvoGetConnectionTyp(0x8001), 1);
    EXPECT_EQ(TarvoGetConnectionTyp(77), -1);
    EXPECT_EQ(Change_Device_DescriptorV2(0x8001, 0x8002, 2, "host"), 1);
    EXPECT_EQ(TarvoGetConnectionTyp(0x8002), 2);
    EXPECT_EQ(Delete_Device_Descriptor(0x8002), 1);
    EXPECT_EQ(Delete_Device_Descriptor(0x8002), 0);
    EXPECT_EQ(Get_Known_Deviceno(nullptr, nullptr), 0);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_ARGUMENT);
}

TEST_F(Device, QueriesAndIo) {
    int32_t type = 0, memory = 0, version = 0;
    EXPECT_NE(TarvoOrd407_QueryDevice(&type, &memory, &version, kDev), 0);
    EXPECT_EQ(type, 1000);
    EXPECT_EQ(memory, 0x200000);
    EXPECT_EQ(TarvoOrd407_QueryDevice(nullptr, &memory, &version, kDev), 0);
    EXPECT_EQ(TarvoOrd407_QueryDevice(&type, &memory, &version, 5), 0);
    TarvoSim_SetWorkload(kDev, 37);
    EXPECT_EQ(TarvoOrd129_Workload(kDev), 37);
    EXPECT_EQ(Tarvo_Auslastung(kDev), 37);
    EXPECT_EQ(TarvoOrd650_FreeMemoryKind(1, kDev), 40000);
    EXPECT_EQ(Get_Memory_dsp(4, kDev) + 166, Tarvo_Memory_all(kDev)); // the timing record is in DX
    EXPECT_EQ(TarvoOrd130_FreeMemory(kDev), Tarvo_Memory(kDev));
    EXPECT_EQ(TarvoOrd650_FreeMemoryKind(2, kDev), 0);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_ARGUMENT);
    EXPECT_EQ(Set_DAC(2, 1234, kDev), 0);
    EXPECT_EQ(TarvoSim_GetDac(kDev, 2), 1234);
    TarvoSim_SetAdc(kDev, 1, 777);
    EXPECT_EQ(Get_ADC(1, kDev), 777);
    EXPECT_EQ(Set_Digout(0x55, kDev), 0);
    EXPECT_EQ(Get_Digout(kDev), 0x55);
    TarvoSim_SetDigin(kDev, 9);
    EXPECT_EQ(Get_Digin(kDev), 9);
    EXPECT_GT(Tarvo_Version(kDev), 0);
    EXPECT_EQ(GETRETRY(), 0);
    char folder[256];
    int32_t size = 255;
    EXPECT_EQ(Get_Btl_Directory(folder, &size), 1);
    EXPECT_EQ(size, static_cast<int32_t>(std::strlen(folder)));
    EXPECT_EQ(folder[size - 1], '/');
    size = 2;
    EXPECT_EQ(Get_Btl_Directory(folder, &size), 0);
}

TEST_F(Device, ErrorTextsInBothLanguages) {
    char text[200];
    const struct {
        int32_t code;
        const char* english;
        const char* german;
    } cases[] = {{1, "timeout to link", "timeout zum link"},
                 {102, "to less data in fifo", "zu wenig daten im fifo"},
                 {3000, "unknown usb device", "unbekanntes usb ger\xE4t"},
                 {150, "not enough memory", "nicht gen\xFCgend speicher"},
                 {4711, "unknown", "unbekannt"}};
    for (const auto& c : cases) {
        TarvoSetLanguage(1);
        TarvoGetErrorText(c.code, text, sizeof text);
        EXPECT_STREQ(text, c.english);
        TarvoOrd614_SetLanguage(2);
        TarvoGetErrorText(c.code, text, sizeof text);
        EXPECT_STREQ(text, c.german);
    }
    TarvoSetLanguage(1);
    TarvoGetErrorText(1, text, 5);
    EXPECT_STREQ(text, "time");
    TarvoGetErrorText(1, nullptr, 10); // no crash
    // Every code the library sets has a text of its own.
    for (int32_t code : {11, 20, 21, 30, 31, 40, 41, 42, 50, 100, 101, 103, 104, 105, 106, 110, 1004}) {
        TarvoGetErrorText(code, text, sizeof text);
        EXPECT_STRNE(text, "unknown") << code;
    }
}

TEST_F(Device, RemoteConnectIsRefusedClearly) {
    EXPECT_EQ(TarvoOrd320_NetConnect("ncacn_ip_tcp", "server", "4711", "secret", 1), 0);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_NET_UNSUPPORTED);
    EXPECT_NE(TarvoOrd321_NetDisconnect(), 0);
    EXPECT_EQ(TarvoGetErrorCode(), 0);
}

TEST_F(Device, BadArgumentsAnswerAnErrorCode) {
    ASSERT_EQ(TarvoSim_DeclareData(kDev, 1, 3, 11, 0), 1);
    int32_t w[4] = {};
    char text[8];
    // Each call must come back with its failure answer and a non-zero error code.
    const struct {
        const char* what;
        bool failed;
    } cases[] = {
        {"Get_Data first INT32_MAX", Get_Data(w, 2, 1, INT32_MAX, INT32_MAX, kDev) == 255},
        {"Get_Data first INT32_MIN", Get_Data(w, 2, 1, INT32_MIN, 1, kDev) == 255},
        {"Set_Data count INT32_MIN", Set_Data(w, 2, 1, 1, INT32_MIN, kDev) == 255},
        {"Get_Data negative number", TarvoOrd24_GetData(w, 2, -5, 1, 1, kDev) == 255},
        {"Get_Fifo on plain array", Get_Fifo(w, 2, 1, 1, kDev) == 255},
        {"Set_Fifo undeclared", Set_Fifo(w, 2, 99, 1, kDev) == 255},
        {"Get_OrvelPar -32768", Get_OrvelPar(INT16_MIN, kDev) == 0},
        {"Set_OrvelPar 32767", Set_OrvelPar(INT16_MAX, 1, kDev) == 0},
        {"Get_OrvelFPar 101", Get_OrvelFPar(101, kDev) == 0.0f},
        {"start code INT32_MIN", TarvoOrd400_StartProcessCode(kDev, INT32_MIN) == 255},
        {"start code INT32_MAX", TarvoOrd400_StartProcessCode(kDev, INT32_MAX) == 255},
        {"start process -1", Orvel_Start(-1, kDev) == 255},
        {"clear process 99", Clear_Process(99, kDev) == 255},
        {"string buffer size -5", Get_Data_String(text, -5, 1, kDev) == -1},
        {"par block first -32768", TarvoOrd410_GetParBlock(INT16_MIN, 14, w, kDev) != 0},
        {"par block count 32767", TarvoOrd410_GetParBlock(1, INT16_MAX, w, kDev) != 0},
        {"memory read count INT32_MAX", TarvoOrd699_ReadMemory(0, INT32_MAX, w, kDev) != 0},
        {"known devices without count", TarvoOrd555_KnownDevices(nullptr, nullptr) == 0},
        {"boot directory without size", Get_Btl_Directory(text, nullptr) == 0},
        {"load null file", Orvelload(nullptr, kDev, 0) == 0},
        {"SHARC load process -1", TarvoOrd409_LoadSharc(-1, 0, 0, nullptr, 0, nullptr, 0, nullptr, kDev, 1, 1,
                                                        0, 0, 0, 0, 0, 2, 0, 0, 0, 0) == 0},
        {"SHARC load fix-ups without code",
         TarvoOrd409_LoadSharc(1, 0, 0, nullptr, 0, nullptr, 3, nullptr, kDev, 1, 1, 0, 0, 0, 0, 0, 2, 0, 0,
                               0, 0) == 0},
        {"SHARC load INT32_MAX words", TarvoOrd409_LoadSharc(1, 0, 0, nullptr, INT32_MAX, w, 0, nullptr, kDev,
                                                             1, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0) == 0},
        {"ADC channel 0", Get_ADC(0, kDev) == 0},
        {"free memory kind -1", Get_Memory_dsp(-1, kDev) == 0},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.failed) << c.what;
    TarvoGetErrorText(1, text, 0);
    TarvoGetErrorText(INT32_MIN, text, sizeof text);
    EXPECT_STREQ(text, "unknown");
}

TEST_F(Device, EachThreadHasItsOwnLastError) {
    std::atomic<int> wrong{0};
    std::thread failing([&] {
        for (int i = 0; i < 2000; ++i) {
            TarvoProzessorTyp(999);
            if (TarvoGetErrorCode() != TARVO_ERR_LINK_UNKNOWN) ++wrong;
        }
    });
    std::thread working([&] {
        int32_t v;
        for (int i = 0; i < 2000; ++i) {
            TarvoOrd404_GetValue(kDev, 1001, &v);
            if (TarvoOrd611_LastError() != 0) ++wrong;
        }
    });
    failing.join();
    working.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(Device, FaultInjection) {
    ASSERT_EQ(TarvoSim_DeclareData(kDev, 1, 3, 11, 0), 1);
    int32_t w[2];
    // The second Get_Data fails with the given code; other entries do not count.
    TarvoSim_FailCall("Get_Data", 2, 2, 0, 0);
    EXPECT_EQ(Get_Data(w, 2, 1, 1, 2, kDev), 0);
    EXPECT_EQ(Get_OrvelPar(1, kDev), 0);
    EXPECT_EQ(TarvoGetErrorCode(), 0);
    EXPECT_EQ(Get_Data(w, 2, 1, 1, 2, kDev), 255);
    EXPECT_EQ(TarvoGetErrorCode(), 2);
    EXPECT_EQ(Get_Data(w, 2, 1, 1, 2, kDev), 0);
    // Any entry, with an answer of its own.
    TarvoSim_FailCall(nullptr, 1, 150, 1, 2);
    const std::string code = SharcWordBytes(1);
    EXPECT_EQ(TarvoOrd409_LoadSharc(1, 0, 0, nullptr, 1, code.data(), 0, nullptr, kDev, 1, 1, 0, 0, 0, 0, 0,
                                    2, 0, 0, 0, 0),
              2);
    EXPECT_EQ(TarvoOrd611_LastError(), 150);
    // A device that never answers.
    TarvoSim_SetAnswering(kDev, 0);
    EXPECT_EQ(TarvoTest_Version(kDev, 0), 1);
    EXPECT_EQ(TarvoGetErrorCode(), TARVO_ERR_TIMEOUT_TO_LINK);
    EXPECT_EQ(TarvoOrd402_SetValue(kDev, 1001, 1), 0);
    EXPECT_EQ(TarvoOrd68_StopProcess(1, kDev), 255);
    EXPECT_EQ(TarvoOrd406_ClearData(1, kDev), 0);
    EXPECT_NE(TarvoOrd602_ClearProcess(1, kDev), 0);
    EXPECT_NE(TarvoOrd24_GetData(w, 2, 1, 1, 1, kDev), 0);
    EXPECT_EQ(TarvoOrd407_QueryDevice(w, w, w, kDev), 0);
    TarvoSim_ClearFaults();
    EXPECT_EQ(TarvoTest_Version(kDev, 0), 0);
    // A process that stays running for three polls after its stop.
    ASSERT_EQ(LoadSpec(SharcImageSpec{}), 1);
    Orvel_Start(1, kDev);
    TarvoSim_StayRunning(kDev, 1, 3);
    Orvel_Stop(1, kDev);
    EXPECT_EQ(Value(901), 1);
    EXPECT_EQ(Value(901), 1);
    EXPECT_EQ(Get_OrvelPar(1 - 100, kDev), 1);
    EXPECT_EQ(Value(901), 0);
    EXPECT_GE(TarvoSim_CallCount("TarvoOrd404_GetValue"), 3);
}

} // namespace
