// Values built on top of held ones where a call's, a group's or an
// element's code begins with a constant, and the statements that build a
// value on a held one: each program computes what its source says at every
// level, with the ring empty and with the ring holding leftovers as it does
// in EVENT.
#include "mibo/tests/stmt/statement_fixture.h"
#include "mibo/tests/support/ring_machine.h"

#include "mibo/expr/symbols.h"

#include <gtest/gtest.h>

namespace {

class MiboRingFit : public StmtFixture_mibo {
protected:
    void Begin(int level) {
        Fresh(level);
        for (const char* name : {"V0", "V1", "V2", "V4", "Z"})
            g_VariableMap_mibo[name] = std::string("@IGN@2@") + name;
    }
    // "V" a variable, "T[n]" an element, "OUT n" a port, "PEEK n" a word.
    static int32_t Result(RingMachine_mibo& machine, const std::string& where) {
        if (StartsWith(where, "OUT ")) return machine.outputs[std::stoi(where.substr(4))];
        if (StartsWith(where, "PEEK ")) return machine.memory[std::stoi(where.substr(5))];
        if (StartsWith(where, "T["))
            return machine.memory[machine.AddressOf("@IGA@2@T") + std::stoi(where.substr(2))];
        return machine.Load(g_VariableMap_mibo.at(where));
    }
};

TEST_F(MiboRingFit, ValuesBuiltOnHeldOnesComputeWhatTheSourceSays) {
    struct Row {
        const char* place;
        Lines_mibo program;
        std::vector<std::pair<const char*, int32_t>> start; // every other variable is 0
        const char* result;
        int32_t expected;
    };
    const Row rows[] = {
        // A call needing one register more than its constant-first argument was counted.
        {"expression", {"V = 0 + V0 + 0 + NOT(1 + V0) + 0"}, {}, "V", -2},
        // Three operands only: the two-argument call needs one more.
        {"expression", {"V = SHIFT_LEFT(0 + V0, V0) + V0 + 1"}, {}, "V", 1},
        {"expression", {"V = SHIFT_LEFT(1 + V1, V0) + V1 + V1"}, {{"V1", 3}}, "V", 10},
        {"expression",
         {"V = X - Y % X - NOT(5 + Z) | X"},
         {{"X", 30}, {"Y", 32}, {"Z", -1065366}},
         "V",
         -1065378},
        {"expression",
         {"V = SHIFT_LEFT(NOT(32) - V4, C & 31) + ABSI(V4) - 24 + 0CH / 12 * V0"},
         {{"V0", 21}, {"V4", 39}},
         "V",
         -36},
        {"call argument", {"V = NOT(SHIFT_LEFT(0 + V0, V0) + V0 + 1)"}, {}, "V", -2},
        {"call argument",
         {"V = SHIFT_LEFT(V1, 0 + V0 + 0 + NOT(1 + V0) + 0)"},
         {{"V1", 3}},
         "V",
         -1073741824},
        // The index is built above the value to store.
        {"array index", {"T[SHIFT_LEFT(SHIFT_LEFT(1 + V1, 1 + V1), V1)] = V2"}, {{"V2", 9}}, "T[2]", 9},
        {"condition", {"IF (0 + V0 + 0 + NOT(1 + V0) + 0 = -2) THEN", "V = 1", "ENDIF"}, {}, "V", 1},
        {"condition",
         {"IF (V1 = SHIFT_LEFT(0 + V0, V0) + V0 + 1) THEN", "V = 1", "ENDIF"},
         {{"V1", 1}},
         "V",
         1},
        // The end and the step are built above the loop variable.
        {"FOR end", {"FOR I = 1 TO V1 + V1 + V1 + V1 + V1", "V = V + 1", "NEXT"}, {{"V1", 1}}, "V", 5},
        {"FOR end", {"FOR I = 1 TO 0 + V0 + 0 + NOT(1 + V0) + 5", "V = V + 1", "NEXT"}, {}, "V", 3},
        {"FOR step",
         {"FOR I = 1 TO 20 STEP V1 + V1 + V1 + V1 + V1", "V = V + 1", "NEXT"},
         {{"V1", 1}},
         "V",
         4},
        {"SELECTCASE selector",
         {"SELECTCASE SHIFT_LEFT(0 + V0, V0) + V0 + 1", "CASE 0", "V = 10", "CASE 1", "V = 11", "ENDSELECT"},
         {},
         "V",
         11},
        // The address or port is built above the value.
        {"POKE address", {"POKE V1 + V1 + V1 + V1 + V1 + 100, 7"}, {{"V1", 1}}, "PEEK 105", 7},
        {"OUT port", {"OUT V1 + V1 + V1 + V1 + V1, 7"}, {{"V1", 1}}, "OUT 5", 7},
    };
    // What a ring holds in EVENT: the last event's leftovers.
    const std::array<int32_t, 4> leftovers = {0x5A5A5A5A, -1, 12345, INT32_MAX};
    for (const Row& row : rows)
        for (int level = 0; level <= 2; ++level)
            for (const bool event : {false, true}) {
                Begin(level);
                const Lines_mibo code = Compile(row.program);
                ASSERT_FALSE(code.size() == 1 && StartsWith(code[0], "error"))
                    << code[0] << " in " << ::testing::PrintToString(row.program);
                Lines_mibo text;
                for (const std::string& line : code)
                    text.push_back(line == "|" ? "JMP MAOUT" : line);
                text.push_back("MAOUT:");
                RingMachine_mibo machine;
                for (const auto& [name, value] : g_SymbolExportMap_mibo)
                    machine.constants[name] = ParseSignedConstant(value, 3);
                for (const auto& [name, value] : row.start)
                    machine.Store(g_VariableMap_mibo.at(name), value);
                if (event) machine.r = leftovers;
                std::string message;
                const bool ran = machine.Run(text, message);
                EXPECT_TRUE(ran) << message << " in " << row.place << ": "
                                 << ::testing::PrintToString(row.program);
                if (!ran) continue;
                EXPECT_EQ(Result(machine, row.result), row.expected)
                    << row.place << ": " << ::testing::PrintToString(row.program) << " level " << level
                    << (event ? " in EVENT" : " in INIT") << "\n"
                    << ::testing::PrintToString(code);
            }
}

} // namespace
