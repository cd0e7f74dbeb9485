// A Compile's download into the simulated device's communication process.
#include "mibo/tests/asm/asm_fixture.h"

#include "device/mibo_channel.h"
#include "image_builder.h"
#include "mibo/image/back_end.h"
#include "tarvo32.h"
#include "tarvo32_sim.h"

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the Mibo back end on a three-line assembly program and checks what the simulated device
// received. The fixture boots the simulator, starts process 13 there and routes the channel's data
// and value calls to the simulated driver. Compile then returns the error number of one download,
// and State reads back what the device holds.
constexpr uint16_t kDev = 336;

class SimDownloadTest : public AsmFixture_mibo {
protected:
    void SetUp() override {
        AsmFixture_mibo::SetUp();
        TarvoSim_Reset();
        ASSERT_GT(TarvoOrd60_Boot(WriteTempFile("Tarvo11.BTL", "boot").c_str(), kDev, 100000), 1000);
        TigerImageSpec spec;
        spec.process = 13;
        // Success looks different per call: boot returns more than 1000, load returns 1 and start
        // returns 0.
        ASSERT_EQ(
            TarvoOrd61_LoadProcess(WriteTempFile("ZentrelDrv.TBC", BuildTigerImage(spec)).c_str(), kDev, 1),
            1);
        ASSERT_EQ(TarvoOrd67_StartProcess(13, kDev), 0);
        g_MiboDeviceNumber = kDev;
        // A clock that runs a second per look, so a time-out comes at once.
        MiboChannelCalls calls;
        // The channel hands over plain ints, which are narrowed here to the driver's 16-bit data
        // and device numbers; 336 fits.
        calls.writeData = [](const int32_t* words, int data, int count, int device) {
            return int(TarvoOrd29_SetData(words, 2, int16_t(data), 1, count, uint16_t(device)));
        };
        calls.readData = [](int32_t* words, int data, int count, int device) {
            return int(TarvoOrd24_GetData(words, 2, int16_t(data), 1, count, uint16_t(device)));
        };
        calls.setValue = [](int device, int number, int32_t value) {
            return int(TarvoOrd402_SetValue(uint16_t(device), number, value));
        };
        calls.getValue = [](int device, int number, int32_t* value) {
            return int(TarvoOrd404_GetValue(uint16_t(device), number, value));
        };
        calls.tickMs = [this] { return clock += 1000; };
        SetMiboChannelCalls(calls);
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("mibo_sim_download_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The tick lambda holds a pointer to this fixture, so the calls must be replaced before
        // the fixture is destroyed.
        SetMiboChannelCalls(BindTarvo32MiboChannelCalls());
        TarvoSim_Reset();
        fs::remove_all(dir);
        AsmFixture_mibo::TearDown();
    }
    int Compile(const std::string& password = "") {
        RegisterMnemonics_mibo(0);
        MiboBackEndRecord r;
        r.baseName = (dir / "ORVEL").string();
        r.asmLines = {"ldc 12345\n", "ma1:\n", "jmp ma1\n"};
        r.deviceNumber = kDev;
        r.password = password;
        std::vector<MiboBackEndRecord> records{r};
        int error = ErrorOf_mibo([&] { RunBackEnd_mibo(BuildContext{}, records, 0); });
        // A download leaves no BIN file behind, and this is checked for refused loads too.
        EXPECT_FALSE(fs::exists(dir / "ORVEL.BIN"));
        return error;
    }
    TarvoSimMiboState State() {
        TarvoSimMiboState s{};
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
        EXPECT_EQ(TarvoSim_GetMiboState(kDev, &s), 1);
        return s;
    }

    int64_t clock = 0;
    fs::path dir;
};

} // namespace

TEST_F(SimDownloadTest, LoadsTheImageWithItsRecord) {
    TarvoSim_SetMiboPassword(kDev, "PW\r"); // the device keeps the carriage return
    ASSERT_EQ(Compile("PW"), 0);
    const TarvoSimMiboState s = State();
    EXPECT_EQ(s.programLoaded, 1);
    EXPECT_EQ(s.loadedCode, 4); // the final pass puts a NOP between the label and its jump
    EXPECT_EQ(s.loadedTable, 180);
    const std::vector<int32_t> record(s.lastRecord, s.lastRecord + 12);
    // The 3 counts the characters behind it: "PW" went in without the carriage return, and the
    // record carries it as 13.
    EXPECT_EQ(record, (std::vector<int32_t>{1, 1, 1, 4, 180, 0, 0, 0, 3, 'P', 'W', 13}));
}

TEST_F(SimDownloadTest, MapsTheDeviceAnswers) {
    TarvoSim_SetMiboNextLoadAnswer(kDev, 3);
    EXPECT_EQ(Compile(), 105);
    // The answer set above served one load only, so this one fails for its password, with 120
    // instead of 105.
    EXPECT_EQ(Compile("WRONG"), 120);
    TarvoSim_SetMiboNextLoadAnswer(kDev, 7);
    EXPECT_EQ(Compile(), 18);
    TarvoSim_SetMiboAckRead(kDev, -1);
    EXPECT_EQ(Compile(), 18);
}

// The load goes to the device the build was asked for; the window's channel
// device (its polls and process commands) may name another meanwhile.
TEST_F(SimDownloadTest, LoadsIntoTheDeviceOfTheBuild) {
    // 0x151 is 337, one above kDev. The record still names 336, so a load that followed this
    // global would leave programLoaded unset on kDev.
    g_MiboDeviceNumber = 0x151;
    ASSERT_EQ(Compile(), 0);
    EXPECT_EQ(State().programLoaded, 1);
    g_MiboDeviceNumber = kDev;
}
