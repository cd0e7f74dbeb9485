// The argument parser every statement uses, and the statement table.
#include "stmt/ctocken_adsp.h"
#include "stmt/statement_table.h"
#include "stmt/statements_adsp.h"

#include "compile_error.h"
#include "keyword_registry.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Turns the parser's exception into its error number, with 0 for a line that parses, so that cases
// can be compared in a table. Other exception types pass through and fail the test.
int ErrorOf(Ctocken_adsp& t, const std::string& line) {
    try {
        t.ParseArguments(line);
    } catch (const CCompilerexception& e) {
        return e.m_ErrorNumber;
    }
    return 0;
}

// One line with its expected split. In the table 5 and 0FFH have kind 0, while -5, A and F(1,2)
// have kind 1. Arguments beyond count stay empty and are not checked.
struct ParseCase {
    const char* line;
    int count;
    const char* arg1;
    int kind1;
    const char* arg2;
    const char* arg3;
};

TEST(ParseArguments, SplitsTrimsAndClassifies) {
    // Commas inside inner parentheses do not split, so F(1,2) stays whole. The last argument takes
    // whatever is left: DAC(1,2,3) with two arguments gives "1" and "2,3", and SET_DIGOUT(1,2)
    // with one gives "1,2".
    const ParseCase cases[] = {
        {"SET_DIGOUT 5", 1, "5", 0, "", ""},
        {"SET_DIGOUT -5", 1, "-5", 1, "", ""},
        {"SET_DIGOUT 0FFH", 1, "0FFH", 0, "", ""},
        {"SET_DIGOUT (A)", 1, "A", 1, "", ""},
        // Behind the list a single argument runs on: the whole text is the expression.
        {"SET_DIGOUT (A)+1", 1, "(A)+1", 1, "", ""},
        {"SET_DIGOUT(1,2)", 1, "1,2", 0, "", ""},
        {"DAC 1, 2", 2, "1", 0, "2", ""},
        {"DAC(1,2)", 2, "1", 0, "2", ""},
        {"DAC (1,2)", 2, "1", 0, "2", ""},
        {"DAC 1,(2)", 2, "1", 0, "2", ""},
        {"DAC(1,(2))", 2, "1", 0, "2", ""},
        {"DAC(F(1,2),3)", 2, "F(1,2)", 1, "3", ""},
        {"DAC(1,2,3)", 2, "1", 0, "2,3", ""},
        {"DAC((A)+(B),\t((C)) )", 2, "(A)+(B)", 1, "((C))", ""},
        {"POKE_OFFSET_INT(1,2,3)", 3, "1", 0, "2", "3"},
    };
    for (const ParseCase& c : cases) {
        // The keyword is the text up to the first blank or parenthesis, so "DAC(1,2)" yields
        // "DAC".
        Ctocken_adsp t(21062, std::string(c.line).substr(0, std::string(c.line).find_first_of(" (")),
                       c.count);
        ASSERT_EQ(t.ParseArguments(c.line), 1) << c.line;
        EXPECT_EQ(t.Argument(1), c.arg1) << c.line;
        EXPECT_EQ(t.ArgumentKind(1), c.kind1) << c.line;
        if (c.count >= 2) {
            EXPECT_EQ(t.Argument(2), c.arg2) << c.line;
        }
        if (c.count >= 3) {
            EXPECT_EQ(t.Argument(3), c.arg3) << c.line;
        }
    }
}

TEST(ParseArguments, ReportsMalformedLines) {
    // Error 11 means that nothing separates the keyword from its arguments, as in "DAC1,2" or a
    // bare "SET_DIGOUT". Empty, missing or surplus arguments give 8. A count of 4 is refused with
    // 1 even though four arguments are present.
    const struct {
        const char* keyword;
        int count;
        const char* line;
        int error;
    } cases[] = {
        {"DAC", 2, "DAC(1)", 8},
        // Nothing may follow a list of several.
        {"DAC", 2, "DAC(1,2)xyz", 8},
        {"DAC", 2, "DAC (1, 2) + 1", 8},
        {"DAC", 2, "DAC1,2", 11},
        {"DAC", 2, "DAC(,2)", 8},
        {"SET_DIGOUT", 1, "SET_DIGOUT", 11},
        {"SET_DIGOUT", 1, "SET_DIGOUT()", 8},
        {"SET_DIGOUT", 1, "SET_DIGOUT ( )", 8},
        {"SET_DIGOUT", 1, "SET_DIGOUT(F(1)", 8},
        {"POKE_OFFSET_INT", 3, "POKE_OFFSET_INT(1,2)", 8},
        {"X", 4, "X(1,2,3,4)", 1},
    };
    for (const auto& c : cases) {
        // A new parser for each line keeps a failed parse from influencing the next case.
        Ctocken_adsp t(21062, c.keyword, c.count);
        EXPECT_EQ(ErrorOf(t, c.line), c.error) << c.line;
    }
}

TEST(ParseArguments, NoArgumentsAcceptsAnything) {
    CCo4_start_adsp t(21062);
    // Even an unclosed parenthesis passes, because a statement without arguments does not look at
    // the rest of the line.
    EXPECT_EQ(t.ParseArguments("CO4_START whatever ( ,"), 1);
    EXPECT_EQ(t.ParseArguments(""), 1);
}

TEST(StatementTable, FilesEveryKeywordWithItsClass) {
    KeywordRegistry<Ctocken_adsp> map;
    FillStatementMap_adsp(map, 21160);
    EXPECT_EQ(map.Size(), 82u);
    // An ASSERT, so that the lookup below is not reached when the entry is absent.
    ASSERT_TRUE(map.Contains("="));
    EXPECT_NE(dynamic_cast<Cgleicht_adsp*>(map.Find("=")), nullptr);
    EXPECT_EQ(map.Find("DAC")->ExpectedArgumentCount(), 2);
    EXPECT_EQ(map.Find("POKE_OFFSET_FLOAT")->ExpectedArgumentCount(), 3);
    EXPECT_EQ(map.Find("LIB_ENDFUNCTION")->Keyword(), "LIB_ENDSUB");
    // LIB_ENDFUNCTION is a second key for the same statement: it has its own object, but that
    // object reports LIB_ENDSUB. The loop below exempts it from the rule that key and keyword
    // agree.
    EXPECT_NE(map.Find("LIB_ENDFUNCTION"), map.Find("LIB_ENDSUB"));
    EXPECT_FALSE(map.Contains("BREAK"));
    map.ForEach([](const std::string& key, const Ctocken_adsp* p) {
        EXPECT_EQ(p->ProcessorType(), 21160);
        if (key != "LIB_ENDFUNCTION") {
            EXPECT_EQ(p->Keyword(), key);
        }
    });

    std::set<std::string> subset;
    // The second argument selects the reduced table, which has 43 keys against 82 in the full one.
    // Both totals must be adjusted when a statement is added to the tables.
    for (auto& [key, p] : CreateStatementPrototypes_adsp(21065, true))
        subset.insert(key);
    EXPECT_EQ(subset.size(), 43u);
    // The totals alone would not notice one keyword swapped for another, so some are checked by
    // name on both sides.
    for (const char* absent : {"DAC", "SET_MUX", "ACTIVATE_PC", "START_PROCESS", "STOP_PROCESS", "FIFO_CLEAR",
                               "TRACE_MODE_PAUSE", "CO4_START"})
        EXPECT_EQ(subset.count(absent), 0u) << absent;
    for (const char* present :
         {"=", "IF", "SELECTCASE", "POKE", "NOPS", "AD_TEST_AD_PARA_NORMAL", "LIB_ENDFUNCTION"})
        EXPECT_EQ(subset.count(present), 1u) << present;
}

} // namespace
