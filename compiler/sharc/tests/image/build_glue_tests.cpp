// The whole SHARC road as the build commands call it: front end, optimiser,
// back end and the process image file.
#include "build_progress.h"
#include "compiler_registry.h"
#include "ide_globals.h"
#include "main_frame.h"
#include "preprocessor.h"
#include "sharc/front/front_state.h"
#include "sharc/image/image_state.h"
#include "sharc/target.h"
#include "string_literals.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Uses the INIT, EVENT and FINISH sections with a string, an integer and a float assignment. The
// string literal gives the check of the emptied literal table after the reset something to prove.
const char kProcess[] = "DIM S[10] AS STRING\n"
                        "INIT:\n"
                        "  S = \"AB\"\n"
                        "  PAR_1 = 0\n"
                        "EVENT:\n"
                        "  PAR_1 = PAR_1 + 1\n"
                        "  FPAR_1 = PAR_1 * 0.5\n"
                        "FINISH:\n"
                        "  PAR_2 = PAR_1\n";

// Reads little-endian from the highest byte down, so 05 00 00 00 gives 5. The cast to uint8_t
// keeps a char of 0x80 or more from being sign-extended into the upper bytes. The caller has to
// check the length first.
int32_t Int32At(const std::string& b, size_t offset) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(b[offset + i]);
    return static_cast<int32_t>(v);
}

} // namespace

TEST(SharcBuild, MakeBinFileWritesTheProcessImage) {
    RegisterSharcCompiler();
    BuildFunction build = FindTarget(CompilerFamily::Sharc)->build;
    ASSERT_TRUE(build);
    ASSERT_TRUE(FindTarget(CompilerFamily::Sharc)->build);
    ASSERT_EQ(FindTargetByProcessor(21160), FindTarget(CompilerFamily::Sharc));
    ASSERT_TRUE(FindTarget(CompilerFamily::Sharc)->reset);

    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    fs::path dir = fs::temp_directory_path() / ("sharc_build_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string base = (dir / "COUNT").string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the build opens the file.
    std::ofstream(base + ".BAS", std::ios::binary) << kProcess;

    const int savedDevice = g_DeviceNumber;
    // Device 0 means no download, so the run ends with the file. The former value is put back
    // after the reset.
    g_DeviceNumber = 0;
    g_ProcessorCode = 21062;
    MainFrame().BeginBuild();
    BuildRequest request;
    request.kind = BuildKind::MakeBinFile;
    request.sourcePath = base + ".BAS";
    request.basePath = base;
    request.processorCode = 21062;
    request.process.processNumber = 3;
    request.process.version = 5;
    request.process.delay = 2500;
    TraceSettings trace;
    request.trace = &trace;
    // The back end's stages reach whoever follows the build's progress.
    static std::vector<int> positions;
    // The progress callback captures nothing and can reach the list because it is static. A static
    // list also outlives the test, hence the clear.
    positions.clear();
    BuildContext context{request};
    context.progress = [](int p) { positions.push_back(p); };
    BuildResult result = build(context);
    EXPECT_NE(std::find(positions.begin(), positions.end(), 83), positions.end());
    EXPECT_NE(std::find(positions.begin(), positions.end(), 90), positions.end());
    // The reset comes before the checks on purpose: the tables must be empty afterwards, while
    // result and the written file must still hold what the build gave.
    FindTarget(CompilerFamily::Sharc)->reset();
    g_DeviceNumber = savedDevice;
    // Nothing of the build outlives its reset: the core's tables go too.
    EXPECT_TRUE(g_SourceLines.empty());
    EXPECT_TRUE(g_SourceFileNames.empty());
    EXPECT_TRUE(g_AsmLines.empty());
    EXPECT_TRUE(g_StringLiteralTable.empty());

    // Reports each message with its position before the check of result.ok, so a failed build
    // shows its reason and not just a false.
    for (const BuildMessage& m : MainFrame().Messages())
        ADD_FAILURE() << m.text << " at " << m.lineNumber << ": " << m.lineText;
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.outputFile, base + ".BIN");
    std::ifstream in(base + ".BIN", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(bytes.size(), 85u);
    const int32_t words = Int32At(bytes, 13);
    const int32_t fixups = Int32At(bytes, 65);
    ASSERT_GT(words, 0);
    // Code starts at byte 69 with 6 bytes a word, then come 4 bytes, then 8 bytes for each fixup;
    // this is where the data count lies. That count, 20 bytes a record and the closing 8 bytes
    // bring the fixed part to 85.
    const size_t dataAt = 73 + 6 * static_cast<size_t>(words) + 8 * static_cast<size_t>(fixups);
    ASSERT_GE(bytes.size(), dataAt + 4);
    const int32_t data = Int32At(bytes, dataAt);
    EXPECT_EQ(bytes.size(),
              85 + 6 * static_cast<size_t>(words) + 8 * static_cast<size_t>(fixups) + 20 * data);
    EXPECT_EQ(Int32At(bytes, 0), 5);
    EXPECT_EQ(Int32At(bytes, 4), 3000000);
    EXPECT_EQ(static_cast<uint8_t>(bytes[8]), 3);
    // The last eight bytes are the delay and then the loop count, so the delay is found from the
    // end whatever the sizes before it.
    EXPECT_EQ(Int32At(bytes, bytes.size() - 8), 2500);
    // The size report outlives the build in its result, not in the stage.
    EXPECT_EQ(result.codeSize, 6 * words);
    EXPECT_EQ(g_ReportCodeSize, 0);
    fs::remove_all(dir);
}
