// How a statement line becomes its arguments: a single argument is all the
// text behind the keyword, even where it starts with "("; behind the list of
// several nothing may follow, so a "(" there that closes before the first
// "," groups the start of the first argument.
#include "mibo/tests/stmt/statement_fixture.h"
#include <gtest/gtest.h>

namespace {

class MiboStatementSplit : public StmtFixture_mibo {};

TEST_F(MiboStatementSplit, ASingleArgumentIsTheWholeTextBehindTheKeyword) {
    struct Row {
        Lines_mibo program;
        Lines_mibo head; // the first lines of the code, or {"error n"}
    };
    const Row rows[] = {
        {{"SELECTCASE (X) - 4", "ENDSELECT"}, {"<(X) - 4>", "LDC 0"}},
        {{"SELECTCASE (0) + 1", "ENDSELECT"}, {"<(0) + 1>", "LDC 0"}},
        {{"SELECTCASE (X)", "ENDSELECT"}, {"<X>", "LDC 0"}},
        {{"SLEEP (X+1)*2"}, {"<(X+1)*2>", "LDC 5", "PROD", "WAIT"}},
        {{"SLEEP X) * 2"}, {"<X) * 2>", "LDC 5"}},
        {{"NOPS (X) + 1"}, {"<(X) + 1>", "WAIT"}},
        {{"NOPS (3)"}, {"WAIT 03"}},
        {{"@LOADVAR (X) - 1"}, {"<(X) - 1>"}},
        {{"SELECTCASE X", "CASE (1) + 2"}, {"error 61"}},
        // A list of several ends at its ")".
        {{"POKE 100, (X) + 1"}, {"<(X) + 1>", "STI 064"}},
        {{"OUT(2, X)"}, {"<X>", "OUT 02"}},
        {{"POKE (100, X) + 1"}, {"error 8"}},
        // A group that closes before the first "," begins the first argument.
        {{"OUT (2), X"}, {"<X>", "OUT 02"}},
        {{"POKE (100)+1, X"}, {"<X>", "<(100)+1>", "STI"}},
        {{"OUT (A + B), 5"}, {"<5>", "<A + B>", "OUT"}},
        {{"POKE (A + B) * 2, 5"}, {"<5>", "<(A + B) * 2>", "STI"}},
        {{"OUT(A+B),5"}, {"<5>", "<A+B>", "OUT"}},
        {{"POKE ((A)), X"}, {"<X>", "<((A))>", "STI"}},
        {{"POKE (F(A, B)) - 1, (X)"}, {"<X>", "<(F(A, B)) - 1>", "STI"}},
        {{"OUT (A) + (B), C + 1"}, {"<C + 1>", "<(A) + (B)>", "OUT"}},
        {{"POKE (A + B) * 2"}, {"error 8"}},
        {{"POKE (A + B) * 2,"}, {"error 8"}},
        {{"OUT (A + B)), 5"}, {"error 8"}},
        {{"OUT (A, B), 5"}, {"error 8"}},
    };
    for (const Row& row : rows) {
        Fresh();
        Record();
        const Lines_mibo code = Compile(row.program);
        ASSERT_GE(code.size(), row.head.size()) << row.program[0];
        EXPECT_EQ(Lines_mibo(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(row.head.size())),
                  row.head)
            << row.program[0];
    }
}

} // namespace
