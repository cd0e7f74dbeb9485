/*
 * Feeds instruction sequences to the global instruction stack and compares the assembly lines it
 * writes, or the number of entries it still holds, with expected values. Table tests hand whole
 * sequences to Emit, while others add entries one by one so that they can look at the stack
 * between two steps. An entry stays pending until its stack mode is decided, so a test that adds
 * entries itself must call FlushInstructions before it reads the output. Malformed input is
 * expected to end in a CCompilerexception with error number 1.
 */
#include "mibo/tests/support/emit_fixture.h"

#include "compile_error.h"

#include <algorithm>

using Lines = std::vector<std::string>;

namespace {

// One table case: the whole of in is emitted, and out must match it line for line, modes and
// inserted NOPs included. The name appears only in the failure message.
struct Row {
    const char* name;
    std::vector<Ins_mibo> in;
    Lines out;
};

} // namespace

class InstructionListTest : public EmitFixture_mibo {
protected:
    // Calls Start(0) before every row, so no pending entry or output line of one row can reach the
    // next. EXPECT rather than ASSERT lets the remaining rows run after a failure.
    void Check(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            Start(0);
            EXPECT_EQ(Emit(row.in), row.out) << row.name;
        }
    }
};

TEST_F(InstructionListTest, WritesTheTextOfEachEntry) {
    // The initialisers are positional: mnemonic, operand, label flag, high-half flag, mode text,
    // and in eighth place the flag that is written as (ABS). A field left out keeps its default,
    // and a default mode is not written unless it was given explicitly.
    Check({
        {"label", {Label_mibo("MA1")}, {"MA1:"}},
        {"operand and mode",
         {{"STI", "@ILN@2@ZUSTAND_EXTERN", 0, 0, "NOP"}},
         {"STI @ILN@2@ZUSTAND_EXTERN (NOP)"}},
        {"absolute jump", {{"JMP", "MA@EVENTPOINTER", 0, 0, "", 0, 0, 1}}, {"JMP MA@EVENTPOINTER (ABS)"}},
        {"no operand", {{"ADD"}}, {"ADD"}},
        {"explicit default mode is written", {{"LDC", "05", 0, 0, "UP"}}, {"LDC 05 (UP)"}},
    });
}

TEST_F(InstructionListTest, SplitsWideConstantsIntoHalves) {
    // Operands are hexadecimal. A value outside -32768 to 32767 is split: 012345 gives high half
    // 01 and low half 02345, and 0ffff7fff (-32769) gives 0ffff and 07fff, since -65536 + 32767 =
    // -32769. The high half goes onto the entry before if that has no operand, as with ADD,
    // otherwise onto a NOP put in between.
    Check({
        {"after a constant load",
         {{"LDC", "05"}, {"LDC", "012345"}},
         {"LDC 05", "NOP 01 (HIGH) (NOP)", "LDC 02345"}},
        {"onto an operand-less entry", {{"ADD"}, {"LDC", "012345"}}, {"ADD 01 (HIGH)", "LDC 02345"}},
        {"32767 stays whole", {{"LDC", "07fff"}}, {"LDC 07fff"}},
        {"-32768 stays whole", {{"LDC", "0ffff8000"}}, {"LDC 0ffff8000"}},
        {"-32769 is split",
         {{"LDC", "05"}, {"LDC", "0ffff7fff"}},
         {"LDC 05", "NOP 0ffff (HIGH) (NOP)", "LDC 07fff"}},
        {"a leading minus",
         {{"LDC", "05"}, {"ADD", "-010000"}},
         {"LDC 05", "NOP 0ffff (HIGH) (NOP)", "ADD 00"}},
        {"a symbol is not split", {{"LDC", "@IGA@2@TABLE"}}, {"LDC @IGA@2@TABLE"}},
    });
}

TEST_F(InstructionListTest, SpacesJumpsAndStoreLoadPairs) {
    // A jump directly after a jump or a label gets a NOP in front, unless the label was made with
    // its second argument set. A load after a store of another cell gets one too. A reload of the
    // stored cell is dropped instead, and the store takes mode NOP so that the value stays on the
    // stack. A label between the two forbids the drop, because code may arrive there by a jump.
    Check({
        {"jump after jump", {{"JMP", "MA1"}, {"JE", "MA2"}}, {"JMP MA1", "NOP", "JE MA2"}},
        {"jump after label", {Label_mibo("MA1"), {"JMP", "MA2"}}, {"MA1:", "NOP", "JMP MA2"}},
        {"label without spacing", {Label_mibo("MA1", 1), {"JMP", "MA2"}}, {"MA1:", "JMP MA2"}},
        {"CALL, RET and LOOP are jumps",
         {{"CALL", "MA1"}, {"RET"}, {"LOOP", "MA2"}},
         {"CALL MA1", "NOP", "RET", "NOP", "LOOP MA2"}},
        {"store then load of another cell",
         {{"LDC", "05"}, {"STI", "@IGN@2@X"}, {"LDI", "@IGN@2@Y"}},
         {"LDC 05", "STI @IGN@2@X", "NOP", "LDI @IGN@2@Y"}},
        {"STINDEX1 keeps the store pending",
         {{"LDC", "05"}, {"STI", "@IGN@2@X"}, {"STINDEX1"}, {"LDI", "@IGN@2@Y"}},
         {"LDC 05", "STI @IGN@2@X", "STINDEX1", "NOP", "LDI @IGN@2@Y"}},
        {"store then reload stays on the stack",
         {{"LDC", "05"}, {"STI", "@IGN@2@X"}, {"LDI", "@IGN@2@X"}},
         {"LDC 05", "STI @IGN@2@X (NOP)"}},
        {"a barrier prevents the drop",
         {{"LDC", "05"}, {"STI", "@IGN@2@X"}, Label_mibo("MA1"), {"LDI", "@IGN@2@X"}},
         {"LDC 05", "STI @IGN@2@X", "MA1:", "LDI @IGN@2@X"}},
    });
}

TEST_F(InstructionListTest, InlineLinesFollowThePrefixRules) {
    // Inline lines are plain text, so they are classified by how they begin and are written back
    // unchanged, trailing blanks included. No reload is dropped among them: "STI x" and "LDI x"
    // both stay and get a NOP between them.
    struct InlineRow {
        const char* name;
        std::vector<std::string> inlineLines;
        Lines out;
    };
    const std::vector<InlineRow> rows = {
        {"ma1: is a label", {"ma1:", "JMP MA2"}, {"ma1:", "NOP", "JMP MA2"}},
        {"xy1: is not", {"xy1:", "JMP MA2"}, {"xy1:", "JMP MA2"}},
        {"Loop1: NOP is a jump by its prefix", {"Loop1: NOP", "JMP MA2"}, {"Loop1: NOP", "NOP", "JMP MA2"}},
        {"store then load with operand", {"STI x", "LDI y"}, {"STI x", "NOP", "LDI y"}},
        {"no exception for the same cell", {"STI x", "LDI x  "}, {"STI x", "NOP", "LDI x  "}},
        {"trailing blanks are no operand", {"STI x", "LDI   "}, {"STI x", "LDI   "}},
        {"a load without operand", {"STI x", "LDI"}, {"STI x", "LDI"}},
    };
    for (const InlineRow& row : rows) {
        Start(0);
        for (const std::string& line : row.inlineLines)
            g_InstructionStack->AddInlineAsmLine(line);
        g_InstructionStack->FlushInstructions();
        EXPECT_EQ(out, row.out) << row.name;
    }
}

TEST_F(InstructionListTest, TextLinesLandBeforePendingInstructions) {
    Add({"LDC", "05"});
    Add({"STI", "@IGN@2@X"});
    // ASSERT, because the order checked below proves nothing if the two entries had already been
    // written before the text line came.
    ASSERT_EQ(g_InstructionStack->PendingCount(), 2u);
    g_InstructionStack->AppendTextLine("@ILN@2_1_@@TempInt1");
    g_InstructionStack->FlushInstructions();
    EXPECT_EQ(out, (Lines{"@ILN@2_1_@@TempInt1", "LDC 05", "STI @IGN@2@X"}));
}

TEST_F(InstructionListTest, SelectsSideBuffersAndTheMainOutput) {
    Add({"LDC", "05"});
    // The call returns the number of the buffer now selected, with -1 for the main output. An
    // entry belongs to the buffer that was selected when it was added, so LDC 05 must land in out
    // although it was still pending at the first switch to a side buffer.
    EXPECT_EQ(g_InstructionStack->SelectOutputBuffer(-1), -1);
    EXPECT_EQ(g_InstructionStack->Output(), &out);
    EXPECT_EQ(g_InstructionStack->SelectOutputBuffer(g_LastSideBuffer + 1), 0);
    Add({"LDC", "06"});
    // The same expression as above now yields 1, because opening side buffer 0 has moved
    // g_LastSideBuffer up by one.
    EXPECT_EQ(g_InstructionStack->SelectOutputBuffer(g_LastSideBuffer + 1), 1);
    Add({"LDC", "07"});
    EXPECT_EQ(g_InstructionStack->SelectOutputBuffer(0), 0);
    Add({"LDC", "08"});
    EXPECT_EQ(g_InstructionStack->SelectOutputBuffer(-1), -1);
    g_InstructionStack->FlushInstructions();
    EXPECT_EQ(out, (Lines{"LDC 05"}));
    EXPECT_EQ(*g_SideBuffers[0], (Lines{"LDC 06", "LDC 08"}));
    EXPECT_EQ(*g_SideBuffers[1], (Lines{"LDC 07"}));

    // A table the driver has emptied has no buffer 1 any more.
    g_SideBuffers.clear();
    // Reaching ADD_FAILURE means that nothing was thrown; it records the failure without leaving
    // the test.
    try {
        g_InstructionStack->SelectOutputBuffer(1);
        ADD_FAILURE() << "no error";
    } catch (const CCompilerexception& e) {
        EXPECT_EQ(e.m_ErrorNumber, 1);
    }
}

TEST_F(InstructionListTest, RejectsMalformedEntries) {
    const std::vector<Ins_mibo> bad = {
        {"NOP", "MA1", 1}, // label with a mnemonic
        {"", "", 1},       // label without a name
        {"NOP", "", 0, 1}, // high half without operand
        {"FOO", "05"},     // unknown mnemonic
    };
    for (const Ins_mibo& i : bad) {
        // A fresh start drops whatever the previous malformed entry left pending when its error
        // cut the sequence short.
        Start(0);
        try {
            // The malformed entry stands between two good ones and a flush follows, so the error
            // may come when it is added, when its successor arrives or when it is written.
            Add({"LDC", "05"});
            Add(i);
            Add({"LDC", "06"});
            g_InstructionStack->FlushInstructions();
            ADD_FAILURE() << i.mnemonic << " " << i.operand << ": no error";
        } catch (const CCompilerexception& e) {
            EXPECT_EQ(e.m_ErrorNumber, 1) << i.mnemonic;
        }
    }
}

TEST_F(InstructionListTest, WaitsForTheWindowBeforeDeciding) {
    // The number of following entries the search looks at, for each optimisation level.
    struct Level {
        int level;
        size_t window;
    };
    for (const Level& l : {Level{0, 5}, Level{1, 10}, Level{2, 25}}) {
        Start(l.level);
        // A store of a loaded value has several distinct outcomes, and
        // nothing after it is decided while it is open.
        Add({"LDI", "@IGN@2@A"});
        Add({"STI", "@IGN@2@B"});
        // The loop runs from 2 to window + 2, which makes window + 3 entries with the two above: 8
        // at level 0. Loads and stores alternate and each uses a cell of its own, so no reload can
        // be dropped and shorten the list.
        for (size_t i = 2; i < l.window + 3; ++i)
            Add({i % 2 ? "STI" : "LDI", "@IGN@2@C" + std::to_string(i)});
        EXPECT_EQ(g_InstructionStack->PendingCount(), l.window + 3) << l.level;
        EXPECT_EQ(g_InstructionStack->ResolvedCount(), 1u) << l.level;
        Add({"LDI", "@IGN@2@D"});
        // With one more entry nothing would have been written if the count were window + 4; a
        // smaller count shows that the list has begun to decide and release entries.
        EXPECT_LT(g_InstructionStack->PendingCount(), l.window + 4) << l.level;
    }
}

TEST_F(InstructionListTest, KeepsTheWindowBoundedOverLongCode) {
    for (int level = 0; level <= 2; ++level) {
        Start(level);
        // Twice the number of entries that may wait, plus one: a search depth of 5 gives 2 * (5 +
        // 3) + 1 = 17, against 600 entries added by the loop.
        const size_t limit = 2 * (g_InstructionStack->SearchDepth() + 3) + 1;
        size_t most = 0;
        // Explicit modes and computed values leave nothing to search for.
        for (int i = 0; i < 120; ++i) {
            Add({"LDI", "@IGN@2@A"});
            Add({"LDTIMER"});
            Add({"NOP", "", 0, 0, i % 2 ? "REV" : "UP2"});
            Add({"ADD"});
            Add({"STI", "@IGN@2@B"});
            // The peak is taken after each round, since a look at the end alone would miss a list
            // that grew and shrank again.
            most = std::max(most, g_InstructionStack->PendingCount());
        }
        EXPECT_LE(most, limit) << "level " << level;
    }
}

TEST_F(InstructionListTest, DiscardsPendingEntriesWhenDestroyed) {
    Add({"LDC", "05"});
    Add({"STI", "@IGN@2@X"});
    // Destroying the stack must not flush it: the two pending entries vanish and out stays empty.
    g_InstructionStack.reset();
    EXPECT_TRUE(out.empty());
}

// The process frame's FINISH end and event routine leave more values on the
// stack than one move can reach; such entries keep their own mode.
TEST_F(InstructionListTest, HandWrittenCodeDeeperThanOneMove) {
    const std::vector<Ins_mibo> in = {{"LDC", "0"},
                                      {"STI", "@ILN@2@ZUSTAND_EXTERN", 0, 0, "NOP"},
                                      {"STI", "@IGN@2@PROZESS_RUNNING"},
                                      {"LDC", "0"},
                                      {"STREG", "120"},
                                      {"JMP", "MA@ALTWAIT"},
                                      Label_mibo("MA_@EVENT_KOMM"),
                                      {"LDC", "0"},
                                      {"STREG", "11F", 0, 0, "NOP"},
                                      {"LDI", "@IGN@2@GLOBALDELAY"},
                                      {"LDI", "@ILN@2@ZUSTAND_DELAY"},
                                      {"JE", "MA_@EVENT_KOMM_DELAY", 0, 0, "DOWN"},
                                      {"LDI", "@IGN@2@GLOBALDELAY"},
                                      {"STI", "@ILN@2@ZUSTAND_DELAY", 0, 0, "NOP"},
                                      {"STREG", "12A"},
                                      Label_mibo("MA_@EVENT_KOMM_DELAY"),
                                      {"LDC", "0"},
                                      {"LDI", "@IGN@2@PROZESS_RUNNING", 0, 0, "UP"},
                                      {"LDI", "@ILN@2@ZUSTAND_EXTERN", 0, 0, "UP"},
                                      {"JE", "MA@ALTWAIT", 0, 0, "DOWN"},
                                      {"JL", "MA@FINISHPOINTER", 0, 0, "NOP"},
                                      {"LDC", "01"},
                                      {"JE", "MA@INITPOINTER"},
                                      {"JE", "MA@ALTWAIT", 0, 0, "DOWN"}};
    for (int level : {0, 1, 2}) {
        Start(level);
        const Lines written = Emit(in);
        // The two extra lines are the NOPs between neighbouring jumps, one between JE and JL and
        // one between the last two JE. The size must hold before the index below is computed,
        // hence ASSERT.
        ASSERT_EQ(written.size(), in.size() + 2) << "OPT_LEVEL " << level;
        // The output ends with this jump, a spacing NOP and the last JE, so the jump is third from
        // the end. It must come out with no explicit mode.
        EXPECT_EQ(written[written.size() - 3], "JE MA@INITPOINTER") << "OPT_LEVEL " << level;
    }
}

// What an instruction leaves in the register state: the loaded cell, a
// computed value, or nothing; UPACK computes a second value too.
TEST_F(InstructionListTest, ResultKeysNameWhatTheInstructionLeaves) {
    using Keys = std::pair<CRegisterstack_mibo::Key, CRegisterstack_mibo::Key>;
    const CRegisterstack_mibo::Key x = CRegisterstack_mibo::KeyOf("@ILN@2_1_X");
    const CRegisterstack_mibo::Key computed = CRegisterstack_mibo::kComputedKey,
                                   none = CRegisterstack_mibo::kEmpty;
    struct Row {
        const char* mnemonic;
        Keys keys;
    };
    for (const Row& row : {Row{"LDI", {x, none}}, Row{"ADD", {computed, none}},
                           Row{"UPACK", {computed, computed}}, Row{"STI", {none, none}}}) {
        // The entry is built by hand, outside any list, so its properties have to be looked up
        // here. All rows get the same tracked key, which shows that ADD and STI do not report it.
        CAnweisung_mibo entry;
        entry.mnemonic = row.mnemonic;
        entry.properties = FindMnemonic_mibo(row.mnemonic);
        ASSERT_NE(entry.properties, nullptr) << row.mnemonic;
        entry.trackedKey = x;
        EXPECT_EQ(entry.ResultKeys(), row.keys) << row.mnemonic;
    }
    // No properties are set on this entry, so asking for its result keys must raise an error.
    CAnweisung_mibo unknown;
    try {
        unknown.ResultKeys();
        ADD_FAILURE() << "an unknown mnemonic has result keys";
    } catch (const CCompilerexception& e) {
        EXPECT_EQ(e.m_ErrorNumber, 1);
    }
}

TEST_F(InstructionListTest, DecidesAtOnceWhenTheOutcomesAreEqual) {
    // Two loads onto an empty stack end alike in every mode, so the first is
    // decided as soon as the second comes instead of waiting for the window.
    const std::vector<std::vector<Ins_mibo>> runs = {
        {{"LDC", "05"}, {"LDC", "06"}, {"ADD"}, {"LDC", "07"}},
        {{"LDI", "@IGN@2@A"}, {"LDI", "@IGN@2@B"}, {"ADD"}, {"STI", "@IGN@2@C"}},
        {{"LDTIMER"}, {"LDTIMER"}, {"ADD"}, {"LDTIMER"}},
    };
    for (int level = 0; level <= 2; ++level)
        for (const auto& run : runs) {
            Start(level);
            std::vector<size_t> pending;
            for (const Ins_mibo& i : run) {
                Add(i);
                pending.push_back(g_InstructionStack->PendingCount());
            }
            // The second load settles the first, which is written at once, so the count stays at
            // 1. The second load then has to wait, and the two entries after it raise the count to
            // 2 and 3.
            EXPECT_EQ(pending, (std::vector<size_t>{1, 1, 2, 3})) << run[0].mnemonic << " level " << level;
        }
}
