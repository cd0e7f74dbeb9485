/*
 * Runs a table of call texts through SplitLibraryCallArguments and checks the error number and,
 * for rows that expect none, the arguments it splits out.
 */
#include "common/call_arguments.h"
#include "error_of.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* text;
    const char* name;
    int count;
    // With 1 the list may stand without parentheses: "FILTER A, B" splits, while the same text
    // with 0 gives error 8.
    int insert;
    int error;
    std::vector<std::string> arguments;
};

TEST(LibraryCallArguments, SplitsOrRefusesEveryForm) {
    const SplitCase cases[] = {
        {"FILTER A, B", "FILTER", 2, 1, 0, {"A", "B"}},
        {"FILTER(A, B)", "FILTER", 2, 1, 0, {"A", "B"}},
        {"FILTER A, B", "FILTER", 2, 0, 8, {}},
        {"MYSUB", "MYSUB", 0, 1, 11, {}},
        {"MYSUB()", "MYSUB", 0, 1, 0, {}},
        {"MYSUBX", "MYSUB", 0, 1, 11, {}},
        {"F(A,B,C)", "F", 2, 0, 0, {"A", "B,C"}},
        {"F(A)", "F", 2, 0, 8, {}},
        {"F(G(A,B),C)", "F", 2, 0, 0, {"G(A,B)", "C"}},
        {"F(A[1,2],C)", "F", 2, 0, 0, {"A[1", "2],C"}},
        {"BAR(A)", "FOO", 1, 1, 1, {}},
        {"BAR(A)", "FOO", 1, 0, 1, {}},
        {"F( A +\t1 )", "F", 1, 0, 0, {"A+1"}},
        {"F(,B)", "F", 2, 0, 8, {}},
        {"F(G(A,B)", "F", 1, 0, 8, {}},
        // Nothing may follow the list.
        {"F(A) + 1", "F", 1, 0, 8, {}},
        {"FILTER A, B) * 2", "FILTER", 2, 1, 8, {}},
        {"F(A, B) ", "F", 2, 0, 0, {"A", "B"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Sized to count before the call, so a row that expects success must list exactly count
        // strings.
        std::vector<std::string> arguments(static_cast<size_t>(c.count));
        const int error =
            LibErrorOf([&] { SplitLibraryCallArguments(c.text, arguments, c.count, c.name, c.insert); });
        EXPECT_EQ(error, c.error);
        // A refused row is judged by its error alone; its empty list says nothing about what the
        // call leaves behind.
        if (c.error == 0) {
            EXPECT_EQ(arguments, c.arguments);
        }
    }
}

} // namespace
