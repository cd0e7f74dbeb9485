/*
 * Runs ScanUsedParameters over small BASIC sources and compares the sets of parameter numbers it
 * coloured. Most sources are written into a temporary folder that each test creates and removes,
 * and that also serves as the include folder. Scan turns the two colour arrays into a Marks value,
 * which compares as a whole and prints readably when a test fails. One test reads prepared files
 * from a data folder instead.
 */
#include "used_parameters.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// Differs from the 0 the arrays start with, so an element equal to it was written by the scan.
constexpr uint32_t kColor = 0xC0FFEE;

struct Marks {
    std::set<int> par, fpar;
    bool operator==(const Marks&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Marks;
// without it a failure would show raw bytes.
void PrintTo(const Marks& m, std::ostream* os) {
    *os << "par {";
    for (int k : m.par)
        *os << ' ' << k;
    *os << " } fpar {";
    for (int k : m.fpar)
        *os << ' ' << k;
    *os << " }";
}

// The default count of 101 is one past the highest number, since the scan marks only numbers below
// count.
Marks Scan(const std::string& path, const UsedParameterSettings& settings, int count = 101, int level = 0) {
    std::array<uint32_t, 100> par{}, fpar{};
    ScanUsedParameters(path, par, fpar, kColor, count, level, settings);
    Marks m;
    for (int k = 1; k <= 100; ++k) {
        if (par[size_t(k - 1)] == kColor) m.par.insert(k);
        if (fpar[size_t(k - 1)] == kColor) m.fpar.insert(k);
    }
    return m;
}

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("scan_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        // Includes are looked up beside the sources, which lets a test write both with Write.
        settings_.includeDirectory = dir_.string() + "/";
        settings_.processorCode = 21062;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& text) {
        // Binary mode keeps the \r\n and \n of a case as written. The temporary stream closes at
        // the end of this statement, so the file is complete before its path is returned.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }
    Marks ScanText(const std::string& text, int count = 101) {
        return Scan(Write("t.bas", text), settings_, count);
    }

    fs::path dir_;
    UsedParameterSettings settings_;
};

TEST_F(ScanTest, MainProgramLinesMarkTheParametersTheyName) {
    // Close pairs show where the rules differ. PAR_3A in a program line marks nothing, but as the
    // value of a #DEFINE it marks 3. F (2) is no call of a FUNCTION, F(1) is. T11 is an unknown
    // processor, so its #IF pushes no state and both branches are scanned.
    const struct {
        const char* text;
        Marks want;
    } cases[] = {
        {"X = PAR_3 + FPAR_12\n", {{3}, {12}}},
        {"MYPAR_3 = 1\nPAR_3A = 1\nPAR_0 = 1\nPAR_101 = 1\nPAR_ = 1\n", {}},
        {"x = par_4\t+\tfpar_5\r\n", {{4}, {5}}},
        {"' X = PAR_1\nREM PAR_2\nA = 1 REM PAR_3\nB = 1:REM PAR_4\nXREM PAR_9\nC = 2 ' PAR_6\n", {{9}, {}}},
        {"X = PAR_8(1)\n", {{8}, {}}},
        {"X = MYPAR_3 + PAR_14\n", {{14}, {}}},
        {"#DEFINE SPEED PAR_7\nSPEED = 10\n", {{7}, {}}},
        {"#DEFINE SPEED PAR_3A\nSPEED = 10\n", {{3}, {}}},
        {"#DEFINE SPEED 10\nSPEED = PAR_2\n", {{2}, {}}},
        {"#DEFINE SPEED PAR_7\nSPEEDY = 10\nMYSPEED = 1\n", {}},
        {"SUB S5\n  PAR_5 = 1\nENDSUB\nS5\n", {{5}, {}}},
        {"SUB S5\n  PAR_5 = 1\nENDSUB\nX = 1\n", {}},
        {"SUB S5\n  PAR_5 = 1\nENDSUB\nSUB OUTER\n  S5\nENDSUB\nOUTER\n", {{5}, {}}},
        {"SUB S5\n  PAR_3A = 1\nENDSUB\nS5\n", {}},
        {"FUNCTION F(N)\n  F = FPAR_6\nENDFUNCTION\nX = F + 1\nY = F (2)\n", {}},
        {"FUNCTION F(N)\n  F = FPAR_6\nENDFUNCTION\nX = F(1)\n", {{}, {6}}},
        {"SUB R\n  PAR_1 = 1\n  R\nENDSUB\nR\n", {{1}, {}}},
        {"#IF PROZESSOR = T9\nA = PAR_1\n#ELSE\nB = PAR_2\n#ENDIF\n", {{1}, {}}},
        {"#IF PROZESSOR = T11\nA = PAR_1\n#ELSE\nB = PAR_2\n#ENDIF\n", {{1, 2}, {}}},
        {"#IF PROZESSOR = ADSP\nA = PAR_1\n#ENDIF\n#IF PROZESSOR = TRANSPUTER\nB = PAR_2\n#ENDIF\n",
         {{1}, {}}},
        {"#IF DEBUG = ON\nA = PAR_1\n#ELSE\nB = PAR_2\n#ENDIF\n", {{2}, {}}},
        {"#IF MEMORY = 64KB\nA = PAR_1\n#ENDIF\n", {{1}, {}}},
        {"#IF OPTIMIZE = OFF\nA = PAR_1\n#ENDIF\n", {{1}, {}}},
        {"#IF PROZESSOR = T9\n#IF PROZESSOR = T10\nA = PAR_1\n#ENDIF\nB = PAR_2\n#ENDIF\n", {{2}, {}}},
        // The definition table is empty in the usage pass: the condition pushes nothing.
        {"#C_DEFINE BOARD \"X\"\n#IF BOARD = \"Y\" THEN\nA = PAR_1\n#ENDIF\n", {{1}, {}}},
        // ...but in the definitions pass it selects what is collected.
        {"#C_DEFINE BOARD \"X\"\n#IF BOARD = \"Y\" THEN\n#DEFINE V PAR_1\n#ENDIF\nV = 1\n", {}},
        {"#C_DEFINE BOARD \"X\"\n#IF BOARD = \"X\" THEN\n#DEFINE V PAR_1\n#ENDIF\nV = 1\n", {{1}, {}}},
        {"*\tHEADER PAR_1\n* PAR_2\nA = PAR_3\n", {{3}, {}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScanText(c.text), c.want) << c.text;
    }
}

TEST_F(ScanTest, ProcessorSelectsTheBranchAndCountLimitsTheMarks) {
    const std::string text = "#IF PROZESSOR = T9\nA = PAR_1\n#ELSE\nB = PAR_2\n#ENDIF\n";
    // The T9 condition stands for 21062, so with 21160 the #ELSE branch is the active one.
    settings_.processorCode = 21160;
    EXPECT_EQ(ScanText(text), (Marks{{2}, {}}));
    // With a count of 81 the last number marked is 80, and the limit holds for FPAR_99 too.
    EXPECT_EQ(ScanText("A = PAR_80 + PAR_81 + PAR_100 + FPAR_99\n", 81), (Marks{{80}, {}}));
    // Only the caller's elements are written, whatever the count.
    std::array<uint32_t, 10> par{}, fpar{};
    // PAR_50 lies beyond the 10 elements passed and is dropped although the count would allow it.
    ScanUsedParameters(Write("u.bas", "A = PAR_50 + PAR_10\n"), par, fpar, kColor, 101, 0, settings_);
    EXPECT_EQ(par[9], kColor);
}

// The long comment line has 304 characters against a limit of 259, so PAR_2 after it is never read
// while PAR_1 before it still counts.
TEST_F(ScanTest, NothingIsMarkedForOtherFilesOrUnreadableLines) {
    EXPECT_EQ(Scan(Write("t.inc", "A = PAR_1\n"), settings_), Marks{});
    EXPECT_EQ(Scan((dir_ / "missing.bas").string(), settings_), Marks{});
    // A line longer than the line buffer ends the file.
    EXPECT_EQ(ScanText("A = PAR_1\nREM " + std::string(300, 'x') + "\nB = PAR_2\n"), (Marks{{1}, {}}));
}

TEST_F(ScanTest, IncludesAreFollowedWithoutCaseAndAtMost501Deep) {
    // TARVO_TEST_DATA must be set in the environment, because its value goes straight into a
    // std::string.
    const std::string data = std::string(std::getenv("TARVO_TEST_DATA")) + "/scan";
    UsedParameterSettings fixture{data + "/Include/", 21062, 0, 0};
    // Lib.inc is LIB.INC on disk, c:\somewhere\Helpers.INC is found by its
    // bare name in the include folder; OPT_LEVEL in the header turns OPTIMIZE on.
    EXPECT_EQ(Scan(data + "/Main.bas", fixture), (Marks{{11, 21, 40}, {2, 31}}));
    // The include folder as a user types it, without the closing slash.
    fixture.includeDirectory.pop_back();
    EXPECT_EQ(Scan(data + "/Main.bas", fixture), (Marks{{11, 21, 40}, {2, 31}}));

    UsedParameterSettings self{data + "/", 21062, 0, 0};
    EXPECT_EQ(Scan(data + "/Self.bas", self), (Marks{{8}, {}}));

    // A chain of includes: the alias made at depth n is seen only while n <= 501.
    auto chain = [&](int depth) {
        // The includes name the files in capitals while the files are written in small letters, so
        // the chain also depends on lookup without case.
        for (int n = 1; n < depth; ++n)
            Write("c" + std::to_string(n) + ".inc", "#INCLUDE C" + std::to_string(n + 1) + ".INC\n");
        // The last file holds the only definition. A longer chain overwrites the files of the
        // shorter one, so the calls do not disturb each other.
        Write("c" + std::to_string(depth) + ".inc", "#DEFINE LAST PAR_9\n");
        return ScanText("#INCLUDE c1.inc\nLAST = 1\n");
    };
    // c1.inc is include number 1 and c501.inc number 501, the last one accepted; c502.inc is
    // refused and LAST stays unknown.
    EXPECT_EQ(chain(501), (Marks{{9}, {}}));
    EXPECT_EQ(chain(502), Marks{});
}

} // namespace
