#include "compiler_state.h"
#include "mibo/tests/expr/expr_fixture.h"
#include "mibo/tests/support/reference_values.h"
#include "mibo/tests/support/ring_machine.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "mibo/builtins/builtin.h"
#include "mibo/expr/expression.h"
#include "mibo/front/front_state.h"
#include "test_rounds.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>

namespace {

const char* const kGlobals[] = {"A", "B", "C", "D", "E", "I", "J", "X", "Y"}; // those the random values use

class MiboExprTest : public ExprFixture_mibo {
protected:
    std::vector<std::string> Compile(const std::string& text) {
        CompileIntegerExpression_mibo(text, 0x9001);
        g_InstructionStack->FlushInstructions();
        return out;
    }
};

TEST_F(MiboExprTest, EmitsTheStackCodeOfSmallExpressions) {
    struct Row {
        const char* text;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"A+B", {"LDI @IGN@2@B", "LDI @IGN@2@A", "ADD"}},
        {"A-5", {"LDI @IGN@2@A", "ADD 0fffffffb"}},
        {"5+A", {"LDI @IGN@2@A", "LDC 05", "ADD"}},
        {"A*5", {"LDC 05", "LDI @IGN@2@A", "PROD"}},
        {"--X", {"LDI @IGN@2@X", "LDC 01", "PROD"}},
        {"(1+2)", {"LDC 03"}},
        {"TABLE[3]", {"LDI @IGA@2@TABLE + 03"}},
        {"EXT[10]", {"STINDEXE2 @IGA@E@EXT + 0a", "LDIE2+"}},
        {"P", {"ADDS @IRN@2@P", "LDI", "LDI"}},
        {"LOCAL", {"ADDS @ISN@2@LOCAL", "LDI"}},
        {"DATA[3][2]", {"LDI @IGD@2@DATA3 + 02"}},
        {"DATA[3][I]", {"LDI @IGN@2@I", "ADD @IGD@2@DATA3", "LDI"}},
    };
    for (const Row& row : rows) {
        Restart(0);
        EXPECT_EQ(Compile(row.text), row.lines) << row.text;
    }
}

TEST_F(MiboExprTest, AChainOfFiveUsesTheUp2Exchange) {
    const std::vector<std::string> lines = Compile("A+B+C+D+E");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) {
                               return l.find("NOP") == 0 && l.find("UP2") != std::string::npos;
                           }),
              lines.end());
    EXPECT_EQ(ExpressionStackDepth_mibo("A+B+C+D+E", 0x9001), 5);
}

TEST_F(MiboExprTest, CountsStackDepths) {
    const std::pair<const char*, int> rows[] = {
        {"A", 1},          {"5", 1},        {"A+B", 2},          {"5+A", 1},
        {"A+5", 2},        {"A^B", 4},      {"A+B+C", 5},        {"(A+B)*(C+D)", 6},
        {"TABLE[I+J]", 3}, {"TABLE[2]", 1}, {"DATA[3][I+J]", 3}, {"DATA[3][1]", 1}};
    for (const auto& [text, depth] : rows)
        EXPECT_EQ(ExpressionStackDepth_mibo(text, 0x9001), depth) << text;
    EXPECT_EQ(ExpressionDataType_mibo("A+1", 0x9001), 3);
    EXPECT_TRUE(out.empty());
}

// The most registers the code holds: a constant left operand is loaded, an
// immediate right one is not; the count above stays the in-place rule's.
TEST_F(MiboExprTest, CountsTheRegistersTheCodeHolds) {
    const std::pair<const char*, int> rows[] = {
        {"5+A", 2},   {"A+5", 1},   {"A*5", 2},          {"A+B+C", 3},    {"A+B+C+D+E", 4},
        {"5+A+B", 3}, {"A+5+B", 2}, {"TABLE[1+I]", 2},   {"TABLE[2]", 1}, {"(1+A)*(1+B)", 2},
        {"A^B", 4},   {"P+1", 1},   {"T[1+T[1+I]]+A", 3}};
    for (const auto& [text, peak] : rows)
        EXPECT_EQ(ExpressionStackNeed_mibo(text, 0x9001).peak, peak) << text;
    EXPECT_TRUE(out.empty());
}

// The registers counted for a value are those its code fills on the ring:
// run from a ring of four marked words, the code keeps the marks below the
// most it held. A frame array's element at a computed index takes one more
// than a global array's, its base added from the stack pointer; so does a
// BYREF array's, its base read from its slot.
class MiboRingPeak : public MiboExprTest {
protected:
    void Fresh() {
        Restart(0);
        RegisterBuiltinFunctions_mibo(0x9001);
        g_VariableMap_mibo["LT"] = "@ISA@2@LT";
        g_VariableMap_mibo["PA"] = "@IRA@2@PA";
    }
    // After a value of peak p the top holds it and the 4 - p marks below stay.
    int PeakOnTheRing(const std::string& text) {
        Fresh();
        const std::vector<std::string> code = Compile(text);
        parked = std::any_of(code.begin(), code.end(), [](const std::string& line) {
            return line.find("@@Temp") != std::string::npos;
        });
        RingMachine_mibo machine;
        const std::array<int32_t, 4> marks = {0x5A5A0001, 0x5A5A0002, 0x5A5A0003, 0x5A5A0004};
        machine.r = marks;
        machine.stackPointer = 0x400;
        std::string error;
        EXPECT_TRUE(machine.Run(code, error)) << text << ": " << error;
        int kept = 0;
        while (kept < 3 && machine.r[static_cast<size_t>(kept + 1)] == marks[static_cast<size_t>(kept)])
            ++kept;
        return 4 - kept;
    }
    // Whether the last code run parked a part in a temporary.
    bool parked = false;
    int Counted(const std::string& text) {
        Fresh();
        return ExpressionStackNeed_mibo(text, 0x9001).peak;
    }
};

TEST_F(MiboRingPeak, TheRegistersCountedAreThoseTheCodeFills) {
    const std::pair<const char*, int> rows[] = {
        {"LT[2]", 1},
        {"LT[I]", 2},
        {"LT[I+J]", 2},
        {"TABLE[I]", 1},
        {"PA[2]", 1},
        {"PA[I]", 2},
        {"A+LT[I]", 2},
        {"LT[I]+A", 3},
        {"LT[I]*LT[J]", 3},
        {"LT[I]/3", 3},
        {"LT[LT[LT[I]]]", 2},
        {"LT[I+J+LOCAL]", 3},
        {"PA[LT[I]]", 2},
        {"LT[I]+B+C+D+E", 4},
        {"A+B+C+D+LT[I]", 4},
        {"NOT(LT[I])", 2},
        {"SHIFT_LEFT(A,LT[I])", 2},
        {"SHIFT_LEFT(LT[I],A)", 3},
        {"GLOBAL_ADR_POINTER(LT[I])", 2},
        {"GLOBAL_ADR_POINTER(LT[2])", 1},
        {"GLOBAL_ADR_POINTER(TABLE[I])", 1},
        {"A+GLOBAL_ADR_POINTER(PA[I+J])", 2},
    };
    for (const auto& [text, peak] : rows) {
        EXPECT_EQ(Counted(text), peak) << text;
        EXPECT_EQ(PeakOnTheRing(text), peak) << text;
    }
}

// Random values over globals, frame and BYREF cells and elements, built-in
// calls and every operator. Where the code parks nothing (a parked part is
// computed first, while nothing is held) it fills the registers counted:
// never more (the ring would be overrun where the count says it fits) and
// never fewer (a park where none is needed).
TEST_F(MiboRingPeak, RandomValuesFillWhatIsCounted) {
    std::mt19937 rng(9302);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    std::function<std::string(int)> value = [&](int depth) -> std::string {
        static const char* const leaves[] = {"A", "B", "I", "LOCAL", "P", "7", "70000"};
        static const char* const arrays[] = {"LT", "PA", "TABLE"};
        if (depth == 0 || pick(4) == 0) {
            if (pick(2)) return leaves[pick(7)];
            return std::string(arrays[pick(3)]) + "[" + (pick(3) ? value(depth > 0 ? depth - 1 : 0) : "2") +
                   "]";
        }
        switch (pick(7)) {
        case 0:
            return std::string(pick(2) ? "NOT(" : "ABSI(") + value(depth - 1) + ")";
        case 6:
            return std::string("GLOBAL_ADR_POINTER(") + arrays[pick(3)] + "[" + value(depth - 1) + "])";
        case 1:
            return "SHIFT_LEFT(" + value(depth - 1) + "," + value(depth - 1) + ")";
        case 2:
            return "(" + value(depth - 1) + ")";
        default: {
            static const char kOps[] = "+-*&|%";
            std::string text = value(depth - 1);
            for (int k = 0, n = 1 + pick(3); k < n; ++k)
                text += std::string(1, kOps[pick(6)]) + value(depth - 1);
            return text;
        }
        }
    };
    const int rounds = tarvo_test::TestRounds(400);
    int measured = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::string text = value(1 + round % 3);
        const int counted = Counted(text);
        const int filled = PeakOnTheRing(text);
        if (parked) continue;
        ++measured;
        ASSERT_EQ(filled, counted) << text;
    }
    EXPECT_GT(measured, rounds / 3);
}

TEST_F(MiboExprTest, RejectsBadExpressionsWithTheirNumbers) {
    const std::pair<const char*, int> rows[] = {
        {"1,5", 49},     {"A)", 39},    {"(A", 11},   {"2^31", 99},    {"", 8},
        {"*A", 8},       {"X*-", 8},    {"X*", 8},    {"X/0", 99},     {"X/(1-1)", 99},
        {"5/0", 99},     {"Q", 10},     {"A[1]", 73}, {"TABLE", 12},   {"TABLE[1+2", 8},
        {"(-3)^21", 99}, {"2E-X*3", 8}, {"A(1)", 8},  {"DATA[3]", 12}, {"DATA[3][]", 8}};
    for (const auto& [text, number] : rows) {
        EXPECT_EQ(ErrorOf([&, text = text] { Compile(text); }), number) << text;
        EXPECT_EQ(ErrorOf([&, text = text] { ExpressionStackDepth_mibo(text, 0x9001); }), number) << text;
    }
}

TEST_F(MiboExprTest, WarnsOnceForAMinusAfterADivision) {
    for (const int english : {1, 0}) {
        Restart(0);
        g_FrontState_mibo.languageEnglish = english;
        CDiagnostics collector;
        SetMainFrame(&collector);
        const std::vector<std::string> lines = Compile("A/-B/-C");
        SetMainFrame(nullptr);
        ASSERT_EQ(collector.Messages().size(), 1u);
        EXPECT_EQ(collector.Messages()[0].text.find(
                      english ? "The operator \"-\" is directly following after the \"/\"."
                              : "Die Operatoren \"/\" und \"-\""),
                  0u);
    }
    g_CoreBuildState.languageEnglish = 1;
}

// Evaluation with the language's semantics: left to right, 32-bit wrap,
// division toward zero.
struct Evaluator {
    std::map<std::string, int32_t> values;
};

// A random expression and its value.
struct Generated {
    std::string text;
    int32_t value;
};

Generated Random(std::mt19937& rng, const std::map<std::string, int32_t>& vars, int depth) {
    std::uniform_int_distribution<int> pick(0, 9);
    if (depth == 0 || pick(rng) < 3) {
        if (pick(rng) < 3) {
            const int32_t c = std::uniform_int_distribution<int32_t>(0, 300)(rng);
            return {std::to_string(c), c};
        }
        auto it = vars.begin();
        std::advance(it, std::uniform_int_distribution<int>(0, static_cast<int>(vars.size()) - 1)(rng));
        return {it->first, it->second};
    }
    // A same-level chain, so left-to-right order matters.
    static const char kAdd[] = "+-&|%";
    const int length = std::uniform_int_distribution<int>(1, 5)(rng);
    Generated g = Random(rng, vars, depth - 1);
    for (int k = 0; k < length; ++k) {
        Generated r = Random(rng, vars, depth - 1);
        // A compound operand keeps its own grouping.
        if (r.text.find_first_of("+-*/&|%") != std::string::npos || pick(rng) < 3)
            r = {"(" + r.text + ")", r.value};
        if (pick(rng) < 2) {
            Generated f = Random(rng, vars, 0);
            const char op = pick(rng) < 7 ? '*' : '/';
            if (op == '/' && (f.value == 0 || f.value == -1)) f = {"7", 7};
            r = {r.text + std::string(1, op) + f.text, ApplyOperator_mibo(op, r.value, f.value)};
        }
        const char op = kAdd[std::uniform_int_distribution<int>(0, 4)(rng)];
        g = {g.text + op + r.text, ApplyOperator_mibo(op, g.value, r.value)};
    }
    return g;
}

// Runs the compiled text with A=3, B=2, C=-7, D=INT32_MIN, E=INT32_MAX,
// I=1, J=2, X=5, Y=100 and TABLE[k]=10k; the value left on top.
TEST_F(MiboExprTest, PowersGroupsAndElementsComputeOnTheRing) {
    const std::pair<const char*, int32_t> rows[] = {
        {"A^2^3", 729},
        {"Y/X^2", 4},
        {"X^6", 15625},
        {"A^B", 9},
        {"2^3^2", 64},
        {"A*B+C", -1},
        {"(A+B)*C", -35},
        {"A+B+C+D", INT32_MAX - 1},
        {"A-(2)+3", 4},
        {"A-(1+1)+3", 4},
        {"A&255|16", 19},
        {"E+1", INT32_MIN},
        {"D-1", INT32_MAX},
        {"C/B", -3},
        {"TABLE[I+J]+X", 35},
        {"TABLE[2]*TABLE[I]", 200},
        {"A+B+C+D+E+X+Y", 102},
        {"-(A+B)", -5},
        {"A/-B", -6},
        {"X*-5", -25},
        {"((A))", 3},
        {"0-D", INT32_MIN},
        {"A%B|I", 1},
        // Elements built over held values: computed first where the ring has no room.
        {"A+B+C+TABLE[I+J]+E", INT32_MIN + 27},
        {"TABLE[J^I]+X", 25},
        {"X+TABLE[J^I]", 25},
        {"A-B-C-TABLE[I+J]-TABLE[J]-X", -47},
        {"TABLE[J^I]*TABLE[I+J]", 600},
    };
    for (const auto& [text, value] : rows) {
        for (int level = 0; level <= 2; ++level) {
            Restart(level);
            Compile(text);
            RingMachine_mibo machine;
            const std::pair<const char*, int32_t> vars[] = {{"A", 3},         {"B", 2},         {"C", -7},
                                                            {"D", INT32_MIN}, {"E", INT32_MAX}, {"I", 1},
                                                            {"J", 2},         {"X", 5},         {"Y", 100}};
            for (const auto& [name, v] : vars)
                machine.Store(std::string("@IGN@2@") + name, v);
            for (int k = 0; k < 4; ++k) {
                machine.memory[machine.AddressOf("@IGA@2@TABLE") + k] = 10 * k;
                machine.memory[machine.AddressOf("@IGA@E@EXT") + k] = 10 * k;
            }
            std::vector<std::string> lines = out;
            lines.push_back("STI @IGN@2@RESULT");
            std::string message;
            ASSERT_TRUE(machine.Run(lines, message)) << message << " in " << text;
            EXPECT_EQ(machine.Load("@IGN@2@RESULT"), value) << text << " level " << level;
        }
    }
}

TEST_F(MiboExprTest, GeneratedCodeComputesTheValueOnTheRing) {
    std::mt19937 rng(48);
    const int32_t special[] = {0, -1, INT32_MIN, INT32_MAX, 3, 17, -40000};
    for (int round = 0, rounds = tarvo_test::TestRounds(150); round < rounds; ++round) {
        std::map<std::string, int32_t> vars;
        for (const char* name : kGlobals)
            vars[name] = special[std::uniform_int_distribution<int>(0, 6)(rng)];
        const Generated g = round == 0   ? Generated{"A-(2)+3", vars["A"] - 2 + 3}
                            : round == 1 ? Generated{"A&255|16", (vars["A"] & 255) | 16}
                                         : Random(rng, vars, 3);
        for (int level = 0; level <= 2; ++level) {
            Restart(level);
            int error = 0;
            try {
                Compile(g.text);
            } catch (const CCompilerexception& e) {
                error = e.m_ErrorNumber;
            }
            ASSERT_EQ(error, 0) << g.text;
            RingMachine_mibo machine;
            for (const auto& [name, value] : vars)
                machine.Store("@IGN@2@" + name, value);
            std::string message;
            std::vector<std::string> lines = out;
            lines.push_back("STI @IGN@2@RESULT");
            ASSERT_TRUE(machine.Run(lines, message)) << message << " in " << g.text;
            EXPECT_EQ(machine.Load("@IGN@2@RESULT"), g.value) << g.text << " level " << level;
        }
    }
}

} // namespace
