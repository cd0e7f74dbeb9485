// The back end's load against the simulated device: a T8 listing loads
// through ordinal 408, gets its delay and loops, and starts.
#include "transputer/tests/transputer_fixture.h"

#include "transputer/asm/operand_text.h"

#include "port.h"
#include "tarvo32_client.h"
#include "tarvo32_sim.h"

#include <filesystem>

using namespace transputer;
using namespace transputer_test;

namespace {

// Puts the simulated device under the back end's fixture. The base is set up first and torn down
// last, so the device part runs entirely within the base's lifetime.
class DeviceTest : public TransputerTest {
protected:
    void SetUp() override {
        TransputerTest::SetUp();
        TarvoSim_Reset();
        tarvo32::SetLibraryPath(TARVO32_LIBRARY);
    }
    void TearDown() override {
        tarvo32::SetLibraryPath("");
        TarvoSim_Reset();
        TransputerTest::TearDown();
    }
    // Feeds t8_listing.asm to the back end. ASSERT returns only from this helper: when the data
    // folder or the file is missing, RunBackEnd is not reached and the calling test goes on to its
    // own checks.
    void LoadListing(BackEndArguments args) {
        const char* data = std::getenv("TARVO_TEST_DATA");
        ASSERT_NE(data, nullptr) << "TARVO_TEST_DATA names the tests' data folder (ctest sets it)";
        std::string text;
        ASSERT_TRUE(port::ReadFileBytes(std::filesystem::path(data) / "t8_listing.asm", text));
        ForEachLine(text, [](std::string_view line) { g_AsmLines.emplace_back(line); });
        // Listing and address reach the back end through globals, so both are filled before the
        // call.
        g_GlobalAddressMap["IGNPROZESS_FEHLER"] = "1778";
        RunBackEnd(BuildContext{}, args);
    }
};

TEST_F(DeviceTest, AT8ListingLoadsAndStarts) {
    ASSERT_EQ(TarvoSim_SetProcessor(336, 800), 1);
    ASSERT_EQ(TarvoSim_SetBooted(336, 1), 1);
    BackEndArguments args;
    args.processNumber = 3;
    args.deviceNumber = 336;
    args.delay = 2500;
    args.loops = 7;
    LoadListing(args);
    TarvoSimProcessInfo info;
    ASSERT_EQ(TarvoSim_GetProcessInfo(336, 3, &info), 1);
    EXPECT_TRUE(info.loaded);
    EXPECT_TRUE(info.running);
    // A byte count here, whatever the field's name suggests.
    EXPECT_EQ(info.codeWords, 52); // 51 bytes and the pad byte
    EXPECT_EQ(info.fixupCount, 1);
    EXPECT_EQ(info.finish, 44);
    EXPECT_EQ(info.delay, 2500);
    EXPECT_EQ(info.loops, 7);
    EXPECT_EQ(TarvoSim_CallCount("TarvoOrd408_LoadTransputer"), 1);
}

TEST_F(DeviceTest, ADeviceOfAnotherFamilyRefusesTheLoad) {
    ASSERT_EQ(TarvoSim_SetProcessor(336, 21062), 1);
    // Booted as in the test that loads; on the device's side only the processor code differs.
    ASSERT_EQ(TarvoSim_SetBooted(336, 1), 1);
    BackEndArguments args;
    args.processNumber = 3;
    args.deviceNumber = 336;
    try {
        LoadListing(args);
        // Reached only if nothing was raised, which fails the test.
        FAIL();
    } catch (const CCompilerexception& e) {
        EXPECT_EQ(e.m_ErrorNumber, 18);
        EXPECT_EQ(e.m_LineNumber, 0);
    }
}

} // namespace
