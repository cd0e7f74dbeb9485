// The statement generator base: argument cutting, the SELECT guard, the
// evaluation into registers through the expression pipeline, and release.
#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/regs_state.h"
#include "tiger/stmt/generator.h"

#include "build_settings.h"
#include "compile_error.h"
#include "tests/test_support.h"
#include "tiger/tests/tiger_state_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// SetUp installs a small expression pipeline in the global g_ExpressionPipeline_tiger so that the
// evaluation can be read back as text. Each compiled source text is recorded in `compiled`, and
// the four emitting stages return their short name plus the register they were given. A test can
// therefore tell from a returned string which stages ran, in which order and on which register.
class TigerStatementBase : public TigerStateTest {
protected:
    void SetUp() override {
        StartState(1);
        // A stand-in expression compiler: "F..." is a float that needs the compute block,
        // "J..." prefers the IALU.
        auto& p = g_ExpressionPipeline_tiger;
        // An F text overwrites the type through the reference, and evaluation later shows it as
        // m_DataType 5. Other texts leave the type the caller passed in.
        p.compile = [this](TokenList_tiger& tokens, const std::string& text, int, int& type) {
            compiled.push_back(text);
            tokens.push_back(std::make_unique<CAusdruck_tiger>());
            if (text[0] == 'F') type = 5;
        };
        // This stage is not handed the source text, so it looks at the last one compiled. That
        // only works because compile runs first for the same argument; on an empty `compiled`,
        // back() would be undefined.
        p.chooseBlock = [this](TokenList_tiger&, int, int) {
            const std::string& t = compiled.back();
            return t[0] == 'F' ? 8 : t[0] == 'J' ? 4 : 0;
        };
        p.chooseFile = [](TokenList_tiger&, int, int, int) { return 1; };
        // The name is captured by value because the returned function outlives the call to phase.
        // For "pre" and XR5 the stage yields "pre XR5" and a newline.
        auto phase = [](const char* name) {
            return [name](TokenList_tiger&, const std::string& reg, int, int&, int, int) {
                return std::string(name) + " " + reg + "\n";
            };
        };
        p.preload = phase("pre");
        p.functionCalls = phase("fc");
        p.groups = phase("gr");
        p.flatList = phase("fl");
    }
    void TearDown() override { EndState(); }
    // Parses `line` for a generator of `count` arguments; the error, else 0.
    int Parse(Ctocken_tiger& g, const std::string& line) {
        // ErrorOf yields a negative number when nothing is thrown. Folding that to 0 lets the
        // table write 0 for an accepted line.
        const int e = ErrorOf([&] { g.ParseArguments(line); });
        return e < 0 ? 0 : e;
    }
    std::vector<std::string> compiled;
};

TEST_F(TigerStatementBase, ArgumentsAreCutAsTheLineSpellsThem) {
    struct Case {
        const char* keyword;
        int count;
        const char* line;
        int error;
        std::vector<std::string> texts;
        std::vector<int> kinds;
    };
    // The blank after the keyword matters: INC ((A)) loses both pairs and gives A, while
    // INC(((A))) loses just the outermost and gives ((A)). Commas inside nested parentheses do not
    // split, and the last argument takes the remainder, so POKE(1,2,3) gives 1 and 2,3. Kind 0
    // marks a plain number and 1 an expression; the signed -1 counts as an expression.
    const std::vector<Case> cases = {
        {"INC", 1, "INC A", 0, {"A"}, {1}},
        {"INC", 1, "INC(A)", 0, {"A"}, {1}},
        {"INC", 1, "INC (A)", 0, {"A"}, {1}},
        {"INC", 1, "INC+A", 11, {}, {}},
        {"INC", 1, "INC ((A))", 0, {"A"}, {1}},
        {"INC", 1, "INC(((A)))", 0, {"((A))"}, {1}},
        {"INC", 1, "INC((A)+(B))", 0, {"(A)+(B)"}, {1}},
        {"INC", 1, "INC ( )", 8, {}, {}},
        {"POKE", 2, "POKE(F(1,2),3)", 0, {"F(1,2)", "3"}, {1, 0}},
        {"POKE", 2, "POKE 1,(2)", 0, {"1", "2"}, {0, 0}},
        {"POKE", 2, "POKE(1,2,3)", 0, {"1", "2,3"}, {0, 0}},
        {"POKE", 2, "POKE(1)", 8, {}, {}},
        {"POKE", 2, "POKE(,2)", 8, {}, {}},
        {"POKE", 2, "POKE(10H,1.5E3)", 0, {"10H", "1.5E3"}, {0, 0}},
        {"POKE", 2, "POKE(-1,\tA )", 0, {"-1", "A"}, {1, 1}},
        // Behind the list a single argument runs on; after a list of several nothing may stand.
        {"INC", 1, "INC (A) + 1", 0, {"(A) + 1"}, {1}},
        {"INC", 1, "INC A) + 1", 0, {"A) + 1"}, {1}},
        {"POKE", 2, "POKE(1,2) 3", 8, {}, {}},
        {"POKE", 2, "POKE (A)+1, 2", 8, {}, {}},
        {"NOP", 0, "NOP 17", 0, {}, {}},
        {"MEMCPY", 4, "MEMCPY(1,2,3,4)", 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Ctocken_tiger g(c.keyword, 0x6000, c.count);
        ASSERT_EQ(Parse(g, c.line), c.error);
        // The bound comes from the expected texts, so a refused row, which lists none, checks its
        // error code alone.
        for (size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(g.m_ArgumentText[i], c.texts[i]);
            EXPECT_EQ(g.m_ArgumentIsExpression[i], c.kinds[i]);
        }
    }
}

TEST_F(TigerStatementBase, ExtractArgumentCutsOutsideParentheses) {
    Ctocken_tiger g("POKE", 0x6000, 2);
    // The position is 1-based: argument 1 lands in slot 0. The comma in F(1,2) lies inside
    // parentheses and is passed over, the blank before the separator is dropped, and the text
    // behind the separator is returned for the next cut.
    std::string rest = g.ExtractArgument("F(1,2) ,3)", ",", 1);
    EXPECT_EQ(g.m_ArgumentText[0], "F(1,2)");
    EXPECT_EQ(rest, "3)");
    rest = g.ExtractArgument(rest, ")", 2);
    EXPECT_EQ(g.m_ArgumentText[1], "3");
    EXPECT_EQ(g.m_ArgumentIsExpression[1], 0);
    // An empty argument and a parenthesis that never closes, which hides the separator, end in the
    // same error 8.
    EXPECT_EQ(ErrorOf([&] { g.ExtractArgument(",2)", ",", 1); }), 8);
    EXPECT_EQ(ErrorOf([&] { g.ExtractArgument("F(1,2", ",", 1); }), 8);
}

TEST_F(TigerStatementBase, BlocksFollowTheArgumentModes) {
    Ctocken_tiger g("POKE", 0x6000, 2);
    struct Case {
        int mode;
        const char* text;
        int compute;
    };
    // Mode 0 stays in the compute block even when the expression prefers the IALU. Mode 1 starts
    // in the compute block but gives way to J, and mode 2 starts in the IALU but gives way to F.
    const std::vector<Case> cases = {
        {0, "J", 1}, {1, "A", 1}, {1, "J", 0}, {1, "F", 1}, {2, "A", 0}, {2, "J", 0}, {2, "F", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + c.text);
        Ctocken_tiger one("INC", 0x6000, 1);
        one.m_ArgumentMode[0] = c.mode;
        ArgumentList_tiger records;
        one.EvaluateArguments(std::string("INC ") + c.text, records);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]->m_Compute, c.compute);
        // Comparing two truth values checks both directions: a compute register has no J in its
        // name, and an IALU register must have one.
        EXPECT_EQ(records[0]->m_Register.find('J') == std::string::npos, c.compute == 1);
        one.ReleaseArguments(records);
    }
}

TEST_F(TigerStatementBase, EvaluationLoadsOnceAndTheCacheServesTheNextLine) {
    Ctocken_tiger g("POKE", 0x6000, 2);
    g.m_ArgumentMode[0] = 1, g.m_ArgumentMode[1] = 1;
    ArgumentList_tiger records;
    // Arguments arrive with their names encoded by the declarations.
    const std::string pre = g.EvaluateArguments("POKE(@ILN@2A,F@ILN@2B)", records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(compiled, (std::vector<std::string>{"@ILN@2A", "F@ILN@2B"}));
    EXPECT_EQ(records[1]->m_DataType, 5); // raised by the expression
    EXPECT_EQ(records[1]->m_IsConstant, 0);
    EXPECT_TRUE(records[1]->m_ConstantText.empty());
    // These are copies because ReleaseArguments empties the list, while the names are still needed
    // afterwards.
    const std::string a = records[0]->m_Register, b = records[1]->m_Register;
    EXPECT_EQ(pre, "pre " + a + "\npre " + b + "\n");
    // Evaluation returned just the preload text. The other three stages come from Generate, and
    // they run argument by argument, not stage by stage.
    EXPECT_EQ(g.Generate("POKE(@ILN@2A,F@ILN@2B)", records),
              "fc " + a + "\ngr " + a + "\nfl " + a + "\nfc " + b + "\ngr " + b + "\nfl " + b + "\n");
    g.ReleaseArguments(records);
    EXPECT_TRUE(records.empty());
    g.ReleaseArguments(records); // a second release does nothing
    // Release frees the register but does not wipe the value cached in it, which is what lets the
    // next line reuse it.
    EXPECT_EQ(g_TigerRegisterAllocator->IsRegisterInUse(a), 0);

    // A still holds its value: no load code for it on the next line.
    Ctocken_tiger inc("INC", 0x6000, 1);
    inc.m_ArgumentMode[0] = 1;
    EXPECT_EQ(inc.EvaluateArguments("INC @ILN@2A", records), "");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->m_Reused, 1);
    EXPECT_EQ(records[0]->m_Register, a);
    // A reused record needs none of the later stages either, so the whole line costs no code.
    EXPECT_EQ(inc.Generate("INC @ILN@2A", records), "");
    inc.ReleaseArguments(records);
}

TEST_F(TigerStatementBase, SkippedCodeAndTheSelectGuard) {
    Ctocken_tiger g("INC", 0x6000, 1);
    ArgumentList_tiger records;
    g_SkipCodeGeneration_tiger = 1;
    // Skipping must happen before the pipeline is called; the empty `compiled` below proves that
    // no text reached it.
    EXPECT_EQ(g.EvaluateArguments("INC A", records), "");
    EXPECT_EQ(g.Generate("INC A", records), "");
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(compiled.empty());
    g_SkipCodeGeneration_tiger = 0;

    g_SelectCaseStack_tiger.push_front({0}); // SELECTCASE, no CASE yet
    EXPECT_EQ(g.IsAllowedInSelect(), 0);
    // The guard refuses the line before a record is added, so nothing has to be released
    // afterwards.
    EXPECT_EQ(ErrorOf([&] { g.EvaluateArguments("INC A", records); }), 8);
    EXPECT_TRUE(records.empty());
    g_SelectCaseStack_tiger.front().inCase = 1;
    EXPECT_EQ(g.IsAllowedInSelect(), 1);
    g_SelectCaseStack_tiger.push_front({0}); // a nested SELECT decides
    EXPECT_EQ(g.IsAllowedInSelect(), 0);
}

TEST_F(TigerStatementBase, RefusedArgumentsAndAMissingExpressionCompiler) {
    Ctocken_tiger g("INC", 0x6000, 1);
    ArgumentList_tiger records;
    g.m_ArgumentType[0] = 6; // DOUBLE
    EXPECT_EQ(ErrorOf([&] { g.EvaluateArguments("INC A", records); }), 1);
    g.m_ArgumentType[0] = 10; // STRING in the compute block
    EXPECT_EQ(ErrorOf([&] { g.EvaluateArguments("INC S", records); }), 1);
    ReleaseArgumentRecords_tiger(records);
    g.m_ArgumentType[0] = 0;
    // The type is back at 0, so the refusals above cannot be the cause of this error. Assigning a
    // default pipeline removes the stages that SetUp installed.
    g_ExpressionPipeline_tiger = ExpressionPipeline_tiger{};
    EXPECT_EQ(ErrorOf([&] { g.EvaluateArguments("INC A", records); }), 1);
    ReleaseArgumentRecords_tiger(records);
    EXPECT_TRUE(records.empty());
}

} // namespace
