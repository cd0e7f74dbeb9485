// Seeded random assignments, element stores and conditions, with built-in
// calls and elements in their expressions, run on the ring and compared with
// the language's semantics: left to right, 32-bit wrap, division toward zero.
// Programs of several statements add calls and groups that begin with a
// constant, long chains, elements indexed where they are loaded or stored,
// powers, constant stores and quotients of the least integer.
#include "mibo/tests/expr/expr_fixture.h"
#include "mibo/tests/stmt/statement_fixture.h"
#include "mibo/tests/support/reference_values.h"
#include "mibo/tests/support/ring_machine.h"

#include "compile_error.h"
#include "mibo/builtins/builtins_state.h"
#include "mibo/expr/expression.h"
#include "mibo/expr/symbols.h"
#include "port.h"
#include "test_rounds.h"

#include <cstdint>
#include <functional>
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
    // No variable or element in it: the compiler folds it.
    bool constant = false;
};

// What a generator makes besides the plain shapes.
struct Shapes {
    // Call arguments and groups that begin with a constant ("NOT(1+A)").
    bool constantFirst = false;
    // The operands of a chain below the top.
    int fewestOperands = 1, mostOperands = 5;
    // Indices written bare ("T[A+1&7]"), built where the element is loaded.
    bool bareIndices = false;
    // Groups raised to 2..5 among the operands ("B+((I+2)^2)", "(A-1)^3").
    bool poweredGroups = false;
};

class Generator {
public:
    Generator(std::mt19937& rng, const Values& values, Shapes shapes = {})
        : m_Rng(rng), m_Values(values), m_Shapes(shapes) {}

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_Rng); }
    int PickIn(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_Rng); }

    Generated Leaf() {
        switch (Pick(6)) {
        case 0: {
            static const int32_t constants[] = {0, 1, 3, 31, 300, 65536, 2147483647};
            const int32_t c = constants[Pick(7)];
            return {std::to_string(c), c, true};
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
        const Generated g = Inner(depth);
        if (m_Shapes.bareIndices) return {g.text + "&7", g.value & 7, g.constant};
        return {"(" + g.text + ")&7", g.value & 7, g.constant};
    }

    Generated Call(int depth) {
        const Generated g = Inner(depth);
        const uint32_t u = static_cast<uint32_t>(g.value);
        switch (Pick(6)) {
        case 0:
            return {"ABSI(" + g.text + ")", g.value < 0 ? static_cast<int32_t>(0u - u) : g.value, g.constant};
        case 1:
            return {"NOT(" + g.text + ")", static_cast<int32_t>(~u), g.constant};
        case 2:
        case 3: {
            const Generated n = Inner(depth);
            const uint32_t count = static_cast<uint32_t>(n.value) & 31u;
            const bool left = Pick(2) == 0;
            return {std::string(left ? "SHIFT_LEFT(" : "SHIFT_RIGHT(") + g.text + "," + n.text + ")",
                    static_cast<int32_t>(left ? u << count : u >> count), g.constant && n.constant};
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
        if (m_Shapes.poweredGroups && Pick(4) == 0) {
            const Generated g = Inner(depth - 1);
            const int exponent = PickIn(2, 5);
            // A constant power is folded, and refused where it leaves 32 bits.
            if (g.constant) return {"(" + g.text + ")", g.value, true};
            uint32_t power = 1;
            for (int k = 0; k < exponent; ++k)
                power *= static_cast<uint32_t>(g.value);
            const std::string text = "(" + g.text + ")^" + std::to_string(exponent);
            return {Pick(2) ? "(" + text + ")" : text, static_cast<int32_t>(power), g.constant};
        }
        if (Pick(10) < 5) return Call(depth - 1);
        Generated g = Inner(depth - 1);
        return {"(" + g.text + ")", g.value, g.constant};
    }

    // A same-level chain, some operands multiplied or divided by a leaf.
    Generated Expression(int depth) { return Continue(Operand(depth), depth); }

    // A chain of `fewest` to `most` operands.
    Generated Chain(int depth, int fewest, int most) {
        return Continue(Operand(depth), depth, PickIn(fewest - 1, most - 1));
    }

    // "c op ...": a small constant and at least one operand more.
    Generated ConstantFirst(int depth) {
        static const std::pair<const char*, int32_t> kSmall[] = {{"0", 0}, {"1", 1}, {"5", 5}, {"0CH", 12}};
        const auto& [text, value] = kSmall[Pick(4)];
        return Continue(
            {text, value, true}, depth,
            PickIn(std::max(m_Shapes.fewestOperands - 1, 1), std::max(m_Shapes.mostOperands - 1, 1)));
    }

    // Goes on from `g` with `length` operands more.
    Generated Continue(Generated g, int depth, int length) {
        static const char kAdd[] = "+-&|%";
        for (int k = 0; k < length; ++k) {
            Generated r = Operand(depth);
            if (Pick(10) < 2) {
                Generated f = Leaf();
                const char op = Pick(10) < 7 ? '*' : '/';
                if (op == '/' && (f.value == 0 || f.value == -1)) f = {"7", 7, true};
                r = {r.text + op + f.text, ApplyOperator_mibo(op, r.value, f.value),
                     r.constant && f.constant};
            }
            const char op = kAdd[Pick(5)];
            g = {g.text + op + r.text, ApplyOperator_mibo(op, g.value, r.value), g.constant && r.constant};
        }
        return g;
    }

private:
    // What a call's argument, an index or a group holds.
    Generated Inner(int depth) {
        if (m_Shapes.constantFirst && Pick(2)) return ConstantFirst(depth);
        return Expression(depth);
    }

    Generated Continue(Generated g, int depth) {
        const int length = depth == 0 ? 0 : PickIn(m_Shapes.fewestOperands - 1, m_Shapes.mostOperands - 1);
        return Continue(std::move(g), depth, length);
    }

    std::mt19937& m_Rng;
    const Values& m_Values;
    Shapes m_Shapes;
};

// A comparison in the condition compiler's letters: "\xA7" is <>, "$" <= and "#" >=.
bool Relates(char relation, int32_t a, int32_t b) {
    return relation == '='   ? a == b
           : relation == '<' ? a < b
           : relation == '>' ? a > b
           : relation == '$' ? a <= b
           : relation == '#' ? a >= b
                             : a != b;
}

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
    for (int round = 0, rounds = tarvo_test::TestRounds(120); round < rounds; ++round) {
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
        const bool holds = Relates(relation, left.value, right.value);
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

// Programs of several statements on the statement compiler. Each names what
// it leaves: "V" a variable, "T[n]" an element, "OUT n" a port.
struct Program {
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, int32_t>> expected;
};

std::string Listing(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

// base^n wraps; a negative exponent gives 1 for the base 1, +-1 for -1 and
// 0 for the others (the power truncated).
int32_t Power(int32_t base, int32_t exponent) {
    if (exponent < 0) return base == 1 ? 1 : base == -1 ? ((exponent & 1) ? -1 : 1) : 0;
    uint32_t result = 1;
    for (int32_t k = 0; k < exponent; ++k)
        result *= static_cast<uint32_t>(base);
    return static_cast<int32_t>(result);
}

class MiboRandomProgramTest : public StmtFixture_mibo {
protected:
    static constexpr int kRounds = 40;

    static Values RandomValues(std::mt19937& rng) {
        static const int32_t special[] = {0, -1, INT32_MIN, INT32_MAX, 3, 17, -40000, 5, 1};
        Values values;
        for (const char* name : kNames)
            values.vars[name] = special[std::uniform_int_distribution<int>(0, 8)(rng)];
        for (int32_t& cell : values.table)
            cell = special[std::uniform_int_distribution<int>(0, 8)(rng)];
        // An exponent that keeps the power's loop short.
        static const int32_t exponents[] = {-1, 0, 1, 2, 3, 6, -2, -3, INT32_MIN};
        values.vars["K"] = exponents[std::uniform_int_distribution<int>(0, 8)(rng)];
        return values;
    }

    // kRounds programs, each on values of its own.
    void RunRounds(uint32_t seed, Shapes shapes,
                   const std::function<Program(Generator&, const Values&)>& make) {
        std::mt19937 rng(seed);
        for (int round = 0; round < kRounds; ++round) {
            const Values values = RandomValues(rng);
            Generator gen(rng, values, shapes);
            ASSERT_TRUE(Holds(make(gen, values), values)) << "round " << round;
        }
    }

    // Every level, with the ring empty (INIT) and holding leftovers (EVENT).
    ::testing::AssertionResult Holds(const Program& program, const Values& values) {
        for (int level = 0; level <= 2; ++level) {
            Fresh(level);
            g_VariableMap_mibo["W"] = "@IGN@2@W";
            g_VariableMap_mibo["DATA[3]"] = "@IGD@2@DATA3";
            const Lines_mibo code = Compile(program.lines);
            if (code.size() == 1 && StartsWith(code[0], "error"))
                return ::testing::AssertionFailure() << code[0] << " at level " << level << " for\n"
                                                     << Listing(program.lines);
            Lines_mibo text;
            for (const std::string& line : code)
                text.push_back(line == "|" ? "JMP MAOUT" : line);
            text.push_back("MAOUT:");
            for (const bool event : {false, true}) {
                RingMachine_mibo machine;
                for (const auto& [name, value] : g_SymbolExportMap_mibo)
                    machine.constants[name] = ParseSignedConstant(value, 3);
                for (const auto& [name, value] : values.vars)
                    machine.Store(g_VariableMap_mibo.at(name), value);
                for (int k = 0; k < 8; ++k)
                    machine.memory[machine.AddressOf("@IGA@2@T") + k] = values.table[k];
                if (event) machine.r = {0x5A5A5A5A, -1, 12345, INT32_MAX};
                std::string message;
                const bool ran = machine.Run(text, message);
                for (const auto& [where, want] : program.expected) {
                    const int32_t got =
                        !ran                        ? 0
                        : StartsWith(where, "OUT ") ? machine.outputs[std::stoi(where.substr(4))]
                        : StartsWith(where, "T[")
                            ? machine.memory[machine.AddressOf("@IGA@2@T") + std::stoi(where.substr(2))]
                        : StartsWith(where, "DATA[3][")
                            ? machine.memory[machine.AddressOf("@IGD@2@DATA3") + std::stoi(where.substr(8))]
                            : machine.Load(g_VariableMap_mibo.at(where));
                    if (ran && got == want) continue;
                    return ::testing::AssertionFailure()
                           << where << " is " << (ran ? std::to_string(got) : message) << ", not " << want
                           << ", at level " << level << (event ? " in EVENT" : " in INIT") << " for\n"
                           << Listing(program.lines) << "code:\n"
                           << Listing(code);
                }
            }
        }
        return ::testing::AssertionSuccess();
    }
};

// Calls and groups whose operands begin with constants, chains of 3 to 8
// operands, and both inside conditions and indices built where they stand.
TEST_F(MiboRandomProgramTest, ConstantFirstValuesChainsConditionsAndIndices) {
    static const char kRelations[] = "=\xA7<>$#";
    RunRounds(9113, Shapes{true, 1, 3, true}, [](Generator& gen, const Values& values) {
        const Generated left = gen.Chain(1, 3, 8), right = gen.Chain(1, 1, 4);
        const char relation = kRelations[gen.Pick(6)];
        const bool holds = Relates(relation, left.value, right.value);
        const Generated value = gen.Chain(2, 3, 8);
        const Generated index = gen.Index(1);
        Generated stored = gen.Chain(1, 3, 8);
        // A constant stored into a computed element is a class of its own.
        if (stored.constant)
            stored = {stored.text + "+A", ApplyOperator_mibo('+', stored.value, values.vars.at("A"))};
        // The condition and V read T before the store.
        return Program{{"IF (" + left.text + relation + right.text + ") THEN", "W = 1", "ELSE", "W = 2",
                        "ENDIF", "V = " + value.text, "T[" + index.text + "] = " + stored.text},
                       {{"W", holds ? 1 : 2},
                        {"V", value.value},
                        {"T[" + std::to_string(index.value) + "]", stored.value}}};
    });
}

// The stack moves after a power's sequence: later loads must not overwrite
// the live values below them.
TEST_F(MiboRandomProgramTest, PowersFollowedByFurtherStatements) {
    static const char kAdd[] = "+-&|%";
    RunRounds(2207, Shapes{true, 3, 6, true}, [](Generator& gen, const Values& values) {
        static const char* const kBases[] = {"A", "B", "X", "Y", "T[3]"};
        const std::string base = kBases[gen.Pick(5)];
        const int32_t baseValue = base == "T[3]" ? values.table[3] : values.vars.at(base);
        // A variable exponent or a constant one, expanded (2, 3) or not (0, 1, 6).
        static const int32_t kConstantExponents[] = {0, 1, 2, 3, 6};
        const bool variable = gen.Pick(2) == 0;
        const int32_t exponent = variable ? values.vars.at("K") : kConstantExponents[gen.Pick(5)];
        const Generated power = {base + "^" + (variable ? std::string("K") : std::to_string(exponent)),
                                 Power(baseValue, exponent)};
        const Generated lead = gen.Expression(1);
        const char op = kAdd[gen.Pick(5)];
        const Generated first = gen.Pick(2) ? Generated{lead.text + op + power.text,
                                                        ApplyOperator_mibo(op, lead.value, power.value)}
                                            : gen.Continue(power, 1, gen.PickIn(0, 3));
        const Generated then = gen.Chain(2, 3, 6), sent = gen.Chain(1, 1, 4);
        return Program{{"V = " + first.text, "W = " + then.text, "OUT 2, " + sent.text},
                       {{"V", first.value}, {"W", then.value}, {"OUT 2", sent.value}}};
    });
}

// A negative exponent: the bases 1 and -1 have powers, the others truncate to 0.
TEST_F(MiboRandomProgramTest, NegativeExponentsOfOneAndMinusOne) {
    for (const int32_t base : {1, -1, 0, 2, -2, INT32_MIN})
        for (const int32_t exponent : {-1, -2, -3, INT32_MIN, 0, 3}) {
            Values values;
            for (const char* name : kNames)
                values.vars[name] = base;
            values.vars["K"] = exponent;
            ASSERT_TRUE(Holds({{"V = X ^ K", "W = (X + 0) ^ K - 1"},
                               {{"V", Power(base, exponent)}, {"W", Power(base, exponent) - 1}}},
                              values))
                << base << " ^ " << exponent;
        }
    Values values;
    for (const char* name : kNames)
        values.vars[name] = 0;
    values.vars["K"] = 0;
    EXPECT_TRUE(Holds({{"V = (-1) ^ -2", "W = (-1) ^ -3 + 1 ^ -1"}, {{"V", 1}, {"W", 0}}}, values));
}

// Groups raised to 2..5 inside calls, indices, conditions and chains build
// and compute their values.
TEST_F(MiboRandomProgramTest, PoweredGroupsInsideOtherOperands) {
    static const char kRelations[] = "=\xA7<>$#";
    Shapes shapes{true, 1, 4, true};
    shapes.poweredGroups = true;
    RunRounds(5519, shapes, [](Generator& gen, const Values&) {
        const Generated left = gen.Chain(2, 2, 4), right = gen.Chain(1, 1, 3);
        const char relation = kRelations[gen.Pick(6)];
        const bool holds = Relates(relation, left.value, right.value);
        const Generated value = gen.Chain(2, 2, 5), index = gen.Index(2), stored = gen.Chain(2, 1, 4);
        return Program{{"IF (" + left.text + relation + right.text + ") THEN", "W = 1", "ELSE", "W = 2",
                        "ENDIF", "V = " + value.text, "T[" + index.text + "] = " + stored.text},
                       {{"W", holds ? 1 : 2},
                        {"V", value.value},
                        {"T[" + std::to_string(index.value) + "]", stored.value}}};
    });
}

// A constant stored into an element with a computed index is parked while the
// index is built (B[V0 & 7 + 1] = 1) and must not be lost.
TEST_F(MiboRandomProgramTest, ConstantsStoredIntoComputedElements) {
    static const int32_t kConstants[] = {1, 2, 7, 300, 65536};
    RunRounds(3301, Shapes{true, 1, 4, true}, [](Generator& gen, const Values&) {
        const Generated chain = gen.Chain(1, 1, 4);
        const int32_t constant = kConstants[gen.Pick(5)];
        const int32_t index = (chain.value & 7) + 1;
        return Program{{"T[" + chain.text + "&7+1] = " + std::to_string(constant)},
                       {{"T[" + std::to_string(index) + "]", constant}}};
    });
}

// X - c / d with c = -2^31: negating the constant would give -2^31 again and
// turn the subtraction into an addition.
TEST_F(MiboRandomProgramTest, MinusAQuotientOfTheLeastInteger) {
    static const int32_t kDivisors[] = {2, 3, 5, 7, 12};
    RunRounds(4409, Shapes{true, 1, 5, true}, [](Generator& gen, const Values&) {
        const Generated chain = gen.Chain(1, 1, 5);
        const int32_t divisor = kDivisors[gen.Pick(5)];
        const int32_t quotient = INT32_MIN / divisor;
        return Program{{"V = " + chain.text + " - 080000000H / " + std::to_string(divisor)},
                       {{"V", ApplyOperator_mibo('-', chain.value, quotient)}}};
    });
}

// X - c * Y / d: the product may be -2^31, whose negative is itself, so the
// minus stays before the whole product.
TEST_F(MiboRandomProgramTest, MinusAProductOfTheLeastInteger) {
    static const std::pair<const char*, int32_t> kFactors[] = {
        {"1", 1}, {"2", 2}, {"65536", 65536}, {"080000000H", INT32_MIN}, {"3", 3}};
    static const int32_t kDivisors[] = {2, 3, 5, 7};
    RunRounds(6607, Shapes{true, 1, 4, true}, [](Generator& gen, const Values& values) {
        const Generated chain = gen.Chain(1, 1, 4);
        const auto& [factor, c] = kFactors[gen.Pick(5)];
        const std::string name = kNames[gen.Pick(9)];
        const int32_t d = kDivisors[gen.Pick(4)];
        const int32_t quotient = port::WrapDiv(port::WrapMul(c, values.vars.at(name)), d);
        return Program{{"V = " + chain.text + " - " + factor + " * " + name + " / " + std::to_string(d)},
                       {{"V", port::WrapSub(chain.value, quotient)}}};
    });
    Values values;
    for (const char* name : kNames)
        values.vars[name] = 0;
    values.vars["Y"] = -1073741824;
    values.vars["C"] = 3;
    values.vars["K"] = 0;
    EXPECT_TRUE(Holds(
        {{"V = X - 2 * Y / 3", "W = X - 65536 * 32768 / 5"}, {{"V", 715827882}, {"W", 429496729}}}, values));
    EXPECT_TRUE(
        Holds({{"V = X - 080000000H * 1 / C", "W = X - (2 * Y) / 3"}, {{"V", 715827882}, {"W", 715827882}}},
              values));
}

// A store through a computed address (an element with a computed index,
// INC of one, a DATA element, POKE) may hit a cell the optimiser holds: the
// cell read by name or by element afterwards has the stored value.
TEST_F(MiboRandomProgramTest, StoresThroughAnAddressAreReadBack) {
    Values values;
    for (const char* name : kNames)
        values.vars[name] = 0;
    values.vars["K"] = 0;
    const Program rows[] = {
        {{"X = 3", "T[3] = 1", "T[X] = 5", "V = T[3]"}, {{"V", 5}}},
        {{"X = 3", "T[3] = 1", "INC T[X]", "V = T[3]"}, {{"V", 2}}},
        {{"X = 3", "T[3] = 1", "DEC T[X + 0]", "V = T[3] + 1"}, {{"V", 1}}},
        {{"X = 3", "DATA[3][3] = 1", "DATA[3][X] = 5", "V = DATA[3][3]"}, {{"V", 5}}},
        {{"W = 1", "POKE GLOBAL_ADR_POINTER(W), 0", "V = W"}, {{"V", 0}}},
        {{"W = 1", "X = GLOBAL_ADR_POINTER(W)", "Y = W", "POKE X, 9", "V = W"}, {{"V", 9}}},
        {{"W = 1", "X = W + 2", "POKE GLOBAL_ADR_POINTER(W), 7", "V = W"}, {{"V", 7}}},
        {{"T[2] = 4", "POKE GLOBAL_ADR_POINTER(T[2]), 6", "V = T[2]"}, {{"V", 6}}},
    };
    for (const Program& row : rows)
        EXPECT_TRUE(Holds(row, values)) << row.lines[2];
}

// Random stores through addresses, each followed by reads of cells that it
// may or may not have hit, by name and by element.
TEST_F(MiboRandomProgramTest, RandomStoresThroughAddressesAndReadsOfTheirCells) {
    RunRounds(8117, Shapes{false, 1, 3, false}, [](Generator& gen, const Values& values) {
        Values now = values;
        int32_t data[8] = {};
        Program program;
        auto element = [&](const std::string& array, int k) { return array + "[" + std::to_string(k) + "]"; };
        for (int step = 0; step < 4; ++step) {
            const int k = gen.Pick(8);
            const int32_t value = gen.PickIn(-3, 300);
            const std::string kText = std::to_string(k);
            // Where the address comes from: X holds the index.
            program.lines.push_back("X = " + kText);
            now.vars["X"] = k;
            const std::string name = kNames[gen.Pick(5)];
            switch (gen.Pick(5)) {
            case 0:
                program.lines.push_back("T[X] = " + std::to_string(value));
                now.table[k] = value;
                break;
            case 1:
                program.lines.push_back("INC T[X]");
                now.table[k] = port::WrapAdd(now.table[k], 1);
                break;
            case 2:
                program.lines.push_back("DATA[3][X] = " + std::to_string(value));
                data[k] = value;
                break;
            case 3:
                program.lines.push_back("POKE GLOBAL_ADR_POINTER(" + name + "), " + std::to_string(value));
                now.vars[name] = value;
                break;
            default:
                program.lines.push_back("POKE GLOBAL_ADR_POINTER(T[" + kText + "]), " +
                                        std::to_string(value));
                now.table[k] = value;
                break;
            }
            // Reads of the cell and of others, by name and by element.
            const int other = gen.Pick(8);
            program.lines.push_back("V = " + element("T", k) + " - " + element("T", other));
            program.lines.push_back("W = " + name + " + " + element("DATA[3]", k));
            now.vars["V"] = port::WrapSub(now.table[k], now.table[other]);
            now.vars["W"] = port::WrapAdd(now.vars[name], data[k]);
            // And by its element again, the index computed.
            program.lines.push_back("Y = T[X] + DATA[3][X + 0]");
            now.vars["Y"] = port::WrapAdd(now.table[k], data[k]);
            program.lines.push_back("T[" + std::to_string(other) + "] = V");
            now.table[other] = now.vars["V"];
        }
        for (const char* name : {"V", "W"})
            program.expected.push_back({name, now.vars[name]});
        for (int k = 0; k < 8; ++k) {
            program.expected.push_back({"T[" + std::to_string(k) + "]", now.table[k]});
            program.expected.push_back({"DATA[3][" + std::to_string(k) + "]", data[k]});
        }
        for (const char* name : kNames)
            program.expected.push_back({name, now.vars[name]});
        return program;
    });
}

} // namespace
