// SELECT CASE blocks on the instruction list with the real expression
// compiler, and their jump tables run on the stack-ring machine.
#include "mibo/tests/stmt/statement_fixture.h"
#include "mibo/tests/support/ring_machine.h"

#include "mibo/expr/symbols.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class MiboSelect : public StmtFixture_mibo {
protected:
    // Runs the compiled block with X = x; words 100 and 101 are what the
    // branches poke.
    std::pair<int32_t, int32_t> RunWith(const Lines_mibo& code, int32_t x) {
        RingMachine_mibo machine;
        for (const auto& [name, value] : g_SymbolExportMap_mibo)
            machine.constants[name] = ParseSignedConstant(value, 3);
        machine.Store("@IGN@2@X", x);
        // The IF branches' buffers behind the main output, which jumps over them.
        Lines_mibo text;
        for (const std::string& line : code)
            text.push_back(line == "|" ? "JMP MAOUT" : line);
        text.push_back("MAOUT:");
        std::string message;
        EXPECT_TRUE(machine.Run(text, message)) << message;
        return {machine.memory[100], machine.memory[101]};
    }
    static bool Has(const Lines_mibo& code, const std::string& line) {
        return std::find(code.begin(), code.end(), line) != code.end();
    }
};

TEST_F(MiboSelect, SixCasesMakeASevenWordTable) {
    const Lines_mibo code =
        Compile({"SELECTCASE X", "CASE 0", "CASE 1", "CASE 2", "CASE 3", "CASE 4", "CASE 5", "ENDSELECT"});
    const Lines_mibo head = {"LDI @IGN@2@X",
                             "LDC 0",
                             "MAX",
                             "LDC @ILN@?@@KONST@SELECTCASE1MAXINDEX",
                             "MIN",
                             "ADD @ILA@C@CALL1",
                             "LDI",
                             "MA_1_SELECT1START:",
                             "JMP",
                             "NOP",
                             "MA_1_SELECT1CASE1:"};
    ASSERT_GE(code.size(), head.size());
    EXPECT_EQ(Lines_mibo(code.begin(), code.begin() + head.size()), head);
    EXPECT_TRUE(Has(code, "@ILA@C@CALL1[7];\n"));
    EXPECT_TRUE(Has(code, "CONST_TABELLE(@ILA@C@CALL1[5],MA_1_SELECT1CASE6 - MA_1_SELECT1START)"));
    EXPECT_TRUE(Has(code, "CONST_TABELLE(@ILA@C@CALL1[6],MA_1_SELECT1ENDE - MA_1_SELECT1START)"));
    EXPECT_FALSE(Has(code, "CONST_TABELLE(@ILA@C@CALL1[7],MA_1_SELECT1ENDE - MA_1_SELECT1START)"));
    EXPECT_EQ(Lines_mibo(code.end() - 3, code.end()), (Lines_mibo{"NOP", "MA_1_SELECT1ENDE:", "NOP"}));
    EXPECT_EQ(g_SymbolExportMap_mibo["@ILN@?@@KONST@SELECTCASE1MAXINDEX"], "06");
    EXPECT_TRUE(g_SelectCaseStack.empty());
}

TEST_F(MiboSelect, TheSelectorPicksItsBranchOnTheMachine) {
    struct Program {
        Lines_mibo lines;
        std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>> runs; // X -> words 100, 101
    };
    const Program programs[] = {
        {{"SELECTCASE X", "CASE 0", "POKE 100, 10", "CASE 1, 3", "POKE 100, 11", "CCASE 4", "POKE 101, 12",
          "CASE 5", "POKE 100, 13", "BREAK", "ENDSELECT"},
         {{-7, {10, 0}},
          {0, {10, 0}},
          {1, {11, 12}},
          {2, {0, 0}},
          {3, {11, 12}},
          {4, {0, 12}},
          {5, {13, 0}},
          {6, {0, 0}},
          {100000, {0, 0}}}},
        // CASEELSE before the CASEs still takes every other value.
        {{"SELECTCASE X", "CASEELSE", "POKE 100, 99", "CASE 2", "POKE 100, 2", "ENDSELECT"},
         {{-1, {99, 0}}, {2, {2, 0}}, {3, {99, 0}}, {255, {99, 0}}}},
        {{"SELECTCASE X+1", "CASE 0FFH", "POKE 100, 1", "CASEELSE", "POKE 100, 99", "ENDSELECT"},
         {{254, {1, 0}}, {255, {99, 0}}, {0, {99, 0}}}},
        // No CASE at all: a one-word table.
        {{"SELECTCASE X", "CASEELSE", "POKE 100, 99", "ENDSELECT"}, {{0, {99, 0}}, {9, {99, 0}}}},
        {{"SELECTCASE X", "ENDSELECT"}, {{0, {0, 0}}, {-5, {0, 0}}}},
        // A selector that starts with "(" is still all of its text.
        {{"SELECTCASE (X) - 4", "CASE 6", "POKE 100, 6", "CASE 10", "POKE 100, 10", "CASEELSE",
          "POKE 100, 99", "ENDSELECT"},
         {{10, {6, 0}}, {14, {10, 0}}, {4, {99, 0}}}},
        {{"SELECTCASE (0) + 1", "CASE 0", "POKE 100, 5", "CASE 1", "POKE 100, 7", "ENDSELECT"},
         {{0, {7, 0}}}},
        // A BREAK that may not run leaves the case open: the next CASE still ends it.
        {{"SELECTCASE X", "CASE 1", "IF (Y = 1) THEN", "BREAK", "ENDIF", "POKE 100, 11", "CASE 2",
          "POKE 101, 22", "ENDSELECT"},
         {{1, {11, 0}}, {2, {0, 22}}}},
        {{"SELECTCASE X", "CASE 1", "IF (Y = 1) THEN", "POKE 100, 5", "ELSE", "BREAK", "ENDIF", "CASE 2",
          "POKE 101, 22", "ENDSELECT"},
         {{1, {0, 0}}, {2, {0, 22}}}},
        {{"SELECTCASE X", "CASEELSE", "IF (1 = 0) THEN", "BREAK", "ENDIF", "POKE 100, 9", "CASE 2",
          "POKE 101, 22", "ENDSELECT"},
         {{0, {9, 0}}, {2, {0, 22}}}},
    };
    for (const Program& p : programs) {
        Fresh();
        const Lines_mibo code = Compile(p.lines);
        for (const auto& [x, words] : p.runs)
            EXPECT_EQ(RunWith(code, x), words) << p.lines[1] << " with X = " << x;
    }
}

TEST_F(MiboSelect, OneLabelPerStatementAndOneJumpPerOpenCase) {
    const Lines_mibo code =
        Compile({"SELECTCASE X", "CASE 1, 3,5", "BREAK", "CASE 2", "CCASE 4", "ENDSELECT"});
    const Lines_mibo rows = {
        "CONST_TABELLE(@ILA@C@CALL1[0],MA_1_SELECT1ENDE - MA_1_SELECT1START)",
        "CONST_TABELLE(@ILA@C@CALL1[1],MA_1_SELECT1CASE1 - MA_1_SELECT1START)",
        "CONST_TABELLE(@ILA@C@CALL1[2],MA_1_SELECT1CASE2 - MA_1_SELECT1START)",
        "CONST_TABELLE(@ILA@C@CALL1[3],MA_1_SELECT1CASE1 - MA_1_SELECT1START)",
        "CONST_TABELLE(@ILA@C@CALL1[4],MA_1_SELECT1CASE3 - MA_1_SELECT1START)",
        "CONST_TABELLE(@ILA@C@CALL1[5],MA_1_SELECT1CASE1 - MA_1_SELECT1START)",
        "CONST_TABELLE(@ILA@C@CALL1[6],MA_1_SELECT1ENDE - MA_1_SELECT1START)",
    };
    for (const std::string& row : rows)
        EXPECT_TRUE(Has(code, row)) << row;
    // BREAK closed the first case, CCASE falls through, ENDSELECT closes the last.
    EXPECT_EQ(std::count(code.begin(), code.end(), "JMP MA_1_SELECT1ENDE"), 2);
    EXPECT_EQ(std::count_if(code.begin(), code.end(), [](const std::string& l) { return l.back() == ':'; }),
              5);
}

TEST_F(MiboSelect, NestedBlocksNumberedFromOneInEveryCompile) {
    for (int compile = 0; compile < 2; ++compile) {
        Fresh();
        const Lines_mibo code = Compile({"SELECTCASE X", "CASE 0", "SELECTCASE Y", "CASE 0", "ENDSELECT",
                                         "CASE 1", "ENDSELECT", "SELECTCASE A", "ENDSELECT"});
        EXPECT_TRUE(Has(code, "CONST_TABELLE(@ILA@C@CALL2[0],MA_1_SELECT2CASE1 - MA_1_SELECT2START)"));
        EXPECT_TRUE(Has(code, "CONST_TABELLE(@ILA@C@CALL1[1],MA_1_SELECT1CASE2 - MA_1_SELECT1START)"));
        EXPECT_TRUE(Has(code, "@ILA@C@CALL3[1];\n"));
        EXPECT_EQ(g_SymbolExportMap_mibo.size(), 3u);
        EXPECT_EQ(g_SymbolExportMap_mibo["@ILN@?@@KONST@SELECTCASE3MAXINDEX"], "00");
    }
}

TEST_F(MiboSelect, Errors) {
    const std::pair<Lines_mibo, int> rows[] = {
        {{"CASE 1"}, 59},
        {{"CCASE 1"}, 59},
        {{"CASEELSE"}, 59},
        {{"BREAK"}, 59},
        {{"ENDSELECT"}, 59},
        {{"SELECTCASE X", "BREAK"}, 1},
        {{"SELECTCASE X", "CASE 1", "BREAK", "BREAK"}, 1},
        {{"SELECTCASE X", "CASE 3", "CASE 1, 3"}, 63},
        {{"SELECTCASE X", "CASE 3, 3"}, 63},
        {{"SELECTCASE X", "CASE 256"}, 61},
        {{"SELECTCASE X", "CASE -1"}, 61},
        {{"SELECTCASE X", "CASE 2.5"}, 61},
        {{"SELECTCASE X", "CASE 1, 2.0"}, 61},
        {{"SELECTCASE X", "CASE Y"}, 61},
        {{"SELECTCASE X", "CASE 1, Y"}, 61},
        {{"SELECTCASE X", "CASE"}, 11},
        {{"SELECTCASE X", "CASEELSE", "CASEELSE"}, 59},
        {{"SELECTCASE"}, 11},
        {{"SELECTCASE NOSUCH"}, 10},
    };
    for (const auto& [program, error] : rows) {
        Fresh();
        EXPECT_EQ(Compile(program), (Lines_mibo{"error " + std::to_string(error)})) << program.back();
    }
    Fresh();
    g_StackLocalsMode_mibo = 1;
    EXPECT_EQ(Compile({"SELECTCASE X"}), (Lines_mibo{"error 95"}));
}

TEST_F(MiboSelect, ABlockInASuppressedBranchEmitsNothing) {
    // Compiled in line, a dead block would run: the selector read, the jumps taken.
    g_SkipCodeGeneration_mibo = 1;
    EXPECT_EQ(Compile({"SELECTCASE X", "CASE 1", "POKE 100, 1", "SELECTCASE Y", "CASEELSE", "ENDSELECT",
                       "CCASE 2", "BREAK", "CASEELSE", "CASEELSE", "ENDSELECT"}),
              Lines_mibo{});
    EXPECT_TRUE(g_SelectCaseStack.empty());
    EXPECT_TRUE(g_SymbolExportMap_mibo.empty());
    g_SkipCodeGeneration_mibo = 0;
    const Lines_mibo code = Compile({"SELECTCASE X", "ENDSELECT"});
    EXPECT_TRUE(Has(code, "MA_1_SELECT1START:"));
    // Behind a constant-false IF: the live block after it is number 1.
    Fresh();
    const Lines_mibo dead = Compile({"IF (1=2) THEN", "SELECTCASE X", "CASE 1", "POKE 100, 1", "ENDSELECT",
                                     "ENDIF", "SELECTCASE Y", "ENDSELECT"});
    EXPECT_EQ(std::count_if(dead.begin(), dead.end(),
                            [](const std::string& l) { return l.find("@IGN@2@X") != l.npos; }),
              0);
    EXPECT_TRUE(Has(dead, "LDI @IGN@2@Y"));
    EXPECT_TRUE(Has(dead, "@ILA@C@CALL1[1];\n"));
    EXPECT_EQ(g_SymbolExportMap_mibo.size(), 1u);
    // A library still refuses the block, dead or not.
    g_SkipCodeGeneration_mibo = 1;
    g_StackLocalsMode_mibo = 1;
    EXPECT_EQ(Compile({"SELECTCASE X"}), (Lines_mibo{"error 95"}));
}

} // namespace
