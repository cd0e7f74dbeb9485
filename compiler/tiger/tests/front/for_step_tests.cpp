// FOR ... NEXT with a step of either sign: the loop goes on while the
// variable has not passed the end in the step's direction.
#include "tiger/front/front_state.h"
#include "tiger/tests/front/front_fixture.h"

#include <algorithm>
#include <vector>

namespace {

using TigerForStep = TigerFront;

TEST_F(TigerForStep, TheTestAtNextFollowsTheStepsSign) {
    struct Case {
        const char* loop;
        const char* body;
        std::vector<std::string> next; // the lines that end NEXT, in order
    } cases[] = {
        {"FOR I = 10 TO 1 STEP -1",
         "PAR_3 = PAR_3 + 1",
         {"comp( J1 , J3 );;", "IF NJLT, jump MASPRUNGINTERN1;;"}},
        {"FOR I = 10 TO 1 STEP (-3)",
         "PAR_3 = PAR_3 + 1",
         {"J2 = 0fffffffd;;", "IF NJLT, jump MASPRUNGINTERN1;;"}},
        {"FOR I = 10 TO 1 STEP 2-5",
         "PAR_3 = PAR_3 + 1",
         {"J2 = 0fffffffd;;", "IF NJLT, jump MASPRUNGINTERN1;;"}},
        {"FOR I = 1 TO 10 STEP 2",
         "PAR_3 = PAR_3 + 1",
         {"comp( J1 , J3 );;", "IF JLE, jump MASPRUNGINTERN1;;"}},
        {"FOR I = 1 TO 10", "PAR_3 = PAR_3 + 1", {"IF JLE, jump MASPRUNGINTERN1;;"}},
        {"FOR I = 10 TO 1 STEP -1",
         "PAR_3 = I * 3",
         {"Xcomp( R13 , R16 );;", "IF NXALT, jump MASPRUNGINTERN1;;"}},
        // a step known only at run time: its sign picks the test
        {"FOR I = 10 TO 1 STEP PAR_2",
         "PAR_3 = PAR_3 + 1",
         {"J2 = [j31 + @IGN@2@PAR_2];;", "J4 = 00;;", "comp( J2 , J4 );;",
          "IF JLT, jump MASPRUNGINTERN2(NP);;", "comp( J1 , J3 );;", "IF JLE, jump MASPRUNGINTERN1;;",
          "jump MASPRUNGINTERN3(NP);;", "MASPRUNGINTERN2:", "comp( J1 , J3 );;",
          "IF NJLT, jump MASPRUNGINTERN1;;", "MASPRUNGINTERN3:"}},
        {"FOR I = 10 TO 1 STEP PAR_2",
         "PAR_3 = I * 3",
         {"Xcomp( R15 , R17 );;", "IF XALT, jump MASPRUNGINTERN2(NP);;", "Xcomp( R13 , R16 );;",
          "IF XALE, jump MASPRUNGINTERN1;;", "jump MASPRUNGINTERN3(NP);;", "MASPRUNGINTERN2:",
          "Xcomp( R13 , R16 );;", "IF NXALT, jump MASPRUNGINTERN1;;", "MASPRUNGINTERN3:"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Build(std::string("DIM I AS INTEGER\nINIT:\n  I = 0\nEVENT:\n  ") + c.loop + "\n    " +
                        c.body + "\n  NEXT I\nFINISH:\n  I = 1\n"),
                  0)
            << c.loop;
        // The NEXT lines stand in this order, the last one right before the end of EVENT.
        std::vector<std::string> code;
        for (const std::string& element : g_AsmLines_tiger)
            for (size_t start = 0, end; start < element.size(); start = end + 1) {
                end = std::min(element.find('\n', start), element.size());
                if (end > start) code.push_back(element.substr(start, end - start));
            }
        const auto endOfEvent = std::find(code.begin(), code.end(), "MAINTENDE:");
        ASSERT_NE(endOfEvent, code.end()) << c.loop;
        auto at = code.begin();
        for (const std::string& line : c.next) {
            at = std::find(at, endOfEvent, line);
            ASSERT_NE(at, endOfEvent) << c.loop << " " << c.body << ": no " << line;
            ++at;
        }
        EXPECT_EQ(at, endOfEvent) << c.loop << " " << c.body;
    }
}

} // namespace
