// Whole EVENT sections run on the text machine against what their source
// means: routine arguments as values, FLOAT comparisons with a NaN operand.
#include "tiger/tests/front/front_fixture.h"
#include "tiger/tests/support/text_machine.h"

#include "tiger/opt/optimizer.h"

#include "text_utils.h"

#include <cmath>

namespace {

using tiger_test::TigerTextMachine;

class TigerSourceMeaning : public TigerFront {
protected:
    // The EVENT section of `declarations` and `body`, built at `level`, with
    // the blocks placed behind it; it runs up to "MAINTENDE".
    std::vector<std::string> Event(const std::string& declarations, const std::string& body, int level) {
        context.request.optimize = level > 0;
        EXPECT_EQ(Build(declarations + "EVENT:\n" + body), 0) << body;
        if (level > 0) OptimizeAssembly_tiger(context, g_AsmLines_tiger, 0x6000, 1, 0, level);
        std::vector<std::string> code;
        bool in = false;
        for (const std::string& element : g_AsmLines_tiger) {
            if (Contains(element, "@FINISHPOINTER")) break;
            if (in) code.push_back(element);
            in = in || Contains(element, "MAINTERNNOT_AUSGANG_BACK:");
        }
        EXPECT_FALSE(code.empty()) << body;
        return code;
    }
    static uint32_t& Par(TigerTextMachine& m, int n) { return m.Word("@IGN@2@PAR_" + std::to_string(n)); }
};

TEST_F(TigerSourceMeaning, RoutineArgumentsAreValues) {
    const std::string routines = "SUB MULTO(X, V)\nX = X * V\nENDSUB\n"
                                 "FUNCTION TWICE(P) AS INTEGER\nTWICE = 2 * P\nENDFUNCTION\n";
    const std::string body = "MULTO(PAR_1, PAR_2 + 1)\nPAR_10 = TWICE(PAR_2 - PAR_3)\nPAR_4 = 7\n"
                             "MULTO PAR_4, -PAR_2\nPAR_5 = 2\nMULTO(PAR_5, PAR_2 AND 1)\n";
    for (int level : {0, 1, 2}) {
        TigerTextMachine m(Event(routines, body, level));
        Par(m, 1) = 5;
        Par(m, 2) = 3;
        Par(m, 3) = 4;
        m.Run(100000, "MAINTENDE");
        EXPECT_EQ(static_cast<int32_t>(Par(m, 1)), 20) << level;
        EXPECT_EQ(static_cast<int32_t>(Par(m, 10)), -2) << level;
        EXPECT_EQ(static_cast<int32_t>(Par(m, 4)), -21) << level;
        EXPECT_EQ(static_cast<int32_t>(Par(m, 5)), 2) << level;
    }
}

// FPAR_1 and FPAR_3 (each two words) against an IEEE comparison: one with a
// NaN is unordered, only "<>" holds.
TEST_F(TigerSourceMeaning, FloatComparisonsWithANaNAreUnordered) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    const double values[] = {nan, 1.0, 2.0, -inf, inf, 0.0};
    const auto put = [](TigerTextMachine& m, int n, double v) {
        auto [high, low] = TigerTextMachine::PackExtended(v);
        if (std::isnan(v)) high = 0x7F800000u, low = 0x40000000u;
        if (std::isinf(v)) high = 0x7F800000u, low = v < 0 ? 0x80000000u : 0u;
        m.Word("@FGN@2@FPAR_" + std::to_string(n)) = low;
        m.Word("@FGN@2@FPAR_" + std::to_string(n), 1) = high;
    };
    struct Compare {
        const char* text;
        bool (*holds)(double, double);
    };
    const Compare compares[] = {
        {"FPAR_1 = FPAR_3", [](double x, double y) { return x == y; }},
        {"FPAR_1 <> FPAR_3", [](double x, double y) { return x != y; }},
        {"FPAR_1 < FPAR_3", [](double x, double y) { return x < y; }},
        {"FPAR_1 > FPAR_3", [](double x, double y) { return x > y; }},
        {"FPAR_1 <= FPAR_3", [](double x, double y) { return x <= y; }},
        {"FPAR_1 >= FPAR_3", [](double x, double y) { return x >= y; }},
    };
    for (const Compare& c : compares)
        for (const std::string& body :
             {"IF (" + std::string(c.text) + ") THEN\nPAR_3 = 1\nELSE\nPAR_3 = 0\nENDIF\n",
              "PAR_3 = 0\nIF ((" + std::string(c.text) + ") AND (PAR_2 = 0)) THEN\nPAR_3 = 1\nENDIF\n",
              "PAR_3 = 0\nIF ((PAR_2 = 1) OR (" + std::string(c.text) + ")) THEN\nPAR_3 = 1\nENDIF\n",
              "PAR_3 = 0\nDO\nPAR_3 = PAR_3 + 1\nUNTIL ((" + std::string(c.text) +
                  ") OR (PAR_3 = 2))\n"
                  "PAR_3 = 2 - PAR_3\n"})
            for (int level : {0, 2}) {
                TigerTextMachine m(Event("", body, level));
                for (double x : values)
                    for (double y : values) {
                        m.Reset();
                        put(m, 1, x);
                        put(m, 3, y);
                        m.Run(100000, "MAINTENDE");
                        EXPECT_EQ(Par(m, 3), c.holds(x, y) ? 1u : 0u)
                            << body << " with " << x << ", " << y << " at level " << level;
                    }
            }
}

// A FLOAT fold whose exact result lies halfway between two values of 32
// significant bits keeps the even one, as the pair arithmetic at run time.
TEST_F(TigerSourceMeaning, FoldedFloatTiesAreTheRunTimeValues) {
    const struct {
        const char *atRunTime, *folded;
        int32_t want;
    } cases[] = {
        // 3221225470.5 to ...470, not ...471.
        {"X = 2147483647\nY = X * (-1.5)\nPAR_13 = Y + 3221225000.0",
         "PAR_13 = 2147483647 * (-1.5) + 3221225000.0", -470},
        {"X = 2147483647\nY = X * 1.5\nPAR_13 = Y - 3221225000.0", "PAR_13 = 2147483647 * 1.5 - 3221225000.0",
         470},
        // 3221225467.5 to ...468: the even one lies away from zero.
        {"X = 2147483645\nY = X * (-1.5)\nPAR_13 = Y + 3221225000.0",
         "PAR_13 = 2147483645 * (-1.5) + 3221225000.0", -468},
        // A sum at a tie.
        {"X = 4294967294.0\nY = X + 0.5\nPAR_13 = Y - 4294967000.0",
         "PAR_13 = 4294967294.0 + 0.5 - 4294967000.0", 294},
    };
    for (const auto& c : cases)
        for (const char* body : {c.atRunTime, c.folded})
            for (int level : {0, 1, 2}) {
                TigerTextMachine m(Event("DIM X, Y AS FLOAT\n", std::string(body) + "\n", level));
                m.Run(100000, "MAINTENDE");
                EXPECT_EQ(static_cast<int32_t>(Par(m, 13)), c.want) << body << " at level " << level;
            }
}

// A built-in folded beside an operator that cancels most of its bits gives the
// words the run-time form computes: FLOAT is an extended-float pair, the math
// routines return a pair (here rounded to nearest on 32 significant bits) and
// the pair arithmetic rounds on 32 bits, so a fold keeps 32 bits, not 24.
TEST_F(TigerSourceMeaning, FoldedBuiltInsWithCancellationAreTheirRunTimeWords) {
    struct Routine {
        const char* label;
        int argument, result; // the XR pairs' low registers
        double (*f)(double);
    };
    const Routine routines[] = {{"@CALL_ADDRESS@10", 4, 8, [](double x) { return std::sin(x); }},
                                {"@CALL_ADDRESS@11", 4, 8, [](double x) { return std::cos(x); }},
                                {"@CALL_ADDRESS@12", 0, 10, [](double x) { return std::sqrt(x); }},
                                {"@CALL_ADDRESS@15", 4, 8, [](double x) { return std::exp(x); }}};
    struct Case {
        const char *atRunTime, *folded;
        std::pair<uint32_t, uint32_t> words; // high, low
    };
    const Case cases[] = {
        {"Y = 1.5\nFPAR_1 = 1.0 - SIN(Y)", "FPAR_1 = 1.0 - SIN(1.5)", {0x3B000000, 0x242B2700}},
        {"Y = 2.0\nFPAR_1 = SQRT(Y) - 1.0", "FPAR_1 = SQRT(2.0) - 1.0", {0x3E800000, 0x5413CCD0}},
        {"Y = 1.0\nFPAR_1 = COS(Y) - 0.5", "FPAR_1 = COS(1.0) - 0.5", {0x3D000000, 0x251407E0}},
        {"Y = 0.001\nFPAR_1 = EXP(Y) - 1.0", "FPAR_1 = EXP(0.001) - 1.0", {0x3A800000, 0x03233800}},
    };
    for (const Case& c : cases)
        for (const char* body : {c.atRunTime, c.folded})
            for (int level : {0, 2}) {
                TigerTextMachine m(Event("DIM Y AS FLOAT\n", std::string(body) + "\n", level));
                for (const Routine& r : routines)
                    m.routines[r.label] = [r](TigerTextMachine& on) {
                        const double x = TigerTextMachine::Extended(on.Register('X', r.argument + 1),
                                                                    on.Register('X', r.argument));
                        const auto [high, low] = TigerTextMachine::PackExtended(r.f(x));
                        on.Register('X', r.result + 1) = high;
                        on.Register('X', r.result) = low;
                    };
                m.Run(100000, "MAINTENDE");
                const std::pair<uint32_t, uint32_t> words{m.Word("@FGN@2@FPAR_1", 1),
                                                          m.Word("@FGN@2@FPAR_1")};
                EXPECT_EQ(words, c.words) << body << " at level " << level;
            }
}

} // namespace
