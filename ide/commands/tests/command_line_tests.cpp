#include "command_line.h"

#include "ide_globals.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

struct Case {
    std::vector<std::string> args;
    std::string file;
    bool makeBin, makeLib;
    int processor, optLevel, debug, sorel, model;
};

TEST(CommandLine, SwitchTable) {
    const Case cases[] = {
        // Absolute paths that hold "/m", "/o", "/M" or "/L" are files.
        {{"/mnt/x.bas"}, "/mnt/x.bas", false, false, 0, -1, -1, -1, 0},
        {{"/home/o/MAIN", "/M"}, "/home/o/MAIN.BAS", true, false, 0, -1, 0, -1, 0},
        {{"/L/x.BAS", "/l"}, "/L/x.BAS", false, true, 0, -1, 0, -1, 0},
        // No extension: .BAS; a dot in a folder does not count.
        {{"test"}, "test.BAS", false, false, 0, -1, -1, -1, 0},
        {{"dir.v2/test"}, "dir.v2/test.BAS", false, false, 0, -1, -1, -1, 0},
        {{"test.inc"}, "test.inc", false, false, 0, -1, -1, -1, 0},
        // /L only without /M; both force Debug Mode 0 even after /D+.
        {{"/D+", "/L", "x.bas", "/M"}, "x.bas", true, false, 0, -1, 0, -1, 0},
        {{"/d+", "x.bas"}, "x.bas", false, false, 0, -1, 1, -1, 0},
        {{"/D+", "/D-"}, "", false, false, 0, -1, 0, -1, 0},
        // Processors: the last one given wins.
        {{"/P2"}, "", false, false, 200, -1, -1, -1, 0},
        {{"/p4"}, "", false, false, 400, -1, -1, -1, 0},
        {{"/P5"}, "", false, false, 450, -1, -1, -1, 0},
        {{"/P8"}, "", false, false, 800, -1, -1, -1, 0},
        {{"/P9"}, "", false, false, 21062, -1, -1, -1, 0},
        {{"/P10"}, "", false, false, 21160, -1, -1, -1, 0},
        {{"/P11", "/PADSP"}, "", false, false, 21062, -1, -1, -1, 0},
        {{"/PADSP", "/P11"}, "", false, false, 0x6000, -1, -1, -1, 0},
        // /O0 wins over /O1, /O1 over /O2, all over /O.
        {{"/O"}, "", false, false, 0, 1, -1, -1, 0},
        {{"/O0", "/O2"}, "", false, false, 0, 0, -1, -1, 0},
        {{"/O2", "/O1"}, "", false, false, 0, 1, -1, -1, 0},
        {{"/O", "/o2"}, "", false, false, 0, 2, -1, -1, 0},
        // /B- wins; system models in the order SD SN SV SS, the last wins.
        {{"/B-", "/B+"}, "", false, false, 0, -1, -1, 1, 0},
        {{"/B+"}, "", false, false, 0, -1, -1, 0, 0},
        {{"/SS", "/SD"}, "", false, false, 0, -1, -1, -1, 2000},
        {{"/SD"}, "", false, false, 0, -1, -1, -1, 4000},
        {{"/SV", "/SN"}, "", false, false, 0, -1, -1, -1, 1000},
        {{"/sn"}, "", false, false, 0, -1, -1, -1, 3000},
    };
    for (const Case& c : cases) {
        StartupOptions o = ParseCommandLine(c.args);
        std::string where = ::testing::PrintToString(c.args);
        EXPECT_TRUE(o.ok()) << where;
        EXPECT_EQ(o.file, c.file) << where;
        EXPECT_EQ(o.makeBin, c.makeBin) << where;
        EXPECT_EQ(o.makeLib, c.makeLib) << where;
        EXPECT_EQ(o.processorCode, c.processor) << where;
        EXPECT_EQ(o.optLevel, c.optLevel) << where;
        EXPECT_EQ(o.debugMode, c.debug) << where;
        EXPECT_EQ(o.sorelFlag, c.sorel) << where;
        EXPECT_EQ(o.systemModel, c.model) << where;
    }
}

TEST(CommandLine, OutputNameDefinesAndTrace) {
    StartupOptions o =
        ParseCommandLine({"/C", "A=1", "/C", "B", "=", "2", "/M", "/A", " OUT ", "/TRACE+", "x"});
    ASSERT_TRUE(o.ok());
    EXPECT_TRUE(o.makeBin);
    EXPECT_TRUE(o.traceOn);
    EXPECT_EQ(o.file, "x.BAS");
    EXPECT_TRUE(o.outputNameGiven);
    EXPECT_EQ(o.outputName, "OUT");
    EXPECT_TRUE(o.definesGiven);
    EXPECT_EQ(o.defineNames, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(o.defineValues, (std::vector<std::string>{"1", "2"}));

    // "name= value" and "name =value" join; blanks inside are removed.
    o = ParseCommandLine({"/C", "N=", "4 2", "/C", "M", "=7", "f.bas"});
    EXPECT_EQ(o.defineNames, (std::vector<std::string>{"N", "M"}));
    EXPECT_EQ(o.defineValues, (std::vector<std::string>{"42", "7"}));
    EXPECT_EQ(o.file, "f.bas");

    // A pair without "=" ends the /C processing; pairs taken stay, the file is still seen.
    o = ParseCommandLine({"/C", "A=1", "/C", "X", "f.bas", "/C", "B=2"});
    EXPECT_EQ(o.defineNames, (std::vector<std::string>{"A"}));
    EXPECT_EQ(o.file, "f.bas");
    EXPECT_EQ(o.warnings.size(), 1u);
    o = ParseCommandLine({"/C", "=5", "/C", "X="});
    EXPECT_FALSE(o.definesGiven);

    // /A without a name is ignored with a warning.
    o = ParseCommandLine({"/A", "/M", "f"});
    EXPECT_FALSE(o.outputNameGiven);
    EXPECT_TRUE(o.makeBin);
    EXPECT_EQ(o.warnings.size(), 1u);
}

TEST(CommandLine, UsageErrors) {
    EXPECT_FALSE(ParseCommandLine({"/Q"}).ok());
    EXPECT_FALSE(ParseCommandLine({"/P3", "x.bas"}).ok());
    EXPECT_FALSE(ParseCommandLine({"a.bas", "b.bas"}).ok());
    // An existing folder at the root, or a name with a dot, is a file.
    EXPECT_TRUE(ParseCommandLine({"/tmp"}).ok());
    EXPECT_TRUE(ParseCommandLine({"/x.bas"}).ok());
}

TEST(CommandLine, ANameWithoutExtensionFindsItsProject) {
    char tmpl[] = "/tmp/tarvo-cmdline-XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    const std::string base = (dir / "myproj").string();
    std::ofstream(base + ".RUV") << "Orvel Project Version 1\n";
    EXPECT_EQ(ParseCommandLine({base}).file, base + ".RUV"); // only the project exists
    std::ofstream(base + ".bas") << "INIT:\n";
    EXPECT_EQ(ParseCommandLine({base}).file, base + ".BAS"); // the source wins
    std::ofstream(base) << "Orvel Project Version 1\n";
    EXPECT_EQ(ParseCommandLine({base}).file, base); // a file of exactly that name
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, SwitchesGoIntoTheGlobals) {
    g_DebugMode = 1;
    g_TarvoSorelFlag = 0;
    g_ProcessorCode = 21062;
    ApplyStartupOptions(ParseCommandLine({"/M", "/P11", "/B+", "/SD", "/T+", "x"}));
    EXPECT_EQ(g_DebugMode, 0);
    EXPECT_EQ(g_ProcessorCode, 0x6000);
    EXPECT_EQ(g_SystemModel, 4000);
    EXPECT_EQ(g_TarvoSorelFlag, 1); // /SD after /B+
    EXPECT_EQ(g_TimingAnalyser, 1);
    EXPECT_EQ(g_BatchMode, 1);
    EXPECT_EQ(g_SyntaxColoring, 0);
    ApplyStartupOptions(ParseCommandLine({"/B-", "x"}));
    EXPECT_EQ(g_TarvoSorelFlag, 1);
    EXPECT_EQ(g_BatchMode, 0);
}

} // namespace
