// Expressions, conditions and addresses whose generated code must compute
// what the source says, run on the stack-ring machine at every level.
#include "mibo/tests/expr/expr_fixture.h"
#include "mibo/tests/support/ring_machine.h"

#include "mibo/builtins/builtin.h"
#include "mibo/expr/expression.h"

#include <cstdint>

namespace {

class MiboSourceMeaning : public ExprFixture_mibo {
protected:
    // The value of `text` with A=7, B=-3, X=30 and I=2.
    int32_t Value(const std::string& text, int level) {
        Restart(level);
        CompileIntegerExpression_mibo(text, 0x9001);
        std::vector<std::string> lines = Flush();
        lines.push_back("STI @IGN@2@RESULT");
        RingMachine_mibo machine;
        for (const auto& [name, v] :
             {std::pair<const char*, int32_t>{"A", 7}, {"B", -3}, {"X", 30}, {"I", 2}})
            machine.Store(std::string("@IGN@2@") + name, v);
        std::string message;
        EXPECT_TRUE(machine.Run(lines, message)) << message << " in " << text;
        return machine.Load("@IGN@2@RESULT");
    }
};

TEST_F(MiboSourceMeaning, ASubtractedQuotientOfTheSmallestConstantKeepsItsSign) {
    const int32_t quotient = INT32_MIN / 5; // -429496729
    const std::pair<const char*, int32_t> rows[] = {
        {"A - 080000000H / 5", static_cast<int32_t>(7u - static_cast<uint32_t>(quotient))},
        {"A - 080000000H / 5 / 2", static_cast<int32_t>(7u - static_cast<uint32_t>(quotient / 2))},
        {"A - 080000000H / B", static_cast<int32_t>(7u - static_cast<uint32_t>(INT32_MIN / -3))},
        {"B - 080000000H / X + 1", static_cast<int32_t>(-3 - INT32_MIN / 30 + 1)},
        // Where -C exists, or no quotient follows, the rewrite is exact.
        {"A - 080000000H", static_cast<int32_t>(7u - 0x80000000u)},
        {"A - 080000000H * 3", static_cast<int32_t>(7u - 0x80000000u * 3u)},
        {"A - 07FFFFFFFH / 5", 7 - INT32_MAX / 5},
        {"A - 10 / 3", 4},
        // -2^31 / -1 wraps, folded or not.
        {"(0 - 2147483647 - 1) / (0 - 1) + A", static_cast<int32_t>(0x80000007u)},
        {"080000000H / (B + 2)", INT32_MIN},
    };
    for (const auto& [text, value] : rows)
        for (int level = 0; level <= 2; ++level)
            EXPECT_EQ(Value(text, level), value) << text << " level " << level;
}

// Each relation on values below, equal to and above each other, decided at
// compile time between constants and on the ring between variables.
TEST_F(MiboSourceMeaning, EachComparisonHoldsExactlyWhereItsRelationDoes) {
    struct Relation {
        const char* op; // as the line normaliser writes it
        bool (*holds)(int32_t, int32_t);
    };
    const Relation relations[] = {
        {"=", [](int32_t a, int32_t b) { return a == b; }},
        {"\xA7", [](int32_t a, int32_t b) { return a != b; }},
        {"<", [](int32_t a, int32_t b) { return a < b; }},
        {">", [](int32_t a, int32_t b) { return a > b; }},
        {"$", [](int32_t a, int32_t b) { return a <= b; }},
        {"#", [](int32_t a, int32_t b) { return a >= b; }},
    };
    const std::pair<int32_t, int32_t> pairs[] = {{2, 3}, {3, 3}, {3, 2}, {-1, 1}, {INT32_MAX, -1}};
    for (const Relation& r : relations) {
        for (const auto& [a, b] : pairs) {
            const bool holds = r.holds(a, b);
            const std::string constants = std::to_string(a) + r.op + std::to_string(b);
            int constant = 0, always = 0;
            Restart(0);
            CompileCondition_mibo(constants, 0x9001, 0, "L", &constant, &always);
            EXPECT_EQ(constant, 1) << constants;
            EXPECT_EQ(always, holds ? 1 : 0) << constants;
            for (int level = 0; level <= 2; ++level) {
                Restart(level);
                CompileCondition_mibo(std::string("A") + r.op + "B", 0x9001, 0, "L", &constant, &always);
                g_InstructionStack->AddInstruction("JMP", "END");
                g_InstructionStack->AddInstruction("", "L", 1);
                g_InstructionStack->AddInstruction("LDC", "1");
                g_InstructionStack->AddInstruction("STI", "@IGN@2@RESULT");
                g_InstructionStack->AddInstruction("", "END", 1);
                RingMachine_mibo machine;
                machine.Store("@IGN@2@A", a);
                machine.Store("@IGN@2@B", b);
                std::string message;
                ASSERT_TRUE(machine.Run(Flush(), message)) << message;
                EXPECT_EQ(machine.Load("@IGN@2@RESULT"), holds ? 1 : 0)
                    << a << r.op << b << " level " << level;
            }
        }
    }
}

// DATA arrays named as the declarations name them: DATA_3 in external
// memory, DATA_4 in the local one.
TEST_F(MiboSourceMeaning, TheAddressOfADataElementIsWhereItsOwnLoadAndStoreGo) {
    struct Row {
        const char* element; // stored into, then its address taken
        const char* address; // the address reference, when it differs
        bool external;
    };
    const Row rows[] = {
        {"DATA[3][5]", nullptr, true},    {"DATA[3][I+1]", nullptr, true},  {"DATA[4][5]", nullptr, false},
        {"DATA[4][I+1]", nullptr, false}, {"DATA[4][0]", "DATA[4]", false}, {"DATA[3][0]", "DATA[3]", true},
    };
    for (const Row& row : rows) {
        for (int level = 0; level <= 2; ++level) {
            Restart(level);
            RegisterBuiltinFunctions_mibo(0x9001);
            g_VariableMap_mibo["DATA[3]"] = "@IGD@E@DATA[3]";
            g_VariableMap_mibo["DATA[4]"] = "@IGD@2@DATA[4]";
            CompileIntegerExpression_mibo("X + 12", 0x9001);
            EmitStoreToVariable_mibo(row.element, 0x9001, 3, 0);
            const std::string reference = row.address ? row.address : row.element;
            CompileIntegerExpression_mibo("GLOBAL_ADR_POINTER(" + reference + ")", 0x9001);
            g_InstructionStack->AddInstruction("STI", "@IGN@2@RESULT");
            RingMachine_mibo machine;
            machine.Store("@IGN@2@I", 2);
            machine.Store("@IGN@2@X", 30);
            std::string message;
            ASSERT_TRUE(machine.Run(Flush(), message)) << message << " in " << reference;
            const int32_t address = machine.Load("@IGN@2@RESULT");
            EXPECT_EQ((row.external ? machine.external : machine.memory)[address], 42)
                << reference << " level " << level;
        }
    }
}

} // namespace
