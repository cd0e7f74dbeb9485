/*
 * Feeds single source lines to NormalizeSourceLine and compares the canonical text that comes
 * back. Operators get blanks around them, comparison and logic words shrink to one character, and
 * indexed names get a uniform bracket form. Assembly lines, comments and definitions pass
 * unchanged. A bracket error is raised as a CCompilerexception.
 */
#include "compile_error.h"
#include "normalize.h"

#include <gtest/gtest.h>

namespace {

// Words such as AND are replaced as whole words: ANDY stays. DATA_3 becomes DATA[3] only with a
// number behind it and no letters in front, so MYDATA_3 and DATA_ stay as they are.
TEST(Normalizer, Rules) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"@asm@ R0 = DM(I0,M5);  ' x", "@asm@ R0 = DM(I0,M5);  ' x"},
        {"A=B+1", "A = B + 1"},
        {"A  =  SIN(X)*2", "A = SIN ( X ) * 2"},
        {"IF A<>B THEN", "IF A \xA7 B THEN"},
        {"IF A<=B THEN", "IF A $ B THEN"},
        {"IF A>=B THEN", "IF A # B THEN"},
        {"IF A<B THEN", "IF A < B THEN"},
        {"IF (A=1)AND (B=2) THEN", "IF ( A = 1 ) & ( B = 2 ) THEN"},
        {"IF A[1] OR B THEN", "IF A[1] | B THEN"},
        {"IF A[1]XOR B THEN", "IF A[1] % B THEN"},
        {"IF ANDY = 1 THEN", "IF ANDY = 1 THEN"},
        {"X = A [ I + 1 ]", "X = A[I + 1]"},
        {"X = .5", "X = 0.5"},
        {"X = 1.5E-3*Y", "X = 1.5E-3 * Y"},
        {"X = DATA_3[I]", "X = DATA[3][I]"},
        {"X = DATA_12", "X = DATA[12]"},
        {"X = MYDATA_3", "X = MYDATA_3"},
        {"X = DATA_", "X = DATA_"},
        {"DIM DATA_3[100] AS LONG", "GLOBAL DATA[3][100] AS LONG"},
        {"DIM X AS LONG", "DIM X AS LONG"},
        // An operator in a declared name stays in the name; the size is spaced as before.
        {"DIM X+Y AS LONG", "DIM X+Y AS LONG"},
        {"DIM A , X + Y AS LONG", "DIM A, X+Y AS LONG"},
        {"DIM X(Y, B[2+1] AS LONG", "DIM X(Y, B[2 + 1] AS LONG"},
        {"' note", "REM  note"},
        {"A = 1 'note", "A = 1 : REM note"},
        {"PRINT @TEXT@0, X", "PRINT @TEXT@0, X"},
        {"#DEFINE A 1+2", "#DEFINE A 1+2"},
        {"REM A=1", "REM A=1"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeSourceLine(c.in), c.out) << c.in;
}

// Error 13 is a bracket still open at the end, error 12 a closing one with none open. An @asm@
// line skips the check.
TEST(Normalizer, UnpairedBracketsAreRefused) {
    struct Case {
        const char* line;
        int error;
    } cases[] = {{"X = A[1", 13}, {"X = A]1[", 12}, {"X = A[B[1]", 13}};
    for (const Case& c : cases) {
        try {
            NormalizeSourceLine(c.line);
            ADD_FAILURE() << c.line;
        } catch (const CCompilerexception& e) {
            EXPECT_EQ(e.m_ErrorNumber, c.error) << c.line;
        }
    }
    EXPECT_EQ(NormalizeSourceLine("@asm@ X[1"), "@asm@ X[1");
}

// The output contains characters such as $ and # that stand for operators. A second pass must take
// them as finished text.
TEST(Normalizer, SecondPassChangesNothing) {
    for (const char* line : {"IF (A<>1)AND(B>=2) OR C[1]<=3 THEN", "X = DATA_3[I+1]*.5", "A=-1",
                             "DIM DATA_2[10] AS FLOAT", "Y = F(X,2)^2"}) {
        std::string once = NormalizeSourceLine(line);
        EXPECT_EQ(NormalizeSourceLine(once), once) << line;
    }
}

} // namespace
