// Seeded random assignments, element stores and conditions, with built-in
// calls and elements in their expressions, run on the ring and compared with
// the language's semantics: left to right, 32-bit wrap, division toward zero.
#include "expr/expr_fixture.h"
#include "support/reference_values.h"
#include "support/ring_machine.h"

#include "builtins/builtins_state.h"
#include "compile_error.h"
#include "expr/expression.h"

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const kNames[] = {"A", "B", "C", "D", "E", "I", "J", "X", "Y"};

struct Values {
    std::map<std::string, int32_t> vars;
    int32_t table[8] = {};
};

struct Generated {
    std::string text;
    int32_t value;
};

class Generator {
public:
    Generator(std::mt19937& rng, const Values& values) : m_Rng(rng), m_Values(values) {}

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_Rng); }

    Generated Leaf() {
        switch (Pick(6)) {
        case 0: {
            static const int32_t constants[] = {0, 1, 3, 31, 300, 65536, 2147483647};
            const int32_t c = constants[Pick(7)];
            return {std::to_string(c), c};
        }
        case 1: {
            const int k = Pick(8);
            return {"T[" + std::to_string(k) + "]", m_Values.table[k]};
        }
        default: {
            const std::string name = kNames[Pick(9)];
            return {name, m_Values.vars.at(name)};
        }
        }
    }

    // An index of T that stays inside the array.
    Generated Index(int depth) {
        const Generated g = Expression(depth);
        return {"(" + g.text + ")&7", g.value & 7};
    }

    Generated Call(int depth) {
        const Generated g = Expression(depth);
        const uint32_t u = static_cast<uint32_t>(g.value);
        switch (Pick(6)) {
        case 0:
            return {"ABSI(" + g.text + ")", g.value < 0 ? static_cast<int32_t>(0u - u) : g.value};
        case 1:
            return {"NOT(" + g.text + ")", static_cast<int32_t>(~u)};
        case 2:
        case 3: {
            const Generated n = Expression(depth);
            const uint32_t count = static_cast<uint32_t>(n.value) & 31u;
            const bool left = Pick(2) == 0;
            return {std::string(left ? "SHIFT_LEFT(" : "SHIFT_RIGHT(") + g.text + "," + n.text + ")",
                    static_cast<int32_t>(left ? u << count : u >> count)};
        }
        case 4: {
            const Generated i = Index(depth);
            return {"T[" + i.text + "]", m_Values.table[i.value]};
        }
        default: {
            if (Pick(2)) {
                const std::string name = kNames[Pick(9)];
                return {"PEEK(GLOBAL_ADR_POINTER(" + name + "))", m_Values.vars.at(name)};
            }
            const Generated i = Index(depth);
            return {"PEEK(GLOBAL_ADR_POINTER(T[" + i.text + "]))", m_Values.table[i.value]};
        }
        }
    }

    Generated Operand(int depth) {
        if (depth == 0 || Pick(10) < 4) return Leaf();
        if (Pick(10) < 5) return Call(depth - 1);
        Generated g = Expression(depth - 1);
        return {"(" + g.text + ")", g.value};
    }

    // A same-level chain, some operands multiplied or divided by a leaf.
    Generated Expression(int depth) {
        static const char kAdd[] = "+-&|%";
        Generated g = Operand(depth);
        const int length = depth == 0 ? 0 : Pick(5);
        for (int k = 0; k < length; ++k) {
            Generated r = Operand(depth);
            if (Pick(10) < 2) {
                Generated f = Leaf();
                const char op = Pick(10) < 7 ? '*' : '/';
                if (op == '/' && (f.value == 0 || f.value == -1)) f = {"7", 7};
                r = {r.text + op + f.text, ApplyOperator_mibo(op, r.value, f.value)};
            }
            const char op = kAdd[Pick(5)];
            g = {g.text + op + r.text, ApplyOperator_mibo(op, g.value, r.value)};
        }
        return g;
    }

private:
    std::mt19937& m_Rng;
    const Values& m_Values;
};

class MiboRandomStatementTest : public ExprFixture_mibo {
protected:
    void Again(int level) {
        Restart(level);
        RegisterBuiltinFunctions_mibo(0x9001);
    }
    static void Load(RingMachine_mibo& machine, const Values& values) {
        for (const auto& [name, v] : values.vars)
            machine.Store("@IGN@2@" + name, v);
        for (int k = 0; k < 8; ++k)
            machine.memory[machine.AddressOf("@IGA@2@T") + k] = values.table[k];
    }
    // Compiles with `compile`, runs `lines` after the code and gives the machine.
    ::testing::AssertionResult CompileAndRun(const std::function<void()>& compile, const Values& values,
                                             const std::vector<std::string>& after,
                                             RingMachine_mibo& machine) {
        const int error = ErrorOf(compile);
        if (error) return ::testing::AssertionFailure() << "compile error " << error;
        std::vector<std::string> lines = Flush();
        lines.insert(lines.end(), after.begin(), after.end());
        Load(machine, values);
        std::string message;
        if (!machine.Run(lines, message)) return ::testing::AssertionFailure() << message;
        return ::testing::AssertionSuccess();
    }
};

TEST_F(MiboRandomStatementTest, AssignmentsStoresAndConditionsMatchTheirValues) {
    std::mt19937 rng(4812);
    const int32_t special[] = {0, -1, INT32_MIN, INT32_MAX, 3, 17, -40000, 5};
    static const char kRelations[] = "=\xA7<>$#";
    for (int round = 0; round < 120; ++round) {
        Values values;
        for (const char* name : kNames)
            values.vars[name] = special[std::uniform_int_distribution<int>(0, 7)(rng)];
        for (int k = 0; k < 8; ++k)
            values.table[k] = special[std::uniform_int_distribution<int>(0, 7)(rng)];
        Generator gen(rng, values);
        const Generated value = gen.Expression(3);
        // An assignment into a variable, or a store into an element whose index is computed.
        const bool element = gen.Pick(2) == 0;
        const Generated index = element ? gen.Index(2) : Generated{};
        const std::string target = element ? "T[" + index.text + "]" : "V";
        // A comparison of two expressions, jumping when it holds or when it does not.
        const Generated left = gen.Expression(2), right = gen.Expression(2);
        const char relation = kRelations[gen.Pick(6)];
        const int sense = gen.Pick(2);
        const std::string condition = left.text + relation + right.text;
        const int32_t a = left.value, b = right.value;
        const bool holds = relation == '='   ? a == b
                           : relation == '<' ? a < b
                           : relation == '>' ? a > b
                           : relation == '$' ? a <= b
                           : relation == '#' ? a >= b
                                             : a != b;
        for (int level = 0; level <= 2; ++level) {
            Again(level);
            RingMachine_mibo store;
            ASSERT_TRUE(CompileAndRun(
                [&] {
                    CompileIntegerExpression_mibo(value.text, 0x9001);
                    EmitStoreToVariable_mibo(target, 0x9001, 3, 0);
                },
                values, {}, store))
                << target << " = " << value.text;
            const int32_t stored =
                element ? store.memory[store.AddressOf("@IGA@2@T") + index.value] : store.Load("@IGN@2@V");
            EXPECT_EQ(stored, value.value) << target << " = " << value.text << " level " << level;

            Again(level);
            int constant = 0, always = 0;
            RingMachine_mibo jump;
            ASSERT_TRUE(CompileAndRun(
                [&] { CompileCondition_mibo(condition, 0x9001, sense, "L", &constant, &always); }, values,
                {"LDC 0", "STI @IGN@2@RESULT", "JMP END", "L:", "LDC 1", "STI @IGN@2@RESULT", "END:"}, jump))
                << condition;
            const bool jumps = constant ? always != 0 : jump.Load("@IGN@2@RESULT") == 1;
            EXPECT_EQ(jumps, holds != (sense == 1)) << condition << " sense " << sense << " level " << level;
        }
    }
}

} // namespace
