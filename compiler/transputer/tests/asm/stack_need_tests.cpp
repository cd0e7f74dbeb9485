// What code needs of the three-register stack, a run-time call included.
#include "transputer/tests/transputer_fixture.h"

#include "transputer/asm/stack_need.h"

using namespace transputer;
using namespace transputer_test;

namespace {

class StackNeedTest : public TransputerTest {};

TEST_F(StackNeedTest, ARunTimeCallTakesEveryRegister) {
    const struct {
        const char* code;
        int net, peak;
    } cases[] = {
        {"ldl ILNA\nldl ILNB\nsum", 1, 2},
        // SQRT on the T4 and the integer power leave their result in Areg.
        {"ldl ILNA\nldl ILNLOCALHEAP\ncall 7", 1, 3},
        {"ldl ILNA\nldl ILNB\nrev\nldl ILNLOCALHEAP\ncall 5", 1, 3},
        // A FLOAT routine leaves its result in FA, a statement's nothing.
        {"ldl 0\nldl ILNLOCALHEAP\ncall 1", 0, 3},
        {"ldl ILNA\nldl ILNB\nldl ILNLOCALHEAP\ncall 9", 0, 3},
        // The values below the code that it takes are gone after the call.
        {"ldl ILNLOCALHEAP\ncall 13", 0, 3},
        {"stl ILNA\nldl ILNLOCALHEAP\ncall 13", -1, 3},
        // After the call the code counts from the result again.
        {"ldl ILNA\nldl ILNLOCALHEAP\ncall 7\nldl ILNB\nsum", 1, 3},
    };
    for (const auto& c : cases) {
        const StackNeed need = CodeStackNeed(c.code);
        EXPECT_EQ(need.net, c.net) << c.code;
        EXPECT_EQ(need.peak, c.peak) << c.code;
    }
}

// A jump carries the values on the stack to its label, cj its 0 as well: the
// label holds as many as the deeper path.
TEST_F(StackNeedTest, ALabelHoldsWhatTheJumpsToItCarry) {
    const struct {
        const char* code;
        int net, peak;
    } cases[] = {
        // A range check: the index above the bound is corrected, the jump
        // over it leaves cj's 0, which the second test loads above.
        {"ldl ILNE\nldc 9\ngt\ncj MA1\nldc 9\nstl ILNE\nMA1\nldc 1\nldl ILNE\ngt", 2, 3},
        // Both paths balanced, as ABS makes them: nothing more.
        {"ldl ILNA\ndup\nldc 0\nrev\ngt\ncj MA2\nldc -1\nprod\ndup\nMA2\nrev", 2, 3},
        // A label no jump of the code names, or one behind its jump, adds nothing.
        {"ldl ILNA\nMA5\nldl ILNB\nsum", 1, 2},
        {"MA6\nldl ILNA\ncj MA6\nldl ILNB", 1, 1},
    };
    for (const auto& c : cases) {
        const StackNeed need = CodeStackNeed(c.code);
        EXPECT_EQ(need.net, c.net) << c.code;
        EXPECT_EQ(need.peak, c.peak) << c.code;
    }
}

TEST_F(StackNeedTest, AValueHeldUnderACallIsParked) {
    const std::string text = LoadAbove("ldl ILNA", "ldl ILNB\nldl ILNLOCALHEAP\ncall 7");
    EXPECT_NE(text.find("\nstl ILN@"), std::string::npos) << text;
}

} // namespace
