// Where expressions and conditions park an operand in a temporary: when the
// operand's counted depth is more than the registers free where it is loaded
// (4 for the right operand, 3 for the left one, 4 before an immediate
// constant; 2 for the left side of a comparison). Every case also runs on
// the ring, whose four registers a value too deep would overrun.
#include "mibo/tests/expr/expr_fixture.h"
#include "mibo/tests/support/ring_machine.h"

#include "compile_error.h"
#include "mibo/expr/expression.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// TABLE[k] on the ring.
int32_t TableValue(int32_t k) {
    return (k * 5 + 3) % 11;
}

class ExpressionLimits : public ExprFixture_mibo {
protected:
    // TABLE[TABLE[...TABLE[J]...]], `levels` deep.
    static std::string Nested(int levels) {
        std::string text = "J";
        for (int i = 0; i < levels; ++i)
            text = "TABLE[" + text + "]";
        return text;
    }
    // Its value with J=2.
    static int32_t NestedValue(int levels) {
        int32_t value = 2;
        for (int i = 0; i < levels; ++i)
            value = TableValue(value);
        return value;
    }
    static int Depth(const std::string& text) { return ExpressionStackDepth_mibo(text, 0x9001); }
    static bool Parked(const Lines& lines) {
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("STI ", 0) == 0 && line.find("@@TempInt") != std::string::npos;
        });
    }
    Lines Compile(const std::string& text) {
        CompileIntegerExpression_mibo(text, 0x9001);
        return Flush();
    }
    // The ring after `lines` with A=3, B=2, C=1, I=1, J=2, X=5, Y=7 and TABLE
    // as TableValue says.
    static RingMachine_mibo Run(const Lines& lines) {
        RingMachine_mibo machine;
        const std::pair<const char*, int32_t> vars[] = {{"A", 3}, {"B", 2}, {"C", 1}, {"I", 1},
                                                        {"J", 2}, {"X", 5}, {"Y", 7}};
        for (const auto& [name, v] : vars)
            machine.Store(std::string("@IGN@2@") + name, v);
        for (int32_t k = 0; k < 64; ++k)
            machine.memory[machine.AddressOf("@IGA@2@TABLE") + k] = TableValue(k);
        std::string message;
        EXPECT_TRUE(machine.Run(lines, message)) << message;
        return machine;
    }
    static int32_t ValueOf(Lines lines) {
        lines.push_back("STI @IGN@2@RESULT");
        return Run(lines).Load("@IGN@2@RESULT");
    }

    struct Case {
        std::string text;
        int operandDepth;
        int32_t value;
    };
    struct Operand {
        std::string text;
        int32_t value;
    };
    // Operands of many depths: nested elements of 0 to 6 levels, and
    // elements over computed indices.
    static std::vector<Operand> Operands() {
        std::vector<Operand> operands;
        for (int levels = 0; levels <= 6; ++levels)
            operands.push_back({Nested(levels), NestedValue(levels)});
        operands.push_back({"TABLE[A*B+C*X+J*Y]", TableValue(3 * 2 + 1 * 5 + 2 * 7)});
        operands.push_back(
            {"TABLE[I+TABLE[J+TABLE[I+J]]]", TableValue(1 + TableValue(2 + TableValue(1 + 2)))});
        operands.push_back(
            {"TABLE[X+2-X&TABLE[5]|TABLE[5]]", TableValue(((5 + 2 - 5) & TableValue(5)) | TableValue(5))});
        return operands;
    }
    // Each operand between `before` and `after`.
    struct Form {
        const char* before;
        const char* after;
        int32_t (*value)(int32_t operand);
    };
    static std::vector<Case> Cases(std::initializer_list<Form> forms) {
        std::vector<Case> cases;
        for (const Operand& operand : Operands())
            for (const Form& f : forms)
                cases.push_back(
                    {f.before + operand.text + f.after, Depth(operand.text), f.value(operand.value)});
        return cases;
    }
    // Each case at every level: parked exactly when the operand is deeper
    // than `free`, and the value right. The depths seen must reach past `free`.
    void Check(const std::vector<Case>& cases, int free) {
        std::set<int> depths;
        for (const Case& c : cases) {
            depths.insert(c.operandDepth);
            for (int level = 0; level <= 2; ++level) {
                Restart(level);
                const Lines lines = Compile(c.text);
                EXPECT_EQ(Parked(lines), c.operandDepth > free)
                    << c.text << " (operand depth " << c.operandDepth << ") level " << level;
                EXPECT_EQ(ValueOf(lines), c.value) << c.text << " level " << level;
            }
        }
        for (int d : {free, free + 1})
            EXPECT_EQ(depths.count(d), 1u) << "no operand of depth " << d;
    }
};

TEST_F(ExpressionLimits, TheRightOperandIsParkedWhenDeeperThanFour) {
    Check(Cases({{"A+", "", [](int32_t v) { return 3 + v; }},
                 {"A-", "", [](int32_t v) { return 3 - v; }},
                 {"A|", "", [](int32_t v) { return 3 | v; }},
                 {"A*", "", [](int32_t v) { return 3 * v; }}}),
          4);
}

TEST_F(ExpressionLimits, TheLeftOperandIsParkedWhenDeeperThanThree) {
    Check(Cases({{"", "+B", [](int32_t v) { return v + 2; }},
                 {"", "-B", [](int32_t v) { return v - 2; }},
                 {"", "&X", [](int32_t v) { return v & 5; }},
                 // Products and quotients load even a constant right operand.
                 {"", "*5", [](int32_t v) { return v * 5; }},
                 {"", "/2", [](int32_t v) { return v / 2; }}}),
          3);
}

TEST_F(ExpressionLimits, BeforeAnImmediateConstantTheLeftOperandHasFourRegisters) {
    Check(Cases({{"", "+5", [](int32_t v) { return v + 5; }},
                 {"", "-5", [](int32_t v) { return v - 5; }},
                 {"", "|8", [](int32_t v) { return v | 8; }}}),
          4);
}

TEST_F(ExpressionLimits, DeepExpressionsKeepToTheRing) {
    // Each of these overruns the four registers when nothing is parked.
    struct Row {
        const char* text;
        int32_t value;
    };
    const Row rows[] = {
        {"TABLE[X+2-X&TABLE[5]|TABLE[5]]+X", 5},
        {"TABLE[B+A&C&B+((A)|7+Y)]&TABLE[(3)]", 7},
        {"TABLE[TABLE[Y+(J)|(C)]]&TABLE[X]-B", -2},
        {"TABLE[TABLE[TABLE[TABLE[J]]]]+TABLE[TABLE[TABLE[TABLE[TABLE[J]]]]]",
         NestedValue(4) + NestedValue(5)},
    };
    for (const Row& row : rows) {
        for (int level = 0; level <= 2; ++level) {
            Restart(level);
            EXPECT_EQ(ValueOf(Compile(row.text)), row.value) << row.text << " level " << level;
        }
    }
}

TEST_F(ExpressionLimits, AComparisonParksItsLeftSideWhenDeeperThanTwo) {
    struct Side {
        std::string text;
        int32_t value;
    };
    std::vector<Side> sides;
    for (int levels = 0; levels <= 4; ++levels) {
        sides.push_back({Nested(levels), NestedValue(levels)});
        sides.push_back({"A+" + Nested(levels), 3 + NestedValue(levels)});
    }
    std::set<int> depths;
    for (const Side& left : sides) {
        const int d = Depth(left.text);
        depths.insert(d);
        for (const int32_t right : {left.value, left.value + 1}) {
            const std::string condition = left.text + "=" + std::to_string(right);
            for (int level = 0; level <= 2; ++level) {
                Restart(level);
                int constant = 0, always = 0;
                CompileCondition_mibo(condition, 0x9001, 0, "L", &constant, &always);
                ASSERT_EQ(constant, 0) << condition;
                for (const Ins_mibo& i :
                     {Ins_mibo("LDC", "0"), Ins_mibo("STI", "@IGN@2@R"), Ins_mibo("JMP", "END"),
                      Label_mibo("L"), Ins_mibo("LDC", "1"), Ins_mibo("STI", "@IGN@2@R"), Label_mibo("END")})
                    Add(i);
                const Lines lines = Flush();
                EXPECT_EQ(Parked(lines), d > 2) << condition << " (left depth " << d << ") level " << level;
                EXPECT_EQ(Run(lines).Load("@IGN@2@R"), right == left.value ? 1 : 0)
                    << condition << " level " << level;
            }
        }
    }
    for (int d : {2, 3})
        EXPECT_EQ(depths.count(d), 1u) << "no left side of depth " << d;
}

TEST_F(ExpressionLimits, EmptyParenthesesAreRefusedBeforeTheyTakeATemporary) {
    Restart(0);
    const Lines fresh = Compile("(A+B)*(C+D)");
    for (const char* text : {"()", "A+()", "(())", "A*()", "(A+())", "()+A", "TABLE[()]", "-()"}) {
        Restart(0);
        EXPECT_EQ(ErrorOf([&] { CompileIntegerExpression_mibo(text, 0x9001); }), 8) << text;
        EXPECT_EQ(ErrorOf([&] { ExpressionStackDepth_mibo(text, 0x9001); }), 8) << text;
        int constant = 0, always = 0;
        EXPECT_EQ(ErrorOf([&] {
                      CompileCondition_mibo(std::string("A=") + text, 0x9001, 0, "L", &constant, &always);
                  }),
                  8)
            << text;
        // The refused text leaves nothing behind: the next expression
        // numbers its temporaries as in a fresh state.
        out.clear();
        EXPECT_EQ(Compile("(A+B)*(C+D)"), fresh) << text;
    }
}

} // namespace
