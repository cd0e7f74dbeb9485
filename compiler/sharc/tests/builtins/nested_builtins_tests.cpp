// A built-in called inside its own argument, or inside another built-in: the
// outer call keeps its own arguments while the inner one compiles on the
// same prototype.
#include "sharc/tests/expr/expr_fixture.h"
#include "sharc/tests/support/sharc_text_machine.h"

#include "sharc/chip/chip_tables.h"
#include "sharc/expr/expression.h"
#include "sharc/front/front.h"

#include <gtest/gtest.h>

namespace {

size_t Occurrences(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

class NestedBuiltins : public ::testing::Test {
protected:
    void SetUp() override { Prepare(); }
    void TearDown() override { ReleaseKeywordRegistries_adsp(); }
    void Prepare() {
        ReleaseKeywordRegistries_adsp();
        ResetExpressionGlobals();
        RegisterStatementKeywords_adsp(21062);
        g_VariableMap["A"] = "@IGN@LD@A";
        g_VariableMap["F"] = "@KGN@LD@F";
        g_VariableMap["D"] = "@DGN@LD@D";
    }
    enum Type { Integer, Float, Double };
    // What the integer expression computes on the text machine, with A = 7.
    void ExpectValue(const std::string& expression, int32_t value);
    std::string Compile(const std::string& expression, Type type) {
        Prepare();
        if (type == Integer) return CompileIntegerExpression_adsp(expression, "R2", 21062);
        if (type == Float) return CompileFloatExpression_adsp(expression, "F2", 21062);
        return CompileDoubleExpression_adsp(expression, "I2", 21062);
    }
};

// Every call leaves its own mark in the text: the outer one as well as the inner one.
TEST_F(NestedBuiltins, EveryCallIsCompiled) {
    struct Case {
        const char* expression;
        Type type;
        const char* mark;
        size_t count;
    } cases[] = {
        {"NOT(NOT(A))", Integer, "NOT R", 2},
        {"NOT(A+NOT(A))", Integer, "NOT R", 2},
        {"SHIFT_LEFT(SHIFT_LEFT(A,1),2)", Integer, "LSHIFT", 2},
        {"SHIFT_RIGHT(SHIFT_RIGHT(A,1),2)", Integer, "LSHIFT", 2},
        {"ABSI(ABSI(A)-20)", Integer, "ABS R", 2},
        {"PEEK(PEEK(A))", Integer, "DM( 0 , I", 2},
        {"PEEKFAST(PEEKFAST(A))", Integer, "DM( 0 , I", 2},
        {"PEEK_OFFSET_INT(PEEK_OFFSET_INT(A,1),2)", Integer, "DM( 0", 2},
        {"FIFO_FULL(FIFO_FULL(A))", Integer, "MAX(", 2},
        {"FIFO_EMPTY(FIFO_EMPTY(A))", Integer, "MAX(", 2},
        {"CO4_READ(CO4_READ(A))", Integer, "DM( 204000F0 ) =", 2},
        {"VR6_READ(VR6_READ(A))", Integer, "BSET", 2},
        {"VR6_READLATCH(VR6_READLATCH(A))", Integer, "OR LSHIFT", 2},
        {"ADC(ADC(A))", Integer, "DM( 20400030)", 2},
        {"ADC12(ADC12(A))", Integer, "MZ_WAR_DA", 2},
        {"ADCX(ADCX(A))", Integer, "MZ_WAR_DA", 2},
        {"ADCY(ADCY(A))", Integer, "MZ_WAR_DA", 2},
        {"DAC(DAC(A,1),2)", Integer, "DM( 0,I0 ) =", 2},
        {"DACX(DACX(A,1),2)", Integer, "DM( 0,I0 ) =", 2},
        {"DACY(DACY(A,1),2)", Integer, "DM( 0,I0 ) =", 2},
        {"CAST_FLOATTOLONG(CAST_FLOATTOLONG(F))", Integer, "RND", 2},
        {"CAST_LONGTOFLOAT(CAST_LONGTOFLOAT(A))", Float, "TRUNC", 1}, // the inner float, made integer
        {"PEEK_OFFSET_FLOAT(PEEK_OFFSET_FLOAT(A,1),2)", Float, "DM( 0", 2},
        {"ABS(ABS(F))", Float, "ABS F", 2},
        {"ABSF(F+ABSF(F))", Float, "ABS F", 2},
        {"ABSD(ABSD(D))", Double, "BCLR", 2},
        {"SIN(SIN(F))", Float, "JUMP @CALL_ADDRESS@", 2},
        {"COS(COS(F))", Float, "JUMP @CALL_ADDRESS@", 2},
        {"TAN(TAN(F))", Float, "JUMP @CALL_ADDRESS@", 2},
        {"EXP(EXP(F))", Float, "JUMP @CALL_ADDRESS@", 2},
        {"LN(LN(F))", Float, "JUMP @CALL_ADDRESS@", 2},
        {"LOG(LOG(F))", Float, "JUMP @CALL_ADDRESS@", 2},
        {"ARCSIN(ARCSIN(F))", Float, "JUMP @CALL_ADDRESS@", 2},
        {"ARCCOS(ARCCOS(F))", Float, "JUMP @CALL_ADDRESS@", 2},
        {"ARCTAN(ARCTAN(F))", Float, "JUMP @CALL_ADDRESS@", 2},
        {"SQRT(SQRT(F))", Float, "JUMP @CALL_ADDRESS@", 2},
        // inside another built-in, which sits inside the first one's argument
        {"NOT(SHIFT_LEFT(NOT(A),1))", Integer, "NOT R", 2},
        {"ABSI(NOT(ABSI(A)))", Integer, "ABS R", 2},
        {"SHIFT_LEFT(ABSI(SHIFT_LEFT(A,1)),3)", Integer, "LSHIFT", 2},
        {"PEEK(ABSI(PEEK(A)))", Integer, "DM( 0 , I", 2},
        {"ABSF(SIN(ABSF(F)))", Float, "ABS F", 2},
        {"SQRT(ABSF(SQRT(F)))", Float, "JUMP @CALL_ADDRESS@", 2},
    };
    for (const Case& c : cases) {
        const std::string text = Compile(c.expression, c.type);
        EXPECT_EQ(Occurrences(text, c.mark), c.count) << c.expression << "\n" << text;
    }
}

void NestedBuiltins::ExpectValue(const std::string& expression, int32_t value) {
    const std::string text = Compile(expression, Integer) + "DM(@IGN@LD@Q)=R2;\n";
    SharcTextMachine m;
    std::string unknown;
    ASSERT_TRUE(m.Load({text}, unknown)) << expression << ": " << unknown;
    m.dm["@IGN@LD@A"] = 7;
    ASSERT_TRUE(m.Run());
    EXPECT_EQ(static_cast<int32_t>(m.dm["@IGN@LD@Q"]), value) << expression << "\n" << text;
}

// What the integer ones compute, run on the text machine, with A = 7.
TEST_F(NestedBuiltins, IntegerValues) {
    struct Case {
        const char* expression;
        int32_t value;
    } cases[] = {
        {"NOT(NOT(A))", 7},
        {"SHIFT_LEFT(SHIFT_LEFT(A,1),2)", 56},
        {"SHIFT_RIGHT(SHIFT_RIGHT(A*16,1),2)", 14},
        {"ABSI(ABSI(A)-20)", 13},
        {"NOT(A+NOT(A))", 0},
        {"ABSI(NOT(ABSI(A)))", 8},
        {"NOT(SHIFT_LEFT(NOT(A),1))", 15},
        {"SHIFT_LEFT(ABSI(SHIFT_LEFT(0-A,1)),ABSI(2-A))", 448},
    };
    for (const Case& c : cases)
        ExpectValue(c.expression, c.value);
}

// Deep nests compile in the time of their depth (each level compiles its
// argument once) to the text that one level more adds to the level below.
TEST_F(NestedBuiltins, DeepNestsCompileLevelByLevel) {
    auto nest = [](const std::string& open, const std::string& close, int depth) {
        std::string text = "A";
        for (int k = 0; k < depth; ++k)
            text = open + text + close;
        return text;
    };
    const struct {
        std::string expression;
        int32_t value;
    } cases[] = {
        {nest("NOT(", ")", 24), 7},
        {nest("SHIFT_LEFT(", ",1)", 8), 7 << 8}, // each level holds a register
        {nest("ABSI(", "-20)", 6), 7},           // 13, 7, 13, 7, 13, 7
    };
    for (const auto& c : cases)
        ExpectValue(c.expression, c.value);
    std::string below = Compile("A", Integer);
    for (int depth = 1; depth <= 24; ++depth) {
        const std::string level = Compile(nest("NOT(", ")", depth), Integer);
        EXPECT_EQ(level, below + "R2= NOT R2;\n") << depth;
        below = level;
    }
}

// A built-in PROBE that loads a variable and counts its compiles.
struct CountedCall : Cftocken_adsp {
    CountedCall(int type, const char* variable)
        : Cftocken_adsp("PROBE", 1, 21062, type), m_Variable(variable) {}
    std::string Generate(const std::string&, const std::string& d) override {
        ++calls;
        return d + " = DM(" + m_Variable + ");\n";
    }
    int calls = 0;
    std::string m_Variable;
};

// The innermost call of a deep nest is compiled as often at depth 32 as at
// depth 2: neither a level's constant test, nor the dry runs of the levels
// above, compile the levels below it again.
TEST_F(NestedBuiltins, InnermostCallCompilesAsOftenAtAnyDepth) {
    CountedCall probe(kTypeInteger_adsp, "@IGN@LD@A");
    const struct {
        const char *open, *close;
        int deepest; // each SHIFT level holds a register
    } nests[] = {
        {"NOT(", ")", 32},          {"ABSI(", "-20)", 6}, {"SHIFT_LEFT(", ",1)", 8},
        {"SHIFT_RIGHT(1,", ")", 8}, {"NOT(A+", ")", 12},
    };
    for (const auto& n : nests) {
        int shallow = -1;
        for (int depth = 2; depth <= n.deepest; ++depth) {
            std::string text = "PROBE(A)";
            for (int k = 0; k < depth; ++k)
                text = n.open + text + n.close;
            Prepare();
            ASSERT_TRUE(g_FunctionMap.Lend("PROBE", &probe));
            probe.calls = 0;
            CompileIntegerExpression_adsp(text, "R2", 21062);
            g_FunctionMap.Withdraw("PROBE", &probe);
            if (shallow < 0) shallow = probe.calls;
            EXPECT_EQ(probe.calls, shallow) << text;
        }
    }
}

} // namespace

namespace {

// A float built-in's constant test compiles its argument where the call
// takes it, and the call uses that code: the innermost call of a deep float
// nest is compiled as often at any depth as at depth 1.
TEST_F(NestedBuiltins, FloatNestsCompileTheirInnermostCallAsOftenAtAnyDepth) {
    CountedCall probe(kTypeFloat_adsp, "@KGN@LD@F");
    const struct {
        const char *open, *close;
        int deepest;
    } nests[] = {
        {"SIN(", ")", 12},   {"SQRT(", "+1.0)", 8},     {"ABSF(", ")", 7},
        {"COS(", "-F)", 10}, {"LN(ABSF(", ")+2.0)", 5}, {"EXP(", "*0.5)", 8},
    };
    for (const auto& n : nests) {
        int shallow = -1;
        for (int depth = 1; depth <= n.deepest; ++depth) {
            std::string text = "PROBE(F)";
            for (int k = 0; k < depth; ++k)
                text = n.open + text + n.close;
            Prepare();
            ASSERT_TRUE(g_FunctionMap.Lend("PROBE", &probe));
            probe.calls = 0;
            int error = 0;
            try {
                CompileFloatExpression_adsp(text, "F2", 21062);
            } catch (CCompilerexception& e) {
                error = e.m_ErrorNumber;
            }
            g_FunctionMap.Withdraw("PROBE", &probe);
            EXPECT_EQ(error, 0) << text;
            if (shallow < 0) shallow = probe.calls;
            EXPECT_EQ(probe.calls, shallow) << text;
        }
    }
}

} // namespace
