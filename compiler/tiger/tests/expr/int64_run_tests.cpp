// INT64 in EVENT sections run on the text machine at OPT_LEVEL 0, 1 and 2
// and both priorities, compared with what the source means: a 64-bit
// evaluation where an expression holds an INT64 (the target's type counts),
// a 32-bit one where it holds only INTEGERs. Constants of every sign and
// size, scalars, arrays and DATA on both sides of stores, compares and
// INTEGERs that a compare or an index has just read.
#include "test_rounds.h"
#include "tiger/state.h"
#include "tiger/tests/expr/event_runs.h"
#include "tiger/tests/support/text_machine.h"

#include <array>
#include <functional>
#include <random>

namespace {

using tiger_test::TigerTextMachine;

// The DATA structure's number: its base address is read from the table word
// 10022C hex plus the number.
constexpr int kData = 5;
// Far from the text machine's own symbol blocks.
constexpr uint32_t kDataBase = 0x7F000000;

const char kInt64Declarations[] =
    "DIM A AS INTEGER\nDIM B AS INTEGER\nDIM C AS INTEGER\nDIM I AS INTEGER\nDIM N AS INTEGER\n"
    "DIM H1 AS INT64\nDIM H2 AS INT64\nDIM H3 AS INT64\nDIM H4 AS INT64\n"
    "DIM HA[4] AS INT64\nGLOBAL DATA_5[20] AS INT64\n";

struct Int64State {
    std::array<int32_t, 41> par{};
    std::array<int32_t, 3> abc{}; // A, B, C
    std::array<int64_t, 4> h{}, ha{};
    std::array<int64_t, 20> data{};
};
using Value = std::function<int64_t(const Int64State&)>;
using Effect = std::function<void(Int64State&)>;

int64_t Wrap(uint64_t v) {
    return static_cast<int64_t>(v);
}
// The low word of a value, as an INTEGER holds it.
int32_t Low(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

class TigerInt64Runs : public TigerEventRuns {
protected:
    // Runs `body` every way and compares the outputs with `effects` applied
    // to each input set: DATA_5[0..19] and PAR_20..PAR_22.
    // The first difference, or "" when every output matches.
    std::string Mismatch(const std::string& body, const std::vector<Effect>& effects,
                         const std::vector<Int64State>& inputs) {
        for (int run = 0; run < 6; ++run) {
            const int level = run % 3, high = run < 3;
            const std::vector<std::string> code = EventCode(kInt64Declarations, body, level, high);
            if (::testing::Test::HasFailure()) return "no build";
            const std::string listing = Listing(code);
            TigerTextMachine m(code);
            for (const Int64State& in : inputs) {
                m.Reset();
                m.memory[0x10022C + kData] = kDataBase;
                for (int n = 1; n <= 5; ++n)
                    m.Word("@IGN@2@PAR_" + std::to_string(n)) = static_cast<uint32_t>(in.par[n]);
                Int64State want = in;
                for (const Effect& e : effects)
                    e(want);
                std::string what;
                try {
                    m.Run(200000, "MAINTENDE");
                } catch (const std::exception& e) {
                    what = e.what();
                }
                for (uint32_t k = 0; k < 20 && what.empty(); ++k) {
                    const uint64_t got =
                        uint64_t{m.memory[kDataBase + 2 * k + 1]} << 32 | m.memory[kDataBase + 2 * k];
                    if (static_cast<int64_t>(got) != want.data[k])
                        what = "DATA_5[" + std::to_string(k) + "] is " +
                               std::to_string(static_cast<int64_t>(got)) + ", not " +
                               std::to_string(want.data[k]);
                }
                for (int n = 20; n <= 22 && what.empty(); ++n) {
                    const auto got = static_cast<int32_t>(m.Word("@IGN@2@PAR_" + std::to_string(n)));
                    if (got != want.par[n])
                        what = "PAR_" + std::to_string(n) + " is " + std::to_string(got) + ", not " +
                               std::to_string(want.par[n]);
                }
                if (!what.empty()) {
                    ResetCompilerState_tiger();
                    return what + " at OPT_LEVEL " + std::to_string(level) + (high ? " high" : " low") +
                           ", PAR_1.. " + std::to_string(in.par[1]) + " " + std::to_string(in.par[2]) + " " +
                           std::to_string(in.par[3]) + " " + std::to_string(in.par[4]) + " " +
                           std::to_string(in.par[5]) + "\n" + body + listing;
                }
            }
            ResetCompilerState_tiger();
        }
        return {};
    }
    void RunEveryWay(const std::string& body, const std::vector<Effect>& effects,
                     const std::vector<Int64State>& inputs) {
        const std::string what = Mismatch(body, effects, inputs);
        if (!what.empty()) ADD_FAILURE() << what;
    }
};

// Lines that ended in error 1, each with what it leaves in DATA_5[0] (the
// INT64 results) and PAR_20 (the INTEGER ones) for PAR_1 = -7, PAR_2 = 3.
TEST_F(TigerInt64Runs, ConstantsAndOperandCountsThatWereInternalErrors) {
    const int64_t h = 0x123456789LL, g = -0x200000005LL;
    const std::string start = "H1 = 4886718345\nH2 = -8589934597\nH3 = 3\nH4 = PAR_1\nA = PAR_1\nC = PAR_2\n";
    const struct {
        const char* body;
        int64_t data;
        int32_t par;
    } cases[] = {
        {"DATA_5[0] = H1 - 1\n", h - 1, 0},
        {"H1 = H1 - 5\nDATA_5[0] = H1\n", h - 5, 0},
        {"H1 = PAR_1 - 5\nDATA_5[0] = H1\n", -12, 0},
        {"H1 = -5\nDATA_5[0] = H1\n", -5, 0},
        {"H2 = -H1\nDATA_5[0] = H2\n", -h, 0},
        {"DATA_5[0] = H2 - -H1\n", g + h, 0},
        {"DATA_5[0] = -(H1 + H2) AND -1\n", -(h + g), 0},
        {"IF (H2 > -5) THEN\nPAR_20 = 1\nELSE\nPAR_20 = 2\nENDIF\n", 0, 2},
        {"H1 = 5 + 7\nDATA_5[0] = H1\n", 12, 0},
        {"H1 = 4294967296 + 1\nDATA_5[0] = H1\n", 4294967297LL, 0},
        {"DATA_5[0] = 9223372036854775807 + 1 + H3\n", INT64_MIN + 3, 0},
        {"DATA_5[0] = -9223372036854775808 - H3 + 0FFFFFFFFFH\n",
         Wrap((uint64_t{1} << 63) - 3 + 0xFFFFFFFFFULL), 0},
        {"IF (H1 > 5000000000) THEN\nPAR_20 = 1\nELSE\nPAR_20 = 2\nENDIF\n", 0, 2},
        {"IF (4294967296 < H1) THEN\nPAR_20 = 1\nENDIF\n", 0, 1},
        {"IF (A < 5000000000) THEN\nPAR_20 = 1\nENDIF\n", 0, 1},
        {"PAR_20 = 9223372036854775807 + H3\n", 0, Low(INT64_MIN + 2)},
        {"PAR_20 = 5000000000 + H4\n", 0, Low(5000000000LL - 7)},
        // An INTEGER a compare or an index has just read, widened.
        {"IF (A >= C) THEN\nH3 = C\nELSE\nH3 = A\nENDIF\nDATA_5[0] = H3\n", -7, 0},
        {"IF (C >= A) THEN\nH3 = C\nENDIF\nDATA_5[0] = H3\n", 3, 0},
        {"HA[(A AND 3)] = 1\nH1 = A\nDATA_5[0] = H1\n", -7, 0},
        {"HA[(C AND 3)] = 1\nDATA_5[0] = H2 + C\n", g + 3, 0},
        // Three and more operands: memory temporaries where the pairs run out.
        {"H2 = H1 + H2 + H3\nDATA_5[0] = H2\n", h + g + 3, 0},
        {"H4 = H1 + H2 + H3 + H4\nDATA_5[0] = H4\n", h + g + 3 - 7, 0},
        {"DATA_5[0] = (H1 - (H2 + (H3 - (H4 + (H1 - H2))))) + H3 + H4 - H1\n",
         h - (g + (3 - (-7 + (h - g)))) + 3 - 7 - h, 0},
        {"IF (H4 < H1 - A + H4) THEN\nPAR_20 = 1\nENDIF\n", 0, 1},
        {"DATA_5[0] = (H1 OR 0FFH) XOR H2 AND H1\n", ((h | 0xFF) ^ g) & h, 0},
        // Constant compares decide by value, also an INTEGER with a FLOAT.
        {"IF (100 <= (16 + 0.0)) THEN\nPAR_20 = 1\nELSE\nPAR_20 = 2\nENDIF\n", 0, 2},
        {"IF (16 = 16.0) THEN\nPAR_20 = 1\nENDIF\n", 0, 1},
        {"IF (5000000000 > 4294967296) THEN\nPAR_20 = 1\nENDIF\n", 0, 1},
        {"IF (-1 < 0FFFFFFFFH) THEN\nPAR_20 = 1\nELSE\nPAR_20 = 2\nENDIF\n", 0, 2},
        // The memory temporary of (0 - H) holds the latest value in its registers.
        {"DATA_5[0] = 2147483647 OR H1 - -H2\nIF (2147483647 OR H1 - -H2 <= 100) THEN\nPAR_20 = 1\nENDIF\n"
         "IF ((N >= 2) | (2147483647 OR H1 - -H4 <= 100)) THEN\nPAR_20 = PAR_20 + 2\nENDIF\n",
         ((2147483647LL | h) + g), 1},
        // A compound condition whose constant part never jumps to its branch.
        {"IF (C >= A) THEN\nB = C\nENDIF\nIF ((C > A) & (0 >= 5)) THEN\nB = A\nENDIF\nPAR_20 = B\n", 0, 3},
    };
    Int64State in;
    in.par[1] = -7, in.par[2] = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const int64_t data = c.data;
        const int32_t par = c.par;
        RunEveryWay(start + c.body, {[data, par](Int64State& s) { s.data[0] = data, s.par[20] = par; }},
                    {in});
    }
}

// What the chip cannot compute is refused by a message that says so, and a
// literal no INT64 holds by the one for a value out of range.
TEST_F(TigerInt64Runs, WhatHasNoInstructionIsANumberedError) {
    const struct {
        const char* line;
        int error;
    } cases[] = {
        {"H1 = H1 * H2", 54},
        {"H1 = H1 * 2", 54},
        {"H1 = H2 / 3", 54},
        {"H1 = H2 ^ 2", 54},
        {"H1 = ABSI(H2)", 54},
        {"H1 = SHIFT_LEFT(H2, 3)", 54},
        // A group beside an INT64 computes in INT64 like the rest of its
        // line, on either side, nested, in a compare, an index or a
        // built-in's argument, whatever the target.
        {"H1 = (A * 2) AND H2", 54},
        {"A = H2 + (PAR_2 * 3)", 54},
        {"A = ((A + 1) * 3) OR H1", 54},
        {"A = (PAR_2 / 3) - H1", 54},
        {"IF ((A * 2) < H1) THEN\nN = 1\nENDIF", 54},
        {"A = HA[((A * 2) + H1) AND 3]", 54},
        {"N = NOT((A * 2) XOR H1)", 54},
        {"DATA_5[1] = FPAR_1 + H1", 54},
        {"H1 = FPAR_1", 54},
        {"A = 5000000000", 6},
        {"A = PAR_1 + 5000000000", 6},
        {"H1 = 9223372036854775809", 6},
        {"H1 = 18446744073709551616", 6},
    };
    for (const auto& c : cases)
        for (int high : {1, 0}) {
            SCOPED_TRACE(std::string(c.line) + (high ? " high" : " low"));
            EXPECT_EQ(Build(std::string(kInt64Declarations) + "INIT:\nEVENT:\n" + c.line + "\n", 1, 0, high),
                      0);
            ASSERT_EQ(messages.ErrorCount(), 1);
            EXPECT_EQ(messages.Messages()[0].errorNumber, c.error);
        }
}

// POKE writes one word: an INT64 value or address gives its low word.
TEST_F(TigerInt64Runs, PokeTakesTheLowWordOfAnInt64) {
    const std::string body = "H1 = 4294967303\nH2 = PAR_4 + 4294967296\nPOKE PAR_5, H1 - 1\nPOKE H2, H1\n";
    for (int run = 0; run < 6; ++run) {
        const int level = run % 3, high = run < 3;
        TigerTextMachine m(EventCode(kInt64Declarations, body, level, high));
        m.Reset();
        m.Word("@IGN@2@PAR_5") = m.Address("@IGN@2@PAR_20");
        m.Word("@IGN@2@PAR_4") = m.Address("@IGN@2@PAR_21");
        m.Run(100000, "MAINTENDE");
        EXPECT_EQ(m.Word("@IGN@2@PAR_20"), 6u) << level << high;
        EXPECT_EQ(m.Word("@IGN@2@PAR_21"), 7u) << level << high;
        ResetCompilerState_tiger();
    }
}

// An INT64 library function in INTEGER and INT64 expressions: the INTEGER
// store keeps the low word of the result register, an INTEGER result widens.
TEST_F(TigerInt64Runs, LibraryResultsCrossBetweenIntegerAndInt64) {
    ASSERT_TRUE(port::WriteFileBytes(
        dir / "MYLIB.LIB",
        LibraryBytes("MYLIB", "LIB_FUNCTION LH(BYVAL X AS INT64, BYVAL Y AS INT64) AS INT64\n"
                              "  LH = X - Y\nLIB_ENDFUNCTION\n"
                              "LIB_FUNCTION LI(BYVAL X AS INTEGER) AS INTEGER\n"
                              "  LI = X\nLIB_ENDFUNCTION\n")));
    context.libraryDirectory = dir.string() + "/";
    for (const int high : {1, 0}) {
        const std::string result = high ? "YR29:28" : "YR15:14";
        ASSERT_EQ(Build(std::string("IMPORT MYLIB.LIB\n") + kInt64Declarations +
                            "INIT:\nEVENT:\nB = LH(H1, H2)\nH3 = LI(A) + H3\nB = LH(H1, H2) + A\n",
                        1, 0, high),
                  0);
        EXPECT_EQ(messages.ErrorCount(), 0);
        std::string code;
        for (const std::string& element : g_AsmLines_tiger)
            code += element;
        // The pair comes from the result registers; its low word goes to B's store.
        EXPECT_NE(code.find(" = " + result + ";;\n"), std::string::npos) << code;
        EXPECT_NE(code.find("[J29 + @ILN@2B] = "), std::string::npos) << code;
        EXPECT_NE(code.find(" = ASHIFT "), std::string::npos) << code;
    }
}

// A random expression: its text, its value in 64 bits (an INTEGER operand
// with its sign) and what it holds.
struct Expr {
    std::string text;
    Value value;
    bool int64Operand = false, wideConstant = false;
};

class TigerInt64RandomRuns : public TigerInt64Runs {
protected:
    std::mt19937 random{83};
    uint32_t Pick(uint32_t n) { return random() % n; }

    // An index of HA or DATA_5 (0..3): a constant or an INTEGER's low bits.
    std::pair<std::string, std::function<int(const Int64State&)>> Index() {
        switch (Pick(4)) {
        case 0: {
            const int k = static_cast<int>(Pick(4));
            return {std::to_string(k), [k](const Int64State&) { return k; }};
        }
        case 1:
            return {"PAR_3 AND 3", [](const Int64State& s) { return s.par[3] & 3; }};
        default: {
            const int v = static_cast<int>(Pick(3));
            return {std::string("(") + "ABC"[v] + " AND 3)",
                    [v](const Int64State& s) { return s.abc[v] & 3; }};
        }
        }
    }
    Expr Constant(bool int64Target) {
        struct Literal {
            const char* text;
            int64_t value;
            bool int64Only;
        };
        static const Literal literals[] = {
            {"0", 0, false},
            {"1", 1, false},
            {"5", 5, false},
            {"100", 100, false},
            {"0FFH", 255, false},
            {"65535", 65535, false},
            {"2147483647", INT32_MAX, false},
            {"-1", -1, false},
            {"-5", -5, false},
            {"-2147483648", INT32_MIN, false},
            {"4294967295", 4294967295LL, false},
            {"4294967296", 4294967296LL, false},
            {"5000000000", 5000000000LL, false},
            {"-5000000000", -5000000000LL, false},
            {"9223372036854775807", INT64_MAX, false},
            {"-9223372036854775807", -INT64_MAX, false},
            {"2147483648", 2147483648LL, true},
            {"0FFFFFFFFFH", 0xFFFFFFFFFLL, true},
            {"-9223372036854775808", INT64_MIN, true},
        };
        const Literal* l = nullptr;
        do
            l = &literals[Pick(std::size(literals))];
        while (l->int64Only && !int64Target);
        const int64_t v = l->value;
        Expr e{l->text, [v](const Int64State&) { return v; }};
        e.wideConstant = v < INT32_MIN || v > INT32_MAX;
        return e;
    }
    Expr Term(bool int64Target) {
        switch (Pick(9)) {
        case 0:
        case 1: {
            const int k = static_cast<int>(Pick(4));
            Expr e{"H" + std::to_string(k + 1), [k](const Int64State& s) { return s.h[k]; }};
            e.int64Operand = true;
            return e;
        }
        case 2: {
            auto [text, at] = Index();
            Expr e{"HA[" + text + "]", [at = at](const Int64State& s) { return s.ha[at(s)]; }};
            e.int64Operand = true;
            return e;
        }
        case 3: {
            auto [text, at] = Index();
            Expr e{"DATA_5[" + text + "]", [at = at](const Int64State& s) { return s.data[at(s)]; }};
            e.int64Operand = true;
            return e;
        }
        case 4: {
            const int n = 1 + static_cast<int>(Pick(5));
            return {"PAR_" + std::to_string(n), [n](const Int64State& s) { return int64_t{s.par[n]}; }};
        }
        case 5: {
            const int v = static_cast<int>(Pick(3));
            return {std::string(1, "ABC"[v]), [v](const Int64State& s) { return int64_t{s.abc[v]}; }};
        }
        default:
            return Constant(int64Target);
        }
    }
    // Two to five operands of +, -, AND, OR and XOR, which bind alike and
    // run from left to right; a term may be negated or a group.
    Expr Expression(bool int64Target, int depth = 0) {
        const int count = 1 + static_cast<int>(Pick(depth ? 3 : 5));
        Expr e;
        for (int i = 0; i < count; ++i) {
            Expr t = depth < 1 && Pick(6) == 0 ? Expression(int64Target, depth + 1) : Term(int64Target);
            if (depth < 2 && t.text.find(' ') != std::string::npos) t.text = "(" + t.text + ")";
            if (Pick(6) == 0 && t.text[0] != '-') {
                const Value v = t.value;
                t.text = "-" + t.text;
                t.value = [v](const Int64State& s) { return Wrap(0 - static_cast<uint64_t>(v(s))); };
            }
            if (i == 0) {
                e = t;
                continue;
            }
            static const char* const ops[] = {" + ", " - ", " AND ", " OR ", " XOR "};
            const int op = static_cast<int>(Pick(5));
            const Value l = e.value, r = t.value;
            e.text += ops[op] + t.text;
            e.int64Operand = e.int64Operand || t.int64Operand;
            e.wideConstant = e.wideConstant || t.wideConstant;
            e.value = [l, r, op](const Int64State& s) {
                const uint64_t a = static_cast<uint64_t>(l(s)), b = static_cast<uint64_t>(r(s));
                return Wrap(op == 0 ? a + b : op == 1 ? a - b : op == 2 ? a & b : op == 3 ? a | b : a ^ b);
            };
        }
        return e;
    }
    // An expression an INTEGER target may take: no wide constant unless an
    // INT64 makes the expression INT64.
    Expr IntegerExpression() {
        for (;;) {
            Expr e = Expression(false);
            if (!e.wideConstant || e.int64Operand) return e;
        }
    }

    std::pair<std::string, Effect> Assignment() {
        switch (Pick(5)) {
        case 0:
        case 1: {
            const int k = static_cast<int>(Pick(4));
            const Expr e = Expression(true);
            return {"H" + std::to_string(k + 1) + " = " + e.text,
                    [k, v = e.value](Int64State& s) { s.h[k] = v(s); }};
        }
        case 2: {
            auto [text, at] = Index();
            const Expr e = Expression(true);
            const bool data = Pick(2);
            return {
                (data ? "DATA_5[" : "HA[") + text + "] = " + e.text,
                [data, at = at, v = e.value](Int64State& s) { (data ? s.data[at(s)] : s.ha[at(s)]) = v(s); }};
        }
        case 3: {
            const int v = static_cast<int>(Pick(3));
            const Expr e = IntegerExpression();
            return {std::string(1, "ABC"[v]) + " = " + e.text,
                    [v, x = e.value](Int64State& s) { s.abc[v] = Low(x(s)); }};
        }
        default: {
            const int k = static_cast<int>(Pick(4));
            const bool inc = Pick(2);
            return {std::string(inc ? "INC" : "DEC") + " H" + std::to_string(k + 1), [k, inc](Int64State& s) {
                        s.h[k] = Wrap(static_cast<uint64_t>(s.h[k]) + (inc ? 1 : ~uint64_t{0}));
                    }};
        }
        }
    }
    // A compare of two sides, in 64 bits where either holds an INT64;
    // `first` stands for the left side when given.
    std::pair<std::string, std::function<bool(const Int64State&)>> Compare(const Expr* first = nullptr) {
        const Expr l = first ? *first : Expression(false, 1), r = Expression(false, 1);
        const bool wide = l.int64Operand || l.wideConstant || r.int64Operand || r.wideConstant;
        static const char* const ops[] = {"=", "<>", "<", ">", "<=", ">="};
        const int op = static_cast<int>(Pick(6));
        return {l.text + " " + ops[op] + " " + r.text,
                [wide, op, lv = l.value, rv = r.value](const Int64State& s) {
                    int64_t a = lv(s), b = rv(s);
                    if (!wide) a = Low(a), b = Low(b);
                    return op == 0   ? a == b
                           : op == 1 ? a != b
                           : op == 2 ? a < b
                           : op == 3 ? a > b
                           : op == 4 ? a <= b
                                     : a >= b;
                }};
    }
    std::pair<std::string, Effect> Statement() {
        const uint32_t kind = Pick(8);
        if (kind < 5) return Assignment();
        if (kind == 5) {
            // A loop of one or two passes whose end a compare may decide.
            const auto [test, holds] = Compare();
            const auto body = Assignment();
            return {"N = 0\nDO\n" + body.first + "\nINC N\nUNTIL ((N >= 2) | (" + test + "))",
                    [test = holds, run = body.second](Int64State& s) {
                        for (int i = 0;;) {
                            run(s);
                            if (++i >= 2 || test(s)) break;
                        }
                    }};
        }
        auto then = Assignment();
        std::pair<std::string, std::function<bool(const Int64State&)>> condition;
        if (Pick(2)) {
            // The body stores an INTEGER the compare has just read.
            const int k = static_cast<int>(Pick(4)), v = static_cast<int>(Pick(3));
            then = {"H" + std::to_string(k + 1) + " = " + "ABC"[v],
                    [k, v](Int64State& s) { s.h[k] = s.abc[v]; }};
            const Expr read{std::string(1, "ABC"[v]), [v](const Int64State& s) { return int64_t{s.abc[v]}; }};
            condition = Compare(&read);
        } else {
            condition = Compare();
        }
        if (kind == 7) {
            // Two compares joined by & or |.
            const auto [text, second] = Compare();
            const bool both = Pick(2);
            condition = {"(" + condition.first + ") " + (both ? "&" : "|") + " (" + text + ")",
                         [both, one = condition.second, two = second](const Int64State& s) {
                             return both ? one(s) && two(s) : one(s) || two(s);
                         }};
        }
        const auto other = Assignment();
        const bool withElse = Pick(2);
        return {"IF (" + condition.first + ") THEN\n" + then.first + "\n" +
                    (withElse ? "ELSE\n" + other.first + "\n" : std::string()) + "ENDIF",
                [withElse, holds = condition.second, yes = then.second, no = other.second](Int64State& s) {
                    if (holds(s))
                        yes(s);
                    else if (withElse)
                        no(s);
                }};
    }
};

TEST_F(TigerInt64RandomRuns, RandomSectionsComputeWhatTheSourceSays) {
    // Every variable is set first, some beyond 32 bits; the outputs are read last.
    const std::pair<std::string, Effect> first = {
        "A = PAR_1\nB = PAR_2\nC = PAR_4\nH1 = PAR_1\nH2 = PAR_2 - 5000000000\nH3 = 4294967296 + PAR_4\n"
        "H4 = -1\nHA[0] = 7\nHA[1] = H2\nHA[2] = -H3\nHA[3] = 0\n"
        "DATA_5[0] = 1\nDATA_5[1] = H2 + H2\nDATA_5[2] = PAR_5\nDATA_5[3] = -4294967296",
        [](Int64State& s) {
            s.abc = {s.par[1], s.par[2], s.par[4]};
            s.h = {s.par[1], s.par[2] - 5000000000LL, 4294967296LL + s.par[4], -1};
            s.ha = {7, s.h[1], -s.h[2], 0};
            s.data[0] = 1, s.data[1] = s.h[1] * 2, s.data[2] = s.par[5], s.data[3] = -4294967296LL;
        }};
    std::string outputs;
    for (int k = 0; k < 4; ++k)
        outputs += "DATA_5[" + std::to_string(8 + k) + "] = H" + std::to_string(k + 1) + "\nDATA_5[" +
                   std::to_string(12 + k) + "] = HA[" + std::to_string(k) + "]\n";
    const std::pair<std::string, Effect> last = {
        outputs + "PAR_20 = A\nPAR_21 = B\nPAR_22 = C", [](Int64State& s) {
            for (int k = 0; k < 4; ++k)
                s.data[8 + k] = s.h[k], s.data[12 + k] = s.ha[k];
            s.par[20] = s.abc[0], s.par[21] = s.abc[1], s.par[22] = s.abc[2];
        }};
    const auto program = [&](const std::vector<std::pair<std::string, Effect>>& statements,
                             const std::vector<Int64State>& inputs) {
        std::string body = first.first + "\n";
        std::vector<Effect> effects = {first.second};
        for (const auto& [text, effect] : statements)
            body += text + "\n", effects.push_back(effect);
        body += last.first + "\n";
        effects.push_back(last.second);
        return Mismatch(body, effects, inputs);
    };
    for (int n = 0, programs = tarvo_test::TestRounds(30); n < programs; ++n) {
        std::vector<std::pair<std::string, Effect>> statements;
        for (int k = 0; k < 12; ++k) {
            auto [text, effect] = Statement();
            if (Pick(8) == 0) {
                // Twice through a loop: what the cache keeps over its jump.
                text = "FOR I = 1 TO 2\n" + text + "\nNEXT I";
                const Effect once = effect;
                effect = [once](Int64State& s) { once(s), once(s); };
            }
            statements.push_back({text, effect});
        }
        std::vector<Int64State> inputs(3);
        for (size_t i = 0; i < inputs.size(); ++i) {
            Int64State& in = inputs[i];
            // Near the wrap, small, and anywhere.
            in.par[1] = i == 0 ? INT32_MAX - static_cast<int32_t>(Pick(16)) : static_cast<int32_t>(random());
            in.par[2] = i == 0 ? INT32_MIN : static_cast<int32_t>(Pick(200)) - 100;
            in.par[3] = static_cast<int32_t>(random());
            in.par[4] = i == 1 ? -1 : static_cast<int32_t>(random());
            in.par[5] = static_cast<int32_t>(Pick(2000)) - 1000;
        }
        std::string what = program(statements, inputs);
        if (what.empty()) continue;
        // The statements the difference needs: each left out while it stays.
        for (size_t k = statements.size(); k-- > 0;) {
            auto fewer = statements;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(k));
            const std::string still = program(fewer, inputs);
            if (!still.empty() && still != "no build") statements = fewer, what = still;
        }
        FAIL() << what;
    }
}

} // namespace
