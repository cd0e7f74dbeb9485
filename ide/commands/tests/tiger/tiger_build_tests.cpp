// The TigerSHARC through the headless build commands and the simulated
// device booted with Tarvo11.BTL: Compile loads and starts the process with
// the document's settings, Make Bin File leaves the image under its
// processor and process letters, and a failed load is no successful build.
#include "build_commands.h"
#include "ide_globals.h"

#include "port.h"
#include "tarvo32.h"
#include "tarvo32_client.h"
#include "tarvo32_sim.h"
#include "tiger/target.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// A FIFO, an INT64 array and a STRING array among the DATA structures.
const char* const kProgram = "GLOBAL DATA[2][10] AS INT64\r\n"
                             "GLOBAL DATA[4][8] AS FLOAT AS FIFO\r\n"
                             "GLOBAL DATA[6][12] AS STRING\r\n"
                             "DIM S AS INT64\r\n"
                             "INIT:\r\n"
                             "  S = 5\r\n"
                             "EVENT:\r\n"
                             "  DATA[2][1] = S\r\n"
                             "  PAR_1 = PAR_1 + 1\r\n";

class TigerBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        TarvoSim_Reset();
        tarvo32::SetLibraryPath(TARVO32_LIBRARY);
        char tmpl[] = "/tmp/tarvo-tiger-build-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        old = fs::current_path();
        fs::current_path(dir);
        RegisterTigerCompiler();
        g_ProcessorCode = 0x6000;
        g_DeviceNumber = 336;
        g_BatchMode = 1;
        g_LanguageEnglish = 1;
        g_DebugMode = 0;
        g_Autostart = 0;
        TarvoSim_SetBootDirectory(TARVO_BTL_DIR);
        const std::string boot = std::string(TARVO_BTL_DIR) + "/Tarvo11.BTL";
        ASSERT_GT(TarvoOrd208_Boot(boot.c_str(), 336, 1000000), 1000);
    }
    void TearDown() override {
        UnregisterTarget(CompilerFamily::Tiger);
        g_BatchMode = 0;
        g_ProcessorCode = 21062;
        fs::current_path(old);
        fs::remove_all(dir);
        tarvo32::SetLibraryPath("");
        TarvoSim_Reset();
    }
    SourceDocument Document(int process) {
        const std::string source = (dir / "x.bas").string();
        EXPECT_TRUE(port::WriteFileBytes(source, kProgram));
        SourceDocument doc;
        std::string error;
        EXPECT_TRUE(doc.Load(source, error)) << error;
        doc.process.processNumber = process;
        doc.process.delay = 2500;
        return doc;
    }

    fs::path dir, old;
};

TEST_F(TigerBuildTest, CompileLoadsAndStartsTheProcessWithItsDataStructures) {
    // Debug Mode, and a low-priority process: also where the header holds
    // a priority that is neither high (0) nor low (1).
    for (int variant : {0, 1, 2, 3}) {
        SCOPED_TRACE(variant);
        g_DebugMode = variant == 1 ? 1 : 0;
        SourceDocument doc = Document(3);
        doc.process.priority = variant == 2 ? 1 : variant == 3 ? 5 : 0;
        BuildOutput out;
        const BuildCommandResult r = RunCompile(doc, out);
        ASSERT_TRUE(r.ok) << out.Text();
        EXPECT_NE(out.Text().find("Process compiled. Codesize: "), std::string::npos) << out.Text();
        TarvoSimProcessInfo info;
        ASSERT_EQ(TarvoSim_GetProcessInfo(336, 3, &info), 1);
        EXPECT_TRUE(info.loaded);
        EXPECT_TRUE(info.running);
        EXPECT_EQ(info.delay, 2500);
        EXPECT_EQ(info.priority, doc.process.priority == 0 ? 0 : 1);
        EXPECT_EQ(info.dataCount, 3);
        EXPECT_GT(info.codeWords, 0);
        // The INT64 array is there, and Compile leaves no image behind.
        int32_t words[2] = {0, 0};
        EXPECT_EQ(TarvoSim_ReadData(336, 2, 1, 2, words), 1);
        EXPECT_FALSE(fs::exists(dir / "ORVEL.TBT"));
        EXPECT_FALSE(doc.modified);
        ASSERT_EQ(TarvoSim_SetRunning(336, 3, 0), 1);
    }
}

TEST_F(TigerBuildTest, MakeBinFileNamesTheImageByProcessorAndProcess) {
    for (const auto& [process, name] :
         {std::pair{1, "x.TB1"}, std::pair{10, "x.TB0"}, std::pair{15, "x.TBE"}}) {
        SCOPED_TRACE(name);
        SourceDocument doc = Document(process);
        BuildOutput out;
        const BuildCommandResult r = RunMakeBinFile(doc, out);
        ASSERT_TRUE(r.ok) << out.Text();
        EXPECT_EQ(fs::path(r.outputFile).filename().string(), name);
        EXPECT_TRUE(fs::exists(dir / name));
        EXPECT_FALSE(fs::exists(dir / "x.TBT"));
        // The device takes the file as it is.
        EXPECT_EQ(TarvoOrd61_LoadProcess((dir / name).c_str(), 336, 0), 1) << name;
        TarvoSimProcessInfo info;
        ASSERT_EQ(TarvoSim_GetProcessInfo(336, static_cast<int16_t>(process), &info), 1);
        EXPECT_TRUE(info.loaded);
        EXPECT_EQ(info.dataCount, 3);
    }
}

// A device that is not booted, and one booted for the 21062.
TEST_F(TigerBuildTest, ALoadThatFailsIsNoBuild) {
    for (const char* boot : {"", "Tarvo9.BTL"}) {
        SCOPED_TRACE(boot);
        if (*boot)
            ASSERT_GT(TarvoOrd208_Boot((std::string(TARVO_BTL_DIR) + "/" + boot).c_str(), 336, 1000000),
                      1000);
        else
            ASSERT_EQ(TarvoSim_SetBooted(336, 0), 1);
        SourceDocument doc = Document(2);
        BuildOutput out;
        const BuildCommandResult r = RunCompile(doc, out);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(out.Text().find("error 18: The Tarvo-system does not respond."), std::string::npos)
            << out.Text();
        EXPECT_EQ(out.Text().find("Process compiled."), std::string::npos) << out.Text();
        EXPECT_FALSE(fs::exists(dir / "ORVEL.TBT"));
        TarvoSimProcessInfo info{};
        TarvoSim_GetProcessInfo(336, 2, &info);
        EXPECT_FALSE(info.loaded);
    }
}

} // namespace
