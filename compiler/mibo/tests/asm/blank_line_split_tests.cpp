// An element of a statement and a blank line: the blank line is no
// statement, and the statement is kept.
#include "mibo/tests/asm/asm_fixture.h"

#include "mibo/asm/assembler.h"

namespace {

class BlankLineSplitTest : public AsmFixture_mibo {};

TEST_F(BlankLineSplitTest, KeepsTheStatementBeforeATrailingBlankLine) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"ldc 1\n\n", {"LDC 1"}},
        {"ldc 1\n \t\n", {"LDC 1"}},
        {" ldc 1 \n\n", {"LDC 1 "}},
    };
    for (const auto& c : cases) {
        // Named, not bound: the lambda below captures it.
        const char* element = c.first;
        const std::vector<std::string>& statements = c.second;
        std::vector<std::string> pieces;
        EXPECT_EQ(ErrorOf_mibo([&] { SplitAssemblyLines_mibo(element, true, pieces); }), 0) << element;
        EXPECT_EQ(pieces, statements) << element;
    }
}

} // namespace
