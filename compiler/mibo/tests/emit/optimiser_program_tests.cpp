// Whole statements through the optimiser at every OPT_LEVEL, run on the
// stack-ring machine: what the optimiser chooses must keep what the source
// computes.
#include "mibo/tests/stmt/statement_fixture.h"
#include "mibo/tests/support/ring_machine.h"

#include "mibo/expr/symbols.h"

#include <gtest/gtest.h>

namespace {

using Values_mibo = std::vector<std::pair<std::string, int32_t>>;

class MiboOptimisedPrograms : public StmtFixture_mibo {
protected:
    struct Row {
        const char* name;
        Lines_mibo program;
        Values_mibo start;  // cells before the run
        Values_mibo wanted; // cells after it
    };

    void Check(const std::vector<Row>& rows) {
        for (const Row& row : rows)
            for (int level = 0; level <= 2; ++level) {
                Fresh(level);
                const Lines_mibo code = Compile(row.program);
                RingMachine_mibo m = Execute(code, row.start);
                for (const auto& [cell, value] : row.wanted)
                    EXPECT_EQ(m.memory[m.Value(cell)], value)
                        << row.name << " at OPT_LEVEL " << level << ": " << cell << "\n"
                        << ::testing::PrintToString(code);
            }
    }
};

std::string Element(const char* array, int index) {
    return std::string(array) + " + 0" + std::to_string(index);
}

// A store of a constant that the next load could take from the stack is
// still written when its temporary is loaded later.
TEST_F(MiboOptimisedPrograms, AConstantStoredAtAComputedIndexArrives) {
    const Values_mibo iZero = {{"@ILN@2@I", 0}};
    Check({
        {"constant into T[I & 7 + 1]", {"T[I & 7 + 1] = 1"}, iZero, {{Element("@IGA@2@T", 1), 1}}},
        {"constant 2", {"T[I & 7 + 1] = 2"}, iZero, {{Element("@IGA@2@T", 1), 2}}},
        {"index read back", {"T[I & 7 + 1] = 1", "A = T[1]"}, iZero, {{"@IGN@2@A", 1}}},
        {"constant 7", {"T[I & 7 + 1] = 7"}, iZero, {{Element("@IGA@2@T", 1), 7}}},
        {"variable", {"T[I & 7 + 1] = V"}, {{"@ILN@2@I", 0}, {"@IGN@2@V", 9}}, {{Element("@IGA@2@T", 1), 9}}},
        {"grouped index", {"T[(I & 7) + 1] = 1"}, iZero, {{Element("@IGA@2@T", 1), 1}}},
    });
}

// MULTO(A, B + 1) and MULTO A, -B of "SUB MULTO(X, V) / X = X * V / ENDSUB"
// as the preprocessor expands them: each argument is one value.
TEST_F(MiboOptimisedPrograms, ARoutinesArgumentOfSeveralOperandsIsOneValue) {
    const Lines_mibo first = {"AD_TEST_AD_PARA_NORMAL B + 1", "AD_TEST_AD_PARA_NORMAL A", "A = A * (B + 1)"};
    Lines_mibo both = first;
    for (const char* line : {"AD_TEST_AD_PARA_NORMAL -B", "AD_TEST_AD_PARA_NORMAL A", "A = A * (-B)"})
        both.push_back(line);
    const Values_mibo start = {{"@IGN@2@A", 5}, {"@IGN@2@B", 3}};
    Check({{"MULTO(A, B + 1)", first, start, {{"@IGN@2@A", 20}}},
           {"then MULTO A, -B", both, start, {{"@IGN@2@A", -60}}}});
}

// The power sequence ends at a label; what follows it, in the same
// statement and in later ones, keeps every value it loads.
TEST_F(MiboOptimisedPrograms, AfterAPowerLoadsKeepTheirValues) {
    const Values_mibo xyk = {{"@IGN@2@X", 1}, {"@IGN@2@Y", 3}, {"@ILN@2@K", 0}};
    Check({
        {"X * 2 + Y ^ K", {"A = X * 2 + Y ^ K"}, xyk, {{"@IGN@2@A", 3}}},
        {"X / 1 + Y ^ 6", {"A = X / 1 + Y ^ 6"}, xyk, {{"@IGN@2@A", 730}}},
        {"Y ^ K alone", {"A = Y ^ K"}, xyk, {{"@IGN@2@A", 1}}},
        {"Y ^ K + X", {"A = Y ^ K + X"}, xyk, {{"@IGN@2@A", 2}}},
        {"X + Y ^ 2 * X", {"A = X + Y ^ 2 * X"}, xyk, {{"@IGN@2@A", 10}}},
        {"two powers", {"A = Y ^ 2 + X ^ K + Y ^ 3"}, xyk, {{"@IGN@2@A", 37}}},
        {"a later statement",
         {"A = 1 ^ C", "B = 0 + D * 0"},
         {{"@IGN@2@B", 5}},
         {{"@IGN@2@A", 1}, {"@IGN@2@B", 0}}},
        {"a later statement with held values",
         {"A = Y ^ K", "B = X * 2 + Y * 3 - X"},
         xyk,
         {{"@IGN@2@A", 1}, {"@IGN@2@B", 10}}},
        {"a power in a case not taken",
         {"SELECTCASE X", "CASE 0", "A = Y ^ K", "CASEELSE", "B = X * 2 + Y", "ENDSELECT"},
         xyk,
         {{"@IGN@2@A", 0}, {"@IGN@2@B", 5}}},
        {"a power in a loop",
         {"B = 0", "FOR N = 1 TO 3", "B = B + Y ^ N + X * 2", "NEXT N"},
         xyk,
         {{"@IGN@2@B", 3 + 9 + 27 + 6}}},
    });
}

} // namespace
