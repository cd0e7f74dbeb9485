// String literals in expressions: a one-character literal is its code as a
// value, with the warning; anything else is a syntax error.
#include "compiler_state.h"
#include "mibo/tests/expr/expr_fixture.h"

#include "build_settings.h"
#include "diagnostics.h"
#include "mibo/expr/expression.h"
#include "mibo/expr/token.h"
#include "mibo/front/front_state.h"
#include "string_literals.h"

namespace {

class MiboStringLiteralTest : public ExprFixture_mibo {
protected:
    void SetUp() override {
        ExprFixture_mibo::SetUp();
        g_StringLiteralTable = {"A", "AB", ""};
    }
    void TearDown() override {
        g_StringLiteralTable.clear();
        g_CoreBuildState.languageEnglish = 1;
        ExprFixture_mibo::TearDown();
    }
};

TEST_F(MiboStringLiteralTest, AOneCharacterLiteralIsItsCodeWithAWarning) {
    for (const int english : {1, 0}) {
        for (const int warnings : {1, 0}) {
            Restart(0);
            g_FrontState_mibo.languageEnglish = english;
            g_WarningsEnabled_mibo = warnings;
            CDiagnostics collector;
            SetMainFrame(&collector);
            CompileIntegerExpression_mibo("@TEXT@0+X", 0x9001);
            SetMainFrame(nullptr);
            EXPECT_EQ(Flush(), (std::vector<std::string>{"LDI @IGN@2@X", "LDC 041", "ADD"}));
            ASSERT_EQ(collector.Messages().size(), warnings ? 1u : 0u);
            if (warnings) {
                EXPECT_EQ(collector.Messages()[0].text,
                          english
                              ? "Your are using a String as a value! Please use function ASC"
                              : "Es wird ein String als Zahlenwert benutzt! Benutzten Sie die Funktion ASC");
            }
        }
    }
}

TEST_F(MiboStringLiteralTest, TextTokensAndBadLiterals) {
    int type = 10;
    CAusdruck_mibo text("@TEXT@1", type, 0x9001);
    EXPECT_EQ(text.GetKind(), CAusdruck_mibo::kText);
    EXPECT_EQ(text.GetText(), "AB");
    EXPECT_EQ(text.GetDataType(), 10);
    type = 10;
    // A literal the table does not hold is refused for a text as well.
    EXPECT_EQ(ErrorOf([&] { CAusdruck_mibo("@TEXT@7", type, 0x9001); }), 8);
    for (const char* bad : {"@TEXT@1", "@TEXT@2", "@TEXT@7", "X@TEXT@0", "@TEXT@", "@TEXT@0X"})
        EXPECT_EQ(ErrorOf([&] { CompileIntegerExpression_mibo(bad, 0x9001); }), 8) << bad;
}

} // namespace
