// Folding of an operation between two constants at compile time.
#include "tiger/expr/data_types.h"
#include "tiger/expr/token.h"
#include "tiger/front/front.h"
#include "tiger/state.h"

#include "compile_error.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Folds pairs of constant tokens with an operator token and checks the resulting constant or the
// error number. A table supplies operands, the type they are made in and the type of the fold,
// which may differ. Global compiler state is reset before and after, so no test sees another's
// settings.
class TigerFolding : public ::testing::Test {
protected:
    void SetUp() override { ResetCompilerState_tiger(); }
    void TearDown() override { ResetCompilerState_tiger(); }
};

TEST_F(TigerFolding, ConstantOperations) {
    struct Case {
        const char* left;
        const char* op;
        const char* right;
        int constantType; // the running type the constants are made in
        int foldType;
        int error;
        std::string text; // the literal the result must equal, formatted in `resultType`
        int resultType;
    };
    // Integer results wrap at 32 bits for sums and products: 65536 * 65536 = 2^32 leaves 0. A
    // power that does not fit is an error instead, so 2^31 fails while (-2)^31 just fits. Division
    // drops the fraction toward zero, -7 / 2 giving -3. The % operator is an exclusive or: 110 and
    // 011 give 101, that is 5.
    const std::vector<Case> cases = {
        {"7", "/", "2", 3, 3, 0, "3", 3},
        {"-7", "/", "2", 3, 3, 0, "-3", 3},
        {"2", "^", "30", 3, 3, 0, "1073741824", 3},
        {"2", "^", "31", 3, 3, 99, "", 0},
        {"2", "^", "-1", 3, 3, 0, "0", 3},
        {"-2", "^", "31", 3, 3, 0, "-2147483648", 3},
        {"2147483647", "+", "1", 3, 3, 0, "80000000H", 3},
        {"-2147483648", "-", "1", 3, 3, 0, "2147483647", 3},
        {"65536", "*", "65536", 3, 3, 0, "0", 3},
        {"6", "%", "3", 3, 3, 0, "5", 3},
        {"6", "&", "3", 3, 3, 0, "2", 3},
        {"6", "|", "3", 3, 3, 0, "7", 3},
        {"1", "/", "0", 3, 3, 99, "", 0},
        {"-2147483648", "/", "-1", 3, 3, 0, "-2147483648", 3},
        {"6", "%", "3", 7, 7, 54, "", 0},
        {"6", "&", "3", 5, 5, 54, "", 0},
        {"1.5", "-", "2.5", 7, 7, 0, "-1", 7},
        {"1", "/", "0", 7, 7, 99, "", 0},
        {"0", "^", "-1", 7, 7, 99, "", 0},
        {"1", "/", "4", 5, 5, 0, "0.25", 7}, // two single floats give an extended one
        {"3", "*", "0.5", 7, 7, 0, "1.5", 7},
        {"7", "/", "2", 3, 7, 0, "3.5", 7}, // integers converted to the fold's type
        {"2", "^", "0.5", 7, 7, 0, "1.4142135623730951", 7},
        {"1", "+", "1", 3, 6, 1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + c.op + c.right + " in type " + std::to_string(c.foldType));
        int lt = c.constantType, rt = c.constantType, ot = 3;
        const CAusdruck_tiger left(c.left, lt, 0x6000, 0, nullptr), right(c.right, rt, 0x6000, 0, nullptr),
            op(c.op, ot, 0x6000, 0, nullptr);
        std::unique_ptr<CAusdruck_tiger> result;
        // The folded token is a new object that the caller owns. When the fold throws, reset is
        // not reached and result stays empty, so the loop must go on before it is used.
        const int error = ErrorOf([&] { result.reset(op.FoldConstantOperation(left, right, c.foldType)); });
        ASSERT_EQ(error < 0 ? 0 : error, c.error);
        if (c.error) continue;
        EXPECT_EQ(result->GetKind(), CAusdruck_tiger::kConstant);
        EXPECT_EQ(result->m_ConstantType, c.resultType);
        if (c.resultType == 3) {
            EXPECT_EQ(result->GetText(), FormatConstant_tiger(c.text, 3));
        } else {
            // An extended float keeps 40 bits.
            const double expected = std::stod(c.text);
            // The tolerance is relative to the expected value, so a float case whose result is 0
            // would have to match exactly. A 32-bit mantissa is good to about 2e-10, which leaves
            // room below 1e-9.
            EXPECT_NEAR(ParseConstantText_tiger(result->GetText()), expected, 1e-9 * std::abs(expected));
        }
    }
    int t = 3;
    const CAusdruck_tiger five("5", t, 0x6000, 0, nullptr);
    // The token asked to fold is a constant and not an operator, which ends in error 1. The delete
    // would free the result if one came back.
    EXPECT_EQ(ErrorOf([&] { delete five.FoldConstantOperation(five, five, 3); }), 1);
}

} // namespace
