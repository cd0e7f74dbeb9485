/*
 * Compiles short BASIC sources through CompileSource and examines the generated listing, the error
 * numbers and the progress positions. The statement makers are replaced by ones that build
 * Recording objects, so a statement shows up as its keyword, a colon and its text, and the tests
 * see how the driver splits and places statements instead of the code they produce. Each
 * compilation writes its source to a temporary directory, resets the global state and returns a
 * copy of g_AsmLines.
 */
#include "build_progress.h"
#include "transputer/tests/recording_generator.h"
#include "transputer/tests/transputer_fixture.h"

#include "transputer/front/driver.h"
#include "transputer/front/registry.h"

#include "build_settings.h"
#include "control_flow.h"
#include "diagnostics.h"
#include "port.h"
#include "preprocessor.h"

#include <filesystem>

using namespace transputer;
using namespace transputer_test;

namespace {

// Records the positions the transputer's stages report through the build's
// progress callback; the preprocessor's own (9 or 15) is core's to check.
struct Progress {
    // The callback below captures nothing and finds the vector through this static pointer, so
    // only one Progress may be alive at a time.
    static inline std::vector<int>* current = nullptr;
    explicit Progress(BuildContext& context) : m_context(context) {
        current = &positions;
        context.progress = [](int position) {
            if (position != 9 && position != 15) current->push_back(position);
        };
    }
    // Unregisters the callback before the vector goes away; a later build would otherwise write
    // through a dangling pointer.
    ~Progress() {
        m_context.progress = nullptr;
        current = nullptr;
    }
    std::vector<int> positions;

private:
    // Held by reference, so the context has to outlive this object.
    BuildContext& m_context;
};

class DriverTest : public TransputerTest {
protected:
    void SetUp() override {
        TransputerTest::SetUp();
        // Makers are registered by class name, and the row handed to the maker supplies the
        // keyword, so rows sharing a class still record their own. CLeer keeps its normal maker.
        for (const StatementRow& row : StatementRows())
            if (std::string(row.className) != "CLeer")
                SetStatementMaker(row.className,
                                  [](const StatementRow& r, int code) -> std::unique_ptr<Ctocken> {
                                      return std::make_unique<Recording>(r.keyword, r.arguments, code);
                                  });
        context.request.optimize = 0;
        context.request.debugMode = 0;
        // The process id keeps test processes running at the same time out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("transputer_driver_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // The makers are global; left in place, they would hand recordings to later tests.
        ClearGeneratorMakers();
        context.request.optimize = 0;
        std::filesystem::remove_all(dir);
        TransputerTest::TearDown();
    }
    // Compiles `body` behind an options header; the generated entries.
    StringArray Compile(const std::string& body, CompileArguments args = {}) {
        std::string header;
        for (int i = 0; i < 13; ++i)
            header += "* option line\r\n";
        args.base = (dir / "P").string();
        EXPECT_TRUE(port::WriteFileBytes(args.base + ".BAS", header + body));
        // The build commands reset after every build.
        ResetTransputerState();
        CompileSource(context, args);
        return g_AsmLines;
    }
    int CompileError(const std::string& body, CompileArguments args = {}) {
        return ErrorOf([&] { Compile(body, args); });
    }
    // Compares whole entries, embedded newlines included: "PRI_LOW" does not match "PRI_LOW\n".
    static bool Has(const StringArray& lines, const std::string& entry) {
        return std::find(lines.begin(), lines.end(), entry) != lines.end();
    }
    BuildContext context;
    std::filesystem::path dir;
};

TEST_F(DriverTest, SectionsInTheirFrame) {
    const StringArray out = Compile("DIM A AS INTEGER\r\nA = 1\r\n");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "PRI_LOW\n");
    EXPECT_TRUE(Has(out, "ILNA"));
    EXPECT_TRUE(Has(out, "=:A = 1"));
    EXPECT_TRUE(Has(out, "@FINISHPOINTER"));
    EXPECT_FALSE(Has(out, "\nldtimer\nstl ILNNWTIME\n"));
    EXPECT_FALSE(Has(out, "InitEnd\n"));
    // No label: the line sits in the event loop, before INTERNMAINTENDE.
    const auto user = std::find(out.begin(), out.end(), "=:A = 1");
    // A missing WAIT entry would give end(), and the first comparison below would then fail, so
    // its presence needs no separate check.
    const auto wait = std::find(out.begin(), out.end(), "WAIT:WAIT(GLOBALDELAY)");
    const auto finish = std::find(out.begin(), out.end(), "@FINISHPOINTER");
    EXPECT_LT(wait, user);
    EXPECT_LT(user, finish);
    EXPECT_TRUE(g_StatementGenerators.empty());
}

TEST_F(DriverTest, LabelsRemarksColonsAndAssembler) {
    // One source for several splitting rules: a remark behind a colon disappears, a colon after
    // THEN starts another statement, and FREM stays an assignment although it contains REM.
    const StringArray out =
        Compile("INIT :\r\nX = INITVALUE\r\nEVENT:\r\nA = 1 : REM note\r\nIF A > 1 THEN B = 2 : C = 3\r\n"
                "FREM = 1\r\nFINISH:\r\nD = 4\r\n");
    // The INIT label brings in the timer start, which the source without labels does not get.
    EXPECT_TRUE(Has(out, "\nldtimer\nstl ILNNWTIME\n"));
    EXPECT_TRUE(Has(out, "=:X = INITVALUE"));
    EXPECT_TRUE(Has(out, "=:A = 1"));
    EXPECT_TRUE(Has(out, "IF:IF A > 1 THEN"));
    EXPECT_TRUE(Has(out, "=:B = 2"));
    EXPECT_TRUE(Has(out, "=:C = 3"));
    EXPECT_TRUE(Has(out, "=:FREM = 1"));
    EXPECT_TRUE(Has(out, "SET_PRI_LOW:SET_PRI_LOW()"));
    EXPECT_LT(std::find(out.begin(), out.end(), "@FINISHPOINTER"),
              std::find(out.begin(), out.end(), "=:D = 4"));
}

TEST_F(DriverTest, DeferredErrorsAndOpenBlocks) {
    EXPECT_EQ(CompileError("INIT\r\nA = 1\r\n"), 29);
    EXPECT_EQ(CompileError("A = 1\r\nDIM B AS INTEGER\r\n"), 21);
    EXPECT_EQ(CompileError("A = (B) REM note\r\n"), 8);
    // The entry survives the reset inside Compile, so the build ends with a block still open and
    // raises error 34. The failing build empties the stack itself.
    g_ForNextStack.push_back(std::make_unique<CForNext>());
    EXPECT_EQ(CompileError("A = 1\r\n"), 34);
    EXPECT_TRUE(g_ForNextStack.empty());
    // A failed build leaves its state to the reset after every build.
    ResetTransputerState();
    EXPECT_TRUE(g_AsmLines.empty());
    EXPECT_TRUE(g_VariableMap.empty());
    CompileArguments t2;
    t2.processorCode = 200;
    t2.processNumber = 5;
    EXPECT_EQ(CompileError("A = 1\r\n", t2), 6);
}

TEST_F(DriverTest, T5TextLeavesSplitIntoSingleLines) {
    // Processor 450 is the case whose entries are split: the first one is "PRI_LOW" here but
    // "PRI_LOW\n" in the default build.
    CompileArguments t5;
    t5.processorCode = 450;
    const StringArray out = Compile("DIM A AS INTEGER\r\nINIT:\r\nA = 1\r\n", t5);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "PRI_LOW");
    EXPECT_TRUE(Has(out, "ldtimer"));
    for (const std::string& line : out)
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

TEST_F(DriverTest, ProgressAndMarkers) {
    Progress progress(context);
    Compile("A = 1\r\n");
    EXPECT_EQ(progress.positions, (std::vector<int>{0, 60, 75, 80}));
    // The callback keeps pointing at this vector, so clearing it is enough to record a second
    // build.
    progress.positions.clear();
    context.request.optimize = 1;
    ResetTransputerState();
    const StringArray out = Compile("A = 1\r\n");
    // With optimisation on, these stages end at 45 instead of 80, and the listing carries the
    // InitEnd marker.
    EXPECT_EQ(progress.positions, (std::vector<int>{0, 35, 42, 45}));
    EXPECT_TRUE(Has(out, "InitEnd\n"));
}

TEST_F(DriverTest, AnOpenAssemblerBlockIsSaid) {
    MainFrame().BeginBuild();
    Compile("ASM{\r\nldc 1\r\nldc 2\r\n");
    // A block still open at the end of the source gives a warning, and the compilation completes.
    EXPECT_EQ(MainFrame().WarningCount(), 1);
    // A statement behind it is no instruction: an error at its line.
    EXPECT_EQ(ErrorOf([&] { Compile("ASM{\r\nldc 1\r\nA = 1\r\n"); }), 8);
}

} // namespace
