// Zentrel's device commands against the simulated device: the register
// texts, Boot of the communication process, Load Bootloader and the
// boot-loader switch.
#include "zentrel_device.h"

#include "build_settings.h"
#include "ide_globals.h"
#include "mibo_channel.h"
#include "tarvo32_client.h"
#include "tarvo32_sim.h"
#include "zentrel_startup.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kDev = 336;

TEST(RegisterFields, WordsAreSignedDecimalInRefreshOrder) {
    const struct {
        int32_t word;
        const char* text;
    } cases[] = {{-1, "-1"}, {0, "0"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const auto& c : cases) {
        int32_t words[14];
        for (int i = 0; i < 14; ++i)
            words[i] = i == 5 ? c.word : 1000 + i;
        const auto texts = RegisterFieldTexts(words);
        EXPECT_EQ(texts[0], c.text); // register D, refreshed first
        for (size_t i = 1; i < texts.size(); ++i)
            EXPECT_EQ(texts[i], std::to_string(1000 + kRegisterFields[i].word));
    }
    // Words 12 and 13 are never shown.
    for (const RegisterField& f : kRegisterFields)
        EXPECT_LT(f.word, 12);
}

class ZentrelDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/zentrel-device-XXXXXX";
        root = mkdtemp(tmpl);
        fs::create_directories(root / "etc" / "Brenholt Me\xc3\x9ftechnik GmbH");
        std::ofstream(root / "etc" / "Brenholt Me\xc3\x9ftechnik GmbH" / "Tarvo.conf")
            << "[Zentrel]\nLockFile=" << (root / "zentrel.lock").string() << "\n";
        setenv("XDG_CONFIG_DIRS", (root / "etc").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "home").c_str(), 1);
        tarvo32::SetLibraryPath(TARVO32_LIBRARY);
    }
    static void TearDownTestSuite() { fs::remove_all(root); }
    void SetUp() override {
        TarvoSim_Reset();
        g_DeviceNumber = kDev;
        g_MiboDeviceNumber = kDev;
        g_LanguageEnglish = 1;
        g_BootLoaderDirectory = TARVO_BTL_DIR;
        g_DriverDirectory = TARVO_BTL_DIR;
        g_MiboHostSystem = "Tarvo-Vedra T11";
        // Virtual time: every look at a clock moves it on by 100 ms.
        MiboChannelCalls calls = BindTarvo32MiboChannelCalls();
        calls.tickMs = [this] { return clock += 100; };
        SetMiboChannelCalls(calls);
        SetMiboBootClock([this] { return clock += 100; });
    }
    void TearDown() override {
        SetMiboBootClock({});
        SetMiboChannelCalls(BindTarvo32MiboChannelCalls());
        TarvoSim_Reset();
    }
    static TarvoSimMiboState State() {
        TarvoSimMiboState s{};
        TarvoSim_GetMiboState(kDev, &s);
        return s;
    }
    void Boot() {
        const MiboBootOutcome r = BootMiboCommunication();
        ASSERT_TRUE(r.loaded) << r.errorBox << " " << r.driverPath;
    }
    static fs::path WriteImage(const std::string& name, const std::vector<int32_t>& words) {
        std::string bytes;
        for (int32_t w : words)
            for (int b = 0; b < 4; ++b)
                bytes += char((uint32_t(w) >> (8 * b)) & 0xFF);
        const fs::path p = root / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // An image the simulated co-processor accepts as a boot loader.
    static std::vector<int32_t> GoodImage(int extraPassword = 0) {
        std::vector<int32_t> w = {1, kBootloaderMarker, 3, 152, 7, 8, 9};
        std::vector<int32_t> table(152, 0);
        const int32_t marks[][2] = {{0, 5}, {1, 5}, {2, 22}, {3, 151}, {4, -1}, {5, 16}, {22, 128}, {151, 4}};
        for (const auto& m : marks)
            table[size_t(m[0])] = m[1];
        w.insert(w.end(), table.begin(), table.end());
        w.push_back(1 + extraPassword);
        for (int i = 0; i < extraPassword; ++i)
            w.push_back('A');
        w.push_back(13);
        return w;
    }
    static inline fs::path root;
    int64_t clock = 0;
};

TEST_F(ZentrelDevice, BootLoadsTheDriverOfTheHostSystem) {
    const struct {
        const char* host;
        const char* driver;
    } cases[] = {{"Tarvo-Vedra T11", "ZentrelDrv"},
                 {"Tarvo-Sorel T11", "ZentrelSorelXLDrv"},
                 {"tarvo-sorel t11", "ZentrelDrv"},
                 {"", "ZentrelDrv"}};
    for (const auto& c : cases) {
        TarvoSim_Reset();
        g_MiboHostSystem = c.host;
        const MiboBootOutcome r = BootMiboCommunication();
        EXPECT_TRUE(r.errorBox.empty()) << c.host;
        EXPECT_EQ(r.paneTexts,
                  (std::vector<std::string>{"Mibo communication is loading", "Mibo communication is loaded"}))
            << c.host;
        EXPECT_STREQ(State().driver, c.driver) << c.host;
        EXPECT_EQ(State().running, 1) << c.host;
        // The main processor was booted from "Tarvo11.BTL" though the command names it in capitals.
        EXPECT_EQ(tarvo32::Ord62_TestBoot(kDev, 0), 0) << c.host;
    }
    // A second Boot stops the running process and loads it again.
    const int64_t loads = TarvoSim_CallCount("TarvoOrd61_LoadProcess");
    Boot();
    EXPECT_EQ(TarvoSim_CallCount("TarvoOrd61_LoadProcess"), loads + 1);
    EXPECT_EQ(TarvoSim_CallCount("TarvoOrd60_Boot"), 1); // only the fresh device was booted
}

TEST_F(ZentrelDevice, BootFailuresSayWhereTheyStopped) {
    // The communication process never stops: the wait gives up.
    Boot();
    TarvoSim_StayRunning(kDev, 13, 1 << 30);
    const int64_t before = clock;
    MiboBootOutcome r = BootMiboCommunication();
    EXPECT_EQ(r.errorBox, "Error");
    EXPECT_FALSE(r.loaded);
    EXPECT_GE(clock - before, kMiboStopWaitMs);
    EXPECT_LE(clock - before, kMiboStopWaitMs + 300);
    TarvoSim_ClearFaults();
    TarvoSim_StayRunning(kDev, 13, 0);

    // No driver in the folder.
    g_DriverDirectory = root.string();
    r = BootMiboCommunication();
    EXPECT_TRUE(r.errorBox.empty());
    EXPECT_EQ(r.paneTexts.back(), "Error loading Mibo communication");
    EXPECT_EQ(r.driverPath, (root / "ZentrelDrv.TBC").string());

    // The stop is refused.
    g_DriverDirectory = TARVO_BTL_DIR;
    TarvoSim_FailCall("TarvoOrd68_StopProcess", 1, 2, 1, 255);
    r = BootMiboCommunication();
    EXPECT_EQ(r.errorBox, "Error");
    EXPECT_EQ(r.paneTexts.size(), 1u);
}

TEST_F(ZentrelDevice, LoadBootloaderAnswers) {
    Boot();
    const fs::path image = WriteImage("boot.TTI", GoodImage());
    const struct {
        int answer; // the co-processor's, -2: it stays silent
        const char* text;
    } cases[] = {{0, "Bootloader is loaded."},
                 {3, "Error loading bootloader. Not enough memory."},
                 {10, "The binary-file is not suitable for this hardware."},
                 {-1, "Error loading bootloader."},
                 {-2, "Error loading bootloader."}};
    for (const auto& c : cases) {
        TarvoSim_SetMiboAckRead(kDev, c.answer == -2 ? -1 : 1);
        if (c.answer != -2) TarvoSim_SetMiboNextLoadAnswer(kDev, c.answer);
        EXPECT_EQ(LoadBootloaderFile(image.string()), c.text) << c.answer;
    }
    TarvoSim_SetMiboAckRead(kDev, 1);
    EXPECT_EQ(LoadBootloaderFile(image.string()), "Bootloader is loaded.");
    EXPECT_EQ(State().loadedCode, 3);
    EXPECT_EQ(State().loadedTable, 152);
    g_LanguageEnglish = 0;
    EXPECT_EQ(BootloaderResultText(0), "Bootloader erfolgreich geladen.");
    EXPECT_EQ(BootloaderResultText(4), "Fehler beim laden des Bootloaders. Zuwenig Speicher.");
}

TEST_F(ZentrelDevice, FilesThatAreNoBootloaderNeverReachTheCoProcessor) {
    Boot();
    const auto good = GoodImage();
    auto with = [&](size_t index, int32_t value) {
        auto w = good;
        w[index] = value;
        return w;
    };
    auto cut = [&](size_t words) { return std::vector<int32_t>(good.begin(), good.begin() + long(words)); };
    auto longer = good;
    longer.push_back(0);
    const std::vector<int32_t> huge = {1, kBootloaderMarker, kBootloaderMaxCode + 1, 0, 0};
    const struct {
        const char* name;
        std::vector<int32_t> words;
    } cases[] = {
        {"marker", with(1, 2999999)},    {"code count", with(2, kBootloaderMaxCode + 1)},
        {"negative count", with(3, -1)}, {"huge", huge},
        {"short", cut(good.size() - 1)}, {"header only", cut(3)},
        {"trailing word", longer},       {"password length", with(4 + 3 + 152, 12)},
    };
    const int before = State().commandCounts[2];
    for (const auto& c : cases)
        EXPECT_EQ(LoadBootloaderFile(WriteImage("bad.TTI", c.words).string()),
                  "The binary-file is not suitable for this hardware.")
            << c.name;
    // A file that cannot be read is named with the reason.
    const std::string missing = (root / "missing.TTI").string();
    EXPECT_EQ(LoadBootloaderFile(missing), "Error loading bootloader.\n" + missing + ": no such file");
    const std::string folder = (root / "folder.TTI").string();
    std::filesystem::create_directories(folder);
    EXPECT_EQ(LoadBootloaderFile(folder), "Error loading bootloader.\n" + folder + ": not a regular file");
    EXPECT_EQ(State().commandCounts[2], before);
    // Ten password characters and the line end fit the record.
    EXPECT_EQ(LoadBootloaderFile(WriteImage("pw.TTI", GoodImage(10)).string()), "Bootloader is loaded.");
    EXPECT_EQ(State().commandCounts[2], before + 1);
}

TEST_F(ZentrelDevice, TheToolsItemFollowsTheBootloaderSwitch) {
    Boot();
    std::string text = "Enable Bootloader";
    int action = -1;
    ASSERT_TRUE(QueryBootloaderItem(text, action));
    EXPECT_EQ(text, "Enable bootloader");
    EXPECT_EQ(action, 1);
    ASSERT_TRUE(SetMiboBootloaderEnabled(action));
    ASSERT_TRUE(QueryBootloaderItem(text, action));
    EXPECT_EQ(text, "Disable bootloader");
    EXPECT_EQ(action, 0);
    // A silent co-processor leaves the item as it was.
    TarvoSim_SetMiboAckRead(kDev, -1);
    EXPECT_FALSE(QueryBootloaderItem(text, action));
    EXPECT_EQ(text, "Disable bootloader");
    EXPECT_EQ(action, 0);
}

} // namespace
