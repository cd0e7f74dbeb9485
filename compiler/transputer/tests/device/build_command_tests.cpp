// Compile of a transputer process through the headless build command: the
// registered target builds it and loads it into the simulated device.
#include "build_commands.h"
#include "compiler_state.h"
#include "ide_globals.h"
#include "transputer/target.h"

#include "build_settings.h"
#include "port.h"
#include "tarvo32_client.h"
#include "tarvo32_sim.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Runs each test in a temporary folder of its own against a freshly reset simulator. The
// registered target, the build globals and the working directory are process-wide, so TearDown
// undoes the registration, the batch and autostart flags, the folder change and the library path.
class BuildCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        TarvoSim_Reset();
        tarvo32::SetLibraryPath(TARVO32_LIBRARY);
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/tarvo-transputer-build-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        old = fs::current_path();
        fs::current_path(dir);
        RegisterTransputerCompiler();
        g_ProcessorCode = 800;
        g_DeviceNumber = 336;
        g_BatchMode = 1;
        g_CoreBuildState.languageEnglish = 1;
        g_DebugMode = 0;
        // Device and processor have to agree with g_DeviceNumber and g_ProcessorCode above.
        ASSERT_EQ(TarvoSim_SetProcessor(336, 800), 1);
        ASSERT_EQ(TarvoSim_SetBooted(336, 1), 1);
    }
    void TearDown() override {
        UnregisterTarget(CompilerFamily::Transputer);
        g_BatchMode = 0;
        g_Autostart = 0;
        // The process leaves the folder before the folder is deleted.
        fs::current_path(old);
        fs::remove_all(dir);
        tarvo32::SetLibraryPath("");
        TarvoSim_Reset();
    }
    SourceDocument Document(int loops) {
        const std::string source = (dir / "x.bas").string();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function that
        // returns a document cannot do.
        EXPECT_TRUE(port::WriteFileBytes(
            source, "DIM A AS INTEGER\r\nINIT:\r\n  A = 1\r\nEVENT:\r\n  PAR_1 = A\r\n"));
        SourceDocument doc;
        std::string error;
        EXPECT_TRUE(doc.Load(source, error)) << error;
        doc.process.processNumber = 3;
        doc.process.delay = 2500;
        doc.process.loops = loops;
        // The flag follows the count: loops 7 sets it, loops 0 leaves it clear.
        doc.process.loopsSet = loops > 0 ? 1 : 0;
        return doc;
    }

    fs::path dir, old;
};

TEST_F(BuildCommandTest, CompileLoadsSetsAndStartsTheProcess) {
    for (int loops : {0, 7}) {
        SCOPED_TRACE(loops);
        SourceDocument doc = Document(loops);
        BuildOutput out;
        g_Autostart = 0;
        const BuildCommandResult r = RunCompile(doc, out);
        ASSERT_TRUE(r.ok) << out.Text();
        EXPECT_NE(out.Text().find("Process compiled. Codesize: "), std::string::npos) << out.Text();
        TarvoSimProcessInfo info;
        ASSERT_EQ(TarvoSim_GetProcessInfo(336, 3, &info), 1);
        EXPECT_TRUE(info.loaded);
        EXPECT_TRUE(info.running);
        EXPECT_EQ(info.delay, 2500);
        EXPECT_EQ(info.loops, loops);
    }
    // One load per pass, for loops 0 and 7.
    EXPECT_EQ(TarvoSim_CallCount("TarvoOrd408_LoadTransputer"), 2);
    // Autostart other than 0 loads without starting.
    TarvoSim_Reset();
    // The reset covers the device too, so its processor and booted state are set again as in
    // SetUp.
    ASSERT_EQ(TarvoSim_SetProcessor(336, 800), 1);
    ASSERT_EQ(TarvoSim_SetBooted(336, 1), 1);
    g_Autostart = 1;
    SourceDocument doc = Document(0);
    BuildOutput out;
    ASSERT_TRUE(RunCompile(doc, out).ok) << out.Text();
    TarvoSimProcessInfo info;
    ASSERT_EQ(TarvoSim_GetProcessInfo(336, 3, &info), 1);
    EXPECT_TRUE(info.loaded);
    EXPECT_FALSE(info.running);
}

} // namespace
