// Inline assembly lines as the build rewrites and encodes them: a numeric
// jump operand keeps its low sixteen bits, and DOWN2 is the UP2 exchange.
#include "mibo/tests/asm/asm_fixture.h"

#include "mibo/front/front.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

class InlineAsmRules : public AsmFixture_mibo {
protected:
    // The line of an ASM block as the build assembles it.
    std::vector<uint32_t> AssembleInline(const std::string& line) {
        std::string rewritten;
        EXPECT_EQ(ErrorOf_mibo([&] { rewritten = RewriteInlineAsmLine_mibo(line); }), 0) << line;
        return Assemble({rewritten});
    }
};

TEST_F(InlineAsmRules, ANumericJumpOperandKeepsItsLowSixteenBits) {
    struct Row {
        const char* line;
        uint32_t word;
    };
    const Row rows[] = {
        {"JMP -3", 0x5010FFFD},
        {"JMP 3", 0x50100003},
        {"JMP -32768", 0x50108000},
        {"JMP 32767", 0x50107FFF},
        {"JMP -3 (ABS)", 0x4010FFFD},
        {"JE -1", 0x5416FFFF},
        {"JNE -2", 0x5716FFFE},
        {"CALL -3", 0x5110FFFD},
        // LOOP counts one less than written.
        {"LOOP -3", 0xD015FFFE},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AssembleInline(row.line), std::vector<uint32_t>{row.word}) << row.line;
}

TEST_F(InlineAsmRules, Down2EncodesAsUp2) {
    for (const char* body : {"NOP", "ADD 5", "LDC 5", "STI", "LDI 1 (HIGH)"}) {
        const std::string down2 = std::string(body) + " (DOWN2)";
        const std::string up2 = std::string(body) + " (UP2)";
        const std::vector<uint32_t> words = AssembleInline(down2);
        ASSERT_EQ(words.size(), 1u) << down2;
        EXPECT_EQ(words, AssembleInline(up2)) << down2;
        EXPECT_EQ(words[0] & 0x70000u, 0x60000u) << down2;
    }
}

} // namespace
