// Whole processes through the front end with the real statement generators:
// the frame's own lines, errors at their source lines, and the code of
// built processes run in the evaluator.
#include "transputer/tests/stmt/build_fixture.h"

#include "control_flow.h"
#include "diagnostics.h"

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <random>

using namespace transputer;
using namespace transputer_test;

namespace {

class BuildTest : public BuildFixture {
protected:
    void ExpectT5AsT8(const std::string& body, const std::vector<float>& values);
};

TEST_F(BuildTest, TheFrameCompilesWithItsOwnStatements) {
    // Timer: the loop waits for the next event; in debug mode with the
    // lateness check.
    const std::string timer = Compile("DIM A AS INTEGER\nA = 1\n", Args(800));
    EXPECT_TRUE(Contains(timer, "\nsum \ndup \nstl ILNNWTIME\ntin")) << timer;
    EXPECT_TRUE(Contains(timer, "MAINTENDE\n"));
    EXPECT_TRUE(Contains(timer, "stnl IGNPROZESS_RUNNING") || Contains(timer, "IGNPROZESS_RUNNING"));
    context.request.debugMode = 1;
    EXPECT_TRUE(
        Contains(Compile("DIM A AS INTEGER\nA = 1\n", Args(800)), "stnl IGNPROZESS_TIMERFEHLER_COUNT"));
    context.request.debugMode = 0;
    // None: no wait. External: the event channel.
    EXPECT_FALSE(Contains(Compile("DIM A AS INTEGER\nA = 1\n", Args(800, 2)), "\ntin"));
    const std::string external = Compile("DIM A AS INTEGER\nA = 1\n", Args(800, 1));
    EXPECT_TRUE(Contains(external, "ldlp ILNWERTEVENT\nldc -7fffffe0\nldl ILN@MATEMP7\nin\n")) << external;
    EXPECT_FALSE(Contains(external, "\ntin"));
    EXPECT_TRUE(Contains(Compile("DIM A AS INTEGER\nA = 1\n", Args(200, 1)), "\nldc -7ff0\n"));
    // FINISH: the frame lowers the priority first.
    EXPECT_FALSE(Contains(Compile("DIM A AS INTEGER\nA = 1\n", Args(800)), "ldpri"));
    EXPECT_TRUE(Contains(Compile("DIM A AS INTEGER\nEVENT:\nA = 1\nFINISH:\nA = 2\n", Args(800)),
                         "\nldpri\neqc 0\n"));
}

TEST_F(BuildTest, ErrorsCarryTheirSourceLines) {
    struct Case {
        const char* body;
        int error, line;
    };
    const Case cases[] = {
        {"DIM A AS INTEGER\nA = 1\nX = 1\n", 5, 3},
        {"DIM A AS INTEGER\nDAC(0, A)\n", 6, 2},
        {"DIM A AS INTEGER\nA =\n", 8, 2},
        {"DIM A AS INTEGER\nWAIT\n", 11, 2},
        {"DIM A AS INTEGER\nA = 1\nDATA_1 = 1\n", 5, 3},
        {"DIM A AS INTEGER\nGLOBAL DATA_1[10] AS INTEGER\nA = DATA_1[1\n", 13, 3},
        {"DIM A AS INTEGER\nNEXT A\n", 20, 2},
        {"DIM A[5] AS INTEGER\nINC A[A+1]\n", 22, 2},
        {"DIM A AS INTEGER\nENDIF\n", 24, 2},
        {"DIM A AS INTEGER\nIF (A = 1) THEN\nELSE\nELSE\nENDIF\n", 25, 4},
        {"DIM A AS INTEGER\nMOVE(PAR_1, A, 4)\n", 27, 2},
        {"DIM A AS INTEGER\nUNTIL A = 1\n", 39, 2},
        {"DIM A AS INTEGER\nFOR PAR_1 = 1 TO 2\nNEXT\n", 45, 2},
        {"DIM A AS INTEGER\nA = A = 1\n", 48, 2},
        // Empty statements and operands without their operator.
        {"DIM A, B AS INTEGER\nA = 1\n: A = 1\n", 8, 3},
        {"DIM A, B AS INTEGER\nA = 1 :: B = 2\n", 8, 2},
        {"DIM A, B AS INTEGER\nA = 1 : : B = 2\n", 8, 2},
        {"DIM A, B, C AS INTEGER\nA = B C\n", 8, 2},
        {"DIM A, B, C AS INTEGER\nA = B + C K\n", 8, 2},
        {"DIM A, B, C AS INTEGER\nIF (A = B C) THEN\nENDIF\n", 8, 2},
        // Open blocks at the end: FOR before IF before DO.
        {"DIM A AS INTEGER\nDO\nIF (A = 1) THEN\nFOR A = 1 TO 2\n", 34, -1},
        {"DIM A AS INTEGER\nDO\nIF (A = 1) THEN\n", 35, -1},
    };
    // The T2's root of an expression, or with more behind it.
    EXPECT_EQ(ErrorAt("DIM A, B AS INTEGER\nA = 1\nA = SQRT(B + 1)\n", 200), std::make_pair(5, 3));
    EXPECT_EQ(ErrorAt("DIM A, B AS INTEGER\nA = SQRT(B) + 1\n", 200), std::make_pair(8, 2));
    // A colon at the end of a line leaves no statement behind it.
    EXPECT_EQ(ErrorAt("DIM A, B AS INTEGER\nA = 1 : B = 2 :\n").first, 0);
    for (const Case& c : cases) {
        const auto [error, line] = ErrorAt(c.body);
        EXPECT_EQ(error, c.error) << c.body;
        if (c.line > 0) {
            EXPECT_EQ(line, c.line) << c.body;
        }
    }
    EXPECT_EQ(ErrorAt("DIM A AS INTEGER\nDO\n").first, 36);
    // An UNTIL too many closes the frame's own DO: its UNTIL is the one left over.
    EXPECT_EQ(ErrorAt("DIM A AS INTEGER\nUNTIL (A = 1)\n").first, 89);
    EXPECT_EQ(ErrorAt("DIM A AS LONG\nINC A\n", 200), std::make_pair(30, 2));
    EXPECT_EQ(ErrorAt("DIM A AS INTEGER\nDIM F AS FLOAT\n", 400), std::make_pair(17, 2));
}

TEST_F(BuildTest, BuiltProcessesComputeTheSameOptimisedOrNot) {
    for (int code : {800, 200}) {
        for (bool optimise : {false, true}) {
            SCOPED_TRACE(std::to_string(code) + (optimise ? " optimised" : ""));
            // FOR runs its body at least once and leaves the variable a step on.
            Evaluator once = Run("DIM I, N AS INTEGER\nFOR I = 5 TO 1\nN = N + 1\nNEXT I\n", code, optimise);
            EXPECT_EQ(Local(once, "ILNI"), 6);
            EXPECT_EQ(Local(once, "ILNN"), 1);
            // END leaves the main loop and clears PROZESS_RUNNING.
            Evaluator end =
                Run("DIM N AS INTEGER\nN = N + 1\nIF (N > 2) THEN\nEND\nENDIF\n", code, optimise, 1);
            EXPECT_EQ(Local(end, "ILNN"), 3);
            EXPECT_EQ(Global(end, "IGNPROZESS_RUNNING"), 0u);
            Evaluator nested =
                Run("DIM I, J, S AS INTEGER\nFOR I = 1 TO 3\nFOR J = I TO 3 STEP 2\nS = S * 10 + J\n"
                    "NEXT J\nNEXT I\nIF ((S > 100) AND (I = 4)) THEN\nS = S - 1\nELSE\nS = 0\nENDIF\n",
                    code, optimise);
            EXPECT_EQ(Local(nested, "ILNS"), 1322);
        }
    }
}

TEST_F(BuildTest, CalculationRegionsCarryAConstantOnlyWhereNoOtherPathJoins) {
    // A constant stored in a region reaches its next load only when every
    // path to the load ran the store, and a store gives way to the next only
    // when every path from it meets that one.
    const std::string start = "DIM A, R, X, I AS INTEGER\nDIM AR[9] AS INTEGER\nA = 1\nAR[4] = 5\n";
    const std::pair<const char*, int32_t> kBodies[] = {
        {"X = 5\nIF (A > 3) THEN\nX = 7\nENDIF\nR = X\n", 5},
        {"IF (A > 3) THEN\nX = 7\nENDIF\nR = X\n", 0},
        {"X = 5\nFOR I = 1 TO 3\nR = R + X\nX = X + 1\nNEXT I\n", 18},
        {"FOR I = 1 TO 3\nR = R + I\nNEXT I\n", 6},
        {"X = 5\nR = X\n", 5},
        // An element whose index names the variable is no load of it.
        {"I = 4\nR = AR[I] + 7\n", 12},
        {"R = AR[4] + 7\n", 12},
    };
    for (int code : {200, 400, 450, 800})
        for (const auto& [body, want] : kBodies)
            for (bool optimise : {false, true}) {
                SCOPED_TRACE(std::to_string(code) + (optimise ? " optimised: " : ": ") + body);
                try { // a loop variable carried as a constant never ends its loop
                    Evaluator e = Run(start + "OPT_CALC_ON\n" + body + "OPT_CALC_OFF\n", code, optimise);
                    EXPECT_EQ(Local(e, "ILNR"), want);
                } catch (const std::exception& error) {
                    ADD_FAILURE() << error.what();
                }
            }
    // The T5's conversion of an INTEGER clears its sign word before the
    // jump that sets it for a negative value: the second took the first's sign.
    for (bool optimise : {false, true}) {
        Evaluator e = Run("DIM A, B AS INTEGER\nDIM F, G AS FLOAT\nA = -3\nB = 5\nOPT_CALC_ON\nF = A\nG = B\n"
                          "OPT_CALC_OFF\n",
                          450, optimise);
        EXPECT_EQ(std::bit_cast<float>(e.Local(Slot("KLNF"))), -3.0f) << optimise;
        EXPECT_EQ(std::bit_cast<float>(e.Local(Slot("KLNG"))), 5.0f) << optimise;
    }
}

TEST_F(BuildTest, RoutineArgumentsAreValues) {
    // A = 5, B = 3: a SUB's argument of several operands is one value in
    // the body, as a FUNCTION's is.
    const std::pair<const char*, int32_t> cases[] = {
        {"MULTO(A, B + 1)\n", 20},      {"MULTO(A, B - 1 - 1)\n", 5}, {"MULTO(A, -B)\n", -15},
        {"MULTO(A, B AND 1)\n", 5},     {"MULTO A, B * 2\n", 30},     {"A = TWICE(B + 1) - 1\n", 7},
        {"A = TWICE(B - A) * 2\n", -8},
    };
    for (int code : {200, 400, 450, 800})
        for (bool optimise : {false, true})
            for (const auto& [call, want] : cases) {
                Evaluator e = Run(std::string("DIM A, B AS INTEGER\nSUB MULTO(X, V)\nX = X * V\nENDSUB\n"
                                              "FUNCTION TWICE(P) AS INTEGER\nTWICE = 2 * P\nENDFUNCTION\n"
                                              "A = 5\nB = 3\n") +
                                      call,
                                  code, optimise);
                EXPECT_EQ(Local(e, "ILNA"), want) << call << " on " << code << (optimise ? " optimised" : "");
            }
}

TEST_F(BuildTest, AParameterThatBeginsAStatementsListOrAConditionsPartTakesItsWholeValue) {
    // A = 2, B = 3: the argument of several operands goes into the body as a
    // group, which then begins the statement's list of two arguments or the
    // last part of a condition, which stands without a pair of its own.
    const auto run = [&](const std::string& body, const std::string& call, int code,
                         bool optimise) -> std::optional<Evaluator> {
        const std::string source = "DIM A, B, R AS INTEGER\nSUB PUT(C, V)\n" + body +
                                   "\nENDSUB\nA = 2\nB = 3\nR = 0\n" + call + "\n";
        try {
            return Run(source, code, optimise);
        } catch (const CCompilerexception& error) {
            ADD_FAILURE() << "error " << error.m_ErrorNumber;
            return std::nullopt;
        }
    };
    const struct {
        const char* body;
        const char* call;
        bool dac;     // a DAC channel's register, else the word POKE writes
        int at;       // the channel, or the word's place from 20480 on
        int32_t want; // what it holds
    } statements[] = {
        {"POKE C * 4 + 20480, V", "PUT(A + 1, B * 2)", false, 12, 6},
        {"POKE C, V", "PUT(A * 4 + 20480, B - 1)", false, 8, 2},
        {"POKE C * 4 + 20480, V", "PUT A + 1, B * 2", false, 12, 6},
        {"DAC C, V", "PUT(A - 1, B + 4)", true, 1, 7},
        {"DAC C * 2 - 1, V + 1", "PUT(A + 0, B)", true, 3, 4},
        {"DAC C, V", "PUT((A), B)", true, 2, 3},
        // A group that is not first was always read right.
        {"DAC 2, C", "PUT(A + B, 1)", true, 2, 5},
    };
    const struct {
        const char* body;
        const char* call;
        int32_t want; // R
    } conditions[] = {
        {"IF ((V < 5) AND C > 2) THEN\nR = 1\nENDIF", "PUT(A + 1, B)", 1},
        {"IF ((V < 5) OR C > 2) THEN\nR = 1\nENDIF", "PUT(A - 1, B + 5)", 0},
        {"IF ((V > 5) OR C * 2 > V) THEN\nR = 1\nENDIF", "PUT((A), B)", 1},
        {"IF (((V < 5) AND (V > 1)) OR C > 2) THEN\nR = 1\nENDIF", "PUT(A + 1, B + 5)", 1},
        {"DO\nR = R + 1\nUNTIL ((R > 9) OR C < R)", "PUT(A * 2, B)", 5},
        // A group that is not first was always read right.
        {"IF ((V < 5) AND 2 < C) THEN\nR = 1\nENDIF", "PUT(A + 1, B)", 1},
    };
    for (int code : {200, 400, 450, 800})
        for (bool optimise : {false, true}) {
            const std::string where = " on " + std::to_string(code) + (optimise ? " optimised" : "");
            for (const auto& c : statements) {
                SCOPED_TRACE(std::string(c.body) + " / " + c.call + where);
                std::optional<Evaluator> e = run(c.body, c.call, code, optimise);
                if (!e) continue;
                // Register 10 (hexadecimal) + 4n: 4 bytes each from 0, on the T2 2 bytes each from 7F00.
                const uint32_t r = 0x10 + 4 * uint32_t(c.at);
                const uint32_t address = !c.dac        ? 20480 + uint32_t(c.at)
                                         : code == 200 ? 0x7F00 + 2 * r
                                                       : 4 * r;
                EXPECT_EQ(e->Signed(e->Word(address)), c.want);
            }
            for (const auto& c : conditions) {
                SCOPED_TRACE(std::string(c.body) + " / " + c.call + where);
                std::optional<Evaluator> e = run(c.body, c.call, code, optimise);
                if (e) {
                    EXPECT_EQ(Local(*e, "ILNR"), c.want);
                }
            }
        }
}

TEST_F(BuildTest, LongRightShiftsAreLogicalOnEveryChip) {
    // L = -16, M = -1, A = 5: the T2's 32-bit LONG shifted in zeros.
    const std::pair<const char*, int32_t> cases[] = {
        {"SHIFT_RIGHT_LONG(L, 2)", 1073741820},      {"SHIFT_RIGHT_LONG(M, A * 2)", 4194303},
        {"SHIFT_RIGHT_LONG(A - 6, A * 2)", 4194303}, {"SHIFT_RIGHT_LONG(L, 0)", -16},
        {"SHIFT_RIGHT_LONG(L, A - 5 + 31)", 1},      {"SHIFT_LEFT_LONG(L, 2)", -64},
        {"SHIFT_RIGHT_LONG(L, 2) + 1", 1073741821},
    };
    for (int code : {200, 400, 450, 800})
        for (bool optimise : {false, true})
            for (const auto& [expression, want] : cases) {
                Evaluator e =
                    Run(std::string("DIM A AS INTEGER\nDIM L, M, R AS LONG\nA = 5\nL = -16\nM = -1\nR = ") +
                            expression + "\n",
                        code, optimise);
                const int32_t r = code == 200 ? static_cast<int32_t>((e.Local(Slot("LLNRO")) << 16) |
                                                                     (e.Local(Slot("LLNRU")) & 0xFFFF))
                                              : Local(e, "ILNR");
                EXPECT_EQ(r, want) << expression << " on " << code << (optimise ? " optimised" : "");
            }
}

TEST_F(BuildTest, ForCountsInTheDirectionOfItsStep) {
    // The body runs, then the loop goes on while I has not passed the end in
    // the step's direction: a constant step decides at compile time, K at
    // run time by its sign.
    struct Case {
        const char* loop;
        int k;
        int32_t passes, last;
    };
    const Case cases[] = {
        {"FOR I = 10 TO 1 STEP -1", 0, 10, 0},
        {"FOR I = 1 TO 10 STEP -1", 0, 1, 0},
        {"FOR I = 10 TO 1 STEP -3", 0, 4, -2},
        {"FOR I = 5 TO 5 STEP -1", 0, 1, 4},
        {"FOR I = 10 TO 1 STEP 0-2", 0, 5, 0},
        {"FOR I = 10 TO 1 STEP K", -2, 5, 0},
        {"FOR I = 1 TO 10 STEP K", 3, 4, 13},
        {"FOR I = 1 TO 10 STEP K", -1, 1, 0},
        {"FOR I = -3 TO -9 STEP K", -3, 3, -12},
        {"FOR I = 1 TO 10 STEP 03", 0, 4, 13},
        {"FOR I = 1 TO 3", 0, 3, 4},
        // A step that is not one number is an expression.
        {"FOR I = 1 TO 20 STEP 1+K", 3, 5, 21},
        {"FOR I = 1 TO 20 STEP 10+K", 1, 2, 23},
        {"FOR I = 1 TO 20 STEP 2*K", 3, 4, 25},
    };
    for (int code : {200, 400, 450, 800}) {
        for (bool optimise : {false, true}) {
            for (const Case& c : cases) {
                const std::string body = "DIM I, K, N AS INTEGER\nK = " + std::to_string(c.k) + "\n" +
                                         c.loop + "\nN = N + 1\nNEXT I\n";
                Evaluator e = Run(body, code, optimise);
                EXPECT_EQ(Local(e, "ILNN"), c.passes) << c.loop << " K=" << c.k << " on " << code << optimise;
                EXPECT_EQ(Local(e, "ILNI"), c.last) << c.loop << " K=" << c.k << " on " << code << optimise;
            }
        }
    }
    // A constant step compares once; only a step known at run time tests its sign.
    const std::string down = Compile("DIM I AS INTEGER\nFOR I = 3 TO 1 STEP -1\nNEXT I\n", Args(800));
    EXPECT_TRUE(Contains(down, "\nrev\ngt\ncj ")) << down;
    EXPECT_FALSE(Contains(down, "xor")) << down;
    const std::string up = Compile("DIM I, K AS INTEGER\nFOR I = 1 TO 3 STEP K\nNEXT I\n", Args(800));
    EXPECT_TRUE(Contains(up, "\nxor\ngt\ncj ")) << up;
}

TEST_F(BuildTest, InlineAssemblyKeepsItsCaseAndRuns) {
    // Written in lower case as the assembler reads it; the block stores 3F8
    // into PAR_1 (on the T2 its low half).
    for (int code : {200, 400, 450, 800}) {
        const std::string par = code == 200 ? "LGNPAR_1U" : "IGNPAR_1";
        const std::string body = "DIM A AS INTEGER\nA = 1\nASM{\n  ldc 3F8\nldl ILNGLOBALHEAP\nstnl " + par +
                                 "   \n}END_ASM\nA = 2\n";
        for (bool optimise : {false, true}) {
            Evaluator e = Run(body, code, optimise);
            EXPECT_EQ(Global(e, par), 0x3F8u) << code << optimise;
            EXPECT_EQ(Local(e, "ILNA"), 2) << code << optimise;
        }
    }
}

TEST_F(BuildTest, AssemblyAndJumpErrorsNameTheirSourceLines) {
    struct Case {
        const char* body;
        int error, line;
    };
    const Case cases[] = {
        // Inline assembly: no silent drop of an unknown mnemonic.
        {"DIM A AS INTEGER\nASM{\nldc 1\nldcc 3\n}END_ASM\n", 8, 4},
        {"DIM A AS INTEGER\nASM{\nLDC 3\n}END_ASM\n", 8, 3},
        {"DIM A AS INTEGER\nASM{\nldc\n}END_ASM\n", 8, 3},
        {"DIM A AS INTEGER\nA = 1\nASM{\nldc XF\n}END_ASM\n", 10, 4},
        // An operand the assembler does not know, found by the back end.
        {"DIM A AS INTEGER\nA = 1\nASM{\nldl ILNA\nstl ILNNOSUCH\n}END_ASM\n", 10, 5},
        // Jumps to labels nothing defines.
        {"DIM A AS INTEGER\nA = 1\nGOTO 99\nA = 2\n", 44, 3},
        {"DIM A AS INTEGER\nLABEL 98\nIF (A = 1) THEN GOTO 99\n", 44, 3},
        {"DIM A AS INTEGER\nASM{\nldc 0\ncj MA77\n}END_ASM\n", 44, 4},
        // Labels defined anywhere in the process, also by a block.
        {"DIM A AS INTEGER\nGOTO 99\nA = 1\nLABEL 99\n", 0, 0},
        {"DIM A AS INTEGER\nGOTO 5\nASM{\nMA5\nldc 0\n}END_ASM\n", 0, 0},
        {"DIM A AS INTEGER\nASM{\nILNX\nldc 1\nstl ILNX\n}END_ASM\n", 0, 0},
        // A global the processor does not have.
        {"DIM A AS INTEGER\nA = 1\nASM{\nldc 0\nldl ILNGLOBALHEAP\nstnl IGNPAR_1\n}END_ASM\n", -1, 6},
    };
    for (int code : {200, 800}) {
        for (const Case& c : cases) {
            // -1: error 10 on the T2 alone.
            const auto want = c.error >= 0  ? std::make_pair(c.error, c.line)
                              : code == 200 ? std::make_pair(10, c.line)
                                            : std::make_pair(0, 0);
            EXPECT_EQ(ErrorAt(c.body, code, true), want) << c.body << " on " << code;
        }
    }
}

TEST_F(BuildTest, FifoWritesAndReadsWrapAfterTheLength) {
    // Six writes into a FIFO of length 4 keep the newest three (one place
    // stays free); three reads give them back in order.
    const char* body = "DIM I, X, S AS INTEGER\nGLOBAL DATA_1[4] AS INTEGER AS FIFO\n"
                       "FOR I = 1 TO 6\nDATA_1 = I * 10\nNEXT I\n"
                       "FOR I = 1 TO 3\nX = DATA_1\nS = S * 100 + X / 10\nNEXT I\n";
    for (bool optimise : {false, true}) {
        const uint32_t base = 0x8000;
        Evaluator e = Run(body, 800, optimise, 0, [&](Evaluator& ev) {
            Global(ev, "IGADATALAENGE", 1) = 4;
            Global(ev, "JGDDATA", 1) = base;
        });
        EXPECT_EQ(Local(e, "ILNS"), 40506) << optimise;
        EXPECT_EQ(e.Word(base + 4 * 1), 50u);
        EXPECT_EQ(e.Word(base + 4 * 2), 60u);
        EXPECT_EQ(Global(e, "IGADATAWRITE", 1), 2u);
        EXPECT_EQ(Global(e, "IGADATAREAD", 1), 2u);
    }
}

TEST_F(BuildTest, TheFloatSampleLeavesNoFloatingPointInstructionOnTheT5) {
    std::string source;
    ASSERT_TRUE(port::ReadFileBytes(std::filesystem::path(TARVO_EXAMPLES_DIR) / "t8_control.bas", source));
    for (int code : {450, 800}) {
        ResetTransputerState();
        CompileArguments args = Args(code);
        args.base = (dir / "T8").string();
        args.sourcePath = args.base + ".BAS";
        ASSERT_TRUE(port::WriteFileBytes(args.sourcePath, source));
        CompileSource(context, args);
        std::string text;
        for (const std::string& entry : g_AsmLines)
            text += "\n" + entry;
        EXPECT_EQ(Contains(text, "\nfp"), code == 800) << code;
        EXPECT_EQ(Contains(text, "\nfpstnldb"), code == 800) << code;
    }
}

TEST_F(BuildTest, TheT2SquareRootBlock) {
    // The whole-number root, perfect squares reached from above and the
    // largest values included.
    std::vector<std::pair<int, int>> cases = {{0, 0},       {-4, 0},      {-32768, 0},
                                              {32760, 180}, {32761, 181}, {32767, 181}};
    for (int x = 1; x <= 130; ++x)
        cases.push_back({x, static_cast<int>(std::sqrt(x))});
    for (bool optimise : {false, true}) {
        for (const auto& c : cases) {
            Evaluator e =
                Run("DIM X, Y AS INTEGER\nX = " + std::to_string(c.first) + "\nY = SQRT(X)\n", 200, optimise);
            EXPECT_EQ(Local(e, "ILNY"), c.second) << c.first << (optimise ? " optimised" : "");
        }
    }
    // The LONG variant.
    for (const auto& c : std::vector<std::pair<int, int>>{{1, 1},
                                                          {100000, 316},
                                                          {99856, 316},
                                                          {0, 0},
                                                          {123456789, 11111},
                                                          {1073741824, 32768},
                                                          {2147395600, 46340},
                                                          {2147483647, 46340}}) {
        // Into a LONG: roots from 32768 on fill more than a T2 word.
        Evaluator e = Run("DIM L, Y AS LONG\nL = " + std::to_string(c.first) + "\nY = SQRT(L)\n", 200, false);
        const int32_t y =
            static_cast<int32_t>((e.Local(Slot("LLNYO")) << 16) | (e.Local(Slot("LLNYU")) & 0xFFFF));
        EXPECT_EQ(y, c.second) << c.first << " LONG";
    }
}

TEST_F(BuildTest, T2LongArithmeticOfOneWordOperandsAndTheMostNegativeValue) {
    // PAR_n are LONG on the T2: read back from their two halves.
    const auto par = [this](Evaluator& e, int n) {
        const std::string name = "LGNPAR_" + std::to_string(n);
        return static_cast<int32_t>((Global(e, name + "O") << 16) | (Global(e, name + "U") & 0xFFFF));
    };
    const auto set = [this](Evaluator& e, int n, int32_t v) {
        const std::string name = "LGNPAR_" + std::to_string(n);
        Global(e, name + "O") = static_cast<uint32_t>(v) >> 16;
        Global(e, name + "U") = static_cast<uint32_t>(v) & 0xFFFF;
    };
    // A one-word global operand has its sign extended like a local one.
    const uint32_t base = 0x8000;
    for (bool optimise : {false, true}) {
        const char* body = "GLOBAL DATA_1[10] AS SHORT\nDIM I, K AS INTEGER\nI = 3\nK = -4\n"
                           "DATA_1[3] = -9\nDATA_1[10] = -30\nPAR_3 = DATA_1[10] + DATA_1[I]\n"
                           "PAR_4 = PROZESS_FEHLER + K\nPAR_5 = PAR_1 - PROZESS_FEHLER\n";
        Evaluator e = Run(body, 200, optimise, 0, [&](Evaluator& ev) {
            Global(ev, "JGDDATA", 1) = base;
            Global(ev, "IGNPROZESS_FEHLER") = 0xFFFB; // -5
            set(ev, 1, 100000);
        });
        EXPECT_EQ(par(e, 3), -39) << optimise;
        EXPECT_EQ(par(e, 4), -9) << optimise;
        EXPECT_EQ(par(e, 5), 100005) << optimise;
    }
    // Division: truncated toward zero, without the error flag, the most
    // negative dividend and divisor included.
    const int32_t least = -2147483647 - 1;
    const std::pair<int32_t, int32_t> divisions[] = {
        {least, 1},     {least, -1}, {least, 2},   {least, 7},       {least, -3},  {least, least},
        {least, 65536}, {7, least},  {-100000, 7}, {100000, -65536}, {1000000, 3}, {-5, 2},
    };
    for (bool optimise : {false, true}) {
        for (const auto& [x, y] : divisions) {
            Evaluator e = Run("PAR_3 = PAR_1 / PAR_2\n", 200, optimise, 0, [&, x = x, y = y](Evaluator& ev) {
                set(ev, 1, x);
                set(ev, 2, y);
            });
            const int32_t want = y == -1 ? static_cast<int32_t>(0u - static_cast<uint32_t>(x)) : x / y;
            EXPECT_EQ(par(e, 3), want) << x << " / " << y << (optimise ? " optimised" : "");
            EXPECT_FALSE(e.errorFlag) << x << " / " << y;
        }
    }
}

TEST_F(BuildTest, IntegerQuotientsKeepTheirSignInAnyTerm) {
    // A = 7, B = -5: the same quotients on the T4, the T5 and the T8.
    const std::pair<const char*, int32_t> cases[] = {
        {"0 - B / 2", 2},          {"A * 3 - B / 2", 23}, {"B / 2", -2},    {"A - B / 2 - B / 2", 11},
        {"(0 - B) / 2", 2},        {"B / 2 * 2", -4},     {"A / B", -1},    {"B / A", 0},
        {"B * 3 / 2", -7},         {"0 - A / B", 1},      {"B / 2 + A", 5}, {"A - (B / 2)", 9},
        {"A * 3 - B / 2 - 1", 22},
    };
    for (int code : {400, 450, 800}) {
        for (bool optimise : {false, true}) {
            for (const auto& [expression, value] : cases) {
                Evaluator e =
                    Run(std::string("DIM A, B, R AS INTEGER\nA = 7\nB = -5\nR = ") + expression + "\n", code,
                        optimise);
                EXPECT_EQ(Local(e, "ILNR"), value)
                    << expression << " on " << code << (optimise ? " optimised" : "");
            }
        }
    }
}

// The truncated quotient of the T8, which wraps the most negative value
// divided by -1 to itself.
int32_t Quotient(int32_t x, int32_t d) {
    return d == -1 ? static_cast<int32_t>(0u - static_cast<uint32_t>(x)) : x / d;
}

// Dividends and divisors over the whole 32-bit range: the edges, then
// random words of every width.
std::vector<int32_t> DivisionOperands(uint32_t seed, int count) {
    std::vector<int32_t> v = {0,
                              1,
                              -1,
                              2,
                              -2,
                              3,
                              -3,
                              7,
                              16,
                              -16,
                              65535,
                              65536,
                              -65536,
                              INT32_MAX,
                              INT32_MAX - 1,
                              INT32_MIN,
                              INT32_MIN + 1,
                              1 << 30,
                              -(1 << 30)};
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        const uint32_t r = random();
        v.push_back(static_cast<int32_t>(r >> (random() % 32)) * (r & 1 ? -1 : 1));
    }
    return v;
}

TEST_F(BuildTest, IntegerQuotientsOfFull32BitOperandsAreTheT8s) {
    // Divisors by variable and as constants; PAR_1 / -1 of the most negative
    // value wraps, as the constant folds do.
    const std::pair<int, int32_t> constants[] = {{4, 16}, {5, 2}, {6, -1}, {7, 3}, {8, INT32_MAX}, {9, -7}};
    std::string body = "PAR_3 = PAR_1 / PAR_2\n";
    for (const auto& [par, divisor] : constants)
        body += "PAR_" + std::to_string(par) + " = PAR_1 / " + std::to_string(divisor) + "\n";
    const std::vector<int32_t> dividends = DivisionOperands(5, 60), divisors = DivisionOperands(6, 20);
    for (int code : {400, 450, 800}) {
        for (int debug : {0, 1}) {
            for (bool optimise : {false, true}) {
                SCOPED_TRACE(std::to_string(code) + (debug ? " debug" : "") + (optimise ? " optimised" : ""));
                context.request.debugMode = debug;
                context.request.optimize = optimise ? 1 : 0;
                Compile(body, Args(code, 2));
                const Bytes bytes = Assemble(code, optimise);
                for (int32_t x : dividends) {
                    for (int32_t y : divisors) {
                        if (y == 0) continue;
                        // The T5 divides only a dividend that is not negative, or
                        // one its divisor divides exactly.
                        int roundedNegative = 0;
                        Evaluator e = Execute(bytes, code, 0, [&](Evaluator& ev) {
                            Global(ev, "IGNPAR_1") = static_cast<uint32_t>(x);
                            Global(ev, "IGNPAR_2") = static_cast<uint32_t>(y);
                            ev.onDivide = [&](int32_t n, int32_t d) {
                                roundedNegative += n < 0 && d != 0 && int64_t{n} % d != 0;
                            };
                        });
                        EXPECT_EQ(e.Signed(Global(e, "IGNPAR_3")), Quotient(x, y)) << x << " / " << y;
                        if (code == 450) {
                            EXPECT_EQ(roundedNegative, 0) << x << " / " << y;
                        }
                        if (y != 1) continue; // the constant divisors once per dividend
                        for (const auto& [par, divisor] : constants)
                            EXPECT_EQ(e.Signed(Global(e, "IGNPAR_" + std::to_string(par))),
                                      Quotient(x, divisor))
                                << x << " / " << divisor;
                    }
                }
            }
        }
    }
}

TEST_F(BuildTest, T2LongQuotientsOfFull32BitOperandsAreTheT8s) {
    // PAR_n are LONG on the T2, two halves of 16 bits each.
    const auto set = [this](Evaluator& e, int n, int32_t v) {
        const std::string name = "LGNPAR_" + std::to_string(n);
        Global(e, name + "O") = static_cast<uint32_t>(v) >> 16;
        Global(e, name + "U") = static_cast<uint32_t>(v) & 0xFFFF;
    };
    const auto par = [this](Evaluator& e, int n) {
        const std::string name = "LGNPAR_" + std::to_string(n);
        return static_cast<int32_t>((Global(e, name + "O") << 16) | (Global(e, name + "U") & 0xFFFF));
    };
    const std::pair<int, int32_t> constants[] = {{4, 16}, {5, 2}, {6, -1}, {7, 3}, {8, INT32_MAX}, {9, -7}};
    std::string body = "PAR_3 = PAR_1 / PAR_2\n";
    for (const auto& [n, divisor] : constants)
        body += "PAR_" + std::to_string(n) + " = PAR_1 / " + std::to_string(divisor) + "\n";
    const std::vector<int32_t> dividends = DivisionOperands(7, 40), divisors = DivisionOperands(8, 20);
    for (int debug : {0, 1}) {
        for (bool optimise : {false, true}) {
            SCOPED_TRACE(std::string(debug ? "debug" : "") + (optimise ? " optimised" : ""));
            context.request.debugMode = debug;
            context.request.optimize = optimise ? 1 : 0;
            Compile(body, Args(200, 2));
            const Bytes bytes = Assemble(200, optimise);
            for (int32_t x : dividends) {
                for (int32_t y : divisors) {
                    if (y == 0) continue;
                    Evaluator e = Execute(bytes, 200, 0, [&](Evaluator& ev) {
                        set(ev, 1, x);
                        set(ev, 2, y);
                    });
                    EXPECT_EQ(par(e, 3), Quotient(x, y)) << x << " / " << y;
                    if (y != 1) continue; // the constant divisors once per dividend
                    for (const auto& [n, divisor] : constants)
                        EXPECT_EQ(par(e, n), Quotient(x, divisor)) << x << " / " << divisor;
                }
            }
        }
    }
}

TEST_F(BuildTest, T5FloatingPointRoundsTiesToEvenAndComparesSignedZerosEqual) {
    // FPAR_1 op FPAR_2 into FPAR_3: the T5's software floating point gives
    // the IEEE single result of the T8, exact ties included.
    const auto bitsOf = [](float f) { return std::bit_cast<uint32_t>(f); };
    const std::pair<float, float> operands[] = {
        {16777216.0f, 1.0f},   {16777218.0f, 1.0f},   {1.0f, 5.9604645e-8f}, {1.0f, 1.7881393e-7f},
        {-16777216.0f, -1.0f}, {8388609.0f, 0.5f},    {8388609.0f, -0.5f},   {3.0f, 0.1f},
        {1.5f, 2.25f},         {100.0f, -0.001f},     {1.0e10f, 3.0f},       {0.3f, 0.7f},
        {16777215.0f, 0.5f},   {12345.678f, 0.0625f}, {-2.5f, 4.0f},         {1.0f, 3.0f},
        {4097.0f, 4097.0f},    {16777217.0f, 3.0f},   {2.0f, 3.0f},          {33554435.0f, 1.0f},
    };
    const char* ops[] = {"+", "-", "*", "/"};
    for (int code : {450, 800}) {
        for (const char* op : ops) {
            for (const auto& [x, y] : operands) {
                const float want = op[0] == '+' ? x + y : op[0] == '-' ? x - y : op[0] == '*' ? x * y : x / y;
                Evaluator e = Run(std::string("FPAR_3 = FPAR_1 ") + op + " FPAR_2\n", code, false, 0,
                                  [&, x = x, y = y](Evaluator& ev) {
                                      Global(ev, "KGNFPAR_1") = bitsOf(x);
                                      Global(ev, "KGNFPAR_2") = bitsOf(y);
                                  });
                EXPECT_EQ(Global(e, "KGNFPAR_3"), bitsOf(want)) << x << op << y << " on " << code;
            }
        }
    }
    // Comparisons: +0 and -0 are equal and neither is greater.
    struct Compare {
        const char* condition;
        float x, y;
        int32_t holds;
    };
    const Compare compares[] = {
        {"FPAR_1 = FPAR_2", 0.0f, -0.0f, 1},  {"FPAR_1 > FPAR_2", 0.0f, -0.0f, 0},
        {"FPAR_2 > FPAR_1", 0.0f, -0.0f, 0},  {"FPAR_1 < FPAR_2", -0.0f, 0.0f, 0},
        {"FPAR_1 = FPAR_2", 1.0f, -1.0f, 0},  {"FPAR_1 > FPAR_2", 1.0f, -1.0f, 1},
        {"FPAR_1 > FPAR_2", -0.0f, -1.0f, 1}, {"FPAR_1 = FPAR_2", 2.5f, 2.5f, 1},
        {"FPAR_1 > FPAR_2", -2.0f, -3.0f, 1}, {"FPAR_1 > FPAR_2", 0.0f, 1.0e-30f, 0},
    };
    for (int code : {450, 800}) {
        for (const Compare& c : compares) {
            Evaluator e = Run(std::string("DIM R AS INTEGER\nIF (") + c.condition + ") THEN\nR = 1\nENDIF\n",
                              code, false, 0, [&](Evaluator& ev) {
                                  Global(ev, "KGNFPAR_1") = bitsOf(c.x);
                                  Global(ev, "KGNFPAR_2") = bitsOf(c.y);
                              });
            EXPECT_EQ(Local(e, "ILNR"), c.holds) << c.condition << " " << c.x << " " << c.y << " on " << code;
        }
    }
}

// `body` built for the T5 and the T8 and run with every choice of FPAR_1 to
// FPAR_3 from `values`; "T5 is not T8" for each run where the bits of FPAR_4
// or the INTEGER R differ.
void BuildTest::ExpectT5AsT8(const std::string& body, const std::vector<float>& values) {
    std::map<std::vector<uint32_t>, std::pair<uint32_t, int32_t>> results[2];
    for (int t5 : {0, 1}) {
        const int code = t5 ? 450 : 800;
        Compile("DIM R AS INTEGER\n" + body, Args(code, 2));
        const Bytes bytes = Assemble(code, false);
        for (float x : values)
            for (float y : values)
                for (float z : values) {
                    const std::vector<uint32_t> in = {std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y),
                                                      std::bit_cast<uint32_t>(z)};
                    Evaluator e = Execute(bytes, code, 0, [&](Evaluator& ev) {
                        for (int i = 0; i < 3; ++i)
                            Global(ev, "KGNFPAR_" + std::to_string(i + 1)) = in[static_cast<size_t>(i)];
                    });
                    results[t5][in] = {Global(e, "KGNFPAR_4"), Local(e, "ILNR")};
                }
    }
    for (const auto& [in, t8] : results[0]) {
        const auto& t5 = results[1][in];
        EXPECT_TRUE(t5 == t8) << "T5 is not T8: " << body << " with " << std::bit_cast<float>(in[0]) << ", "
                              << std::bit_cast<float>(in[1]) << ", " << std::bit_cast<float>(in[2]) << ": "
                              << std::hex << t5.first << " " << t5.second << " against " << t8.first << " "
                              << t8.second;
    }
}

// IEEE single of x op y with the chip's NaN: the left NaN operand (quiet),
// then the right one, else the default NaN.
uint32_t IeeeSingle(char op, uint32_t xb, uint32_t yb) {
    const float x = std::bit_cast<float>(xb), y = std::bit_cast<float>(yb);
    const float r = op == '+'   ? x + y
                    : op == '-' ? x - y
                    : op == '*' ? x * y
                    : op == '/' ? x / y
                                : std::fabs(x);
    if (!std::isnan(r)) return std::bit_cast<uint32_t>(r);
    if (op == 'A') return (xb | 0x00400000u) & 0x7FFFFFFFu;
    return std::isnan(x) ? xb | 0x00400000u : std::isnan(y) ? yb | 0x00400000u : 0x7FC00000u;
}

TEST_F(BuildTest, NaNsAndInfinitiesAreIeeeSingle) {
    // Infinities, zeros, finite values and NaNs of both signs, a signalling one among them.
    const uint32_t values[] = {0x7F800000u, 0xFF800000u, 0x00000000u, 0x80000000u, 0x3F800000u,
                               0xC0200000u, 0x7FC00000u, 0xFFC00123u, 0x7F800001u, 0x00000001u};
    struct Form {
        const char* text;
        char op; // 'A' for ABS
    };
    const Form forms[] = {{"FPAR_1 + FPAR_2", '+'},
                          {"FPAR_1 - FPAR_2", '-'},
                          {"FPAR_1 * FPAR_2", '*'},
                          {"FPAR_1 / FPAR_2", '/'},
                          {"ABSF(FPAR_1)", 'A'}};
    // A comparison with a NaN is unordered: only "<>" holds.
    struct Compare {
        const char* text;
        bool (*holds)(float, float);
    };
    const Compare compares[] = {
        {"FPAR_1 = FPAR_2", [](float x, float y) { return x == y; }},
        {"FPAR_1 <> FPAR_2", [](float x, float y) { return x != y; }},
        {"FPAR_1 < FPAR_2", [](float x, float y) { return x < y; }},
        {"FPAR_1 > FPAR_2", [](float x, float y) { return x > y; }},
        {"FPAR_1 <= FPAR_2", [](float x, float y) { return x <= y; }},
        {"FPAR_1 >= FPAR_2", [](float x, float y) { return x >= y; }},
        {"FPAR_1 + 1.0 >= FPAR_2 * 2.0", [](float x, float y) { return x + 1.0f >= y * 2.0f; }},
        {"FPAR_1 - FPAR_2 <= FPAR_2", [](float x, float y) { return x - y <= y; }},
    };
    // Runs the last build with every pair of values in FPAR_1 and FPAR_2.
    const auto everyPair = [&](int code, bool optimise,
                               const std::function<void(Evaluator&, uint32_t, uint32_t)>& check) {
        const Bytes bytes = Assemble(code, optimise);
        for (uint32_t x : values)
            for (uint32_t y : values) {
                Evaluator e = Execute(bytes, code, 0, [&](Evaluator& ev) {
                    Global(ev, "KGNFPAR_1") = x;
                    Global(ev, "KGNFPAR_2") = y;
                });
                check(e, x, y);
            }
    };
    for (int code : {450, 800}) {
        for (const Form& f : forms) {
            Compile(std::string("FPAR_3 = ") + f.text + "\n", Args(code, 2));
            everyPair(code, false, [&](Evaluator& e, uint32_t x, uint32_t y) {
                EXPECT_EQ(Global(e, "KGNFPAR_3"), IeeeSingle(f.op, x, y))
                    << std::hex << f.text << " with " << x << ", " << y << " on " << std::dec << code;
            });
        }
        // In IF, in a compound condition and in UNTIL (R = 2 when it held once).
        for (const Compare& c : compares)
            for (bool optimise : {false, true})
                for (const std::string& body :
                     {"IF (" + std::string(c.text) + ") THEN\nR = 1\nELSE\nR = 0\nENDIF\n",
                      "IF ((" + std::string(c.text) + ") AND (R = 5)) THEN\nR = 1\nELSE\nR = 0\nENDIF\n",
                      "R = 0\nDO\nR = R + 1\nUNTIL ((" + std::string(c.text) +
                          ") OR (R = 2))\nR = 2 - R\n"}) {
                    context.request.optimize = optimise ? 1 : 0;
                    Compile("DIM R AS INTEGER\nR = 5\n" + body, Args(code, 2));
                    everyPair(code, optimise, [&](Evaluator& e, uint32_t x, uint32_t y) {
                        EXPECT_EQ(Local(e, "ILNR"),
                                  c.holds(std::bit_cast<float>(x), std::bit_cast<float>(y)) ? 1 : 0)
                            << std::hex << body << " with " << x << ", " << y << " on " << std::dec << code
                            << (optimise ? " optimised" : "");
                    });
                }
    }
}

TEST_F(BuildTest, T5NaNsGoOnThroughLaterOperationsAsTheT8s) {
    // A NaN an operation made, kept through the next ones and their compares.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::bit_cast<float>(0x7FC00000u);
    const std::vector<float> values = {inf, -inf, 0.0f, 1.0f, nan};
    for (const char* expression : {"(FPAR_1 - FPAR_2) * FPAR_3", "ABSF(FPAR_1 * FPAR_2) + FPAR_3",
                                   "FPAR_3 / (FPAR_1 - FPAR_2)", "-(FPAR_1 / FPAR_2) - FPAR_3"})
        ExpectT5AsT8(std::string("FPAR_4 = ") + expression + "\n", values);
    for (const char* condition : {"FPAR_1 * FPAR_2 >= FPAR_3", "FPAR_3 <= FPAR_1 - FPAR_2",
                                  "FPAR_1 / FPAR_2 = FPAR_3", "FPAR_1 + FPAR_2 > FPAR_3"})
        ExpectT5AsT8(std::string("IF (") + condition + ") THEN\nR = 1\nENDIF\n", values);
}

TEST_F(BuildTest, T5DenormalOperandsAreTheT8s) {
    const float tiny = std::ldexp(1.0f, -149), max = std::numeric_limits<float>::max();
    const std::vector<float> values = {tiny, -tiny, std::ldexp(1.0f, -130), 1.0f, 2.0f, max, -max};
    for (const char* expression :
         {"FPAR_1 * FPAR_2", "FPAR_1 / FPAR_2", "-(FPAR_1 * FPAR_2)", "ABSF(FPAR_1 - (-FPAR_2))"})
        ExpectT5AsT8(std::string("FPAR_4 = ") + expression + "\n", values);
    // An overflowed value used again stays an infinity.
    for (const char* expression : {"(FPAR_1 * FPAR_2) * FPAR_3", "(FPAR_1 * FPAR_2) - FPAR_3",
                                   "ABSF(FPAR_1 * FPAR_2) / FPAR_3", "-(FPAR_1 - (-FPAR_2)) + FPAR_3"})
        ExpectT5AsT8(std::string("FPAR_4 = ") + expression + "\n", values);
    ExpectT5AsT8("FPAR_4 = FPAR_3 / (FPAR_1 * FPAR_2)\n", {1.0f, 2.0f, max, -max});
}

TEST_F(BuildTest, T5ResultsKeepTheSignOfZeroAsTheT8s) {
    // IEEE single: -0 from a product or quotient of opposite signs, from
    // -0 + -0 and from -0 - +0.
    const char* expressions[] = {"-FPAR_1",
                                 "FPAR_1 * (-1.0)",
                                 "(-FPAR_1) - FPAR_2",
                                 "FPAR_1 + FPAR_2",
                                 "FPAR_1 - FPAR_2",
                                 "FPAR_1 * FPAR_2",
                                 "FPAR_1 / (-2.0)",
                                 "FPAR_1 / (FPAR_2 * FPAR_2 + 1.0)",
                                 "FPAR_1 * FPAR_2 + FPAR_1",
                                 "(FPAR_1 - FPAR_2) * 0.5"};
    for (const char* expression : expressions)
        ExpectT5AsT8(std::string("FPAR_4 = ") + expression + "\n", {0.0f, -0.0f, 1.0f, -2.5f});
}

TEST_F(BuildTest, T5ComparesComputedValuesAsTheT8) {
    // A computed operand carries its sign mask, a loaded one does not: the
    // order of two negatives, and of -0, is that of their packed values.
    const char* conditions[] = {"FPAR_1 * FPAR_2 > FPAR_3", "FPAR_3 > FPAR_1 * FPAR_2",
                                "FPAR_1 + FPAR_2 > FPAR_3", "FPAR_3 < FPAR_1 - FPAR_2",
                                "FPAR_1 * FPAR_2 = FPAR_3", "FPAR_1 - FPAR_2 > -FPAR_3"};
    for (const char* condition : conditions)
        ExpectT5AsT8(std::string("IF (") + condition + ") THEN\nR = 1\nENDIF\n",
                     {0.0f, -0.0f, 1.0f, -1.0f, -2.0f, 0.5f});
}

TEST_F(BuildTest, OnTheT2FourByteTransfersTakeBothHalvesOfALong) {
    std::vector<uint8_t> sent;
    const auto record = [&sent](Evaluator& e) {
        e.onOut = [&sent, &e](uint32_t, uint32_t address, uint32_t count) {
            for (uint32_t i = 0; i < count; ++i)
                sent.push_back(e.Byte(address + i));
        };
    };
    for (bool optimise : {false, true}) {
        // The SCSI command word and count travel as 32-bit numbers with a
        // zero high half, then the data.
        sent.clear();
        Run("DIM B[4] AS INTEGER\nB[1] = 258\nB[2] = 3\nSCSI_WRITE(B[1], 4)\n", 200, optimise, 0, record);
        EXPECT_EQ(sent, (std::vector<uint8_t>{2, 0, 0, 0, 4, 0, 0, 0, 2, 1, 3, 0})) << optimise;
        // A LONG goes out whole from its low word.
        sent.clear();
        Run("DIM L AS LONG\nL = 70000\nLINKOUT(1, L, 4)\n", 200, optimise, 0, record);
        EXPECT_EQ(sent, (std::vector<uint8_t>{0x70, 0x11, 0x01, 0x00})) << optimise;
    }
}

TEST_F(BuildTest, AnElementAboveHeldValuesLosesNone) {
    struct Case {
        const char* statement;
        int32_t want;
    };
    const Case cases[] = {
        {"B = SHIFT_LEFT(1, (2 * AR[6]))", 4},
        {"B = SHIFT_LEFT(C, (2 * DATA_1[6]))", 4},
        {"B = SHIFT_RIGHT(256, (3 - DATA_1[6]))", 64},
        {"B = (0 + (-AR[(1 AND 1)]))", -1},
        {"B = (0 - (C * AR[(C AND 7)]))", -1},
        {"FOR I = 1 TO 20 STEP (C * AR[C])\nB = B + 1\nNEXT I", 20},
    };
    for (int code : {200, 400, 450, 800}) {
        for (bool optimise : {false, true}) {
            for (const Case& c : cases) {
                const std::string body = std::string("DIM B, C, I AS INTEGER\nDIM AR[8] AS INTEGER\n") +
                                         "GLOBAL DATA_1[8] AS SHORT\nAR[1] = 1\nAR[6] = 1\nDATA_1[6] = 1\n"
                                         "C = 1\nB = 0\n" +
                                         c.statement + "\n";
                SCOPED_TRACE(std::string(c.statement) + " on " + std::to_string(code) +
                             (optimise ? " optimised" : ""));
                try {
                    Evaluator e = Run(body, code, optimise);
                    EXPECT_EQ(Local(e, "ILNB"), c.want);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << e.what();
                }
            }
        }
    }
    // REDIM hands both arguments to its routine, the first in Creg.
    for (int code : {200, 400, 450, 800}) {
        for (bool optimise : {false, true}) {
            std::pair<int32_t, int32_t> passed;
            Run("DIM C AS INTEGER\nDIM AR[8] AS INTEGER\nAR[3] = 5\nC = 3\nREDIM(7, 2 * AR[C])\n", code,
                optimise, 0, [&passed](Evaluator& ev) {
                    ev.onCall = [&passed, &ev](int) { passed = {ev.Signed(ev.c), ev.Signed(ev.b)}; };
                });
            EXPECT_EQ(passed, std::make_pair(7, 10)) << code << " " << optimise;
        }
    }
    // On the T2 a LONG sum's later element term waits for the carry.
    for (bool optimise : {false, true}) {
        Evaluator e = Run("DIM AR[8] AS INTEGER\nDIM LR[8] AS LONG\nDIM LA, LB AS LONG\nAR[1] = 12\n"
                          "LR[1] = 12\nLA = 1 + 2 + AR[1]\nLB = 1 + 2 - LR[1]\n",
                          200, optimise);
        EXPECT_EQ(Local(e, "LLNLAU"), 15) << optimise;
        EXPECT_EQ(Local(e, "LLNLBU"), -9) << optimise;
        // A half of a LONG PAR element at a computed index is stored whole.
        Evaluator p =
            Run("DIM I AS INTEGER\nDIM LA AS LONG\nI = 5\nPAR[I] = 70000\nLA = 1 + PAR[I]\n", 200, optimise);
        EXPECT_EQ(p.Local(Slot("LLNLAU")) | p.Local(Slot("LLNLAO")) << 16, 70001u) << optimise;
    }
}

TEST_F(BuildTest, T2ConstantsAreTypedByTheirValue) {
    for (bool optimise : {false, true}) {
        Evaluator e = Run("DIM A, C, R AS INTEGER\nDIM L AS LONG\nA = 1\nC = A OR (-32768)\nR = A + -32768\n"
                          "IF (A < 09C40H) THEN\nR = R + 1\nENDIF\nL = A + 09C40H\n",
                          200, optimise);
        EXPECT_EQ(Local(e, "ILNC"), -32767) << optimise;
        EXPECT_EQ(Local(e, "ILNR"), -32766) << optimise;
        EXPECT_EQ(e.Local(Slot("LLNLU")) | e.Local(Slot("LLNLO")) << 16, 40001u) << optimise;
    }
    EXPECT_EQ(ErrorAt("DIM A, C AS INTEGER\nC = SHIFT_LEFT(A, 32768)\n", 200).first, 30);
}

TEST_F(BuildTest, AnErrorInAnIncludedFileNamesThatFile) {
    const std::string include = (dir / "inc3.inc").string();
    const struct {
        const char* included;
        int error;
    } cases[] = {{"A = 1\nA = QQ\n", 10}, {"DIM B AS INTEGER\nDIM C AS REAL\n", 0}};
    for (int code : {200, 400, 450, 800}) {
        for (const auto& c : cases) {
            ASSERT_TRUE(port::WriteFileBytes(include, c.included));
            CompileArguments args = Args(code, 2);
            args.base = (dir / "P").string();
            ResetTransputerState();
            ASSERT_TRUE(port::WriteFileBytes(args.base + ".BAS", "DIM A AS INTEGER\n#INCLUDE " + include +
                                                                     "\nINIT:\nA = 2\nEVENT:\nA = 1\n"));
            try {
                CompileSource(context, args);
                ADD_FAILURE() << c.included << " builds on " << code;
            } catch (const CCompilerexception& e) {
                if (c.error) {
                    EXPECT_EQ(e.m_ErrorNumber, c.error);
                }
                EXPECT_EQ(e.m_LineNumber, 2) << c.included << " on " << code;
                EXPECT_EQ(e.m_FileName, include) << c.included << " on " << code;
            }
        }
    }
}

TEST_F(BuildTest, TwoMinusSignsCancel) {
    for (int code : {200, 400, 450, 800}) {
        Evaluator e = Run("DIM A, B AS INTEGER\nB = 3\nA = (--5) + B * --2\n", code, false);
        EXPECT_EQ(Local(e, "ILNA"), 11) << code;
        if (code == 200 || code == 400) continue;
        Evaluator f = Run("DIM X, Y AS FLOAT\nX = (--2.5)\nY = 2.0 * (--2.5)\n", code, false);
        EXPECT_EQ(std::bit_cast<float>(f.Local(Slot("KLNX"))), 2.5f) << code;
        EXPECT_EQ(std::bit_cast<float>(f.Local(Slot("KLNY"))), 5.0f) << code;
    }
}

TEST_F(BuildTest, AMinusAfterASlashIsPointedOutOnce) {
    for (int code : {200, 800}) {
        MainFrame().BeginBuild();
        Compile("DIM A, B AS INTEGER\nB = 7\nA = 100 / -B + 1 / -B\nA = 100 / -7\nIF (A / -B > 1) THEN\nA = "
                "1\nENDIF\n",
                Args(code));
        std::vector<int> lines;
        for (const BuildMessage& m : MainFrame().Messages()) {
            if (m.kind != BuildMessage::Warning) continue;
            EXPECT_EQ(m.text,
                      "The operator \"-\" is directly following after the \"/\". Unexpected results may "
                      "be avoided with parentheses.");
            lines.push_back(m.lineNumber - 13);
        }
        EXPECT_EQ(lines, (std::vector<int>{3, 5})) << code;
    }
}

TEST_F(BuildTest, OptimisedAndUnoptimisedSamplesComputeTheSame) {
    const struct {
        const char* name;
        std::vector<int> codes;
    } samples[] = {{"t8_control", {800, 450}}, {"t2_counter", {200, 400, 800}}};
    for (const auto& sample : samples) {
        std::string source;
        ASSERT_TRUE(port::ReadFileBytes(
            std::filesystem::path(TARVO_EXAMPLES_DIR) / (std::string(sample.name) + ".bas"), source));
        for (int code : sample.codes) {
            SCOPED_TRACE(std::string(sample.name) + " " + std::to_string(code));
            // What the run leaves outside the workspace: globals, board
            // registers, link traffic.
            std::map<uint32_t, uint32_t> left[2];
            std::vector<uint8_t> sent[2];
            for (int optimise = 0; optimise < 2; ++optimise) {
                ResetTransputerState();
                // The build commands set the priority for every build.
                g_HighPriorityProcess = 1;
                context.request.optimize = optimise;
                CompileArguments args = Args(code, 2);
                args.base = (dir / "S").string();
                args.sourcePath = args.base + ".BAS";
                args.processNumber = sample.name[1] == '8' ? 1 : 2;
                ASSERT_TRUE(port::WriteFileBytes(args.sourcePath, source));
                CompileSource(context, args);
                std::map<int, int> routines;
                Evaluator e = RunCompiled(code, optimise != 0, 0, [&](Evaluator& ev) {
                    std::vector<uint8_t>& out = sent[optimise];
                    ev.onOut = [&out, &ev](uint32_t, uint32_t address, uint32_t count) {
                        for (uint32_t i = 0; i < count; ++i)
                            out.push_back(ev.Byte(address + i));
                    };
                    ev.onIn = [&ev](uint32_t, uint32_t address, uint32_t count) {
                        for (uint32_t i = 0; i < count; ++i)
                            ev.SetByte(address + i, i == 0 ? 5 : 0);
                    };
                    // The board's floating-point routines leave their result
                    // on the floating-point stack: a host square root of the
                    // argument in B stands in for them.
                    for (const auto& call : g_RuntimeCallFixups)
                        routines[call->m_Position] = call->m_Routine;
                    ev.onCall = [&ev, &routines](int position) {
                        const int routine = routines[position];
                        if (routine != 5 && routine != 9 && routine != 13 && routine != 14)
                            ev.fp.push_back(std::sqrt(std::fabs(std::bit_cast<float>(ev.b))));
                    };
                });
                for (const auto& word : e.Memory())
                    if (word.first < e.workspace - 0x100 || word.first >= globals)
                        left[optimise].insert(word);
            }
            EXPECT_EQ(left[0], left[1]);
            EXPECT_EQ(sent[0], sent[1]);
            // Only the T8 sample's LINKOUTDBL sends from the first.
            EXPECT_EQ(sent[0].empty(), sample.name[1] == '8' && code != 800);
        }
    }
}

} // namespace
