// The bus and copy statements through the whole front end and back end, in
// Debug Mode too: the drain blocks stand behind their section and the
// image is written.
#include "tiger/tests/front/front_fixture.h"

#include "build_request.h"
#include "tiger/front/front_state.h"
#include "tiger/state.h"
#include "tiger/target.h"

namespace {

// Mixes constant counts with counts read from N. Four of the statements are fast reads, the number
// the drain check expects in Debug Mode.
const char* const kSource = "DIM BUF[64] AS LONG\n"
                            "DIM HIST[64] AS LONG\n"
                            "DIM N AS LONG\n"
                            "GLOBAL DATA[1][100] AS LONG\n"
                            "INIT:\n"
                            "  N = 8\n"
                            "EVENT:\n"
                            "  READ_FAST_BUS(DATA_1[1], 16)\n"
                            "  READ_FAST_BUS(BUF[2], N)\n"
                            "  MEMCPY(DATA_1[1], BUF[1], N + 1)\n"
                            "  READ_FAST_BUS_UNPACKED(BUF[1], 4)\n"
                            "  READ_FAST_BUS_UNPACKED2(BUF[1], HIST[1], N)\n"
                            "  WRITE_FAST_BUS(BUF[1], N)\n"
                            "  WRITE_FAST_BUS_PACKED(BUF[1], 4, 1, 32300000H)\n"
                            "FINISH:\n"
                            "  PAR_2 = 1\n";

class BusBuild : public TigerFront {
protected:
    // The assembler state is cleared before the base class takes down its own part.
    void TearDown() override {
        ResetAsmState_tiger();
        TigerFront::TearDown();
    }
};

TEST_F(BusBuild, EveryStatementBuildsOutsideAndInDebugMode) {
    for (int debug : {0, 1}) {
        SCOPED_TRACE(debug);
        // Both passes share the same process-wide state, so the second would otherwise start with
        // the lines of the first.
        ResetCompilerState_tiger();
        context.request.debugMode = debug;
        ASSERT_EQ(Build(kSource), 0);
        // The pieces are joined first, so a search doesn't depend on how the code was divided
        // among them.
        std::string all;
        for (const std::string& piece : g_AsmLines_tiger)
            all += piece;
        // Each fast read files its drain block out of line.
        int drains = 0;
        // Counts the conditional jumps into the drain blocks, moving on one character after each
        // match.
        for (size_t p = all.find("IF NKLE, JUMP "); p != std::string::npos;
             p = all.find("IF NKLE, JUMP ", p + 1))
            ++drains;
        // Two READ_FAST_BUS, one READ_FAST_BUS_UNPACKED and one READ_FAST_BUS_UNPACKED2 make four;
        // without Debug Mode there are none.
        EXPECT_EQ(drains, debug ? 4 : 0);
        // Checked in both directions: the error variable has to be used in Debug Mode and must be
        // absent outside it.
        EXPECT_EQ(all.find("PROZESS_FEHLER]") != std::string::npos, debug == 1);
        EXPECT_EQ(messages.ErrorCount(), 0);
        // Any message fails the test here, whatever its kind, and is shown with its line so that
        // the cause can be seen.
        for (const BuildMessage& m : messages.Messages())
            ADD_FAILURE() << m.lineNumber << ": " << m.errorNumber << " " << m.lineText;
    }
    // The whole build writes the image.
    const std::filesystem::path base = dir / "bus";
    // The full build reads its source from a file, so the text is written to the test's folder
    // first.
    ASSERT_TRUE(port::WriteFileBytes(base.string() + ".BAS", kSource));
    for (int debug : {0, 1}) {
        SCOPED_TRACE(debug);
        ResetCompilerState_tiger();
        BuildRequest request;
        request.kind = BuildKind::MakeBinFile;
        request.sourcePath = base.string() + ".BAS";
        request.basePath = base.string();
        request.processorCode = 0x6000;
        request.debugMode = debug;
        const BuildResult result = BuildTigerProcess(BuildContext{request});
        EXPECT_TRUE(result.ok);
        EXPECT_GT(result.codeSize, 0);
        EXPECT_EQ(messages.ErrorCount(), 0);
    }
}

// The sample and the bus statement source build in Debug Mode as the window
// asks for it.
TEST_F(BusBuild, SamplesBuildInDebugMode) {
    // The test can't run without this variable; the ASSERT stops it before a null pointer reaches
    // the path.
    const char* data = std::getenv("TARVO_TEST_DATA");
    ASSERT_NE(data, nullptr) << "TARVO_TEST_DATA names the tests' data folder (ctest sets it)";
    // The source root lies four folders above the data folder. The dots are resolved in the text
    // of the path alone, without looking at the disk.
    const std::filesystem::path root = (std::filesystem::path(data) / "../../../..").lexically_normal();
    for (const char* source : {"examples/tiger_filter.bas", "apps/tests/data/tiger_bus.bas"}) {
        SCOPED_TRACE(source);
        std::string text;
        ASSERT_TRUE(port::ReadFileBytes(root / source, text));
        // Both sources are copied to one name in the test's folder, which keeps the build's
        // results out of the source tree. The second copy replaces the first.
        const std::filesystem::path base = dir / "sample";
        ASSERT_TRUE(port::WriteFileBytes(base.string() + ".bas", text));
        ResetCompilerState_tiger();
        messages.BeginBuild();
        BuildRequest request;
        request.kind = BuildKind::MakeBinFile;
        request.sourcePath = base.string() + ".bas";
        request.basePath = base.string();
        request.processorCode = 0x6000;
        request.process.processNumber = 2;
        request.debugMode = 1;
        const BuildResult result = BuildTigerProcess(BuildContext{request});
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(messages.ErrorCount(), 0);
        // Only errors count here, so other kinds of message don't fail the test.
        for (const BuildMessage& m : messages.Messages())
            if (m.kind == BuildMessage::Error) ADD_FAILURE() << m.lineNumber << ": " << m.text;
    }
}

} // namespace
