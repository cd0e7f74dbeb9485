/*
 * Feeds single source lines to NormalizeTransputerSourceLine and compares the results character by
 * character, so each blank in the expected text counts. A table covers the accepted spellings, and
 * a second test covers the one order of brackets that raises error 8.
 */
#include "transputer/tests/transputer_fixture.h"

#include "transputer/front/normalize_line.h"

using namespace transputer;
using namespace transputer_test;

namespace {

TEST(NormalizeLineTest, CanonicalSpelling) {
    // Two-character and word operators shrink to one character: <> to byte A7, >= to #, <= to $,
    // AND to &, OR to | and XOR to %. Literals are cut after \xA7 because a hex escape would also
    // take the B or C that follows.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"PAR_1 = ABS(X)", "PAR_1 = ABS (X) "},
        {"A(B(X))", "A (B (X) ) "},
        {"(A)", "(A) "},
        {"DATA_1[(I)]", "DATA[1][(I)]"},
        {"IF A<>B AND X>=Y THEN", "IF A\xA7"
                                  "B& X#Y THEN"},
        {"IF A <= B OR C THEN", "IF A $ B| C THEN"},
        {"X]AND Y", "X]&Y"},
        {"X AND Y", "X& Y"},
        {"X]XOR Y", "X]%Y"},
        {"A>=B<>C [ 1 ] OR D AND E", "A#B\xA7"
                                     "C[1]| D& E"},
        {"X = A [ 1 ]", "X = A[1]"},
        {"DIM DATA_3[10] AS INTEGER", "GLOBAL  DATA[3][10] AS INTEGER"},
        {"DIM X AS INTEGER", "DIM X AS INTEGER"},
        {"MYDATA_1 = DATA_2", "MYDATA_1 = DATA_2"},
        {"X = DATA_", "X = DATA[]"},
        {"X = .5", "X = 0.5"},
        {"X = 5.", "X = 5.0"},
        {"X = 1.E3", "X = 1.0E3"},
        {"X = 1.5", "X = 1.5"},
        {"X = A.", "X = A.0"},
        {"X = A.B", "X = A0.0B"},
        {"X = 1 ' note", "X = 1 "},
        {"' note", "REM "},
        {"x and y", "x and y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeTransputerSourceLine(c.in), c.out) << c.in;
}

TEST(NormalizeLineTest, ParenthesisBeforeBracketIsASyntaxError) {
    for (const char* line : {"X = (A)[1]", "X = (A) [1]"})
        EXPECT_EQ(ErrorOf([&] { NormalizeTransputerSourceLine(line); }), 8) << line;
}

} // namespace
