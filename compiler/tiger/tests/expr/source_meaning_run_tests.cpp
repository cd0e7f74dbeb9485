// Whole EVENT sections run on the text machine against what their source
// means: routine arguments as values, FLOAT comparisons with a NaN operand.
#include "tiger/tests/front/front_fixture.h"
#include "tiger/tests/support/text_machine.h"

#include "tiger/opt/optimizer.h"

namespace {

using tiger_test::TigerTextMachine;

class TigerSourceMeaning : public TigerFront {
protected:
    // The EVENT section of `declarations` and `body`, built at `level`.
    std::vector<std::string> Event(const std::string& declarations, const std::string& body, int level) {
        context.request.optimize = level > 0;
        EXPECT_EQ(Build(declarations + "EVENT:\n" + body), 0) << body;
        if (level > 0) OptimizeAssembly_tiger(context, g_AsmLines_tiger, 0x6000, 1, 0, level);
        return Between("MAINTERNNOT_AUSGANG_BACK:\n", "MAINTENDE:\n");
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
        m.Run();
        EXPECT_EQ(static_cast<int32_t>(Par(m, 1)), 20) << level;
        EXPECT_EQ(static_cast<int32_t>(Par(m, 10)), -2) << level;
        EXPECT_EQ(static_cast<int32_t>(Par(m, 4)), -21) << level;
        EXPECT_EQ(static_cast<int32_t>(Par(m, 5)), 2) << level;
    }
}

} // namespace
