// Every TigerSHARC built-in function and device statement through the orvel
// program, as a high- and a low-priority process at every optimisation
// level; the images must pass the simulated device's reader and load.
#include "orvel_run.h"
#include "process_image.h"
#include "tarvo32.h"
#include "tarvo32_sim.h"

#include <string>

namespace fs = std::filesystem;

namespace {

class OrvelTigerBuiltins : public OrvelRun {
protected:
    void SetUp() override {
        OrvelRun::SetUp();
        Profile("[ETC]\nExtOutput=1\n");
        const char* data = std::getenv("TARVO_TEST_DATA");
        ASSERT_NE(data, nullptr);
        ASSERT_TRUE(port::ReadFileBytes(fs::path(data) / "tiger_builtins.bas", source));
    }
    // The header line that starts with `key` set to `value`.
    static void SetHeader(std::string& text, const std::string& key, char value) {
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        text[text.find('=', at) + 2] = value;
    }
    std::string source;
};

TEST_F(OrvelTigerBuiltins, BuildsAtBothPrioritiesAndEveryLevel) {
    for (char priority : {'0', '1'}) {
        for (char level : {'0', '1', '2'}) {
            SCOPED_TRACE(std::string("priority ") + priority + " OPT_LEVEL " + level);
            std::string text = source;
            SetHeader(text, "Priorit\xe4t", priority);
            SetHeader(text, "OPT_LEVEL", level);
            ASSERT_TRUE(port::WriteFileBytes(dir / "tiger_builtins.bas", text));
            std::string out;
            ASSERT_EQ(Run("/M /P11 tiger_builtins.bas", out), 0) << out;
            EXPECT_NE(out.find("0 error(s), 1 warning(s)"), std::string::npos) << out;
            std::string bytes, why;
            ASSERT_TRUE(port::ReadFileBytes(dir / "tiger_builtins.TB1", bytes)) << out;
            tarvo32sim::ProcessImage image;
            ASSERT_TRUE(tarvo32sim::ReadTigerImageFile(bytes, 0x6000, image, why)) << why;
            EXPECT_TRUE(tarvo32sim::ValidateTigerImage(image, why)) << why;
            EXPECT_EQ(image.process, 1);
            // The simulated device takes the file into process slot 1.
            TarvoSim_Reset();
            ASSERT_EQ(TarvoSim_AddDevice(7, 0, TARVO_SIM_TIGER, 0x200000), 1);
            TarvoSim_SetBooted(7, 1);
            const std::string file = (dir / "tiger_builtins.TB1").string();
            EXPECT_EQ(TarvoOrd61_LoadProcess(file.c_str(), 7, 0), 1);
            TarvoSimProcessInfo info{};
            ASSERT_EQ(TarvoSim_GetProcessInfo(7, 1, &info), 1);
            EXPECT_TRUE(info.loaded);
            EXPECT_EQ(info.codeWords, image.codeWords);

            // The FIFO that was never declared is a warning, and its code is made.
            std::string warnings, listing;
            ASSERT_TRUE(port::ReadFileBytes(dir / "tiger_builtins.WRN", warnings));
            EXPECT_NE(warnings.find("A FIFO with such a number was not declared in this program."),
                      std::string::npos);
            ASSERT_TRUE(port::ReadFileBytes(dir / "tiger_builtins.ASM", listing));
            EXPECT_NE(listing.find("100238 ]"), std::string::npos);
            // A high-priority process puts the chunk loops of P1_SLEEP and
            // P2_SLEEP after the section's code: their labels end in ": ".
            const size_t finish = listing.find("@FINISHPOINTER:");
            size_t lastInline = 0;
            for (int n = 0; n < 3; ++n)
                lastInline = listing.find("[j31 + 3200FFF0]", lastInline + 1);
            if (priority == '0') {
                ASSERT_NE(lastInline, std::string::npos);
                const size_t block = listing.find(": \n");
                EXPECT_LT(lastInline, block);
                EXPECT_LT(block, finish);
            } else {
                EXPECT_EQ(lastInline, std::string::npos);
                EXPECT_NE(listing.find("[j31 + 10000A10]"), std::string::npos);
            }
        }
    }
}

// A process or FIFO number, a delay or a count that is no integer: error 54
// at its line, and ASC of what is no STRING error 8, where they had been
// "Generic!", some without a line.
TEST_F(OrvelTigerBuiltins, IntegerArgumentsRefuseOtherTypesAtTheirLine) {
    const struct {
        const char* line;
        int error; // 0: it builds
    } rows[] = {
        {"START_PROCESS(X)", 54},
        {"START_PROCESS(H)", 54},
        {"START_PROCESS ABS(A - 1)", 54},
        {"START_PROCESS_DELAYED(X, 2)", 54},
        {"START_PROCESS_DELAYED(2, X)", 54},
        {"STOP_PROCESS(X)", 54},
        {"SLEEPFAST(X)", 54},
        {"CPU_SLEEP(H)", 54},
        {"CPU_SLEEP(X + 1.5)", 54},
        {"BUS_SLEEP(X)", 54},
        {"FIFO_CLEAR(X)", 54},
        {"A = FIFO_FULL(X)", 54},
        {"A = FIFO_EMPTY(H)", 54},
        {"A = ASC(X)", 8}, // not a STRING, as for an INTEGER
        {"A = ASC(H + 1)", 8},
        {"A = ASC(A)", 8},
        {"A = ASC(S)", 0},
        {"SLEEPFAST(A)", 0},
        {"CPU_SLEEP(A)", 0},
        {"BUS_SLEEP(A)", 0},
        {"FIFO_CLEAR(A)", 0},
        {"A = FIFO_EMPTY(A)", 0},
        {"START_PROCESS(A)", 0},
        {"START_PROCESS ABSI(A - 1)", 0},
        {"START_PROCESS_DELAYED(A, 2)", 0},
        {"STOP_PROCESS(A + 1)", 0},
    };
    for (const auto& row : rows) {
        const std::string text =
            std::string("DIM X AS FLOAT\r\nDIM A AS INTEGER\r\nDIM H AS INT64\r\nDIM S[10] AS STRING\r\nDIM "
                        "DATA_1[10] AS INTEGER AS FIFO\r\nEVENT:\r\n  ") +
            row.line + "\r\n";
        ASSERT_TRUE(port::WriteFileBytes(dir / "p.bas", text));
        std::string out;
        const int status = Run("/M /P11 p.bas", out);
        if (row.error == 0) {
            EXPECT_EQ(status, 0) << row.line << "\n" << out;
        } else {
            EXPECT_NE(status, 0) << row.line;
            // The batch build writes its 13-line options header first.
            EXPECT_NE(out.find("p.bas:20: error " + std::to_string(row.error) + ": "), std::string::npos)
                << row.line << "\n"
                << out;
        }
    }
}

} // namespace
