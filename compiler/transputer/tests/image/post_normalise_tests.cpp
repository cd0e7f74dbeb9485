#include "transputer/tests/transputer_fixture.h"

#include "transputer/front/fpu_t5.h"
#include "transputer/image/post_normalise_t5.h"

#include "port.h"

#include <algorithm>
#include <filesystem>

using namespace transputer;
using namespace transputer_test;

namespace {

using Lines = std::vector<std::string>;

class PostNormaliseTest : public TransputerTest {};

TEST_F(PostNormaliseTest, ArithmeticPairsGetANopInLowPriorityOnly) {
    struct Case {
        const char* name;
        Lines text;
        Lines expected;
    } const cases[] = {
        {"three in a row",
         {"PRI_LOW", "add", "shl", "prod"},
         {"PRI_LOW", "add", "nop", "shl", "nop", "prod"}},
        {"high priority",
         {"PRI_HIGH", "add", "shl", "norm", "postnormsn", "roundsn"},
         {"PRI_HIGH", "add", "shl", "norm", "postnormsn", "roundsn"}},
        {"switch to high",
         {"PRI_LOW", "div", "diff", "PRI_HIGH", "shr", "shl"},
         {"PRI_LOW", "div", "nop", "diff", "PRI_HIGH", "shr", "shl"}},
        {"norm without roundsn",
         {"PRI_LOW", "norm", "postnormsn", "ldc 0"},
         {"PRI_LOW", "norm", "postnormsn", "ldc 0"}},
        {"empty lines skipped",
         {"PRI_LOW", "", "add", "ldc 1", "sum"},
         {"PRI_LOW", "", "add", "ldc 1", "sum"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_AsmLines = c.text;
        ExpandFloatSupportInstructions();
        EXPECT_EQ(g_AsmLines, c.expected);
    }
}

TEST_F(PostNormaliseTest, TriplesAreReplacedWithOneDeclarationAndRunningLabels) {
    g_AsmLines = {"PRI_LOW", "norm", "postnormsn", "roundsn", "ldc 1", "norm", "postnormsn", "roundsn"};
    ExpandFloatSupportInstructions();
    ASSERT_EQ(g_AsmLines.size(), 1u + 3 + 30 + 1 + 30);
    EXPECT_EQ(Lines(g_AsmLines.begin() + 1, g_AsmLines.begin() + 5),
              (Lines{"ILN@TEMPER0", "ILN@TEMPER1", "ILN@TEMPER2", "norm"}));
    EXPECT_EQ(g_AsmLines[4 + 11], "cj MA@TEMPERPOST_1");
    EXPECT_EQ(g_AsmLines[4 + 24], "MA@TEMPERPOST_1");
    EXPECT_EQ(g_AsmLines[4 + 29], "roundsn");
    EXPECT_EQ(g_AsmLines[34], "ldc 1");
    EXPECT_EQ(g_AsmLines[35], "norm");
    EXPECT_EQ(g_AsmLines[35 + 11], "cj MA@TEMPERPOST_2");
    EXPECT_EQ(g_AsmLines.back(), "roundsn");
    EXPECT_EQ(std::count(g_AsmLines.begin(), g_AsmLines.end(), "postnormsn"), 0);
    EXPECT_EQ(std::count(g_AsmLines.begin(), g_AsmLines.end(), "ILN@TEMPER0"), 1);
    // A second run declares again and starts its labels at 1.
    g_AsmLines = {"PRI_LOW", "norm", "postnormsn", "roundsn"};
    ExpandFloatSupportInstructions();
    EXPECT_EQ(g_AsmLines[1], "ILN@TEMPER0");
    EXPECT_EQ(g_AsmLines[4 + 24], "MA@TEMPERPOST_1");
}

std::string ReadData(const std::string& name) {
    const char* dir = std::getenv("TARVO_TEST_DATA");
    std::string text;
    EXPECT_TRUE(dir && port::ReadFileBytes(std::filesystem::path(dir) / name, text)) << name;
    return text;
}

std::string Joined(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Every instruction kind of a T5 program's floating point through both
// passes and the assembler: the text after each pass and the process file.
TEST_F(PostNormaliseTest, SoftwareFloatingPointListingGoldens) {
    const std::string source = ReadData("t5_float.asm");
    g_AsmLines = {source};
    ExpandFpuInstructions(450);
    EXPECT_EQ(Joined(g_AsmLines), ReadData("t5_float_expanded.asm"));
    ExpandFloatSupportInstructions();
    EXPECT_EQ(Joined(g_AsmLines), ReadData("t5_float_low.asm"));
    g_AsmLines = {source};
    ExpandFpuInstructions(450);
    BackEndArguments args;
    args.baseName = (std::filesystem::temp_directory_path() / "transputer_t5_float").string();
    args.processorCode = 450;
    args.writeFile = 1;
    ASSERT_TRUE(RunBackEnd(BuildContext{}, args).ok);
    std::string file;
    ASSERT_TRUE(port::ReadFileBytes(args.baseName + ".BIN", file));
    std::filesystem::remove(args.baseName + ".BIN");
    EXPECT_TRUE(file == ReadData("t5_float.BIN"));
}

} // namespace
