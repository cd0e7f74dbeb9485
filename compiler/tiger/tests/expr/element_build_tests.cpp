// Elements, DATA structures, FIFOs and strings compiled end to end through
// the front end: the lines build, and each faulty line reports its error at
// its own line while the others go on.
#include "tiger/front/front_state.h"
#include "tiger/tests/front/front_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TigerElementBuild : public TigerFront {};

const char* kDeclarations = "DIM A[10] AS INTEGER\n"
                            "DIM F[5] AS FLOAT\n"
                            "DIM S[20] AS STRING\n"
                            "DIM T[20] AS STRING\n"
                            "DIM I AS INTEGER\n"
                            "GLOBAL DATA[3][20] AS INTEGER\n"
                            "GLOBAL DATA[5][16] AS INTEGER AS FIFO\n"
                            "GLOBAL DATA[4][4][3] AS FLOAT\n";

TEST_F(TigerElementBuild, ElementsAndStringsCompile) {
    const std::string source = std::string(kDeclarations) + "INIT:\n"
                                                            "  I = 2\n"
                                                            "  A[5] = 7\n"
                                                            "  A[I] = A[5] + A[I + 1]\n"
                                                            "  F[2] = 1.5\n"
                                                            "  FPAR_3 = F[2] + F[I]\n"
                                                            "  DATA[3][7] = PAR_5\n"
                                                            "  DATA[3][I] = DATA[3][7] + 1\n"
                                                            "  DATA[5] = 4\n"
                                                            "  PAR_6 = DATA[5]\n"
                                                            "  DATA[4][2][3] = 2.5\n"
                                                            "  FPAR_4 = DATA[4][I][1] + DATA[4][2][I]\n"
                                                            "  S = S + T\n"
                                                            "  S = T + S\n"
                                                            "  S = S + S\n"
                                                            "EVENT:\n"
                                                            "  PAR_1 = PAR_1 + 1\n";
    EXPECT_EQ(Build(source), 0);
    for (const BuildMessage& m : messages.Messages())
        EXPECT_NE(m.kind, BuildMessage::Error) << m.lineNumber << ": " << m.text;
    // The DATA pointer of structure 3, the FIFO's header quad, and the cut of
    // the concatenations at the size of S are in the process text.
    auto contains = [](const std::string& part) {
        for (const std::string& line : g_AsmLines_tiger)
            if (line.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(contains("10022f ];;"));
    EXPECT_TRUE(contains(" = Q[ "));
    EXPECT_TRUE(contains(" = MIN("));
    // S = T + S rebuilds S in place: its old contents move backwards.
    EXPECT_TRUE(contains(" += -1];;"));
}

TEST_F(TigerElementBuild, DebugModeBuildsCheckIndices) {
    const int saved = context.request.debugMode;
    context.request.debugMode = 1;
    const int error =
        Build(std::string(kDeclarations) + "INIT:\n  PAR_1 = A[12] + A[I] + DATA[3][I]\nEVENT:\n"
                                           "  PAR_1 = PAR_1 + 1\n");
    context.request.debugMode = saved;
    EXPECT_EQ(error, 0);
    auto count = [](const std::string& part) {
        int n = 0;
        for (const std::string& line : g_AsmLines_tiger)
            for (size_t at = line.find(part); at != std::string::npos; at = line.find(part, at + 1))
                ++n;
        return n;
    };
    // A[12] is known to be out of range; A[I] and DATA[3][I] are checked when
    // they run.
    EXPECT_EQ(count(" = 0C ;;"), 2);
    EXPECT_EQ(count(" = 0A ;;"), 1);
    EXPECT_EQ(count(" = INC "), 2);
}

TEST_F(TigerElementBuild, EachFaultyLineReportsItsError) {
    const std::string source = std::string(kDeclarations) +
                               "INIT:\n"
                               "  PAR_1 = DATA[5][2]\n" // line 10: a FIFO takes no index
                               "  PAR_2 = A[3]\n"
                               "  S = S + T - T\n" // line 12: strings only join with "+"
                               "  PAR_3 = A[4]\n"
                               "EVENT:\n"
                               "  PAR_1 = PAR_1 + 1\n";
    Build(source);
    std::vector<std::pair<int, int>> errors;
    for (const BuildMessage& m : messages.Messages())
        if (m.kind == BuildMessage::Error) errors.push_back({m.lineNumber, m.errorNumber});
    const std::vector<std::pair<int, int>> expected = {{10, 113}, {12, 87}};
    EXPECT_EQ(errors, expected);
}

} // namespace
