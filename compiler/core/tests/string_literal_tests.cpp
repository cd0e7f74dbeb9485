/*
 * Checks the pass that takes quoted texts out of a source line, stores them in
 * g_StringLiteralTable and leaves @TEXT@n in their place, n being the index of the entry. It also
 * covers the decoding of backslash escapes and the warnings for characters above 127. The fixture
 * empties the shared table and sets the current line, file and line number, because markers count
 * on from the table and warnings quote that position. Two small tests without the fixture follow,
 * for DM operands and data numbers.
 */
#include "build_settings.h"
#include "compile_error.h"
#include "compiler_state.h"
#include "port.h"
#include "preprocessor.h"
#include "string_literals.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

class StringLiterals : public ::testing::Test {
protected:
    void SetUp() override {
        g_StringLiteralTable.clear();
        g_CoreBuildState.languageEnglish = 1;
        g_CurrentLineText = "THE LINE";
        g_CurrentFileName = "T.BAS";
        g_CurrentLineNumber = 7;
    }
    // Makes itself the main frame while a test runs and withdraws at its end, so warnings of the
    // calls under test collect here.
    RecordingFrame frame;
};

TEST_F(StringLiterals, ReplacedLeftToRightWithoutQuotes) {
    EXPECT_EQ(ExtractStringLiterals(BuildContext{}, "A$ = \"ab\" + \"cd\""), "A$ = @TEXT@0 + @TEXT@1");
    ASSERT_EQ(g_StringLiteralTable.size(), 2u);
    EXPECT_EQ(g_StringLiteralTable[0], "ab");
    EXPECT_EQ(g_StringLiteralTable[1], "cd");
    // Numbering goes on across calls: two texts are stored already, so this one gets 2. An empty
    // literal takes an entry of its own.
    EXPECT_EQ(ExtractStringLiterals(BuildContext{}, "X = \"\""), "X = @TEXT@2");
    EXPECT_EQ(g_StringLiteralTable[2], "");
    EXPECT_EQ(ExtractStringLiterals(BuildContext{}, "NO STRING"), "NO STRING");
}

TEST_F(StringLiterals, DirectivesAndUnterminatedStrings) {
    EXPECT_EQ(ExtractStringLiterals(BuildContext{}, "#INCLUDE \"a.inc\""), "#INCLUDE \"a.inc\"");
    EXPECT_EQ(ExtractStringLiterals(BuildContext{}, "  #if X = \"A\" THEN"), "  #if X = \"A\" THEN");
    // Unlike #INCLUDE and #if, a #DEFINE gives up its text. The marker is 0 because the two lines
    // before stored nothing.
    EXPECT_EQ(ExtractStringLiterals(BuildContext{}, "#DEFINE MSG \"hi\""), "#DEFINE MSG @TEXT@0");
    EXPECT_EQ(ExtractStringLiterals(BuildContext{}, "# define MSG \"hi\""), "# define MSG @TEXT@1");
    // Without a closing quote the opening one is dropped and the rest stays in the line; the table
    // keeps its two entries.
    EXPECT_EQ(ExtractStringLiterals(BuildContext{}, "PRINT \"open"), "PRINT open");
    EXPECT_EQ(g_StringLiteralTable.size(), 2u);
}

TEST_F(StringLiterals, EscapesDecoded) {
    // Up to two hex digits follow the X: \X41\x4a gives 0x41 and 0x4A, "AJ", while \X4 at the end
    // of the text is content with one digit and gives byte 4.
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"a\\Nb", "a\nb"}, {"\\r\\t", "\r\t"}, {"\\X41\\x4a", "AJ"}, {"\\\\", "\\"}, {"\\X4", "\x04"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WarnLocaleDependentCharacters(BuildContext{}, c.in), c.out) << c.in;
    // An unknown letter, a backslash at the end, a character that is no hex digit and an X without
    // digits each raise error 8. A call that returns normally is reported by ADD_FAILURE.
    for (const char* bad : {"\\Q", "ab\\", "\\XG1", "\\X"}) {
        try {
            WarnLocaleDependentCharacters(BuildContext{}, bad);
            ADD_FAILURE() << bad;
        } catch (const CCompilerexception& e) {
            EXPECT_EQ(e.m_ErrorNumber, 8) << bad;
        }
    }
    EXPECT_TRUE(frame.warnings.empty());
}

TEST_F(StringLiterals, OneWarningPerCharacterAbove127) {
    // Three of the four bytes lie above 127 and the x does not, hence three warnings. The text
    // itself is stored unchanged.
    EXPECT_EQ(ExtractStringLiterals(BuildContext{}, "S = \"\xE4\xF6x\xFC\""), "S = @TEXT@0");
    EXPECT_EQ(g_StringLiteralTable[0], "\xE4\xF6x\xFC");
    ASSERT_EQ(frame.warnings.size(), 3u);
    EXPECT_EQ(frame.warnings[0].text,
              "In this string a letter is use, which depends on your systemsettings!");
    EXPECT_EQ(frame.warnings[0].lineText, "THE LINE");
    EXPECT_EQ(frame.warnings[0].fileName, "T.BAS");
    EXPECT_EQ(frame.warnings[0].lineNumber, 7);
    // Language 0 selects the German text. The expected text is converted because messages are
    // Windows-1252 bytes while this literal is UTF-8.
    WarnLocaleDependentCharacters(ReportingContext(nullptr, 0), "\xE9");
    EXPECT_EQ(frame.warnings.back().text,
              port::Utf8ToCp1252(
                  "In diesem String wird ein Zeichen benutzt, das von den Ländereinstellungen abhängt!"));
}

TEST(SmallTests, DmOperandMayBeExternal) {
    // Addresses are hex digits, and the answer changes between 3FFFF and 40000. An operand that
    // lacks its closing bracket yields 1; a PM access or a lower-case dm yields 0.
    struct Case {
        const char* line;
        int result;
    } cases[] = {
        {"R0 = DM(I0, M5);", 0}, {"R0 = DM(I4, M5);", 1},   {"R0 = DM(3FFFF);", 0},
        {"R0 = DM(40000);", 1},  {"R0 = DM(@ILN@LDX);", 0}, {"R0 = DM(@ILN@EDX);", 1},
        {"R0 = PM(I8, M8);", 0}, {"R0 = dm(I4, M5);", 0},   {"R0 = DM(I4, M5;", 1},
        {"DM(@IG);", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DmOperandMayBeExternal(c.line), c.result) << c.line;
}

TEST(SmallTests, IsDataNumberFree) {
    EXPECT_EQ(IsDataNumberFree(3, {}), 1);
    EXPECT_EQ(IsDataNumberFree(3, {1, 3}), 0);
    // A gap in the list counts as free: 2 is not taken although 3 is.
    EXPECT_EQ(IsDataNumberFree(2, {1, 3}), 1);
}

} // namespace
