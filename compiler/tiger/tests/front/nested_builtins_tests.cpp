// A built-in called inside its own argument, or inside another built-in:
// every call of the line is compiled, the outer ones as well as the inner.
#include "tiger/front/front_state.h"
#include "tiger/tests/front/front_fixture.h"

#include "build_request.h"
#include "tiger/tests/support/text_machine.h"

namespace {

using TigerNestedBuiltins = TigerFront;

// Each line is built twice over, once as it stands and once as a plain assignment, and only the
// surplus of marks counts. A mark is a piece of assembly text that one compiled call leaves
// behind, so a call that was dropped or compiled once for two shows as a count of 1 instead of 2.
TEST_F(TigerNestedBuiltins, EveryCallIsCompiled) {
    // Puts the line into EVENT of a small process and returns how often the mark occurs in the
    // generated text. A failed build is reported with EXPECT, because an ASSERT cannot leave a
    // lambda that returns a value.
    const auto marks = [&](const std::string& line, const std::string& mark) {
        EXPECT_EQ(Build("DIM I AS INTEGER\nINIT:\n  I = 0\nEVENT:\n  " + line + "\nFINISH:\n  I = 1\n"), 0)
            << line;
        size_t n = 0;
        // One element of the list may hold several instructions, so occurrences are counted and
        // not elements.
        for (const std::string& text : g_AsmLines_tiger)
            for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
                ++n;
        return n;
    };
    struct Case {
        const char* line;
        const char* mark;
        size_t count; // beyond those of the process frame
    } cases[] = {
        {"PAR_10 = NOT(NOT(PAR_1))", "NOT R", 2},
        {"PAR_10 = NOT(PAR_1 + NOT(PAR_1))", "NOT R", 2},
        {"PAR_10 = SHIFT_LEFT(SHIFT_LEFT(PAR_1, 1), 2)", "SHIFT R", 2},
        {"PAR_10 = SHIFT_RIGHT(SHIFT_RIGHT(PAR_1, 1), 2)", "SHIFT R", 2},
        {"PAR_10 = ABSI(ABSI(PAR_1) - 20)", "ABS R", 2},
        {"PAR_10 = PEEK(PEEK(PAR_1))", "@INTERN@LESEN@EXTERNE_BANK", 2},
        {"PAR_10 = FIFO_FULL(FIFO_FULL(PAR_1))", "MAX(", 2},
        {"PAR_10 = FIFO_EMPTY(FIFO_EMPTY(PAR_1))", "MAX(", 2},
        {"FPAR_10 = ABS(ABS(FPAR_1))", "ABS R", 2},
        {"FPAR_10 = ABSF(FPAR_1 + ABSF(FPAR_1))", "ABS R", 2},
        {"FPAR_10 = SQRT(SQRT(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = SIN(SIN(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = COS(COS(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = TAN(TAN(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = LOG(LOG(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = LN(LN(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = EXP(EXP(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = ARCTAN(ARCTAN(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = ARCSIN(ARCSIN(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = ARCCOS(ARCCOS(FPAR_1))", "CALL @CALL_ADDRESS@", 2},
        {"FPAR_10 = CAST_LONGTOFLOAT(CAST_FLOATTOLONG(CAST_LONGTOFLOAT(PAR_1)))", "EXTD", 2},
        {"PAR_10 = CAST_FLOATTOLONG(CAST_LONGTOFLOAT(CAST_FLOATTOLONG(FPAR_1)))", "SNGL", 2},
        // inside another built-in, which sits inside the first one's argument
        {"PAR_10 = NOT(SHIFT_LEFT(NOT(PAR_1), 1))", "NOT R", 2},
        {"PAR_10 = ABSI(NOT(ABSI(PAR_1)))", "ABS R", 2},
        {"PAR_10 = PEEK(ABSI(PEEK(PAR_1)))", "@INTERN@LESEN@EXTERNE_BANK", 2},
        {"FPAR_10 = ABSF(SIN(ABSF(FPAR_1)))", "ABS R", 2},
    };
    // The frame has calls and instructions of its own, which the build of "PAR_10 = 0" measures.
    // The subtraction is unsigned: a line with fewer marks than the frame gives a huge number and
    // fails as well.
    for (const Case& c : cases)
        EXPECT_EQ(marks(c.line, c.mark) - marks("PAR_10 = 0", c.mark), c.count) << c.line;
}

} // namespace
namespace {

// Every nesting a line of up to 255 characters holds builds through to the
// image at both priorities: a level whose registers run out keeps its value
// in a memory temporary. The integer chains also run on the text machine.
TEST_F(TigerNestedBuiltins, DeepNestingsBuildAndComputeTheirValue) {
    const struct {
        const char* open;
        const char* close;
        bool isFloat;
    } chains[] = {{"SQRT(", " + 1.0)", true}, {"LN(", " + 2.0)", true}, {"ABS(", " + 1.0)", true},
                  {"SIN(", ")", true},        {"EXP(", ")", true},      {"SQRT(", ")", true},
                  {"ABSI(", " + 1)", false},  {"NOT(", " + 1)", false}, {"SHIFT_LEFT(", " + 1, 1)", false}};
    // %E stands for the nested expression and %T for the target variable. The last shape holds the
    // expression twice, so both operands are deep but each has only half the line.
    const char* const shapes[] = {"%T = %E", "IF (%E > %T) THEN\n  NOP\nENDIF\n%T = 0", "%T = %E * %E"};
    for (const auto& c : chains)
        for (const char* shape : shapes) {
            std::string e = c.isFloat ? "X" : "I", line;
            int depth = 0;
            // The deepest the shape holds within the line limit.
            for (std::string next = e;; e = next, ++depth) {
                next = c.open + e + c.close;
                std::string t = shape;
                // The search may start at the front again each time, because the inserted
                // expression contains no %E.
                for (size_t at; (at = t.find("%E")) != std::string::npos;)
                    t.replace(at, 2, next);
                // Only the first line of a shape is measured, which for the IF shape is the
                // condition. On a break the variable line still holds the last text that fitted,
                // and depth the number of its levels.
                if (t.find('\n') < t.size() ? t.find('\n') > 250 : t.size() > 250) break;
                line = t;
            }
            for (size_t at; (at = line.find("%T")) != std::string::npos;)
                line.replace(at, 2, c.isFloat ? "Y" : "J");
            const std::string source =
                "DIM X AS FLOAT\nDIM Y AS FLOAT\nDIM I AS INTEGER\nDIM J AS INTEGER\nINIT:\n"
                "EVENT:\n  I = PAR_1\n  X = 1.0\n  " +
                line + "\n  PAR_10 = J\nFINISH:\n";
            for (int high : {1, 0}) {
                // The two priority fields run opposite ways: a high-priority build has priority 0
                // and highPriority 1.
                BuildRequest request = WholeBuild("N", source, 1);
                request.kind = BuildKind::MakeBinFile;
                request.process.priority = high ? 0 : 1;
                request.highPriority = high;
                // What the last front-end build left.
                ResetCompilerState_tiger();
                messages.BeginBuild();
                int error = 0;
                try {
                    const BuildResult result = BuildTigerProcess(BuildContext{request});
                    EXPECT_TRUE(result.ok) << line;
                } catch (const CCompilerexception& x) {
                    error = x.m_ErrorNumber;
                }
                TigerTarget().reset();
                EXPECT_EQ(error, 0) << line << (high ? " high" : " low");
                for (const BuildMessage& m : messages.Messages())
                    EXPECT_NE(m.kind, BuildMessage::Error) << m.text << "\n"
                                                           << line << (high ? " high" : " low");
                // The tightest case is SHIFT_LEFT in the product shape: a level adds 19
                // characters, so six levels give 2 x 115 + 8 = 238, and a seventh would give 276.
                EXPECT_GE(depth, 6) << line;
                if (c.isFloat) continue;
                // The integer chains computed.
                ASSERT_EQ(Build(source, 1, 0, high), 0) << line;
                tiger_test::TigerTextMachine m(EventLines(high));
                m.Reset();
                m.Word("@IGN@2@PAR_1") = 5;
                ASSERT_NO_THROW(m.Run(100000, "MAINTENDE")) << line;
                // Recomputes the chain in unsigned 32-bit arithmetic, where overflow wraps and
                // negating the smallest integer is defined. From 5, one SHIFT_LEFT level gives (5
                // + 1) x 2 = 12 and the next 26; NOT gives -7 and then 5 again.
                uint32_t v = 5;
                for (int k = 0; k < depth; ++k) {
                    v += 1;
                    // The first letter is enough to tell the chains apart, since the float ones
                    // that also begin with S have left the loop by now.
                    v = c.open[0] == 'N'              ? ~v
                        : c.open[0] == 'S'            ? v << 1
                        : static_cast<int32_t>(v) < 0 ? 0u - v
                                                      : v;
                }
                // The IF shape ends by setting J to 0, whichever way its condition went. The
                // product shape squares the value: six SHIFT_LEFT levels turn 5 into 446, so
                // 198916 is expected.
                const uint32_t want = shape[5] == '1'                                     ? v + 1
                                      : shape[0] == 'I'                                   ? 0u
                                      : std::string(shape).find('*') != std::string::npos ? v * v
                                                                                          : v;
                EXPECT_EQ(m.Word("@IGN@2@PAR_10"), want) << line << (high ? " high" : " low");
            }
        }
}

} // namespace
