// Golden words of the multiplier forms by the width of their operands: one,
// two and four words into the result and out of the accumulators.
#include "tiger/tests/asm/asm_fixture.h"

namespace {

const struct {
    const char* text;
    uint32_t word; // 0: refused with error 1
} kWidths[] = {
    {"XR5=R2*R3", 0x27001443},       {"XR1:0=XR2*XR3", 0x27100043},
    {"XR3:0=R5:4*R7:6", 0x27300086}, {"XLR3:0=R5:4*R7:6", 0x27300086},
    {"XR3:0=R5:4*R7:6(S)", 0},       {"XR1:0=R5:4*R7:6(S)", 0},
    {"XR5=MR4", 0x27E014A0},         {"XR1:0=MR1:0", 0x27E00020},
    {"XR3:0=MR3:0", 0x27E00080},     {"XR3:0=MR3:0(S)", 0},
};

TEST_F(TigerAsm, MultiplierFormsEncodeByTheirOperandsWidth) {
    for (const auto& c : kWidths) {
        std::vector<uint32_t> words;
        const int error = ErrorOf([&] { words = EncodeOne(c.text); });
        if (c.word == 0) {
            EXPECT_EQ(error, 1) << c.text;
        } else {
            ASSERT_EQ(error, 0) << c.text;
            EXPECT_EQ(words, std::vector<uint32_t>{c.word}) << c.text;
        }
    }
}

} // namespace
