// Jump resolution inside a whole build: a process whose code reaches the edge
// of the short jump distance.
#include "tiger/tests/front/front_fixture.h"

#include "build_request.h"
#include "tiger/state.h"
#include "tiger/target.h"

namespace {

class JumpBuild : public TigerFront {
protected:
    void TearDown() override {
        ResetAsmState_tiger();
        TigerFront::TearDown();
    }
};

// IF and SELECT CASE blocks mixed: the jump back over the whole EVENT lies a
// little short of 7FFF words with some thousand SELECT table entries inside.
TEST_F(JumpBuild, AJumpOverManySelectTablesJustShortOfTheLongFormBuilds) {
    std::string source = "DIM A AS INTEGER\nDIM B AS INTEGER\nDIM C AS INTEGER\nDIM I AS INTEGER\n"
                         "DIM F AS FLOAT\nDIM G AS FLOAT\nINIT:\n  A = 0\nEVENT:\n";
    for (int k = 1; k <= 310; ++k) {
        const std::string n = std::to_string(k);
        source += "  A = B + 1\n  IF (A > 5) THEN\n    INC C\n  ELSE\n    DEC C\n  ENDIF\n"
                  "  FOR I = 1 TO 3\n    B = B + I\n  NEXT I\n  DO\n    DEC A\n  UNTIL (A < 1)\n"
                  "  SELECTCASE C\n  CASE 0\n    B = 1\n  CASE 1, 2\n    B = 2\n  CASEELSE\n    B = 3\n"
                  "  ENDSELECT\n  GOTO " +
                  n + "\n  NOP\n  LABEL " + n +
                  "\n  BEGIN_CRITICAL_SECTION\n  F = ABS(F) + SQRT(G)\n  END_CRITICAL_SECTION\n"
                  "  START_PROCESS 3\n  STOP_PROCESS 3\n  ACTIVATE_PC\n  USER_TIMESTAMP 5, 1\n";
    }
    source += "FINISH:\n  B = 0\n";
    BuildRequest request = WholeBuild("mixed", source, 2);
    request.highPriority = 1;
    request.optimize = 1;
    const BuildResult result = BuildTigerProcess(BuildContext{request});
    EXPECT_TRUE(result.ok);
    EXPECT_GT(result.codeSize, 4 * 0x8000);
    for (const BuildMessage& m : messages.Messages())
        ADD_FAILURE() << m.lineNumber << ": " << m.errorNumber << " " << m.lineText;
}

} // namespace
