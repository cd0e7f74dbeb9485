/*
 * Checks the text helpers of the compiler: trimming and removal of blanks, short searches, comment
 * cutting, word replacement, hashing, counters for generated names, and type and number
 * conversion. Many tests run a table of inputs through one function. Others compare a fast form
 * with a plain one, so that both keep the same rules. ErrorOf turns a raised compile error into
 * its number, with -1 for none.
 */
#include "compile_error.h"
#include "test_support.h"
#include "text_utils.h"

#include <gtest/gtest.h>
#include <map>

namespace {

TEST(TextHelpers, BlanksAndTabs) {
    // Leading trim starts only at a blank but then takes tabs and line ends as well: " \tX"
    // becomes "X" while "\tX" stays. Trailing trim stops at a tab, so "X \t" stays whole.
    // RemoveBlanks keeps tabs, and each tab replaced becomes one blank.
    struct Case {
        std::string (*fn)(std::string);
        std::string in, out;
    } cases[] = {
        {TrimLeadingBlanks, " \tX", "X"},     {TrimLeadingBlanks, "\tX", "\tX"},
        {TrimLeadingBlanks, "", ""},          {TrimLeadingBlanks, "  \r\n\v\fA B", "A B"},
        {TrimTrailingBlanks, "X \t", "X \t"}, {TrimTrailingBlanks, "   ", ""},
        {TrimTrailingBlanks, "A B  ", "A B"}, {RemoveBlanks, "A = 1", "A=1"},
        {RemoveBlanks, "A\t= 1", "A\t=1"},    {ReplaceTabsWithBlanks, "\tA\t\tB", " A  B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fn(c.in), c.out) << '"' << c.in << '"';
}

// A text the caller keeps, a text handed over and the plain function give the
// same, short texts and texts on the heap alike; the kept text stays as it was.
TEST(TextHelpers, BlankRulesAgreeOnKeptAndHandedTexts) {
    // Calls one rule in four ways: with a constant string, a moved string, a C string and through
    // a plain function pointer. The result for the constant string is the measure for the others.
    const auto agree = [](const auto& rule, const std::string& text) {
        std::string (*plain)(std::string) = rule;
        const std::string kept = text;
        const std::string fromKept = rule(kept);
        EXPECT_EQ(kept, text);
        std::string handed = text;
        // The moved string is not read again; the message prints text instead.
        EXPECT_EQ(rule(std::move(handed)), fromKept) << '"' << text << '"';
        EXPECT_EQ(plain(text), fromKept) << '"' << text << '"';
        EXPECT_EQ(rule(text.c_str()), fromKept) << '"' << text << '"';
    };
    for (const char* text :
         {"", " ", "X", " \tX", "A B  ", "                        ", "  R0 = DM(I4, M6);  \t",
          "\tNO_BLANK_IN_THIS_LONG_TEXT", "  \r\nA LONG TEXT WITH BLANKS IN IT   "}) {
        agree(TrimLeadingBlanks, text);
        agree(TrimTrailingBlanks, text);
        agree(TrimBlanks, text);
        agree(RemoveBlanks, text);
    }
}

// The forms on views and into a kept buffer give what the copying ones give.
TEST(TextHelpers, ViewFormsAgreeWithCopyingForms) {
    for (const char* text :
         {"", " ", "   ", " \tX", "\tX", "  \r\n\v\fA B", "X \t", "A B  ", " A = 1 ", "A\t= 1"}) {
        EXPECT_EQ(TrimLeadingBlanksView(text), TrimLeadingBlanks(text)) << '"' << text << '"';
        EXPECT_EQ(TrimTrailingBlanksView(text), TrimTrailingBlanks(text)) << '"' << text << '"';
        EXPECT_EQ(TrimBlanksView(text), TrimBlanks(text)) << '"' << text << '"';
        // The old content must be replaced, not extended.
        std::string out = "old text";
        RemoveBlanksInto(text, out);
        EXPECT_EQ(out, RemoveBlanks(text)) << '"' << text << '"';
        // A part of the buffer itself.
        std::string self = std::string("xy ") + text;
        // Source and destination share one buffer here, so the function must not clear it before
        // reading. The part starts at the blank behind "xy", which is removed anyway, so the
        // result equals that for text alone.
        RemoveBlanksInto(std::string_view(self).substr(2), self);
        EXPECT_EQ(self, RemoveBlanks(text)) << '"' << text << '"';
        const std::string bare = RemoveBlanks(text);
        // NonBlankAt finds the n-th character that is not a blank, counted from 0, by its position
        // in the original text. In "A\t= 1" number 3 is the 1 at position 4, since the tab counts.
        // The loop goes one step past the last to check npos.
        for (size_t n = 0; n <= bare.size(); ++n) {
            const size_t at = NonBlankAt(text, n);
            if (n == bare.size())
                EXPECT_EQ(at, std::string_view::npos) << '"' << text << '"';
            else
                EXPECT_EQ(std::string(1, text[at]), bare.substr(n, 1)) << '"' << text << '"' << n;
        }
    }
}

// The hand search of short texts and the character filter answer as
// std::string_view::find does, short texts and long ones alike.
TEST(TextHelpers, ShortSearchAndCharacterFilterAgreeWithFind) {
    // The 70 letters in front place the DM( far from the start of the text.
    const std::string longText = std::string(70, 'R') + "DM(I0,M1) = R1 + R2";
    const std::string_view texts[] = {
        "", "D", "DM(", "R1 = DM(I0,M1)", "DDM(DM(", "IF EQ JUMP (PC, MAL3)", "r1 = dm(i0,m1)\t", longText};
    // Some parts nearly match: the one ending in R2X agrees with the end of longText up to its
    // last character, where the text is over. In "DDM(DM(" the search for "DM(" fails at 0 and
    // must still find 1.
    const std::string_view parts[] = {"D",   "DM(", "M(I", "DM(I0,M1) = R1 + R2X", "JUMP ", "(PC,", " UNTIL ",
                                      "dm(", "\t",  "R2"};
    for (std::string_view text : texts) {
        const TextChars chars(text);
        for (std::string_view part : parts) {
            for (size_t from : {size_t{0}, size_t{1}, size_t{5}}) {
                // A start behind the end is left out; a start exactly at the end is still
                // compared.
                if (from > text.size()) continue;
                EXPECT_EQ(FindShort(text, part, from), text.find(part, from))
                    << text << " / " << part << " / " << from;
            }
            EXPECT_EQ(Contains(text, part), text.find(part) != std::string_view::npos)
                << text << " / " << part;
        }
        // Parts the filter knows when compiled.
        EXPECT_EQ(chars.Holds(text, "DM("), Contains(text, "DM(")) << text;
        EXPECT_EQ(chars.Holds(text, " UNTIL "), Contains(text, " UNTIL ")) << text;
        EXPECT_EQ(chars.Find(text, "M(I"), text.find("M(I")) << text;
        EXPECT_EQ(chars.Find(text, "(PC,"), text.find("(PC,")) << text;
        // A piece holds no character the whole text lacks.
        EXPECT_EQ(chars.Holds(text.substr(text.size() / 2), "R2"),
                  Contains(text.substr(text.size() / 2), "R2"))
            << text;
    }
}

TEST(TextHelpers, RemCommentsNeedAColonBehindAStatement) {
    // The cut begins at the colon, so the blank in front of it stays: "A = 1 : REM SET" leaves "A
    // = 1 ". A line that starts with REM is kept, REM inside a word is no comment, and REM behind
    // an open bracket raises 8. "LOREM" comes back with a blank added.
    struct Case {
        const char *in, *out;
        int error; // -1 for none
    } cases[] = {
        {"A = 1 : REM SET", "A = 1 ", -1}, {"A = 1:REM", "A = 1", -1},         {"REM X", "REM X", -1},
        {"LOREM", "LOREM ", -1},           {"B = FOREM X", "B = FOREM X", -1}, {"A = (REM X", "", 8},
    };
    for (const Case& c : cases) {
        std::string line = c.in;
        EXPECT_EQ(ErrorOf([&] { CutRemComment(line); }), c.error) << c.in;
        // After an error the content of the line is not specified here and is not compared.
        if (c.error < 0) {
            EXPECT_EQ(line, c.out) << c.in;
        }
    }
    // The first apostrophe counts, at position 6, not the second one.
    EXPECT_EQ(CommentStart("A = 1 ' x 'y"), 6u);
    EXPECT_EQ(CommentStart("A = 1"), std::string::npos);
}

TEST(TextHelpers, ReplaceWholeWordOnlyStandAloneWords) {
    // Operators, commas and brackets end a word; letters, digits and a dot in front do not. So N
    // is replaced in "N*N" but not in "NN" or "A.N", and @@P1 leaves @@P10 alone. An empty
    // replacement removes the word.
    struct Case {
        const char *text, *word, *replacement, *out;
    } cases[] = {
        {"A = N + 1", "N", "5", "A = 5 + 1"}, {"NN = N*N", "N", "2", "NN = 2*2"},
        {"X(N,M[N])", "N", "K", "X(K,M[K])"}, {"@@P10 + @@P1", "@@P1", "Y", "@@P10 + Y"},
        {"A.N = 1", "N", "Z", "A.N = 1"},     {"N", "N", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceWholeWord(c.text, c.word, c.replacement), c.out) << c.text;
}

TEST(TextHelpers, IsNotDecimalConstant) {
    // The result is 0 for a constant. Reading ends at a closing bracket or comma, so what follows
    // does not matter, and blanks between digits are skipped. At least one digit is needed: "" and
    // "]" give 1.
    struct Case {
        const char* text;
        int result;
    } cases[] = {
        {"100]", 0}, {" 1 0 ]X", 0}, {"", 1}, {"]", 1}, {"N]", 1}, {"10+1]", 1}, {"1.5", 1}, {"10,2]", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNotDecimalConstant(c.text), c.result) << c.text;
}

TEST(TextHelpers, FileExistsAndMapCopy) {
    ScratchDir dir;
    std::string path = dir.Write("a.bas", "x");
    EXPECT_NE(FileExists(path), 0);
    EXPECT_EQ(FileExists(dir.Path("missing.bas")), 0);
    // A directory exists but does not count as a file.
    EXPECT_EQ(FileExists(dir.Dir().string()), 0);

    std::map<std::string, std::string> dest{{"A", "1"}, {"B", "2"}};
    StringMap src{{"B", "3"}, {"C", "4"}};
    CopyStringToStringMap(dest, src);
    // The copy overwrites B, adds C and leaves A, which the source lacks, in place.
    EXPECT_EQ(dest, (std::map<std::string, std::string>{{"A", "1"}, {"B", "3"}, {"C", "4"}}));
}

TEST(TextHelpers, TextHashSeesEveryByte) {
    // Mnemonics and labels often differ in one letter only: a byte the hash
    // skipped would pile them into one bucket.
    const TextHash hash;
    for (size_t n = 1; n <= 24; ++n) {
        const std::string text(n, 'M');
        // A string and a view of the same characters must hash alike, or a lookup by view would
        // miss a key stored as a string.
        EXPECT_EQ(hash(text), hash(std::string_view(text))) << n;
        for (size_t i = 0; i < n; ++i) {
            std::string other = text;
            other[i] = 'N';
            EXPECT_NE(hash(other), hash(text)) << "length " << n << ", byte " << i;
        }
    }
}

TEST(Counters, LabelsAndTemporariesStartAfterReset) {
    // The counters are global, so the names below are predictable only after a reset.
    ResetBuildCounters();
    EXPECT_EQ(NewInternalJumpLabel(), "MASPRUNGINTERN0");
    EXPECT_EQ(NewInternalJumpLabel(), "MASPRUNGINTERN1");
    StringMap variables;
    // Jump labels count from 0, temporaries from 1. The new name is also entered in the map, under
    // its form without the type letters.
    EXPECT_EQ(NewTempIntVariable(variables), "ILN@TempInt1");
    EXPECT_EQ(variables["@TempInt1"], "ILN@TempInt1");
    EXPECT_EQ(NewTempDoubleVariable(variables), "KLN@TempDou1");
    // Integers and doubles have separate counters: the double made in between does not use up
    // integer number 2.
    EXPECT_EQ(NewTempIntVariable(variables), "ILN@TempInt2");
    ResetBuildCounters();
    EXPECT_EQ(NewInternalJumpLabel(), "MASPRUNGINTERN0");
    EXPECT_EQ(g_TempIntCounter, 0);
}

TEST(TransputerHelpers, DataTypeCode) {
    // The first letter decides: K gives 5, I 3, J 2, L 4, and others raise 9. For an element such
    // as DATA[3][5] the entry of DATA[3] decides instead, so the K found there gives 5 in spite of
    // the leading J. DATA[4] has no entry and raises 16.
    StringMap variables{{"DATA[3]", "KGD@DATA[3]"}};
    EXPECT_EQ(GetDataTypeCode("KLN@X", variables), 5);
    EXPECT_EQ(GetDataTypeCode("ILN@X", variables), 3);
    EXPECT_EQ(GetDataTypeCode("JLN@X", variables), 2);
    EXPECT_EQ(GetDataTypeCode("LLN@X", variables), 4);
    EXPECT_EQ(GetDataTypeCode("JGDDATA[3][5]", variables), 5);
    EXPECT_EQ(ErrorOf([&] { GetDataTypeCode("JGBDATA[4]", variables); }), 16);
    EXPECT_EQ(ErrorOf([&] { GetDataTypeCode("XLN@X", variables); }), 9);
    EXPECT_EQ(ErrorOf([&] { GetDataTypeCode("", variables); }), 9);
}

TEST(TransputerHelpers, IntegerLiteralToHex) {
    // A trailing H marks hex and B binary: 101B is 5. Values wrap to 32 bits, so -1 gives ffffffff
    // and 4294967297, which is 2^32 + 1, gives 1. An exponent is worked out, 1E3 being 1000 or
    // 3e8, while a number with a fraction comes back unchanged.
    struct Case {
        const char *literal, *hex;
    } cases[] = {
        {"16", "10"},       {"1FH", "1f"},        {"101B", "5"},       {"2.5", "2.5"}, {"0", "0"},
        {"-1", "ffffffff"}, {"-10H", "fffffff0"}, {"4294967297", "1"}, {"1E3", "3e8"}, {"255", "ff"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntegerLiteralToHex(c.literal), c.hex) << c.literal;
    // Error 8 covers characters behind the suffix (1H2, 12B1), digits outside the base (1GH, 2B),
    // an unknown suffix and a text without a leading digit.
    for (const char* bad : {"1H2", "1GH", "12B1", "2B", "1X", "A"})
        EXPECT_EQ(ErrorOf([&] { IntegerLiteralToHex(bad); }), 8) << bad;
}

} // namespace
