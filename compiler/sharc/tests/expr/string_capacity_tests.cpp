// String assignments into a string of declared size: a source that may be
// longer is cut at the size (never a word past the string is written), and a
// copy that provably fits is emitted exactly as without any size. The copies
// are run on the text machine.
#include "sharc/tests/support/sharc_text_machine.h"

#include "compiler_state.h"
#include "main_frame.h"
#include "sharc/expr/expression.h"
#include "sharc/expr/register_pool.h"
#include "sharc/tests/expr/expr_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Local strings in the DM_LOCAL workspace (I0); each has its declared size,
// a length word, the characters and an end word, with a guard word after it.
class StringCapacityTest : public ::testing::Test {
protected:
    static constexpr uint32_t kBase = 1000, kGuard = 0x5A5A;

    void SetUp() override {
        ResetExpressionGlobals();
        MainFrame().BeginBuild();
        g_CoreBuildState.languageEnglish = 1;
        MarkRegisterInUse_adsp("I0");
        MarkRegisterInUse_adsp("I5");
        Declare("S", 4);
        Declare("T", 10);
        Declare("U", 3);
    }
    void Declare(const std::string& name, int size) {
        const std::string symbol = "@SLA@LD" + name;
        g_VariableMap[name] = symbol;
        g_StringCapacities_adsp[symbol] = size;
        m_Offsets[name] = m_Next;
        m_Sizes[name] = size;
        m_Next += size + 4;
    }
    uint32_t LengthWord(const std::string& name) const { return kBase + m_Offsets.at(name) + 1; }
    void Set(SharcTextMachine& cpu, const std::string& name, const std::string& text) const {
        const uint32_t at = LengthWord(name);
        cpu.mem[at] = static_cast<uint32_t>(text.size());
        for (size_t k = 0; k < text.size(); ++k)
            cpu.mem[at + 1 + static_cast<uint32_t>(k)] = static_cast<unsigned char>(text[k]);
        cpu.mem[at + 1 + static_cast<uint32_t>(text.size())] = 0;
    }
    // The string the memory holds, with '|' for its end word; "overrun" when
    // the guard word was written.
    std::string Get(SharcTextMachine& cpu, const std::string& name) const {
        const uint32_t at = LengthWord(name);
        if (cpu.mem[at + 2 + m_Sizes.at(name)] != kGuard) return "overrun";
        std::string s;
        for (uint32_t k = 1; k <= cpu.mem[at]; ++k)
            s += static_cast<char>(cpu.mem[at + k]);
        return cpu.mem[at + 1 + cpu.mem[at]] == 0 ? s + "|" : s + "?";
    }
    // Compiles S = expression and runs it on the given contents.
    std::string Assign(const std::string& expression, const std::map<std::string, std::string>& contents) {
        g_StringAssignTarget = "S";
        const std::string code = CompileStringExpression_adsp(expression, "I5", 21062);
        g_StringAssignTarget.clear();
        SharcTextMachine cpu;
        for (const auto& [name, offset] : m_Offsets) {
            cpu.symbols[g_VariableMap[name]] = offset;
            cpu.mem[LengthWord(name) + 2 + m_Sizes.at(name)] = kGuard; // after the string's storage
        }
        for (const auto& [name, text] : contents)
            Set(cpu, name, text);
        cpu.i[0] = kBase;
        cpu.i[5] = LengthWord("S");
        std::string unknown;
        if (!cpu.Load({code}, unknown)) return "cannot run: " + unknown + "\n" + code;
        if (!cpu.Run(100000)) return "cannot run: " + cpu.fault + "\n" + code;
        return Get(cpu, "S");
    }

    std::map<std::string, uint32_t> m_Offsets;
    std::map<std::string, int> m_Sizes;
    uint32_t m_Next = 0;
};

TEST_F(StringCapacityTest, LongerSourcesAreCutAtTheDeclaredSize) {
    g_StringLiteralTable = {"XYZ", "LONGTEXT", "AB"};
    struct Case {
        const char* expression;
        std::map<std::string, std::string> contents;
        const char* result;
    } cases[] = {
        // one source
        {"T", {{"T", "ABCDEFG"}}, "ABCD|"},
        {"T", {{"T", "ABCD"}}, "ABCD|"},
        {"T", {{"T", "AB"}}, "AB|"},
        {"T", {{"T", ""}}, "|"},
        {"@TEXT@1", {}, "LONG|"},
        {"@TEXT@2", {}, "AB|"},
        // the target not among the pieces
        {"T+U", {{"T", "ABC"}, {"U", "DEF"}}, "ABCD|"},
        {"T+U", {{"T", "ABCDEF"}, {"U", "XY"}}, "ABCD|"},
        {"T+U", {{"T", "A"}, {"U", "XY"}}, "AXY|"},
        {"T+U", {{"T", ""}, {"U", "XYZ"}}, "XYZ|"},
        {"T+@TEXT@0", {{"T", "AB"}}, "ABXY|"},
        {"T+@TEXT@0", {{"T", "A"}}, "AXYZ|"},
        {"@TEXT@1+T", {{"T", "AB"}}, "LONG|"},
        {"U+@TEXT@0+U", {{"U", "Q"}}, "QXYZ|"},
        // the target among the pieces
        {"T+S", {{"T", "AB"}, {"S", "CDE"}}, "ABCD|"},
        {"S+T", {{"T", "AB"}, {"S", "CDE"}}, "CDEA|"},
        {"S+T+S", {{"T", "-"}, {"S", "CD"}}, "CD-C|"},
        {"S+S+S", {{"S", "AB"}}, "ABAB|"},
        {"T+S", {{"T", "ABCDEF"}, {"S", "X"}}, "ABCD|"},
        {"S+@TEXT@0", {{"S", "A"}}, "AXYZ|"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Assign(c.expression, c.contents), c.result) << c.expression;
        EXPECT_EQ(CountFreeRRegisters_adsp(), 16) << c.expression;
        EXPECT_EQ(CountFreeIRegisters_adsp(), 6) << c.expression;
    }
    // The constant is cut when compiled, with a warning.
    EXPECT_EQ(MainFrame().WarningCount(), 1);
}

// Where the declared sizes prove the result fits, the text is that of a copy
// into a string of no known size (byte for byte).
TEST_F(StringCapacityTest, CopiesThatFitAreUnchanged) {
    Declare("V", 2);
    Declare("W", 1);
    g_StringLiteralTable = {"XY", "ABCD"};
    for (const char* expression : {"V", "W+V", "V+@TEXT@0", "@TEXT@1", "S", "V+W+W", "@TEXT@0+V"}) {
        g_StringAssignTarget = "S";
        g_InternalLabelCounter = 0;
        const std::string bounded = CompileStringExpression_adsp(expression, "I5", 21062);
        g_StringCapacities_adsp.erase("@SLA@LDS");
        g_InternalLabelCounter = 0;
        const std::string unknown = CompileStringExpression_adsp(expression, "I5", 21062);
        g_StringCapacities_adsp["@SLA@LDS"] = 4;
        EXPECT_EQ(bounded, unknown) << expression;
        EXPECT_EQ(bounded.find("IF GT"), std::string::npos) << expression;
    }
    // A source of unknown size is bounded.
    g_VariableMap["X"] = "@SLA@LDX";
    g_StringAssignTarget = "S";
    g_InternalLabelCounter = 0;
    // The length read is cut to the size before it is written, and the end
    // word is written as 0 instead of copied.
    EXPECT_EQ(CompileStringExpression_adsp("X", "I5", 21062),
              "M0 = 1;\nI1 = I5;\nR0 = I0;\nR1 = @SLA@LDX ;\nR0 = R0 + R1 ;\nR0 = R0 + 1 ;\nI2 = R0 ;\n"
              "R0 = DM(I2 , M0 );\nR1 = 04 ;\ncomp( R0 , R1 ) ;\nIF GT R0 = R1 ;\nDM(I1 , M0 ) = R0 ;\n"
              "R1 = 0 ;\ncomp( R0 , R1 ) ;\nIF LE jumpr(PC,MASPRUNGINTERN1 );\nMASPRUNGINTERN0:;\n"
              "R1 = DM(I2 , M0 );\nDM(I1 , M0 ) = R1 ;\nR0 = R0 - 1;\nIF NE jumpr(PC, MASPRUNGINTERN0 );\n"
              "MASPRUNGINTERN1:;\nR1 = 0 ;\nDM(I1 , M0 ) = R1 ;\n");
    // Another destination than the assignment's register (a built-in's
    // temporary) has no declared size.
    StringTargetScope_adsp assignment("I5", 4);
    int type = kTypeString_adsp;
    EXPECT_EQ(CompileExpression_adsp("T", "I6", 21062, type).find("IF GT"), std::string::npos);
    EXPECT_NE(CompileExpression_adsp("T", "I5", 21062, type).find("IF GT"), std::string::npos);
}

} // namespace
