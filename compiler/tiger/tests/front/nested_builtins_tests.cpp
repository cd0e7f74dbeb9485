// A built-in called inside its own argument, or inside another built-in:
// every call of the line is compiled, the outer ones as well as the inner.
#include "tiger/front/front_state.h"
#include "tiger/tests/front/front_fixture.h"

namespace {

using TigerNestedBuiltins = TigerFront;

TEST_F(TigerNestedBuiltins, EveryCallIsCompiled) {
    const auto marks = [&](const std::string& line, const std::string& mark) {
        EXPECT_EQ(Build("DIM I AS INTEGER\nINIT:\n  I = 0\nEVENT:\n  " + line + "\nFINISH:\n  I = 1\n"), 0)
            << line;
        size_t n = 0;
        for (const std::string& text : g_AsmLines_tiger)
            for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
                ++n;
        return n;
    };
    struct Case {
        const char* line;
        const char* mark;
        size_t count; // beyond those of the process frame
    } cases[] = {
        {"PAR_10 = NOT(NOT(PAR_1))", "NOT R", 2},
        {"PAR_10 = NOT(PAR_1 + NOT(PAR_1))", "NOT R", 2},
        {"PAR_10 = SHIFT_LEFT(SHIFT_LEFT(PAR_1, 1), 2)", "SHIFT R", 2},
        {"PAR_10 = SHIFT_RIGHT(SHIFT_RIGHT(PAR_1, 1), 2)", "SHIFT R", 2},
        {"PAR_10 = ABSI(ABSI(PAR_1) - 20)", "ABS R", 2},
        {"PAR_10 = PEEK(PEEK(PAR_1))", "@INTERN@LESEN@EXTERNE_BANK", 2},
        {"PAR_10 = FIFO_FULL(FIFO_FULL(PAR_1))", "MAX(", 2},
        {"PAR_10 = FIFO_EMPTY(FIFO_EMPTY(PAR_1))", "MAX(", 2},
        {"FPAR_10 = ABS(ABS(FPAR_1))", "ABS R", 2},
        {"FPAR_10 = ABSF(FPAR_1 + ABSF(FPAR_1))", "ABS R", 2},
        {"FPAR_10 = SQRT(SQRT(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = SIN(SIN(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = COS(COS(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = TAN(TAN(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = LOG(LOG(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = LN(LN(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = EXP(EXP(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = ARCTAN(ARCTAN(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = ARCSIN(ARCSIN(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = ARCCOS(ARCCOS(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = CAST_LONGTOFLOAT(CAST_FLOATTOLONG(CAST_LONGTOFLOAT(PAR_1)))", "EXTD", 2},
        {"PAR_10 = CAST_FLOATTOLONG(CAST_LONGTOFLOAT(CAST_FLOATTOLONG(FPAR_1)))", "SNGL", 2},
        // inside another built-in, which sits inside the first one's argument
        {"PAR_10 = NOT(SHIFT_LEFT(NOT(PAR_1), 1))", "NOT R", 2},
        {"PAR_10 = ABSI(NOT(ABSI(PAR_1)))", "ABS R", 2},
        {"PAR_10 = PEEK(ABSI(PEEK(PAR_1)))", "@INTERN@LESEN@EXTERNE_BANK", 2},
        {"FPAR_10 = ABSF(SIN(ABSF(FPAR_1)))", "ABS R", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marks(c.line, c.mark) - marks("PAR_10 = 0", c.mark), c.count) << c.line;
}

} // namespace
