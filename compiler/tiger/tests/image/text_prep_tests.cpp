// Text preparation: pieces back into lines, the layout of local variables and
// data segments, the constant table.
#include "tiger/asm/asm_state.h"
#include "tiger/back/jumps.h"
#include "tiger/image/image_state.h"
#include "tiger/image/text_prep.h"
#include "tiger/tests/asm/asm_fixture.h"

namespace {

class TigerText : public TigerAsm {
protected:
    // Also checks that the preparation has used up its input: everything that stays is in lines,
    // the rest in the global maps and sizes.
    std::vector<std::string> Prepare(std::vector<std::string> text) {
        std::vector<std::string> lines;
        PrepareAssemblyText_tiger(text, lines);
        EXPECT_TRUE(text.empty());
        return lines;
    }
    const std::string& Local(const std::string& s) { return g_AsmState_tiger.LocalAddressMap[s]; }
    int* Seg() { return g_ImageState_tiger.SegmentWords; }
};

TEST_F(TigerText, LinesAreCleanedSplitAndJoined) {
    auto lines =
        Prepare({"  xr0 = r1 + r2;   // sum\n", "// only a comment\n", "NOP; NOP;;\n", "Label7:\n",
                 "LABEL8: NOP;;\n", "J0 = 5;;\n\n", "XR1 = R2 + R3;\nXR3 = R4 + R5;;\n", "@IGN@0GLOBAL;\n"});
    // A line ends at ";;", so the first sum with its single ";" is joined to the two NOPs of a
    // later element, across the comment in between. The declaration leaves no line at all.
    EXPECT_EQ(lines, (std::vector<std::string>{"XR0 = R1 + R2;NOP;NOP;;", "LABEL7:", "LABEL8: NOP;;",
                                               "J0 = 5;;", "XR1 = R2 + R3;XR3 = R4 + R5;;"}));
    // A label alone on its line is entered, with an empty address for now; one with an instruction
    // behind it is not entered at this stage.
    EXPECT_EQ(g_AsmState_tiger.LabelAddressMap.count("LABEL7"), 1u);
    EXPECT_EQ(g_AsmState_tiger.LabelAddressMap["LABEL7"], "");
    EXPECT_EQ(g_AsmState_tiger.LabelAddressMap.count("LABEL8"), 0u);
    EXPECT_TRUE(g_AsmState_tiger.LocalAddressMap.empty());
    EXPECT_EQ(g_AsmState_tiger.GlobalAddressMap["@IGA@AMIBOMEM"], "32FFFFFF");
    // Text after the last ";" of an element behind an instruction; an element
    // whose ";" has no line feed after it ends there.
    EXPECT_EQ(ErrorOf([&] { Prepare({"NOP; XR0 = R1\n"}); }), 1);
    EXPECT_EQ(Prepare({"NOP;;"}), std::vector<std::string>{"NOP;;"});
}

// The pieces of an element that gives more than one, where no element went
// before it, and lines added to those the list already held.
TEST_F(TigerText, ElementsOfSeveralPiecesAnywhereAndListsAlreadyFilled) {
    // held is what the list contains before the call, text the input, and lines the whole list
    // afterwards, so lines already there must stay in front and unchanged.
    struct Case {
        std::vector<std::string> held, text, lines;
        bool label;
    } cases[] = {
        {{},
         {"NOP; NOP;;\n", "J0 = 5;;\n", "LABEL9:\n", "XR1 = R2; XR3 = R4;;\n"},
         {"NOP;NOP;;", "J0 = 5;;", "LABEL9:", "XR1 = R2;XR3 = R4;;"},
         true},
        {{},
         {"J0 = 5;;\n", "NOP; NOP; NOP;;\n", "J1 = 6;;\n"},
         {"J0 = 5;;", "NOP;NOP;NOP;;", "J1 = 6;;"},
         false},
        {{"HELD;;"}, {"J0 = 5;;\n", "LABEL9:\n"}, {"HELD;;", "J0 = 5;;", "LABEL9:"}, true},
    };
    for (const auto& c : cases) {
        Fresh();
        std::vector<std::string> text = c.text, lines = c.held;
        PrepareAssemblyText_tiger(text, lines);
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(lines, c.lines) << c.text[0];
        EXPECT_EQ(g_AsmState_tiger.LabelAddressMap.count("LABEL9"), c.label ? 1u : 0u) << c.text[0];
    }
}

TEST_F(TigerText, LocalVariablesGetTheirAddressesAndSegmentsGrow) {
    // The brackets give the last index, so [9] declares ten elements and [2][3] makes 3 x 4 = 12.
    // A D element takes two words, giving 20, and the ten words of the S array are rounded up to
    // 12. The address 0ffffffff is -1, so index 1 falls on the segment's first word; for two-word
    // elements it is -2.
    struct Case {
        const char* declaration;
        const char* symbol;
        const char* address;
        int segment, words;
    } cases[] = {
        {"@HLN@0X", "@HLN@0X", "00", 0, 2},
        {"@ILA@1A[9]", "@ILA@1A", "0ffffffff", 1, 10},
        {"@SLA@1S[9]", "@SLA@1S", "0ffffffff", 1, 12},
        {"@DLA@1D[9]", "@DLA@1D", "0fffffffe", 1, 20},
        {"@ILD@2M[2][3]", "@ILD@2M", "0ffffffff", 2, 12},
        {"@KLN@EZ (SINGLE)", "@KLN@EZ", "00", 3, 1},
    };
    for (const auto& c : cases) {
        Fresh();
        Prepare({std::string(c.declaration) + ";\n"});
        EXPECT_EQ(Local(c.symbol), c.address) << c.declaration;
        EXPECT_EQ(Seg()[c.segment], c.words) << c.declaration;
    }
    Fresh();
    // In the constant table an array starts at 00, without the shift by one element.
    Prepare({"@ILA@CT[9];\n"});
    EXPECT_EQ(Local("@ILA@CT"), "00");
    EXPECT_EQ(g_ImageState_tiger.ConstTableSize, 10);

    Fresh();
    // Five words are filled up to 8. Aligning again at a full boundary, as below, adds nothing.
    Prepare({"@ILA@EA[4];\n", ".V_ALLIGN(4,E);;\n"});
    EXPECT_EQ(Seg()[3], 8);
    Prepare({".V_ALLIGN(4,E);;\n"});
    EXPECT_EQ(Seg()[3], 8);
    EXPECT_EQ(ErrorOf([&] { Prepare({".V_ALLIGN(4,S);;\n"}); }), 1);
    EXPECT_EQ(ErrorOf([&] { Prepare({"@ILN@SX;\n"}); }), 1);
}

TEST_F(TigerText, ASegmentPastAnyMemoryIsAnErrorNotAWrappedSize) {
    // Sizes past 32 bits, two arrays of a billion words each, a table of 2^62.
    for (const std::vector<std::string>& text :
         {std::vector<std::string>{"@ILA@1A[999999999999];\n"},
          std::vector<std::string>{"@ILA@1A[1000000000];\n", "@ILA@1B[1000000000];\n"},
          std::vector<std::string>{"@ILD@2M[2147483647][2147483647];\n"}}) {
        Fresh();
        // The two arrays make 2000000002 words, which a signed 32-bit number could still hold, so
        // the size is refused before it wraps.
        EXPECT_EQ(ErrorOf([&] { Prepare(text); }), 52) << text[0];
    }
    Fresh();
    Prepare({"@ILA@1A[500000000];\n", "@ILN@1X;\n"});
    // 500000001 words for the array and one for the variable: a large size below the limit is
    // counted exactly.
    EXPECT_EQ(Seg()[1], 500000002);
}

TEST_F(TigerText, TheConstantTableTakesValuesAndLabelDistances) {
    auto lines = Prepare({"@ILA@CT[4];\n", "CONST_TABELLE(@ILA@CT[0], 7);;\n",
                          "CONST_TABELLE(@ILA@CT[4],MB-MA);;\n", "MA:\n", "NOP;;\n", "NOP;;\n", "MB:\n"});
    EXPECT_EQ(lines, (std::vector<std::string>{"MA:", "NOP;;", "NOP;;", "MB:"}));
    // Entries that no line sets are "0". The distance stays as text, because the labels have no
    // addresses yet.
    EXPECT_EQ(g_ImageState_tiger.ConstTableTexts, (std::vector<std::string>{"7", "0", "0", "0", "MB-MA"}));
    std::vector<uint32_t> code;
    for (const auto& l : lines)
        AssembleLine_tiger(l, code);
    // Runs after the code is assembled. The distance MB-MA becomes a jump record, and
    // ResolveJumps_tiger then fills in 2, the two NOP words between the labels.
    BuildConstTableWords_tiger();
    // Five entries are padded to 8, a multiple of 4.
    EXPECT_EQ(g_ImageState_tiger.ConstTableSize, 8);
    ASSERT_EQ(g_AsmState_tiger.JumpRecords.size(), 1u);
    ASSERT_EQ(ResolveJumps_tiger(code, 0, nullptr, nullptr), 1);
    EXPECT_EQ(g_ImageState_tiger.ConstTableWords, (std::vector<uint32_t>{7, 0, 0, 0, 2, 0, 0, 0}));

    // A table line leaves from between the pieces of a line; they join as without it.
    Fresh();
    EXPECT_EQ(Prepare({"@ILA@CT[1];\n", "NOP;\n", "CONST_TABELLE(@ILA@CT[0], 7);;\n", "NOP;;\n", "MC:\n"}),
              (std::vector<std::string>{"NOP;NOP;;", "MC:"}));
    EXPECT_EQ(g_AsmState_tiger.LabelAddressMap.count("MC"), 1u);

    // Nothing declared in "C": the lines stay (and the assembly refuses them).
    Fresh();
    EXPECT_EQ(Prepare({"CONST_TABELLE(@ILA@CT[0], 7);;\n"}).size(), 1u);
    Fresh();
    // Two refusals while preparing: a name the table was not declared with, and index 9 where the
    // last is 4.
    EXPECT_EQ(ErrorOf([&] { Prepare({"@ILA@CT[4];\n", "CONST_TABELLE(@ILA@CX[0], 7);;\n"}); }), 1);
    Fresh();
    EXPECT_EQ(ErrorOf([&] { Prepare({"@ILA@CT[4];\n", "CONST_TABELLE(@ILA@CT[9], 7);;\n"}); }), 1);
    Fresh();
    Prepare({"@ILA@CT[0];\n", "CONST_TABELLE(@ILA@CT[0],MB-MZ);;\n"});
    // A distance between labels that do not exist passes the preparation and is refused only when
    // the words are built.
    EXPECT_EQ(ErrorOf([] { BuildConstTableWords_tiger(); }), 44);
}

} // namespace
