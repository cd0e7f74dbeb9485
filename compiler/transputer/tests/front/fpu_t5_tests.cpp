/*
 * Checks how floating-point instructions in g_AsmLines are rewritten into integer code, by
 * comparing text without running it. The first tests call single expansion routines with the index
 * of the instruction, a slot name and the processor code; the later ones pass whole programs to
 * ExpandFpuInstructions. Both the listing and the label counter are global, so a test assigns
 * g_AsmLines itself and exact label numbers depend on the counter starting at 0.
 */
#include "transputer/tests/transputer_fixture.h"

#include "transputer/front/fpu_t5.h"

#include <algorithm>
#include <set>

using namespace transputer;
using namespace transputer_test;

namespace {

using Lines = std::vector<std::string>;

class FpuT5Test : public TransputerTest {
protected:
    void SetUp() override {
        TransputerTest::SetUp();
        // Label names are built from this counter, and several tests expect particular numbers
        // such as MASPRUNGINTERNCOP2.
        g_FpuLabelCounter = 0;
    }
    static bool AnyFp() {
        // Only a line that begins with "fp" counts; rfind with position 0 tests the prefix and
        // does not search the rest.
        return std::any_of(g_AsmLines.begin(), g_AsmLines.end(),
                           [](const std::string& l) { return l.rfind("fp", 0) == 0; });
    }
};

// The lines after an unpack into slot r that keep an infinity infinite.
Lines KeepInfinity(const std::string& r) {
    // Comparing the exponent with FF gives 1 or 0, and subtracting that from 0 gives a mask of all
    // ones or none. Only for an infinity or NaN does ILN@MASKE therefore reach the fraction and
    // 101 get added to the exponent: FF + 101 = 200 in hex. For any other exponent both stores
    // write back what was there.
    return {
        "ldc 0", "ldl ILN@POT" + r,  "eqc FF",          "diff",   "ldl ILN@MASKE", "and",  "ldl ILN@WERT" + r,
        "or",    "stl ILN@WERT" + r, "ldl ILN@POT" + r, "eqc FF", "ldc 101",       "prod", "ldl ILN@POT" + r,
        "sum",   "stl ILN@POT" + r};
}

// The lines after a load into slot r that take a NaN's word, quiet, beside it.
Lines NanOfLoad(const std::string& r) {
    // The same masking trick: if the word under ILN@MASKE2 is above 7F800000 the mask is all ones
    // and the word is kept with bit 400000 set, otherwise the result is 0. So 7F800001 yields
    // 7FC00001, while 7F800000, an infinity, yields 0.
    return {"ldc 0", "ldl ILN@WERT" + r + "O", "ldl ILN@MASKE2", "and", "ldc 7F800000", "gt",
            "diff",  "ldl ILN@WERT" + r + "O", "ldc 400000",     "or",  "and",          "stl ILN@NAN" + r};
}

Lines Concatenated(Lines a, const Lines& b, const Lines& c) {
    // `a` is a copy, so the result can be built in place without touching the caller's list.
    a.insert(a.end(), b.begin(), b.end());
    a.insert(a.end(), c.begin(), c.end());
    return a;
}

// One routine on a short text: the lines it leaves and the count it returns.
struct RoutineCase {
    const char* name;
    Lines text;
    // Position in `text` of the instruction to expand; the lines before it supply its address.
    int index;
    // A plain function pointer, so the lambdas in the tables cannot capture and must spell out
    // their slot and instruction.
    int (*run)(int);
    Lines expected;
    // Not always the change in length: the store through a pointer turns three lines into three
    // and still returns -1.
    int count;
};

TEST_F(FpuT5Test, LoadAndStoreFormsRewriteTheirAddressLines) {
    // An empty slot name means the value stays a packed word in the register, so the load shrinks
    // to a line such as "ldnl 3". Slot "1" or "2" unpacks it into that slot's ILN@ locals. The
    // four-line constant pattern is converted during expansion: 5 becomes 40a00000, and 1FFFFFFFF
    // is first limited to 7FFFFFFF, which rounds to 4f000000.
    const RoutineCase cases[] = {
        {"address load into slot 2",
         {"ldlp X", "fpldnlsn"},
         1,
         [](int k) { return ExpandFpLoad(k, "fpldnlsn", 450, "2"); },
         Concatenated({"ldl X", "dup", "stl ILN@WERT2O", "unpacksn", "stl ILN@WERT2", "stl ILN@POT2"},
                      KeepInfinity("2"), Concatenated({"ldc 0", "stl ILN@NEG2"}, NanOfLoad("2"), {})),
         34},
        {"pointer load into slot 1",
         {"ldl P", "fpldnlsn"},
         1,
         [](int k) { return ExpandFpLoad(k, "fpldnlsn", 450, "1"); },
         Concatenated(
             {"ldl P", "ldnl 0", "dup", "stl ILN@WERT1O", "unpacksn", "stl ILN@WERT1", "stl ILN@POT1"},
             KeepInfinity("1"), Concatenated({"ldc 0", "stl ILN@NEG1"}, NanOfLoad("1"), {})),
         35},
        {"address load, empty slot",
         {"ldnlp 3", "fpldnlsn", "x"},
         1,
         [](int k) { return ExpandFpLoad(k, "fpldnlsn", 450, ""); },
         {"ldnl 3", "x"},
         -1},
        {"zero, empty slot",
         {"a", "fpldzerosn"},
         1,
         [](int k) { return ExpandFpLoad(k, "fpldzerosn", 450, ""); },
         {"a", "ldc 0"},
         0},
        {"constant 5 into slot 1",
         {"ldc 5", "stl 0", "ldlp 0", "fpi32tor32"},
         3,
         [](int k) { return ExpandFpLoad(k, "fpi32tor32", 450, "1"); },
         {"ldc 40a00000", "dup", "stl ILN@WERT1O", "unpacksn", "stl ILN@WERT1", "stl ILN@POT1", "ldc 0",
          "stl ILN@NEG1", "ldc 0", "stl ILN@NAN1"},
         6},
        {"constant -1, empty slot",
         {"ldc -1", "stl 0", "ldlp 0", "fpi32tor32"},
         3,
         [](int k) { return ExpandFpLoad(k, "fpi32tor32", 450, ""); },
         {"ldc bf800000"},
         -3},
        {"constant 0",
         {"ldc 0", "stl 0", "ldlp 0", "fpi32tor32"},
         3,
         [](int k) { return ExpandFpLoad(k, "fpi32tor32", 450, ""); },
         {"ldc 0"},
         -3},
        {"constant above 7FFFFFFF saturates",
         {"ldc 1FFFFFFFF", "stl 0", "ldlp 0", "fpi32tor32"},
         3,
         [](int k) { return ExpandFpLoad(k, "fpi32tor32", 450, ""); },
         {"ldc 4f000000"},
         -3},
        {"zero into slot 2",
         {"a", "fpldzerosn"},
         1,
         [](int k) { return ExpandFpLoad(k, "fpldzerosn", 450, "2"); },
         {"a", "ldc 0", "ldc 0", "stl ILN@NEG2", "ldc 0", "stl ILN@WERT2O", "unpacksn", "stl ILN@WERT2",
          "stl ILN@POT2", "ldc 0", "stl ILN@NAN2"},
         9},
        {"store to a local drops its line",
         {"ldl P", "ldnl 0", "ldlp X", "fpstnlsn"},
         3,
         [](int k) { return ExpandFpStore(k, "fpstnlsn", 450, ""); },
         {"ldl P", "ldnl 0", "stl X"},
         -1},
        {"store through a pointer keeps its line",
         {"a", "ldl P", "fpstnlsn"},
         2,
         [](int k) { return ExpandFpStore(k, "fpstnlsn", 450, ""); },
         {"a", "ldl P", "stnl 0"},
         -1},
    };
    for (const RoutineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The routines work on the global listing, so each case replaces it completely.
        g_AsmLines = c.text;
        EXPECT_EQ(c.run(c.index), c.count);
        EXPECT_EQ(g_AsmLines, c.expected);
    }
}

TEST_F(FpuT5Test, StoreThroughAnOffsetPacksAboveTheBasePointer) {
    g_AsmLines = {"x", "ldl P", "ldnlp 2", "fpstnlsn"};
    EXPECT_EQ(ExpandFpStore(3, "fpstnlsn", 450, "1"), 26);
    ASSERT_EQ(g_AsmLines.size(), 30u);
    EXPECT_EQ(g_AsmLines[1], "ldc 0");
    // A zero fraction jumps to the sign: the packed zero keeps it.
    EXPECT_EQ(Lines(g_AsmLines.begin() + 18, g_AsmLines.begin() + 21),
              (Lines{"MASPRUNGINTERNCOP2", "ldl ILN@NEG1", "or"}));
    EXPECT_EQ(Lines(g_AsmLines.end() - 2, g_AsmLines.end()), (Lines{"ldl P", "stnl 2"}));
    // "ldlp 0" without the constant pattern is converted from what it loads.
    g_AsmLines = {"a", "b", "ldlp 0", "fpi32tor32"};
    // The counter is not reset in between: the store above used labels 1 and 2, so this conversion
    // ends at label 5.
    EXPECT_EQ(ExpandFpLoad(3, "fpi32tor32", 450, ""), 34);
    EXPECT_EQ(g_AsmLines[2], "ldlp 0");
    EXPECT_EQ(g_AsmLines[3], "stl ILN@WERT1");
    EXPECT_EQ(g_AsmLines.back(), "MASPRUNGINTERNCOP5");
}

TEST_F(FpuT5Test, RoutinesGrowTheTextByTheirCount) {
    struct Case {
        const char* name;
        int (*run)(int);
        int count;
        // Net growth of the listing. It is one more than the returned count for the normalisation
        // and for the stores, with the pointer line "ldl P" in front of the instruction.
        int inserted;
    } const cases[] = {
        {"normalise", [](int k) { return ExpandFpNormalise(k, "1", 450); }, 47, 48},
        {"abs", [](int k) { return ExpandFpAbs(k, "1", 450); }, 5, 5},
        {"div by 2", [](int k) { return ExpandFpDivBy2(k, "2", 450); }, 3, 3},
        {"dup", [](int k) { return ExpandFpDup(k, "1", 450); }, 9, 9},
        {"gt", [](int k) { return ExpandFpGt(k, "2", "1", 450); }, 33, 33},
        {"eq", [](int k) { return ExpandFpEq(k, "2", "1", 450); }, 15, 15},
        {"add", [](int k) { return ExpandFpAdd(k, "2", "1", "1", 450); }, 167, 167},
        {"sub", [](int k) { return ExpandFpSub(k, "2", "1", "1", 450); }, 167, 167},
        {"mul", [](int k) { return ExpandFpMul(k, "2", "1", "1", 450); }, 67, 67},
        {"div", [](int k) { return ExpandFpDiv(k, "2", "1", "1", 450); }, 95, 95},
        {"general conversion, slot", [](int k) { return ExpandFpLoad(k, "fpi32tor32", 450, "1"); }, 41, 41},
        {"general conversion, empty slot", [](int k) { return ExpandFpLoad(k, "fpi32tor32", 450, ""); }, 34,
         34},
        {"pack store", [](int k) { return ExpandFpStore(k, "fpstnlsn", 450, "1"); }, 26, 27},
        {"integer store", [](int k) { return ExpandFpStore(k, "fpstnli32", 450, "1"); }, 78, 79},
        {"integer store, empty slot", [](int k) { return ExpandFpStore(k, "fpstnli32", 450, ""); }, 35, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "fpx" can stand for any instruction because the routines get its name as an argument or
        // imply it. "tail" shows that the text behind the expansion is left alone.
        g_AsmLines = {"ldl P", "fpx", "tail"};
        EXPECT_EQ(c.run(1), c.count);
        EXPECT_EQ(g_AsmLines.size(), 3u + static_cast<size_t>(c.inserted));
        EXPECT_EQ(g_AsmLines.back(), "tail");
    }
}

TEST_F(FpuT5Test, AddAndSubDifferInTheSignOfZeroAndTheirOperation) {
    g_AsmLines = {"fpadd"};
    ExpandFpAdd(0, "2", "1", "1", 450);
    const Lines add = g_AsmLines;
    g_AsmLines = {"fpsub"};
    // Both texts have to start from the same label number, or their jump lines would differ in the
    // comparison below.
    g_FpuLabelCounter = 0;
    ExpandFpSub(0, "2", "1", "1", 450);
    // A zero sum is -0 when both signs are set (add) or the first's alone
    // (sub): the second's sign is complemented.
    // Then the NaN word: infinities of unlike signs in a sum, of like in a
    // difference (one "eqc 0" more in the sum).
    ASSERT_EQ(add.size(), 168u);
    // Equal lengths although the texts differ: the subtraction has the extra "not", the sum the
    // extra "eqc 0".
    ASSERT_EQ(g_AsmLines.size(), 168u);
    EXPECT_EQ(Lines(add.begin(), add.begin() + 6),
              (Lines{"ldl ILN@WERT2O", "ldl ILN@WERT1O", "and", "ldl ILN@MASKE", "and", "stl ILN@NEG1"}));
    EXPECT_EQ(g_AsmLines[2], "not");
    // The alignments keep the bits they shift out in a sticky bit.
    for (size_t i = 0; i < 136; ++i)
        if (i != 118) {
            EXPECT_EQ(add[i], g_AsmLines[i < 2 ? i : i + 1]) << i;
        }
    EXPECT_EQ(add[118], "sum");
    EXPECT_EQ(g_AsmLines[119], "diff");
    EXPECT_EQ(add[9], "cj MASPRUNGINTERNCOP1");
    EXPECT_EQ(add[131], "MASPRUNGINTERNCOP5");
}

// The 48 inserted lines occupy positions 0 to 47, so the pointer is loaded after them and is still
// in the register when the load at position 49 needs it.
TEST_F(FpuT5Test, NormaliseBeforeAPointerLoadGoesAboveItsAddressLine) {
    g_AsmLines = {"ldl P", "fpldnlsn"};
    ExpandFpNormalise(1, "1", 450);
    ASSERT_EQ(g_AsmLines.size(), 50u);
    EXPECT_EQ(g_AsmLines[0], "ldc 0");
    EXPECT_EQ(g_AsmLines[48], "ldl P");
    EXPECT_EQ(g_AsmLines[47], "stl ILN@POT1");
}

// The normalisation takes labels 1 and 2, so the conversion starts with label 3. Its cj jumps when
// the register holds 0: exponents of 7f and above, magnitudes of 1 or more, go to the label, and
// smaller ones fall through to the store into ILN@WERT2 at position 53.
TEST_F(FpuT5Test, IntegerStoreTruncatesAndSignsTheFraction) {
    g_AsmLines = {"ldlp X", "fpstnli32"};
    EXPECT_EQ(ExpandFpStore(1, "fpstnli32", 450, "2"), 78);
    // Normalisation (48 lines), then the conversion, then the store.
    ASSERT_EQ(g_AsmLines.size(), 80u);
    EXPECT_EQ(Lines(g_AsmLines.begin() + 48, g_AsmLines.begin() + 52),
              (Lines{"ldc 7f", "ldl ILN@POT2", "gt", "cj MASPRUNGINTERNCOP3"}));
    EXPECT_EQ(g_AsmLines[53], "stl ILN@WERT2");
    EXPECT_EQ(g_AsmLines[60], "stl ILN@NEG2");
    EXPECT_EQ(g_AsmLines[68], "ldl ILN@WERT2O");
    EXPECT_EQ(g_AsmLines[78], "ldl ILN@WERT2");
    EXPECT_EQ(g_AsmLines[79], "stl X");
}

TEST_F(FpuT5Test, UnsupportedFormsRaiseError1) {
    struct Case {
        Lines text;
        int (*run)(int);
    } const cases[] = {
        {{"ldlp X", "fpldnldb"}, [](int k) { return ExpandFpLoad(k, "fpldnldb", 450, "1"); }},
        {{"ldlp X", "fpstnldb"}, [](int k) { return ExpandFpStore(k, "fpstnldb", 450, "1"); }},
        {{"a", "b", "ldl Q", "fpi32tor32"}, [](int k) { return ExpandFpLoad(k, "fpi32tor32", 450, "1"); }},
    };
    for (const Case& c : cases) {
        g_AsmLines = c.text;
        // The instruction is the last line of each text, so its index is the size minus one.
        EXPECT_EQ(ErrorOf([&] { c.run(static_cast<int>(c.text.size()) - 1); }), 1) << c.text.back();
    }
}

Lines Program(Lines body) {
    // The smallest frame the driver needs: the work locals are inserted before the line containing
    // "@VERS", so it has to be present.
    Lines text = {"PRI_LOW", "ILN@VERS"};
    text.insert(text.end(), body.begin(), body.end());
    return text;
}

TEST_F(FpuT5Test, DriverSplitsAndLeavesIntegerProgramsAlone) {
    // Entries are split at newlines, blank pieces vanish and leading blanks go, but the piece
    // after the last newline keeps its tab. It therefore does not start with "fp", the program
    // counts as one without floating point, and no work locals are inserted.
    g_AsmLines = {"PRI_LOW\n", "  ILN@VERS\n\n   \nldc 1", "", " \tstl X\n\tfpurz"};
    ExpandFpuInstructions(450);
    EXPECT_EQ(g_AsmLines, (Lines{"PRI_LOW", "ILN@VERS", "ldc 1", "stl X", "\tfpurz"}));
}

// The work locals stand before the first "@VERS" wherever that is: ahead of
// the code, just before a sequence (in the lines its expansion may rewrite),
// inside one, or after the last, as the steps one by one leave them.
TEST_F(FpuT5Test, WorkLocalsGoBeforeVersWhereverItStands) {
    const Lines kCases[] = {
        {"PRI_LOW", "ILN@VERS", "ldlp A", "fpldnlsn", "ldlp B", "fpstnlsn"},
        {"PRI_LOW", "ldc 1", "ILN@VERS", "ldlp A", "fpldnlsn", "fpuabs", "ldlp B", "fpstnlsn"},
        {"PRI_LOW", "ldlp A", "fpldnlsn", "ILN@VERS", "fpurz", "ldlp B", "fpstnlsn", "ILN@VERS2"},
        {"PRI_LOW", "call 3", "ldlp A", "fpstnlsn", "ldlp A", "fpldnlsn", "ldlp C", "fpstnlsn", "ILN@VERS"},
    };
    for (const Lines& program : kCases) {
        // Each program is expanded twice, first by calling the steps one by one in their order and
        // then through the driver; the two listings must be identical. The counter is reset before
        // each pass so that the labels match.
        g_FpuLabelCounter = 0;
        g_AsmLines = program;
        ASSERT_TRUE(SplitAsmLinesForFpu());
        DeclareFpuWorkLocals();
        RemoveFpuRoundingLines();
        // The size is read again on every turn because the call step can shorten the listing. The
        // line is passed as a fresh string, since a reference into g_AsmLines would not survive a
        // change to that vector.
        for (size_t i = 0; i < g_AsmLines.size(); ++i)
            if (g_AsmLines[i].starts_with("call "))
                ExpandCallResultStore(static_cast<int>(i), std::string(g_AsmLines[i]), 450);
        ExpandFpuSequences(450);
        const Lines expected = g_AsmLines;
        g_FpuLabelCounter = 0;
        g_AsmLines = program;
        ExpandFpuInstructions(450);
        EXPECT_EQ(g_AsmLines, expected) << program[2];
        // The last two programs show what this guards: neither a second "@VERS" line nor a late
        // one may lead to a second set of locals.
        EXPECT_EQ(std::count(g_AsmLines.begin(), g_AsmLines.end(), "ILN@MASKE2"), 1) << program[2];
    }
}

TEST_F(FpuT5Test, LoadStraightIntoStoreIsAWordCopy) {
    g_AsmLines = Program({"ldl P", "fpldnlsn", "ldlp X", "fpstnlsn", "fpurz", "ldc 1", "fpint"});
    ExpandFpuInstructions(450);
    // Two frame lines, sixteen work locals and the four lines of the copy. The fpurz and fpint
    // lines leave nothing behind.
    ASSERT_EQ(g_AsmLines.size(), 2u + 16 + 4);
    EXPECT_EQ(g_AsmLines[1], "ILN@MASKE2");
    // The locals fill positions 1 to 16 and push the version line to 17.
    EXPECT_EQ(g_AsmLines[17], "ILN@VERS");
    EXPECT_EQ(Lines(g_AsmLines.end() - 4, g_AsmLines.end()), (Lines{"ldl P", "ldnl 0", "stl X", "ldc 1"}));
    // A plain copy needs neither unpacking nor packing, so no label is used up.
    EXPECT_EQ(g_FpuLabelCounter, 0);
}

TEST_F(FpuT5Test, SequencesExpandCompletelyAndLabelsRunOn) {
    g_AsmLines =
        Program({"ldlp A",    "fpldnlsn", "ldlp B",   "fpldnlsn", "fpadd",    "ldlp C", "fpstnlsn", "ldc 7",
                 "ldlp A",    "fpldnlsn", "fpuabs",   "ldlp B",   "fpldnlsn", "fprev",  "fpsub",    "ldlp D",
                 "fpstnli32", "ldlp A",   "fpldnlsn", "fpdup",    "fpgt",     "cj L"});
    ExpandFpuInstructions(450);
    EXPECT_FALSE(AnyFp());
    // Collects the lines that define a label; jumps begin with their instruction and are not
    // counted. A name defined twice would make a jump ambiguous, so each insertion must succeed.
    std::set<std::string> labels;
    for (const std::string& l : g_AsmLines)
        if (l.rfind("MASPRUNGINTERNCOP", 0) == 0) {
            EXPECT_TRUE(labels.insert(l).second) << l;
        }
    // add 5 + pack 2; two normalisations 2 + 2, sub 5, integer store 2 + 3; gt 2.
    EXPECT_EQ(labels.size(), 23u);
    EXPECT_EQ(g_FpuLabelCounter, 23);
    // With 23 distinct names and the counter at 23, this confirms that the numbering runs on
    // across the sequences without starting again.
    EXPECT_TRUE(labels.count("MASPRUNGINTERNCOP23"));
    EXPECT_EQ(g_AsmLines.back(), "cj L");
}

// fprev leaves slot 2 below slot 1: lower minus top is slot 2 minus slot 1.
const std::string kSubHead[] = {
    "ldl ILN@WERT2O", "ldl ILN@WERT1O", "not",          "and", "ldl ILN@MASKE", "and",
    "stl ILN@NEG1",   "ldl ILN@POT1",   "ldl ILN@POT2", "gt"};

TEST_F(FpuT5Test, FprevThenFpsubNormalisesWhereFprevStood) {
    // fpuabs leaves slot 1 in need of normalisation when the second value is loaded, and fprev
    // then swaps which slot is the top. The subtraction text must therefore name slot 2 first.
    g_AsmLines = Program(
        {"ldlp A", "fpldnlsn", "fpuabs", "ldlp B", "fpldnlsn", "fprev", "fpsub", "ldlp C", "fpstnlsn"});
    ExpandFpuInstructions(450);
    EXPECT_FALSE(AnyFp());
    // The abs result is normalised before the second load, the reversed
    // pair's before the fpsub text (the sign of a zero difference opens it).
    const auto sub =
        std::search(g_AsmLines.begin(), g_AsmLines.end(), std::begin(kSubHead), std::end(kSubHead));
    // Has to hold before the next lines step backwards from the position found.
    ASSERT_NE(sub, g_AsmLines.end());
    // A normalisation of slot 1 ends with this store, so nothing stands between it and the
    // subtraction.
    EXPECT_EQ(*(sub - 1), "stl ILN@POT1");
    EXPECT_EQ(*(sub - 20), "stl ILN@WERT1O");
    const auto norm = std::count(g_AsmLines.begin(), g_AsmLines.end(), "postnormsn");
    EXPECT_EQ(norm, 3); // two normalisations and the store's pack
}

// A call returns its value in the register, so the load-address and store pair behind it becomes a
// single stl. One "nop" may stand between; a "stl Y" prevents the rewrite, and so do the call
// numbers 5, 9 and 13 in the forms tested here.
TEST_F(FpuT5Test, CallResultsAreStoredFromRegisterA) {
    struct Case {
        const char* call;
        Lines after;
        Lines expected;
    } const cases[] = {
        {"call 3", {"ldlp X", "fpstnlsn"}, {"call 3", "stl X"}},
        {"call 3", {"nop", "ldlp X", "fpstnlsn"}, {"call 3", "nop", "stl X"}},
        {"call 3", {"stl Y", "ldlp X", "fpstnlsn"}, {"call 3", "stl Y", "ldlp X", "fpstnlsn"}},
        {"call 5", {"nop", "ldlp X", "fpstnlsn"}, {"call 5", "nop", "ldlp X", "fpstnlsn"}},
        {"call 9", {"nop", "ldlp X", "fpstnlsn"}, {"call 9", "nop", "ldlp X", "fpstnlsn"}},
        {"call 13", {"nop", "ldlp X", "fpstnlsn"}, {"call 13", "nop", "ldlp X", "fpstnlsn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Lines text = {c.call};
        text.insert(text.end(), c.after.begin(), c.after.end());
        g_AsmLines = text;
        // The call is at position 0, and its text is passed along with the index.
        ExpandCallResultStore(0, c.call, 450);
        EXPECT_EQ(g_AsmLines, c.expected);
    }
    // The rewritten store leaves nothing for the simulation.
    g_AsmLines = Program({"call 12", "nop", "ldlp X", "fpstnlsn"});
    ExpandFpuInstructions(450);
    EXPECT_EQ(g_AsmLines.back(), "stl X");
}

TEST_F(FpuT5Test, MalformedSequencesRaiseError1WithoutALine) {
    // The expansion tracks at most two loaded values. The cases cover an operand that is missing,
    // a third load, a duplicate with both slots taken that goes straight into fpadd, a value left
    // over at the end, and an instruction that is not supported.
    const Lines cases[] = {
        {"ldlp A", "fpadd"},
        {"ldlp A", "fpstnlsn"},
        {"fpdup"},
        {"ldlp A", "fpldnlsn", "ldlp B", "fpldnlsn", "ldlp C", "fpldnlsn"},
        {"ldlp A", "fpldnlsn", "ldlp B", "fpldnlsn", "fpdup", "fpadd"},
        {"ldlp A", "fpldnlsn", "ldlp B", "fpldnlsn"},
        {"ldlp A", "fpldnlsn", "fpur32tor64", "fpstnlsn"},
        {"ldlp A", "fpldnlsn", "fpmul", "fpstnlsn"},
    };
    for (const Lines& body : cases) {
        SCOPED_TRACE(body.back());
        g_AsmLines = Program(body);
        try {
            ExpandFpuInstructions(450);
            ADD_FAILURE() << "no error";
        } catch (const CCompilerexception& e) {
            EXPECT_EQ(e.m_ErrorNumber, 1);
            EXPECT_EQ(e.m_LineNumber, 0);
            EXPECT_EQ(e.m_LineText, " ");
        }
    }
}

TEST_F(FpuT5Test, DupAtDepthTwoIsAcceptedUntilATwoOperandInstruction) {
    // In contrast to the malformed case with fpdup and fpadd, the store in between takes the
    // duplicate away, so fpadd finds two values again and the last store empties both slots.
    g_AsmLines = Program({"ldlp A", "fpldnlsn", "ldlp B", "fpldnlsn", "fpdup", "ldlp C", "fpstnlsn", "fpadd",
                          "ldlp D", "fpstnlsn"});
    ExpandFpuInstructions(450);
    EXPECT_FALSE(AnyFp());
}

} // namespace
