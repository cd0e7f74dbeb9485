// Whole Make Bin File builds against the device: the analogue-input functions
// on the 21062 and 21160, the 21065L's boot image and its download.
#include "compile_error.h"
#include "compiler_registry.h"
#include "ide_globals.h"
#include "main_frame.h"
#include "sharc/image/process_image.h"
#include "sharc/target.h"
#include "sim/process_image.h"
#include "tarvo32.h"
#include "tarvo32_client.h"
#include "tarvo32_sim.h"
#include "test_device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class DeviceBuild : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterSharcCompiler();
        dir = fs::temp_directory_path() / ("boot_cross_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        g_LanguageEnglish = 1;
        g_HighPriorityProcess = 0;
        TarvoSim_Reset();
        tarvo32::SetLibraryPath(TARVO32_LIBRARY);
    }
    void TearDown() override {
        g_HighPriorityProcess = 0;
        SharcDevice().waitForStopPoll = savedPoll;
        tarvo32::SetLibraryPath("");
        TarvoSim_Reset();
        fs::remove_all(dir);
    }

    // Builds `source` as X.BAS; the first error number (0: none) and the .BIN.
    int Build(const std::string& source, int processorCode, ProcessSettings process = {}, int device = 0,
              int autostart = 1) {
        const std::string base = (dir / "X").string();
        fs::remove(base + ".BIN");
        std::ofstream(base + ".BAS", std::ios::binary) << source;
        g_ProcessorCode = processorCode;
        CompilerFamily family;
        FamilyOfProcessor(processorCode, family);
        MainFrame().BeginBuild();
        BuildRequest request;
        request.kind = BuildKind::MakeBinFile;
        request.sourcePath = base + ".BAS";
        request.basePath = base;
        request.processorCode = processorCode;
        request.process = process;
        request.deviceNumber = device;
        request.autostart = autostart;
        TraceSettings trace;
        request.trace = &trace;
        int error = 0;
        try {
            FindTarget(family)->build(BuildContext{request});
        } catch (const CCompilerexception& e) {
            error = e.m_ErrorNumber;
        }
        FindTarget(family)->reset();
        for (const BuildMessage& m : MainFrame().Messages())
            if (m.kind == BuildMessage::Error && error == 0) error = m.errorNumber;
        std::ifstream in(base + ".BIN", std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return error;
    }
    int32_t Value(int32_t number) {
        int32_t v = -1;
        TarvoSim_GetValue(kDev, number, &v);
        return v;
    }

    fs::path dir;
    std::string image;
    std::function<bool(int)> savedPoll = SharcDevice().waitForStopPoll;
};

TEST_F(DeviceBuild, AnalogueInputsBuildForBothSharcsAndTheDeviceTakesTheImage) {
    const std::string source =
        "DIM A, B AS INTEGER\nEVENT:\nA = ADC(3) + ADC12(B, 4)\nB = ADCX(15, 8) - ADCY(A)\n";
    for (int code : {21062, 21160})
        for (int high : {0, 1}) {
            g_HighPriorityProcess = high;
            ASSERT_EQ(Build(source, code), 0) << code;
            tarvo32sim::ProcessImage read;
            std::string why;
            EXPECT_TRUE(tarvo32sim::ReadSharcImageFile(image, code, read, why)) << code << ": " << why;
            EXPECT_GT(read.codeWords, 100) << code;
        }
}

TEST_F(DeviceBuild, The21065ImageIsTakenByTheDevice) {
    TarvoSim_SetProcessor(kDev, 21065);
    TarvoSim_SetBooted(kDev, 1);
    for (int statements : {1, 200}) {
        std::string source = "DIM A AS INTEGER\nEVENT:\n";
        for (int i = 0; i < statements; ++i)
            source += "A = A + 1\n";
        ASSERT_EQ(Build(source, 21065), 0);
        tarvo32sim::ProcessImage read;
        std::string why;
        ASSERT_TRUE(tarvo32sim::ReadSharc21065ImageFile(image, 21065, read, why)) << why;
        const fs::path file = dir / "x.T91";
        std::ofstream(file, std::ios::binary) << image;
        ASSERT_EQ(TarvoOrd61_LoadProcess(file.string().c_str(), kDev, 0), 1) << statements;
        TarvoSimProcessInfo info;
        ASSERT_EQ(TarvoSim_GetProcessInfo(kDev, 1, &info), 1);
        EXPECT_EQ(info.codeWords, read.codeWords);
    }
}

TEST_F(DeviceBuild, The21065DownloadLoadsSetsAndStarts) {
    TarvoSim_SetProcessor(kDev, 21065);
    TarvoSim_SetBooted(kDev, 1);
    const std::string source = "DIM A, B AS INTEGER\nDIM C[4] AS INTEGER AT PM_LOCAL\nEVENT:\nA = A + 1\n";
    ProcessSettings process;
    process.processNumber = 2;
    process.eventSource = 1;
    process.delay = 4321;
    process.loops = 0;
    ASSERT_EQ(Build(source, 21065, process, kDev, 0), 0);
    TarvoSimProcessInfo info;
    ASSERT_EQ(TarvoSim_GetProcessInfo(kDev, 2, &info), 1);
    EXPECT_TRUE(info.loaded);
    EXPECT_TRUE(info.running); // Autostart 0 starts it
    EXPECT_EQ(info.codeWords, static_cast<int>(image.size() / 6));
    EXPECT_EQ(info.dmLocal, 4);
    EXPECT_EQ(info.pmLocal, 5);
    EXPECT_EQ(info.timerFlag, 0);
    EXPECT_EQ(Value(912), 4321);
    EXPECT_EQ(Value(922), 0) << "no loops, no loop count";

    // Event source 2 leaves the delay alone; Autostart 1 leaves the process stopped.
    TarvoSim_SetRunning(kDev, 2, 0);
    process.noEvent = 1;
    process.delay = 99;
    process.loops = 7;
    ASSERT_EQ(Build(source, 21065, process, kDev, 1), 0);
    ASSERT_EQ(TarvoSim_GetProcessInfo(kDev, 2, &info), 1);
    EXPECT_FALSE(info.running);
    EXPECT_EQ(Value(912), 4321);
    EXPECT_EQ(Value(922), 7);

    // A refused load: error 52, the settings untouched.
    TarvoSim_FailCall("TarvoOrd409_LoadSharc", 1, 0, 1, 2);
    process.noEvent = 0;
    process.loops = 9;
    EXPECT_EQ(Build(source, 21065, process, kDev, 1), 52);
    EXPECT_EQ(Value(912), 4321);
    EXPECT_EQ(Value(922), 7);

    // A running process is waited for; Cancel loads nothing and is no
    // error: the build says so.
    TarvoSim_ClearFaults();
    TarvoSim_SetRunning(kDev, 2, 1);
    const int64_t loads = TarvoSim_CallCount("TarvoOrd409_LoadSharc");
    SharcDevice().waitForStopPoll = [](int) { return true; };
    EXPECT_EQ(Build(source, 21065, process, kDev, 1), 0);
    EXPECT_EQ(MainFrame().ErrorCount(), 0);
    EXPECT_EQ(TarvoSim_CallCount("TarvoOrd409_LoadSharc"), loads);
    bool said = false;
    for (const BuildMessage& m : MainFrame().Messages())
        said = said || m.text.find("nothing was loaded") != std::string::npos;
    EXPECT_TRUE(said);
}

} // namespace
