// The final pass as text -> text: splitting and block comments, the PASS in
// front of a bank store, and the compare rewrites and alignment of sections
// whose code lies in external DRAM.
#include "compile_error.h"
#include "diagnostics.h"
#include "tiger/back/final_pass.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

struct Case {
    Lines in;
    Lines out;
};

// Records the warnings of the pass.
class Frame : public CDiagnostics {
public:
    Frame() { SetMainFrame(this); }
    ~Frame() override { SetMainFrame(nullptr); }
    int Warnings() const { return static_cast<int>(Messages().size()); }
};

template <class F> int ErrorOf(F f) {
    try {
        f();
    } catch (const CCompilerexception& e) {
        return e.m_ErrorNumber;
    }
    return 0;
}

// The EVENT section around body.
Lines Event(const Lines& body) {
    Lines t = {"@EVENTPOINTER:\n"};
    t.insert(t.end(), body.begin(), body.end());
    t.push_back("MAINTENDE:\n");
    return t;
}

const std::string A = ".C_ALLIGN(4);;\n", N = "NOP;;\n", I1 = "XR1 = R2;;\n", I2 = "XR3 = R4;;\n";

TEST(TigerFinalPass, SplitsTextsAndRemovesBlockComments) {
    const Case cases[] = {
        {{"XR1 = XR2;;\nXR3 = XR4;;\n"}, {"XR1 = XR2;;\n", "XR3 = XR4;;\n"}},
        {{"XR1 = R2;;  \n \t XR3 = R4;;\nNOP;;\n"}, {"XR1 = R2;;\n", "XR3 = R4;;\n", "NOP;;\n"}},
        {{"\nXR1 = R2;;"}, {"\nXR1 = R2;;"}},
        {{"XR1 = R2;;\n"}, {"XR1 = R2;;\n"}},
        {{"XR1 = R2;;\n \t "}, {"XR1 = R2;;\n \t "}},
        {{"XR1 = XR2;; /* note */\n"}, {"XR1 = XR2;; \n"}},
        // Opened, then closed three lines later.
        {{"XR1 = R2;; /* a\n", "b\n", "c\n", "d */ XR3 = R4;;\n"}, {"XR1 = R2;; ", " XR3 = R4;;\n"}},
        // A "*/" before the opening does not close it.
        {{"XR1 = R2;; */ x /* c\n", "still */NOP;;\n"}, {"XR1 = R2;; */ x ", "NOP;;\n"}},
        // ... and does not hide the close that follows in the same line.
        {{"a */ b /* c */ d\n", "NOP;;\n"}, {"a */ b  d\n", "NOP;;\n"}},
        {{"NOP; /* x */ NOP; /* y */ NOP;;\n"}, {"NOP;  NOP;  NOP;;\n"}},
        // Only lines of length 0 go.
        {{"\n", "/* all */", "NOP;;\n"}, {"\n", "NOP;;\n"}},
        // Cut texts among lines of their own, behind a line that went and before one.
        {{I1, "/* all */", "XR1 = XR2;;\nXR3 = XR4;;\n", I2}, {I1, "XR1 = XR2;;\n", "XR3 = XR4;;\n", I2}},
        {{I1, "XR1 = XR2;;\nXR3 = XR4;;\nXR5 = XR6;;\n", I2, N},
         {I1, "XR1 = XR2;;\n", "XR3 = XR4;;\n", "XR5 = XR6;;\n", I2, N}},
    };
    for (const auto& c : cases) {
        Lines t = c.in;
        SplitLinesAndStripComments_tiger(t);
        EXPECT_EQ(t, c.out) << c.in[0];
    }
}

TEST(TigerFinalPass, PassGoesBetweenASlowBankLoadAndTheStoreOfItsRegister) {
    const std::string sdram = "XR5 = [J3 + 0];; //@INTERN@DATALESEN@SDRAM_BANK\n";
    const std::string ext = "XR5 = [J3 + 0];; //@INTERN@LESEN@EXTERNE_BANK\n";
    const std::string store = "[J4 + 0] = XR5;;\n";
    const Case cases[] = {
        {{sdram, store}, {sdram, "XR5 = PASS R5;;\n", store}},
        {{ext, store}, {ext, "XR5 = PASS R5;;\n", store}},
        {{"YR2 = [J3 + 0];; //@INTERN@LESEN@EXTERNE_BANK\n", "[J4 + 0] = YR2;;\n"},
         {"YR2 = [J3 + 0];; //@INTERN@LESEN@EXTERNE_BANK\n", "YR2 = PASS R2;;\n", "[J4 + 0] = YR2;;\n"}},
        {{"XR5 = [J3 + 0];; //@INTERN@LESEN@INTERNE_BANK\n", store}, {}},
        {{sdram, "[J4 + 0] = XR6;;\n"}, {}},
        {{"J5 = [J3 + 0];; //@INTERN@DATALESEN@SDRAM_BANK\n", "[J4 + 0] = J5;;\n"}, {}},
        {{sdram, "XR5 = R5 + R6;;\n"}, {}},
        {{sdram, ""}, {}},
        {{store, sdram}, {}},
        // The marker is read with the blanks left out.
        {{"XR5 = [J3 + 0];; / /@INTERN @DATALESEN@SDRAM _BANK\n", store},
         {"XR5 = [J3 + 0];; / /@INTERN @DATALESEN@SDRAM _BANK\n", "XR5 = PASS R5;;\n", store}},
    };
    for (const auto& c : cases) {
        Lines t = c.in;
        InsertPassBeforeBankStore_tiger(t, 0x6000);
        EXPECT_EQ(t, c.out.empty() ? c.in : c.out) << c.in[0] << c.in[1];
    }
}

TEST(TigerFinalPass, LineTests) {
    struct Row {
        std::string line;
        bool jump, label, instruction, aluJump;
    } rows[] = {
        {"JUMP MA1;;\n", true, false, true, false},
        {"IF XAEQ, JUMP MA1;;\n", true, false, true, true},
        {"  IF NXALE, JUMP MA1;;\n", true, false, true, true},
        {"IF JEQ, JUMP MA1;;\n", true, false, true, false},
        {"IF XAEQ,JUMP MA1;;\n", false, false, true, false},
        {"jump MA1;;\n", false, false, true, false},
        {"if XAEQ, jump MA1;;\n", false, false, true, false},
        {"MA12:\n", false, true, false, false},
        {"LOOP1:\n", false, false, false, false},
        {":MA\n", false, false, true, false},
        {A, false, false, false, false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(IsJumpLine_tiger(r.line), r.jump) << r.line;
        EXPECT_EQ(IsCompilerLabelLine_tiger(r.line), r.label) << r.line;
        EXPECT_EQ(IsInstructionLine_tiger(r.line), r.instruction) << r.line;
        EXPECT_EQ(IsAluConditionJump_tiger(r.line), r.aluJump) << r.line;
    }
    struct Pair {
        std::string compare, jump;
        bool match;
    } pairs[] = {
        {"XCOMP(R1, R2);;\n", "IF XAEQ, JUMP MA1;;\n", true},
        {"XFCOMP(R1, R2);;\n", "IF NXALT, JUMP MA1;;\n", true},
        {"YFCOMP(R1, R2);;\n", "IF YALE, JUMP MA1;;\n", true},
        {"YCOMP(R1, R2);;\n", "IF XALT, JUMP MA1;;\n", false},
        {"XCOMP(R1, R2);;\n", "IF NYAEQ, JUMP MA1;;\n", false},
        {"XR1 = R2;;\n", "IF XAEQ, JUMP MA1;;\n", false},
        {"XCOMP(R1, R2);;\n", "IF ZAEQ, JUMP MA1;;\n", false},
    };
    for (const auto& p : pairs)
        EXPECT_EQ(CompareMatchesCondition_tiger(p.compare, p.jump), p.match) << p.compare << p.jump;
}

TEST(TigerFinalPass, FloatCompareJumpsTestTheSectionsCompareRegister) {
    const std::string jump = "IF XALT, JUMP MA7;;\n";
    const Lines rewritten = {"J16 = 0;;\n", "XFCOMP(R1, R2);;\n", "IF XALT;do, J16 = 1;;\n",
                             "COMP(J16,1);;\n", "IF JEQ,  JUMP MA7;;\n"};
    struct Row {
        Lines body;
        Lines out; // empty: unchanged
        int warnings;
    } rows[] = {
        {{"XFCOMP(R1, R2);;\n", jump}, rewritten, 0},
        {{"XFCOMP(R1, R2);;\n", "IF YALT, JUMP MA7;;\n"},
         {"J16 = 0;;\n", "XFCOMP(R1, R2);;\n", "IF YALT;do, J16 = 1;;\n", "COMP(J16,1);;\n",
          "IF JEQ,  JUMP MA7;;\n"},
         1},
        {{"YCOMP(R1, R2);;\n", jump}, {}, 1},
        {{"XCOMP(R1, R2);;\n", jump}, {}, 0},
        {{"YCOMP(R1, R2);;\n", "IF JEQ, JUMP MA7;;\n"}, {}, 0},
        {{"YCOMP(R1, R2);;\n", "JUMP MA7;;\n"}, {}, 0},
        {{"XFCOMP(R1, R2);;\n", jump, "XFCOMP(R3, R4);;\n", jump},
         {"J16 = 0;;\n", "XFCOMP(R1, R2);;\n", "IF XALT;do, J16 = 1;;\n", "COMP(J16,1);;\n",
          "IF JEQ,  JUMP MA7;;\n", "J16 = 0;;\n", "XFCOMP(R3, R4);;\n", "IF XALT;do, J16 = 1;;\n",
          "COMP(J16,1);;\n", "IF JEQ,  JUMP MA7;;\n"},
         0},
    };
    for (const auto& r : rows) {
        Frame frame;
        Lines t = Event(r.body);
        RewriteSectionCompares_tiger(t, 3, "J16");
        EXPECT_EQ(t, Event(r.out.empty() ? r.body : r.out)) << r.body[0] << r.body[1];
        EXPECT_EQ(frame.Warnings(), r.warnings) << r.body[0] << r.body[1];
    }
}

TEST(TigerFinalPass, JumpsAndCompilerLabelsAreAlignedInExternalSections) {
    const Case cases[] = {
        {{N, "JUMP MA1;;\n"}, {N, N, A, "JUMP MA1;;\n"}},
        {{"JUMP MA1;;\n"}, {N, A, "JUMP MA1;;\n"}},
        {{A, "JUMP MA1;;\n"}, {A, "JUMP MA1;;\n"}},
        // Directly after the jump: four NOPs, and the label check is satisfied.
        {{A, "JUMP MA1;;\n", "MA1:\n"}, {A, "JUMP MA1;;\n", N, A, N, N, N, N, "MA1:\n"}},
        // Two instruction lines later: two NOPs, and one more alignment.
        {{A, "JUMP MA1;;\n", I1, I2, "MA1:\n"}, {A, "JUMP MA1;;\n", I1, I2, N, A, N, N, A, "MA1:\n"}},
        // Other labels do not count.
        {{A, "JUMP MA1;;\n", "LOOP1:\n", I1, "MA1:\n"},
         {A, "JUMP MA1;;\n", "LOOP1:\n", I1, N, A, N, N, N, A, "MA1:\n"}},
        // Beyond the look-ahead only the label check applies.
        {{A, "JUMP MA1;;\n", I1, I2, I1, "MA1:\n"}, {A, "JUMP MA1;;\n", I1, I2, I1, A, "MA1:\n"}},
        {{A, "JUMP MA1;;\n", I1, "IF JEQ, JUMP MA2;;\n", "MA1:\n"},
         {A, "JUMP MA1;;\n", I1, N, A, "IF JEQ, JUMP MA2;;\n", N, A, N, N, N, N, "MA1:\n"}},
        {{I1, A, "MA2:\n"}, {I1, A, "MA2:\n"}},
        {{I1, A, N, N, N, N, "MA2:\n"}, {I1, A, N, N, N, N, "MA2:\n"}},
        {{I1, I2, N, N, N, N, "MA2:\n"}, {I1, I2, N, N, N, N, A, "MA2:\n"}},
        {{I1, "MA2:\n"}, {I1, A, "MA2:\n"}},
        // The look above never reaches the section's first line.
        {{"MA2:\n"}, {"MA2:\n"}},
        {{N, N, "MA2:\n"}, {N, N, "MA2:\n"}},
        {{N, "jump MA1;;\n"}, {N, "jump MA1;;\n"}},
    };
    // Instruction lines at the end keep the look-ahead of the last jump off
    // "MAINTENDE:", which is a compiler label by its name.
    const auto event = [&](Lines body) {
        body.insert(body.end(), {I1, I1, I1});
        return Event(body);
    };
    for (const auto& c : cases) {
        Lines t = event(c.in);
        AlignSectionJumps_tiger(t, 3);
        EXPECT_EQ(t, event(c.out)) << c.in[0] << c.in.back();
    }
}

TEST(TigerFinalPass, OnlyExternalSectionsAreTouched) {
    // INIT, EVENT (both parts), FINISH; LOWINIT before @INITHIGH.
    const Lines text = {"PRI_LOW\n",
                        "JUMP MA1;;\n",
                        N,
                        N,
                        N,
                        N,
                        "JUMP MA2;;\n",
                        "@INITHIGH:\n",
                        "@INITPOINTER:\n",
                        "JUMP MA3;;\n",
                        "@EVENTPOINTER:\n",
                        "JUMP MA4;;\n",
                        "MAINTENDE:\n",
                        "@EVENTIFPOINTER:\n",
                        "JUMP MA5;;\n",
                        "@FINISHPOINTER:\n",
                        "JUMP MA6;;\n",
                        "@SAVECONTEXTPOINTER:\n"};
    const auto aligned = [&](std::initializer_list<int> targets) {
        Lines t;
        for (const auto& l : text) {
            for (int n : targets)
                if (l == "JUMP MA" + std::to_string(n) + ";;\n") t.insert(t.end(), {N, A});
            // The look-ahead of the jump in front of it takes "MAINTENDE:" for a
            // compiler label.
            if (l == "MAINTENDE:\n" && std::find(targets.begin(), targets.end(), 4) != targets.end())
                t.insert(t.end(), {N, A, N, N, N, N});
            t.push_back(l);
        }
        return t;
    };
    struct Row {
        int classes[4];
        Lines out;
    } rows[] = {
        {{0, 1, 2, 0}, text},         {{3, 0, 0, 0}, aligned({1})}, // MA2 is among the last five lines
        {{0, 3, 0, 0}, aligned({3})}, {{0, 0, 3, 0}, aligned({4, 5})},
        {{0, 0, 0, 3}, aligned({6})}, {{3, 3, 3, 3}, aligned({1, 3, 4, 5, 6})},
    };
    for (const auto& r : rows) {
        Lines t = text;
        std::string regs[5];
        AlignExternalSections_tiger(t, 0x6000, {r.classes, regs});
        EXPECT_EQ(t, r.out) << r.classes[0] << r.classes[1] << r.classes[2] << r.classes[3];
    }
}

TEST(TigerFinalPass, SectionMarkersDecideTheRangeOrAnError) {
    std::string regs[5];
    const int event[4] = {0, 0, 3, 0}, lowInit[4] = {3, 0, 0, 0};
    struct Row {
        const int* classes;
        Lines text;
        int error;
    } rows[] = {
        // End marker without a start before it: untouched.
        {event, {"MAINTENDE:\n", "@EVENTPOINTER:\n", "JUMP MA1;;\n", "@FINISHPOINTER:\n"}, 0},
        {event, {"@EVENTPOINTER:\n", "JUMP MA1;;\n"}, 1},
        {event, {"@EVENTPOINTER:\n", "MAINTENDE:\n", "@EVENTIFPOINTER:\n"}, 1},
        {lowInit, {"PRI_LOW\n", "JUMP MA1;;\n", N, N, "@INITHIGH:\n"}, 1},
        {lowInit, {"PRI_LOW\n", N, N, N, N, "@INITHIGH:\n"}, 0},
    };
    for (const auto& r : rows) {
        Lines t = r.text;
        EXPECT_EQ(ErrorOf([&] {
                      AlignExternalSections_tiger(t, 0x6000, {r.classes, regs});
                  }),
                  r.error)
            << r.text[0] << r.text.size();
        if (!r.error) {
            EXPECT_EQ(t, r.text);
        }
    }
}

TEST(TigerFinalPass, TheWholePassRewritesThenAlignsAndEmptiesTheCompareRegisters) {
    // INIT of a high-priority process compares through J15.
    const int classes[4] = {0, 3, 0, 0};
    std::string regs[5] = {"J16", "J15", "J15", "J16", ""};
    Frame frame;
    Lines t = {"@INITPOINTER:\n", "XFCOMP(R1, R2);;\nIF XALT, JUMP MA7;; /* out */\n", "@EVENTPOINTER:\n"};
    RunFinalPass_tiger(t, 0x6000, {classes, regs});
    const Lines want = {"@INITPOINTER:\n",
                        "J15 = 0;;\n",
                        "XFCOMP(R1, R2);;\n",
                        "IF XALT;do, J15 = 1;;\n",
                        "COMP(J15,1);;\n",
                        N,
                        A,
                        "IF JEQ,  JUMP MA7;; \n",
                        "@EVENTPOINTER:\n"};
    EXPECT_EQ(t, want);
    EXPECT_EQ(frame.Warnings(), 0);
    for (const auto& r : regs)
        EXPECT_TRUE(r.empty());
    // A failing pass empties them as well.
    regs[2] = "J16";
    const int event[4] = {0, 0, 3, 0};
    Lines broken = {"@EVENTPOINTER:\n", N};
    EXPECT_EQ(ErrorOf([&] { RunFinalPass_tiger(broken, 0x6000, {event, regs}); }), 1);
    EXPECT_TRUE(regs[2].empty());
}

TEST(TigerFinalPass, SlowLoadsGetTheirRegisterReadBeforeTheNextEvent) {
    const std::string load = "XR5 = [J3 + 0];;\n", jload = "J5 = [J3 + 0];;\n";
    const std::string xPass = "XR5 = PASS R5;; //von P1 eingefuegt\n",
                      jPass = "J5 = J5;;//von P1 eingefuegt\n";
    const std::string bset = "XR31 = BSET R31 BY 1C;;\n", imask = "IMASKH = XR31;;\n";
    const Case cases[] = {
        {{load, "JUMP MA1;;\n"}, {load, xPass, "JUMP MA1;;\n"}},
        {{load, "XR6 = R5 + R1;;\n", "JUMP MA1;;\n"}, {}},
        {{jload, "CALL MA1;;\n"}, {jload, jPass, "CALL MA1;;\n"}},
        {{jload, I1, "CJMP = J1;;\n"}, {jload, I1, jPass, "CJMP = J1;;\n"}},
        // The lower-case jump of the front end is no jump here.
        {{load, "jump MA1;;\n"}, {}},
        // Absolute addresses: only the slow ranges are guarded.
        {{"XR5 = [J31 + 20400010];;\n", "JUMP MA1;;\n"},
         {"XR5 = [J31 + 20400010];;\n", xPass, "JUMP MA1;;\n"}},
        {{"XR5 = [J31 + 50000000];;\n", "JUMP MA1;;\n"},
         {"XR5 = [J31 + 50000000];;\n", xPass, "JUMP MA1;;\n"}},
        {{"XR5 = [J31 + 100];;\n", "JUMP MA1;;\n"}, {}},
        {{"XR5 = [J31 + 30000000];;\n", "JUMP MA1;;\n"}, {}},
        {{"XR5 = [K29 + 4];;\n", "JUMP MA1;;\n"}, {}},
        {{"XR5 = [J3 + @IGN@E@A];;\n", "JUMP MA1;;\n"}, {}},
        {{"XR5 = [J3 + 0];; //@INTERN@LESEN@INTERNE_BANK\n", "JUMP MA1;;\n"}, {}},
        {{"XR5 = [J3 + 0];; //@INTERN@DATALESEN@SDRAM_BANK\n", "JUMP MA1;;\n"}, {}},
        // The mark behind the line holds for each of its loads.
        {{"XR5 = [J3 + 0]; XR6 = [J4 + 0];; //@INTERN@LESEN@INTERNE_BANK\n", "JUMP MA1;;\n"}, {}},
        // Lower-case text is read as upper-case.
        {{"xr5 = [j3 + 0];;\n", "JUMP MA1;;\n"}, {"xr5 = [j3 + 0];;\n", xPass, "JUMP MA1;;\n"}},
        {{"xr5 = [j28 + 4];;\n", "JUMP MA1;;\n"}, {}},
        {{"CJMP = [J3 + 0];;\n", "JUMP MA1;;\n"}, {}},
        {{"J5 = [J3 += 1];;\n", "JUMP MA1;;\n"}, {"J5 = [J3 += 1];;\n", jPass, "JUMP MA1;;\n"}},
        // FXR5 is XR5; a two-word load is no load here.
        {{"FXR5 = [J3 + 0];;\n", "JUMP MA1;;\n"}, {"FXR5 = [J3 + 0];;\n", xPass, "JUMP MA1;;\n"}},
        {{"XR5:4 = L[J3 + 0];;\n", "JUMP MA1;;\n"}, {}},
        // A read of part of a pair is no read of the pair.
        {{"XR5:4 = [J3 + 0];;\n", "XR6 = R5 + R1;;\n", "JUMP MA1;;\n"},
         {"XR5:4 = [J3 + 0];;\n", "XR6 = R5 + R1;;\n", "XR5:4 = PASS R5:4;; //von P1 eingefuegt\n",
          "JUMP MA1;;\n"}},
        // Interrupts re-enabled.
        {{load, bset, imask}, {load, bset, "IMASKH = XR31; XR5 = PASS R5;; //von P1 ange\xE4ngt\n"}},
        {{jload, bset, imask}, {jload, "XR31 = BSET R31 BY 1C; J5 = J5;; //von P1 ange\xE4ngt\n", imask}},
        // A store of the register.
        {{load, "[J4 + 0] = XR5;;\n"}, {load, xPass, "[J4 + 0] = XR5;;\n"}},
        {{jload, "[J4 + 0] = J5;;\n"}, {}},
        // A further guarded load.
        {{load, "XR6 = [J4 + 0];;\n", "XR7 = R6 + R1;;\n"},
         {load, xPass, "XR6 = [J4 + 0];;\n", "XR7 = R6 + R1;;\n"}},
        {{load, "XR6 = [J28 + 4];;\n", "XR7 = R5 + R1;;\n"}, {}},
        // An IF of the register's block: the read goes in front of the compare.
        {{load, I1, "XCOMP(R1, R2);;\n", "IF XAEQ, JUMP MA1;;\n"},
         {load, I1, xPass, "XCOMP(R1, R2);;\n", "IF XAEQ, JUMP MA1;;\n"}},
        // ... even when the compare is the load's own line: never in front of the load.
        {{load, "IF XAEQ, JUMP MA1;;\n"}, {load, xPass, "IF XAEQ, JUMP MA1;;\n"}},
        // An IF of the other block stays, and a flag-setting line decides.
        {{load, I1, "IF YAEQ, JUMP MA1;;\n"}, {load, I1, xPass, "IF YAEQ, JUMP MA1;;\n"}},
        // Several loads in one line, with the block prefix.
        {{"XR5 = [J3 + 0]; XR6 = [J4 + 0];;\n", "JUMP MA1;;\n"},
         {"XR5 = [J3 + 0]; XR6 = [J4 + 0];;\n", xPass, "XR6 = PASS R6;; //von P1 eingefuegt\n",
          "JUMP MA1;;\n"}},
        {{"DO, XR5 = [J3 + 0];;\n", "JUMP MA1;;\n"}, {"DO, XR5 = [J3 + 0];;\n", xPass, "JUMP MA1;;\n"}},
        {{load}, {}},
        // Lines before the first guard stay in front of it, those after it behind.
        {{I1, "XR6 = [J28 + 4];;\n", load, "XR7 = R1 + R2;;\n", "JUMP MA1;;\n", I1},
         {I1, "XR6 = [J28 + 4];;\n", load, "XR7 = R1 + R2;;\n", xPass, "JUMP MA1;;\n", I1}},
        // Blanks between the "=" and the "[" are no matter.
        {{"XR5 =   [J3 + 0];;\n", "JUMP MA1;;\n"}, {"XR5 =   [J3 + 0];;\n", xPass, "JUMP MA1;;\n"}},
        // A load met again: guarded again, or again left as it is.
        {{load, "JUMP MA1;;\n", "XR6 = [J28 + 4];;\n", load, "JUMP MA2;;\n", "XR6 = [J28 + 4];;\n"},
         {load, xPass, "JUMP MA1;;\n", "XR6 = [J28 + 4];;\n", load, xPass, "JUMP MA2;;\n",
          "XR6 = [J28 + 4];;\n"}},
    };
    for (const auto& c : cases) {
        Lines t = c.in;
        GuardSlowLoads_tiger(t, 0x6000);
        EXPECT_EQ(t, c.out.empty() ? c.in : c.out) << c.in[0] << c.in.back();
    }
    const std::string bad[] = {"XR5 = [J3];;\n", "XR5 = [J3 + 0;;\n", "XR5 = [J3 + @IG];;\n",
                               "XR5 = [J3 + @IGN@Q@A];;\n"};
    for (const auto& b : bad) {
        Lines t = {b, "JUMP MA1;;\n"};
        EXPECT_EQ(ErrorOf([&] { GuardSlowLoads_tiger(t, 0x6000); }), 1) << b;
    }
}

TEST(TigerFinalPass, RegisterOperandsAndFlagSetters) {
    struct Row {
        std::string text;
        std::vector<std::string> operands;
    } rows[] = {
        {"XR5 = R3 + R4;;\n", {"XR5", "XR3", "XR4"}},
        {"R5 = R3;;\n", {"XR5", "YR5", "XR3", "YR3"}},
        {"XR1:0 = [J3 + 0];;\n", {"XR1:0", "XR0", "XR1", "J3"}},
        {"Q[J3 += 4] = XR3:0;;\n", {"J3", "XR3:0", "XR1:0", "XR3:2", "XR0", "XR1", "XR2", "XR3"}},
        {"XR1 = R2; YR3 = R4;;\n", {"XR1", "XR2", "YR3", "YR4"}},
        {"JUMP MA1;;\n", {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(CollectRegisterOperands_tiger(r.text), r.operands) << r.text;
    struct Flags {
        std::string text;
        int x;
        bool sets;
    } flags[] = {
        {"XCOMP(R1, R2)", 1, true},
        {"XCOMP(R1, R2)", 0, false},
        {"YFCOMP(R1, R2)", 0, true},
        {"XBITEST R1 BY 3", 1, true},
        {"XR1 = R2 + R3", 1, true},
        {"XR1 = R2 + R3", 0, false},
        {"XR1 = R2", 1, false},
        {"XR1 = ABS R2", 1, true},
        {"XR1 = [J3 + 0]", 1, false},
        {"J1 = J2 + J3", 1, false},
        {"XSTAT = XR1", 1, true},
        {"XR1 = R2; XR3 = R4 + R5", 1, true},
        // A move from or to the multiplier's result or PR sets them.
        {"XR1 = MR", 1, true},
        {"XR1 = PR", 1, true},
        {"MR = XR1", 1, true},
    };
    for (const auto& f : flags)
        EXPECT_EQ(LineSetsBlockFlags_tiger(f.text, f.x), f.sets) << f.text;
}

TEST(TigerFinalPass, LibraryPassRunsEveryRoutineAndKeepsAFailingText) {
    Lines high = {"XR5 = [J3 + 0];;\nJUMP MA1;;\n"}, low = {"NOP;;\n"};
    Lines fHigh = {"XR5 = [J3];;\n"}, fLow = {"NOP;; /* x */\n"};
    const Lines broken = fHigh;
    EXPECT_EQ(ErrorOf([&] {
                  RunLibraryFinalPass_tiger({{"S", &high, &low}}, {{"F", &fHigh, &fLow}}, 0x6000);
              }),
              1);
    EXPECT_EQ(high, (Lines{"XR5 = [J3 + 0];;\n", "XR5 = PASS R5;; //von P1 eingefuegt\n", "JUMP MA1;;\n"}));
    EXPECT_EQ(fHigh, broken);
    Lines t = broken;
    EXPECT_EQ(ErrorOf([&] { RunLibraryRoutineFinalPass_tiger(t, 0x6000); }), 1);
    EXPECT_TRUE(t.empty());
}

} // namespace
