// A routine's parameter that begins a statement's argument list or a
// condition's last part, given an argument of several operands: the whole
// value reaches the statement or the comparison. The EVENT section runs on
// the text machine at every level.
#include "tiger/tests/front/front_fixture.h"
#include "tiger/tests/support/text_machine.h"

#include "tiger/opt/optimizer.h"

#include "text_utils.h"

namespace {

using tiger_test::TigerTextMachine;

class TigerRoutineArguments : public TigerFront {
protected:
    // The EVENT section of `source` built at `level`, the blocks behind it;
    // it runs up to "MAINTENDE". Empty, with `error` set, when the build
    // reports an error.
    std::vector<std::string> Event(const std::string& source, int level, int& error) {
        context.request.optimize = level > 0;
        error = Build(source);
        // A line's error is reported and the build goes on.
        if (error == 0 && messages.ErrorCount() > 0) error = -1;
        if (error != 0) return {};
        if (level > 0) OptimizeAssembly_tiger(context, g_AsmLines_tiger, 0x6000, 1, 0, level);
        std::vector<std::string> code;
        bool in = false;
        for (const std::string& element : g_AsmLines_tiger) {
            if (Contains(element, "@FINISHPOINTER")) break;
            if (in) code.push_back(element);
            in = in || Contains(element, "MAINTERNNOT_AUSGANG_BACK:");
        }
        return code;
    }
    static uint32_t& Par(TigerTextMachine& m, int n) { return m.Word("@IGN@2@PAR_" + std::to_string(n)); }
};

// One process: its routines and EVENT statements; PAR_1 = 2 and PAR_2 = 3
// are its inputs, then the PAR values it leaves.
struct Case {
    const char* name;
    const std::string& routines;
    std::string statements;
    std::vector<std::pair<int, int32_t>> pars;
};

TEST_F(TigerRoutineArguments, AParameterThatBeginsAListOrAPartTakesItsWholeValue) {
    const std::string put = "SUB PUT(C, V)\nPOKE C, V\nENDSUB\n";
    const std::string both = "SUB S(C, V)\nIF ((V < 5) AND C > 2) THEN\nPAR_10 = 1\nENDIF\n"
                             "IF ((V > 5) OR C > 4) THEN\nPAR_11 = 1\nENDIF\nENDSUB\n";
    const std::string until =
        "SUB U(C)\nPAR_10 = 0\nDO\nPAR_10 = PAR_10 + 1\nUNTIL ((PAR_10 > 9) OR C < PAR_10)\nENDSUB\n";
    const std::string peek = "PAR_10 = PEEK(4096)\n";
    const std::vector<Case> cases = {
        {"POKE with a sum first", put, "PUT(PAR_1 + 4094, PAR_2 * 2)\n" + peek, {{10, 6}}},
        {"POKE with a product first", put, "PUT(PAR_1 * 2048, PAR_2 + 4)\n" + peek, {{10, 7}}},
        {"POKE with a group first", put, "PUT((PAR_1 + 4094), PAR_2)\n" + peek, {{10, 3}}},
        {"POKE with a group and more first", put, "PUT((PAR_1 + 2) * 1024, PAR_2 - 5)\n" + peek, {{10, -2}}},
        {"POKE with a name first", put, "PAR_5 = 4096\nPUT(PAR_5, PAR_2)\n" + peek, {{10, 3}}},
        {"IF parts, the first holds",
         both,
         "PAR_10 = 0\nPAR_11 = 0\nS(PAR_1 + 1, PAR_2)\n",
         {{10, 1}, {11, 0}}},
        {"IF parts, the second holds",
         both,
         "PAR_10 = 0\nPAR_11 = 0\nS(PAR_1 * 3, PAR_2 + 3)\n",
         {{10, 0}, {11, 1}}},
        {"IF parts, neither holds",
         both,
         "PAR_10 = 0\nPAR_11 = 0\nS(PAR_1 - 1, PAR_2)\n",
         {{10, 0}, {11, 0}}},
        {"IF parts with a group", both, "PAR_10 = 0\nPAR_11 = 0\nS((PAR_2), PAR_1)\n", {{10, 1}, {11, 0}}},
        {"UNTIL part", until, "U(PAR_1 + PAR_2)\n", {{10, 6}}},
        {"UNTIL part with a group", until, "U((PAR_2) * 2)\n", {{10, 7}}},
    };
    for (const Case& c : cases)
        for (int level : {0, 1, 2}) {
            const std::string road = std::string(c.name) + " at level " + std::to_string(level);
            int error = 0;
            const std::vector<std::string> event =
                Event(c.routines + "EVENT:\n" + c.statements, level, error);
            EXPECT_EQ(error, 0) << road;
            if (error != 0) continue;
            ASSERT_FALSE(event.empty()) << road;
            TigerTextMachine m(event);
            Par(m, 1) = 2;
            Par(m, 2) = 3;
            m.Run(100000, "MAINTENDE");
            for (const auto& [n, v] : c.pars)
                EXPECT_EQ(static_cast<int32_t>(Par(m, n)), v) << road << ": PAR_" << n;
        }
}

} // namespace
