/*
 * Gives each device test a reset simulator, an emptied program folder and GTarvo pointing at the
 * fixture's own tarvo, and takes the folder, the pointer, the sleeper and the hidden entries away
 * again afterwards. Put and ScanImage then supply the files that a test boots or loads.
 */
#include "device_fixture.h"

#include "port.h"
#include "program_folder.h"
#include "tarvo32_sim.h"

#include <unistd.h>

namespace fenrik {

namespace {

void AdvanceSimulatedClock(int ms) {
    TarvoSim_AdvanceClock(ms);
}

} // namespace

void DeviceTest::SetUp() {
    TTarvo::SetLibraryFile(TARVO32_LIBRARY);
    TTarvo::HideEntriesForTest({});
    TarvoSim_Reset();
    // The process id and the test name keep test runs side by side from sharing a folder;
    // remove_all clears what an interrupted run may have left under the same name.
    folder = std::filesystem::temp_directory_path() /
             ("fenrik_device_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    SetProgramFolder(folder.string());
    SetSleeper(&AdvanceSimulatedClock);
    tarvo.SetDeviceNo(336);
    GTarvo = &tarvo;
}

void DeviceTest::TearDown() {
    GTarvo = nullptr;
    SetSleeper(nullptr);
    TTarvo::HideEntriesForTest({});
    std::filesystem::remove_all(folder);
}

std::string DeviceTest::Put(const std::string& relative, const std::string& bytes) {
    const std::filesystem::path path = folder / relative;
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(port::WriteFileBytes(path, bytes));
    return path.string();
}

std::string DeviceTest::ScanImage(const char* extension) {
    std::string bytes;
    EXPECT_TRUE(port::ReadFileBytes(std::string(FENRIK_SCAN_DIR) + "/vedra_scan." + extension, bytes));
    return bytes;
}

} // namespace fenrik
