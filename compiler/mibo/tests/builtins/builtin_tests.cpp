// The nine built-in functions: their code, folding, depths and errors, and
// built-in calls inside expressions, stores and conditions run on the ring.
#include "mibo/tests/expr/expr_fixture.h"
#include "mibo/tests/support/ring_machine.h"

#include "compile_error.h"
#include "mibo/builtins/builtin.h"
#include "mibo/builtins/builtins_state.h"
#include "mibo/expr/expression.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Checks built-in calls in two ways: as exact text, register counts and error numbers, and by the
// values their code leaves when a ring machine runs it. The text tests compile at level 0 and
// compare the flushed lines, while the run tests repeat a case at levels 0 to 2 and read the
// result back from the machine's memory. Again restarts the compiler and registers the functions
// anew, so it comes before compiling when a case must not inherit state from the one before. Run
// loads fixed variables, arrays and memory words first, and the expected numbers in the run tests
// rest on those values.
class MiboBuiltinTest : public ExprFixture_mibo {
protected:
    // The base fixture is set up first, then the functions are registered under the same 0x9001
    // that the compile calls below pass.
    void SetUp() override {
        ExprFixture_mibo::SetUp();
        RegisterBuiltinFunctions_mibo(0x9001);
    }
    void Again(int level) {
        Restart(level);
        RegisterBuiltinFunctions_mibo(0x9001);
    }
    // Flush hands over the emitted lines, so a caller gets the code of this one expression. A
    // compile error leaves through the call before Flush is reached, which is why the error tests
    // wrap this in ErrorOf.
    std::vector<std::string> Compile(const std::string& text) {
        CompileIntegerExpression_mibo(text, 0x9001);
        return Flush();
    }
    // A=3, B=2, C=-7, D=INT32_MIN, E=INT32_MAX, I=1, J=2, X=5, Y=100,
    // TABLE[k]=T[k]=10k, memory word k below 300 holds 1000+k.
    static void Load(RingMachine_mibo& machine) {
        // V is the value that the element store test writes; 77 differs from the multiples of ten
        // in the arrays, so a store that missed its cell shows.
        const std::pair<const char*, int32_t> vars[] = {
            {"A", 3}, {"B", 2}, {"C", -7}, {"D", INT32_MIN}, {"E", INT32_MAX},
            {"I", 1}, {"J", 2}, {"X", 5},  {"Y", 100},       {"V", 77}};
        for (const auto& [name, v] : vars)
            machine.Store(std::string("@IGN@2@") + name, v);
        for (int k = 0; k < 8; ++k) {
            machine.memory[machine.AddressOf("@IGA@2@TABLE") + k] = 10 * k;
            machine.memory[machine.AddressOf("@IGA@2@T") + k] = 10 * k;
        }
        // This runs last, so a symbol whose address fell below 300 would lose the value stored
        // above. With the fill, a PEEK result names the address it read: PEEK(105) gives 1105.
        for (int k = 0; k < 300; ++k)
            machine.memory[k] = 1000 + k;
    }
    // Runs the compiled lines; false with a message when the machine stops.
    ::testing::AssertionResult Run(RingMachine_mibo& machine, std::vector<std::string> lines) {
        Load(machine);
        std::string message;
        if (!machine.Run(lines, message)) return ::testing::AssertionFailure() << message;
        return ::testing::AssertionSuccess();
    }
};

TEST_F(MiboBuiltinTest, EmitsTheCodeOfEachBuiltin) {
    struct Row {
        const char* text;
        std::vector<std::string> lines;
    };
    // A two-argument shift loads its count first and its value above it, so SHIFT_LEFT(A,B) begins
    // with B. A constant wider than 16 bits is split into a NOP with the high half and an LDC with
    // the low one: -2 shifted right by 1 is 7FFFFFFFH, giving 07fff and 0ffff. Folding masks the
    // count to five bits as well, so SHIFT_LEFT(1,32) shifts by 0 and stays 1.
    const Row rows[] = {
        {"PEEK(100)", {"LDI 064"}},
        {"PEEK(A+1)", {"LDI @IGN@2@A", "ADD 01", "LDI"}},
        {"SHIFT_LEFT(A,3)", {"LDI @IGN@2@A", "SHL 03"}},
        {"SHIFT_LEFT(A,B)", {"LDI @IGN@2@B", "LDI @IGN@2@A", "SHL"}},
        {"SHIFT_RIGHT(A, B)", {"LDI @IGN@2@B", "LDI @IGN@2@A", "SHR"}},
        {"ABSI(A)", {"LDI @IGN@2@A", "ABS"}},
        {"NOT(A)", {"LDI @IGN@2@A", "NOT"}},
        {"IN(0FFFFH)", {"NOP 00 (HIGH) (NOP)", "IN 0ffff"}},
        {"IN(10000H)", {"NOP 01 (HIGH) (NOP)", "LDC 00", "IN"}},
        {"IN(-1)", {"LDC 0ffffffff", "IN"}},
        {"IN(A)", {"LDI @IGN@2@A", "IN"}},
        {"READTIMER()", {"LDTIMER"}},
        {"READ_TIMER()", {"LDTIMER"}},
        {"GLOBAL_ADR_POINTER(A)", {"LDC @IGN@2@A"}},
        {"GLOBAL_ADR_POINTER(TABLE[I+1])", {"LDI @IGN@2@I", "ADD 01", "ADD @IGA@2@TABLE"}},
        // Folded calls are constants.
        {"SHIFT_LEFT(1,4)", {"LDC 010"}},
        {"SHIFT_LEFT(1,32)", {"LDC 01"}},
        {"SHIFT_RIGHT(-2,1)", {"NOP 07fff (HIGH) (NOP)", "LDC 0ffff"}},
        {"NOT(0)", {"LDC 0ffffffff"}},
        {"ABSI(-5)", {"LDC 05"}},
        {"ABSI(-2147483648)", {"NOP 08000 (HIGH) (NOP)", "LDC 00"}},
        {"A+ABSI(2-7)", {"LDI @IGN@2@A", "ADD 05"}},
        {"PEEK(5)+1", {"LDI 05", "ADD 01"}},
        // IN inside itself and inside another: each call compiles its own argument.
        {"IN(IN(A))", {"LDI @IGN@2@A", "IN", "IN"}},
        {"IN(PEEK(A)+1)", {"LDI @IGN@2@A", "LDI", "ADD 01", "IN"}},
        {"PEEK(IN(5))", {"IN 05", "LDI"}},
        {"SHIFT_LEFT(IN(A),IN(B))", {"LDI @IGN@2@B", "IN", "LDI @IGN@2@A", "IN", "SHL"}},
        // A value that needs just the three registers above the count is built there, not parked.
        {"SHIFT_LEFT(NOT(1+A)+B,C)",
         {"LDI @IGN@2@C", "LDI @IGN@2@B", "LDI @IGN@2@A", "LDC 01", "ADD", "NOT", "ADD", "SHL"}},
        {"SHIFT_LEFT(B+NOT(1+A),C)",
         {"LDI @IGN@2@C", "LDI @IGN@2@A", "LDC 01", "ADD", "NOT", "LDI @IGN@2@B", "ADD", "SHL"}},
    };
    for (const Row& row : rows) {
        // The expected text is that of level 0, compiled from a fresh state for each row.
        Again(0);
        EXPECT_EQ(Compile(row.text), row.lines) << row.text;
    }
}

TEST_F(MiboBuiltinTest, CountsTheRegistersACallNeeds) {
    const std::pair<const char*, int> rows[] = {
        {"READTIMER()", 1},
        {"PEEK(5)", 1},
        {"PEEK(A+B)", 2},
        {"ABSI(A)", 1},
        {"SHIFT_LEFT(A,3)", 1},
        {"SHIFT_LEFT(A,B)", 2},
        // The value is built above the count.
        {"SHIFT_LEFT(A+B,C)", 3},
        {"IN(A^B)", 4},
        // A deep call held in a temporary counts as one load (plus its own count).
        {"ABSI(A+B+C)+1", 7},
        {"GLOBAL_ADR_POINTER(A)", 1},
    };
    for (const auto& [text, depth] : rows) {
        Again(0);
        EXPECT_EQ(ExpressionStackDepth_mibo(text, 0x9001), depth) << text;
        // Asking for the depth must emit nothing, or a caller that measures an expression before
        // compiling it would get stray code.
        EXPECT_TRUE(out.empty()) << text;
    }
}

// The most registers a call's code holds where it stands: its constant-first
// argument is loaded, the left operand goes above the right one, and the
// value is built above the count.
TEST_F(MiboBuiltinTest, CountsTheRegistersACallsCodeHolds) {
    // Operand order changes the peak. NOT(1+A)+B loads B, then A, then the constant 1, and holds
    // three registers; B+NOT(1+A) finishes the NOT in two and loads B into the one freed by the
    // ADD. Under a shift count each grows by one, so SHIFT_LEFT(NOT(1+A)+B,C) reaches four, as
    // many as the ring has.
    const std::pair<const char*, int> rows[] = {{"NOT(1+A)", 2},
                                                {"NOT(A+1)", 1},
                                                {"SHIFT_LEFT(0+A,B)", 3},
                                                {"SHIFT_LEFT(A,1+B)", 2},
                                                {"SHIFT_LEFT(1+A,3)", 2},
                                                {"NOT(1+A)+B", 3},
                                                {"B+NOT(1+A)", 2},
                                                {"A+B+NOT(1+A)", 3},
                                                {"PEEK(1+A)", 2},
                                                {"ABSI(A+B+C+D)", 3},
                                                {"SHIFT_LEFT(NOT(1+A)+B,C)", 4},
                                                {"SHIFT_LEFT(A^B,C)", 4}};
    for (const auto& [text, peak] : rows) {
        Again(0);
        EXPECT_EQ(ExpressionStackNeed_mibo(text, 0x9001).peak, peak) << text;
        EXPECT_TRUE(out.empty()) << text;
    }
}

// The rows run without a restart between them, so a failed call must leave the compiler fit for
// the next one. Compiling and measuring have to report the same number for the same text.
TEST_F(MiboBuiltinTest, RejectsBadCallsWithTheirNumbers) {
    const std::pair<const char*, int> rows[] = {
        {"SHIFT_LEFT(A)", 8}, {"PEEK(5", 11},   {"PEEK(A(1)", 8}, {"PEEK()", 8},
        {"ABSI(Q)", 10},      {"NOT(1,5)", 49}, {"PEEK(A)+", 8},  {"SHIFT_LEFT(A,Q)", 10},
    };
    for (const auto& [text, number] : rows) {
        // The init-capture copies text because C++17 does not let a lambda capture a structured
        // binding directly.
        EXPECT_EQ(ErrorOf([&, text = text] { Compile(text); }), number) << text;
        EXPECT_EQ(ErrorOf([&, text = text] { ExpressionStackDepth_mibo(text, 0x9001); }), number) << text;
    }
    // An error in the second argument leaves no record behind; releasing twice is harmless.
    Cftocken_mibo* shift = g_FunctionMap_mibo.Find("SHIFT_LEFT");
    ASSERT_NE(shift, nullptr);
    ArgumentList_mibo arguments;
    EXPECT_EQ(ErrorOf([&] { shift->ParseArguments("SHIFT_LEFT(A,Q)", arguments); }), 10);
    EXPECT_TRUE(arguments.empty());
    // The list emptied by the failed parse is used again here. The first argument keeps its source
    // text with the nested call whole, so the comma is found outside the inner parentheses; the
    // second is a constant held as the text "02".
    shift->ParseArguments("SHIFT_LEFT(ABSI(A-1),2)", arguments);
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(shift->m_ArgumentText[0], "ABSI(A-1)");
    EXPECT_EQ(arguments[1]->m_IsConstant, 1);
    EXPECT_EQ(arguments[1]->m_ConstantText, "02");
    shift->ReleaseArguments(arguments);
    shift->ReleaseArguments(arguments);
    EXPECT_TRUE(arguments.empty());
    // Folding needs parsed arguments, so a released list gives error 1 instead of a value.
    EXPECT_EQ(ErrorOf([&] { shift->FoldConstant(arguments); }), 1);
    // A function of no arguments cuts nothing, with or without parentheses.
    Cftocken_mibo* timer = g_FunctionMap_mibo.Find("READTIMER");
    ASSERT_NE(timer, nullptr);
    for (const char* call : {"READTIMER", "READTIMER()"}) {
        timer->ParseArguments(call, arguments);
        EXPECT_TRUE(arguments.empty()) << call;
        EXPECT_EQ(timer->StackDepth(arguments), 1);
    }
    EXPECT_EQ(ErrorOf([&] { timer->SplitArgumentList("PEEK(1)"); }), 1);
}

// Shifts in unsigned arithmetic, since a negative value or a count outside 0 to 31 is not portable
// on a signed operand. Only the low five bits of the count matter: for -7 they are 25, so Shl(5,
// -7) is 5 << 25 = 167772160.
int32_t Shl(int32_t v, int32_t n) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) << (static_cast<uint32_t>(n) & 31u));
}
// The vacated bits are filled with zeros, not the sign: Shr(-7, 1) is 7FFFFFFCH = 2147483644.
int32_t Shr(int32_t v, int32_t n) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) >> (static_cast<uint32_t>(n) & 31u));
}

TEST_F(MiboBuiltinTest, CallsComputeTheirValueOnTheRing) {
    // These repeat the values Load gives the variables of the same letters; change both together,
    // or the expected results no longer match.
    const int32_t a = 3, b = 2, c = -7, i = 1, j = 2, x = 5, y = 100;
    const std::pair<const char*, int32_t> rows[] = {
        {"PEEK(X+Y)", 1105},
        {"ABSI(C)+A", 10},
        {"SHIFT_LEFT(A,B)*2", 24},
        {"SHIFT_RIGHT(C,I)", Shr(c, i)},
        {"PEEK(GLOBAL_ADR_POINTER(Y))", y},
        {"PEEK(GLOBAL_ADR_POINTER(TABLE[I+J]))", 30},
        // In-place calls over three held values are computed first.
        {"A+B+C+PEEK(X+Y)+E", INT32_MIN + 1102},
        {"A+B+C+ABSI(C)+J", 7},
        {"SHIFT_LEFT(A+B,C)+X+Y", Shl(a + b, c) + x + y},
        {"SHIFT_LEFT(B^C+A,A)", Shl(a, a)},
        {"SHIFT_LEFT(A+B+C+J+I,A)+X", Shl(a + b + c + j + i, a) + x},
        {"SHIFT_LEFT(NOT(1+A)+B,I)+X", Shl(~(1 + a) + b, i) + x},
        {"SHIFT_LEFT(A^B,I)", Shl(9, i)},
        {"TABLE[ABSI(A+B+C)+I]+X", 30 + x},
        {"ABSI(A+B+C)+1", 3},
        // Every built-in inside itself and inside another keeps its own arguments.
        {"ABSI(ABSI(C)-20)", 13},
        {"NOT(NOT(A))", a},
        {"SHIFT_LEFT(SHIFT_LEFT(A,1),2)", 24},
        {"SHIFT_LEFT(B,SHIFT_LEFT(A,I))", Shl(b, 6)},
        {"SHIFT_RIGHT(SHIFT_RIGHT(Y,I),SHIFT_RIGHT(J,I))", 25},
        {"PEEK(PEEK(GLOBAL_ADR_POINTER(X))+Y)", 1105},
        {"ABSI(NOT(A))", 4},
        {"NOT(ABSI(C))", ~7},
        {"SHIFT_LEFT(ABSI(C),NOT(NOT(I)))", 14},
        {"PEEK(ABSI(C)+SHIFT_LEFT(X,J))", 1027},
        {"SHIFT_LEFT(PEEK(I),ABSI(J-A))", 2002},
        {"ABSI(SHIFT_RIGHT(C,I)+A)+READTIMER()-READ_TIMER()", Shr(c, i) + a},
    };
    for (const auto& [text, value] : rows) {
        for (int level = 0; level <= 2; ++level) {
            Again(level);
            std::vector<std::string> lines;
            ASSERT_EQ(ErrorOf([&, text = text] { lines = Compile(text); }), 0) << text;
            // The compiled expression leaves its value in a register, so a store is added to make
            // it readable by name after the run.
            lines.push_back("STI @IGN@2@RESULT");
            RingMachine_mibo machine;
            // The row subtracts one timer read from the other, so replacing both by 0 leaves the
            // sum before them: 2147483644 + 3 = 2147483647, which just fits 32 bits.
            if (std::string(text).find("TIMER") != std::string::npos) {
                // The machine has no timer: the two reads stand for the same value.
                for (std::string& l : lines)
                    if (l == "LDTIMER") l = "LDC 0";
            }
            ASSERT_TRUE(Run(machine, lines)) << text;
            EXPECT_EQ(machine.Load("@IGN@2@RESULT"), value) << text << " level " << level;
        }
    }
}

TEST_F(MiboBuiltinTest, StoresAndConditionsWithCallsRunOnTheRing) {
    // T[ABSI(A+B+C)+I] = V must store V at T[3].
    for (int level = 0; level <= 2; ++level) {
        Again(level);
        // The value is compiled before the store, so it is live while the index ABSI(3+2-7)+1 = 3
        // is computed. The index code must not overwrite it, and T[3] held 30 before.
        CompileIntegerExpression_mibo("V", 0x9001);
        EmitStoreToVariable_mibo("T[ABSI(A+B+C)+I]", 0x9001, 3, 0);
        std::vector<std::string> lines = Flush();
        RingMachine_mibo machine;
        ASSERT_TRUE(Run(machine, lines));
        EXPECT_EQ(machine.memory[machine.AddressOf("@IGA@2@T") + 3], 77) << "level " << level;
    }
    // With the loaded values the rows compare 3 with 2, 3 with 3, 12 with 105, 1105 with 1105, and
    // 3 with 4. Here "#" is at least and "$" is at most, so the second and last rows hold.
    const std::pair<const char*, bool> conditions[] = {
        {"ABSI(A+B+C)+1=J", false},
        {"ABSI(A+B+C)+1#A", true},
        {"SHIFT_LEFT(A,B)>X+Y", false},
        {"PEEK(X+Y)=1105", true},
        {"NOT(NOT(A))$SHIFT_LEFT(I,J)", true},
    };
    for (const auto& [condition, holds] : conditions) {
        for (int level = 0; level <= 2; ++level) {
            Again(level);
            // Every row reads variables, so the outcome is taken from the jump at run time and
            // these two results are not consulted.
            int constant = 0, always = 0;
            CompileCondition_mibo(condition, 0x9001, 0, "L", &constant, &always);
            std::vector<std::string> lines = Flush();
            // Turns the jump into a value: code that falls through writes 0 and skips to END,
            // while a jump to L writes 1. Without the JMP the fall-through path would run on into
            // L and always report 1.
            lines.push_back("LDC 0");
            lines.push_back("STI @IGN@2@RESULT");
            lines.push_back("JMP END");
            lines.push_back("L:");
            lines.push_back("LDC 1");
            lines.push_back("STI @IGN@2@RESULT");
            lines.push_back("END:");
            RingMachine_mibo machine;
            ASSERT_TRUE(Run(machine, lines)) << condition;
            EXPECT_EQ(machine.Load("@IGN@2@RESULT"), holds ? 1 : 0) << condition << " level " << level;
        }
    }
}

} // namespace
