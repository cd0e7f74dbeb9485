/*
 * Runs GetConfig against a simulated device with a few modules plugged in and checks the channel
 * table it builds, then the two ways a scan can fail. GetModInfo is checked on its own, without a
 * device. The fixture's SetUp must run before the files are put in place, because it empties the
 * program folder and resets the simulator.
 */
#include "configuration.h"
#include "device_fixture.h"
#include "program_folder.h"
#include "setup_negotiation.h"
#include "tarvo32_sim.h"

namespace fenrik {
namespace {

class ModuleScan : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The scan process lies in auto/ of the program folder.
        Put("auto/vedra_scan.T91", ScanImage("T91"));
        Put("auto/VEDRA_SCAN.TA1", ScanImage("TA1"));
        GConfiguration.SetDefaults();
        // Address 3 gives 8 channels and address 5 gives 32, the 40 expected below. The third slot
        // has a class and a type but address -1, and the fourth has address 7 with class 64 and
        // type 1; neither adds a channel.
        const int32_t address[16] = {3, 5, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        const int32_t moduleClass[16] = {64, 0, 64, 64};
        const int32_t moduleType[16] = {2, 1, 2, 1};
        TarvoSim_SetModules(336, address, moduleClass, moduleType);
    }
};

TEST_F(ModuleScan, ModulesBecomeChannels) {
    for (const char* cpu : {"ADSP", "ADSP_T10"}) {
        GConfiguration.Process.CPU = cpu;
        // Starts with three channels, so a size of 40 also shows that old entries are replaced and
        // not added to.
        TChannelArray channels(3);
        GetConfig(channels);
        ASSERT_EQ(channels.size(), 40u) << cpu;
        // Two ADC channels share one index, the lower half (Pack 2) before the upper (Pack 1): Ch
        // 1 and Ch 2 both have index 1, Ch 8 has index 4.
        const int32_t indexes[8] = {1, 1, 2, 2, 3, 3, 4, 4};
        for (int j = 0; j < 8; ++j) {
            const Channel& c = channels[size_t(j)];
            EXPECT_EQ(c.Name, "ADC 3 Ch " + std::to_string(j + 1) + " (16-BIT ADC)");
            EXPECT_EQ(c.Index, indexes[j]);
            EXPECT_EQ(c.Pack, j % 2 == 0 ? 2 : 1);
            EXPECT_EQ(c.TransType, 1);
            EXPECT_EQ(c.RecordFormat, "0.0000");
            EXPECT_EQ(c.DigitOffset, -32768);
            // 20 / 65536, so the 32768 steps of the digit offset make 10.
            EXPECT_EQ(c.Gain, 0.00030517578125);
            EXPECT_TRUE(c.Active && c.Store);
        }
        for (int j = 0; j < 32; ++j) {
            const Channel& c = channels[size_t(8 + j)];
            EXPECT_EQ(c.Name, "DIO 5 Ch " + std::to_string(j + 1) + " (Digital in- and output)");
            EXPECT_EQ(c.Index, 5 + j);
            EXPECT_EQ(c.Pack, 0);
        }
        // The second boot removed the scan process.
        TarvoSimProcessInfo info;
        TarvoSim_GetProcessInfo(336, 1, &info);
        EXPECT_FALSE(info.loaded);
    }
}

TEST_F(ModuleScan, AScanThatNeverReportsGivesNothing) {
    // The waits go through the fixture's sleeper, so the two seconds pass on the simulated clock
    // only.
    TarvoSim_SetScanTicks(336, -1);
    TChannelArray channels(2);
    GetConfig(channels);
    EXPECT_TRUE(channels.empty());
    EXPECT_TRUE(messages.boxes.empty());
    // Twenty polls of 100 ms.
    EXPECT_GE(TarvoSim_Now(), 2000);
    EXPECT_EQ(TarvoSim_CallCount("Get_OrvelPar"), 20);
}

TEST_F(ModuleScan, NoScanProcessFile) {
    // The folder auto/ stays, so the path is accepted and the load itself reports the missing
    // file.
    std::filesystem::remove(folder / "auto/vedra_scan.T91");
    TChannelArray channels(2);
    GetConfig(channels);
    EXPECT_TRUE(channels.empty());
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Tarvo Communication (Load_Process 1)\r\n\r\nfile not found"});
    // Without the folder the path itself is refused.
    std::filesystem::remove_all(folder / "auto");
    messages.boxes.clear();
    GetConfig(channels);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Please choose an existing file."});
}

TEST(ModuleCatalogue, Rows) {
    // One record is passed to call after call, so the unknown type 99 also has to overwrite the
    // name and the 32 channels left by the row before it.
    ModInfo info;
    GetModInfo(0, 106, info);
    EXPECT_EQ(info.Name, "CNT  PW4-I");
    EXPECT_EQ(info.Kind, "DIO");
    GetModInfo(0, 114, info);
    EXPECT_EQ(info.Description, "Incremental counter, 32 bit, latc, optically decoupled");
    // The four-channel counters.
    for (int32_t type : {103, 104, 115, 116}) {
        GetModInfo(0, type, info);
        EXPECT_EQ(info.Channels, 4) << type;
    }
    GetModInfo(0, 103, info);
    EXPECT_EQ(info.Name, "CNT VR4");
    GetModInfo(11, 4099, info);
    EXPECT_EQ(info.Kind, "VEDRA2");
    EXPECT_EQ(info.Channels, 32);
    GetModInfo(0, 99, info);
    EXPECT_EQ(info.Name, "-");
    EXPECT_EQ(info.Description, "Unknown");
    EXPECT_EQ(info.Channels, 0);
    // Classes 128 and 192 set the kind only.
    GetModInfo(128, 1, info);
    EXPECT_EQ(info.Kind, "DA");
    EXPECT_EQ(info.Name, "-");
    GetModInfo(7, 1, info);
    EXPECT_EQ(info.Kind, "DA");
    EXPECT_EQ(info.Channels, 0);
}

} // namespace
} // namespace fenrik
