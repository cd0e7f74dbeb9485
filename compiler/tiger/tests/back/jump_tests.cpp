// Jump resolution: sizes, alignment NOPs, what moves, and the records it files.
#include "tiger/asm/asm_state.h"
#include "tiger/back/jumps.h"
#include "tiger/image/image_state.h"
#include "tiger/tests/asm/asm_fixture.h"

#include <random>

namespace {

// The top bit ends an instruction line: kNopEnd closes its line, while kNop lets another word
// follow. So kNop, kNopEnd is one line of two words, and kNopEnd, kNopEnd is two lines.
constexpr uint32_t kNopEnd = 0xB3C00000, kNop = 0x33C00000;
// The low 16 bits are zero so that a distance can be ORed in; a backward distance goes in as its
// 16-bit two's complement.
constexpr uint32_t kJumpNp = 0xB1080000; // short JUMP (NP), last in its line
constexpr uint32_t kJump = 0xF1080000;   // short JUMP, quad-aligned

class TigerJumps : public TigerAsm {
protected:
    // Assembles lines; a label "X:" is declared first, so it may be a target.
    std::vector<uint32_t> Code(const std::vector<std::string>& lines) {
        for (const auto& l : lines)
            if (l.back() == ':') g_AsmState_tiger.LabelAddressMap[l.substr(0, l.size() - 1)] = "";
        return Assemble(lines);
    }
    // The argument is the total size wanted, not a number of words to add. The filler consists of
    // one-word lines.
    static void Fill(std::vector<uint32_t>& code, size_t words) { code.resize(words, kNopEnd); }
    static int Resolve(std::vector<uint32_t>& code) { return ResolveJumps_tiger(code, 0, nullptr, nullptr); }
};

// At 8000 the jump takes a second word, which pushes its target to 8001. The low half of that goes
// into the first word and the upper half, 0, into the extension. The first word also loses its
// line-end bit, since the extension now closes the line.
TEST_F(TigerJumps, AForwardJumpGoesLongOnlyBeyond7FFFAndMovesWhatFollows) {
    struct Case {
        int distance;
        std::vector<uint32_t> words;
    } cases[] = {{0x7FFF, {kJumpNp | 0x7FFF}}, {0x8000, {0x31088001, 0xB3800000}}};
    for (const auto& c : cases) {
        Fresh();
        auto code = Code({"JUMP LABEL1 (NP);;"});
        // Addresses are kept as decimal text and set by hand after assembly, so the distance is
        // exact without a label line.
        g_AsmState_tiger.LabelAddressMap["LABEL1"] = std::to_string(c.distance);
        g_AsmState_tiger.LabelAddressMap["L2"] = std::to_string(c.distance + 5);
        Fill(code, c.distance + 2);
        AssembleLine_tiger("JUMP L2 (NP);;", code); // after the target: not in the span
        Fill(code, c.distance + 8);
        // The section address and the first fix-up lie behind the jump and must move with an
        // inserted word; the fix-up at 0 stands at the jump itself and must not.
        g_ImageState_tiger.FinishPointerAddress = c.distance + 3;
        g_RuntimeCallFixups.push_back(std::make_unique<CCallauswerten_tiger>(c.distance + 4, 1));
        g_RuntimeCallFixups.push_back(std::make_unique<CCallauswerten_tiger>(0, 2));
        ASSERT_EQ(Resolve(code), 1);
        const int grown = static_cast<int>(c.words.size()) - 1;
        EXPECT_EQ(std::vector<uint32_t>(code.begin(), code.begin() + grown + 1), c.words) << c.distance;
        EXPECT_EQ(code.size(), size_t(c.distance + 8 + grown));
        EXPECT_EQ(code[c.distance + 2 + grown], kJumpNp | 3) << "the later jump keeps its distance";
        EXPECT_EQ(g_ImageState_tiger.FinishPointerAddress, c.distance + 3 + grown);
        EXPECT_EQ(g_RuntimeCallFixups[0]->m_Position, c.distance + 4 + grown);
        EXPECT_EQ(g_RuntimeCallFixups[1]->m_Position, 0);
        EXPECT_TRUE(g_AsmState_tiger.JumpRecords.empty());
        // The list is global and the checks above read it by index, so the next case has to start
        // with it empty.
        g_RuntimeCallFixups.clear();
    }
}

// A line holds at most four words, which decides where padding goes. With the branch at 6, two
// NOPs are needed to reach 8: a line of two words grows to four, but a line of three would need
// five and is left alone. In the last case the extension word and one padding NOP push LABEL2 from
// 100000 to 100002, hex 186A2, so 86A2 lands in the first word and 1 in the extension.
TEST_F(TigerJumps, ABranchIsPaddedToAQuadWordInsideTheLineBeforeWhenItHasRoom) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<uint32_t> expected;
    } cases[] = {
        // A line of two words at 4-5 takes the two NOPs; the branch moves to 8.
        {{"NOP;;", "NOP;;", "NOP;;", "NOP;;", "NOP;NOP;;", "JUMP LABEL1;;", "LABEL1:", "NOP;;"},
         {kNopEnd, kNopEnd, kNopEnd, kNopEnd, kNop, kNop, kNop, kNopEnd, kJump | 1, kNopEnd}},
        // A line of three words has room for one: the NOPs form a line of their own.
        {{"NOP;;", "NOP;;", "NOP;;", "NOP;NOP;NOP;;", "JUMP LABEL1;;", "LABEL1:", "NOP;;"},
         {kNopEnd, kNopEnd, kNopEnd, kNop, kNop, kNopEnd, kNop, kNopEnd, kJump | 1, kNopEnd}},
        // Already on a quad word: nothing is inserted.
        {{"NOP;;", "NOP;;", "NOP;NOP;;", "JUMP LABEL1;;", "LABEL1:", "NOP;;"},
         {kNopEnd, kNopEnd, kNop, kNopEnd, kJump | 1, kNopEnd}},
        // A long jump in front counts: its extension word is still to come;
        // it gets its distance and that word last.
        {{"JUMP LABEL2 (NP);;", "NOP;;", "JUMP LABEL1;;", "LABEL1:", "NOP;;"},
         {0x310886A2, 0xB3800001, kNopEnd, kNopEnd, kJump | 1, kNopEnd}},
    };
    for (const auto& c : cases) {
        Fresh();
        g_AsmState_tiger.LabelAddressMap["LABEL2"] = "";
        auto code = Code(c.lines);
        if (c.lines[0] == "JUMP LABEL2 (NP);;") {
            g_AsmState_tiger.LabelAddressMap["LABEL2"] = "100000";
            Fill(code, 100000);
        }
        ASSERT_EQ(Resolve(code), 1) << c.lines.size();
        // Only the head is compared, as one case runs to some hundred thousand words. The min
        // keeps a result that is too short from being filled up with zero words.
        code.resize(std::min(code.size(), c.expected.size()));
        EXPECT_EQ(code, c.expected) << c.lines.size();
    }
}

TEST_F(TigerJumps, ABackwardBranchWaitsForItsAlignmentAndThenStaysShort) {
    auto code = Code({"NOP;;", "LABEL1:", "NOP;;"});
    // 8000 is a multiple of four, so in the end no NOP is needed and the size becomes 8001. The
    // distance back to address 1 is -7FFF, stored as 10000 - 7FFF = 8001 in the low half.
    Fill(code, 0x8000);
    AssembleLine_tiger("JUMP LABEL1;;", code); // at 8000: 7FFF behind, aligned already
    auto& r = *g_AsmState_tiger.JumpRecords.back();
    // Targets have to be known before a size can be asked for. Resolve needs no such help, but
    // TryDecideSize is called directly here.
    ResolveJumpLabels_tiger();
    EXPECT_EQ(r.TryDecideSize(JumpRecordView_tiger(g_AsmState_tiger.JumpRecords)), 0)
        << "its pad may still grow it";
    ASSERT_EQ(Resolve(code), 1);
    EXPECT_EQ(code.size(), 0x8001u);
    EXPECT_EQ(code[0x8000], kJump | 0x8001);
}

TEST_F(TigerJumps, RunTimeCallsLibraryCallsAndConstantEntriesAreFiled) {
    g_AsmState_tiger.LabelAddressMap["@CALL@LIBX"] = "";
    auto code = Code({"CALL @CALL_ADDRESS@12 (ABS);;", "NOP;;", "NOP;;", "NOP;;", "CALL @CALL@LIBX (NP);;",
                      "LABEL1:", "NOP;;"});
    g_AsmState_tiger.LabelAddressMap["@CALL@LIBX"] = "70000";
    Fill(code, 70000);
    g_ImageState_tiger.ConstTableWords.assign(4, 0);
    g_AsmState_tiger.JumpRecords.push_back(
        std::make_unique<CSprung_tiger>(1, nullptr, "LABEL1", "CONST_TABELLE", 2));
    // Kept for comparison after the pass: the distance to 70000 must not be written into the
    // call's word.
    const uint32_t call = code[4];
    std::vector<std::string> names;
    std::vector<uint32_t> positions;
    // With both lists passed in, the library call is handed back as a name and the position of its
    // first word. The run-time call goes to the global fix-up list instead.
    ASSERT_EQ(ResolveJumps_tiger(code, 1, &names, &positions), 1);
    ASSERT_EQ(g_RuntimeCallFixups.size(), 1u);
    EXPECT_EQ(g_RuntimeCallFixups[0]->m_Position, 0);
    EXPECT_EQ(g_RuntimeCallFixups[0]->m_Routine, 12);
    EXPECT_EQ(names, std::vector<std::string>{"@CALL@LIBX"});
    EXPECT_EQ(positions, std::vector<uint32_t>{4});
    EXPECT_EQ(code[4], call) << "a library call keeps its word";
    EXPECT_EQ(code[5], 0u) << "and gets an empty extension word";
    // The label moved behind that extension word: 6 - 1.
    EXPECT_EQ(g_ImageState_tiger.ConstTableWords[2], 5u);
    g_RuntimeCallFixups.clear();
}

// A SELECT's table entries stand at its dispatch label inside the code but
// add no code words: a jump just short of 7FFF across many of them stays short.
TEST_F(TigerJumps, TableEntriesWithinADistanceAddNoWordsToIt) {
    // The numbers are chosen so that a miscount shows: 7FF0 is within the short reach, but one
    // word for each of the 40 entries would make it 8018 and force the long form. Backward, the
    // distance is stored as 10000 - 7FF0 = 8010.
    constexpr int kFar = 0x7FF0, kEntries = 40;
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward);
        Fresh();
        auto& labels = g_AsmState_tiger.LabelAddressMap;
        labels["FAR"] = labels["BACK"] = "";
        std::vector<uint32_t> code;
        if (forward) AssembleLine_tiger("JUMP FAR (NP);;", code);
        Fill(code, kFar);
        if (!forward) AssembleLine_tiger("JUMP BACK (NP);;", code);
        Fill(code, kFar + 4);
        labels["FAR"] = std::to_string(kFar);
        labels["BACK"] = "0";
        g_ImageState_tiger.ConstTableWords.assign(kEntries, 0);
        for (int e = 0; e < kEntries; ++e) {
            const std::string label = "CASE" + std::to_string(e);
            // The label lies three words behind its entry's position, so each table word must come
            // out as 3.
            labels[label] = std::to_string(100 + 2 * e + 3);
            g_AsmState_tiger.JumpRecords.push_back(
                std::make_unique<CSprung_tiger>(100 + 2 * e, nullptr, label, "CONST_TABELLE", e));
        }
        ASSERT_EQ(Resolve(code), 1);
        EXPECT_EQ(code.size(), size_t(kFar + 4));
        EXPECT_EQ(code[forward ? 0 : kFar], kJumpNp | (forward ? kFar : 0x10000 - kFar));
        EXPECT_EQ(g_ImageState_tiger.ConstTableWords, std::vector<uint32_t>(kEntries, 3));
    }
}

TEST_F(TigerJumps, AnUndefinedLabelIsError44AndAPaddingWithoutALineEndError1) {
    auto code = Code({"JUMP LABEL1 (NP);;"});
    EXPECT_EQ(ErrorOf([&] { Resolve(code); }), 44);

    Fresh();
    code = Code({"NOP;;", "JUMP LABEL1;;", "LABEL1:", "NOP;;"});
    // Clearing the top bit takes the line end from the only word in front of the branch at 1.
    // Padding is due there, but no line closes before the branch where it could go.
    code[0] &= 0x7FFFFFFF;
    EXPECT_EQ(ErrorOf([&] { Resolve(code); }), 1);
}

// The search by position must settle every record as a walk over the whole
// list does: a constant-table entry in front puts the list out of code order
// (so it is walked) and lies far behind the code, within no distance.
// Constant-table entries anywhere in the code come last in both.
TEST_F(TigerJumps, RecordsFoundByPositionGiveWhatTheWalkGives) {
    std::mt19937 random(27);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::string> lines;
        const int labels = 12;
        for (int k = 0; k < 300; ++k) {
            switch (random() % 6) {
            case 0:
                lines.push_back("L" + std::to_string(random() % labels) + ":");
                break;
            case 1:
                lines.push_back("NOP;NOP;;");
                break;
            case 2:
                lines.push_back("NOP;NOP;NOP;;");
                break;
            case 3:
                lines.push_back("JUMP L" + std::to_string(random() % labels) + ";;");
                break;
            case 4:
                lines.push_back("JUMP L" + std::to_string(random() % labels) + " (NP);;");
                break;
            default:
                // Mostly a one-word line; about one in sixteen is a FAR marker, standing for 3000
                // hex filler words. Three of them between a jump and its label make 9000, beyond
                // 7FFF, so long forms can turn up as well as short ones.
                lines.push_back(random() % 8   ? "NOP;;"
                                : random() % 2 ? "FAR"
                                               : "CALL @CALL_ADDRESS@7 (ABS);;");
                break;
            }
        }
        // Places every label at the end as well, so that no jump aims at one that was not drawn.
        // The loop below skips labels that already have an address.
        for (int l = 0; l < labels; ++l)
            lines.push_back("L" + std::to_string(l) + ":");
        std::vector<uint32_t> results[2];
        std::vector<std::pair<int, int>> fixups[2];
        // Both runs assemble the same lines and draw the same entries, because the second
        // generator is seeded with the round; only the second run has the extra record in front.
        for (int walked = 0; walked < 2; ++walked) {
            Fresh();
            for (int l = 0; l < labels; ++l)
                g_AsmState_tiger.LabelAddressMap["L" + std::to_string(l)] = "";
            std::vector<uint32_t> code;
            for (const auto& l : lines) {
                if (l == "FAR") {
                    Fill(code, code.size() + 0x3000);
                    continue;
                }
                if (l.back() == ':' && !g_AsmState_tiger.LabelAddressMap[l.substr(0, l.size() - 1)].empty())
                    continue;
                AssembleLine_tiger(l, code);
            }
            // Gives the labels placed last a word to stand on and keeps code.size() from being 0
            // in the modulo below.
            AssembleLine_tiger("CALL @CALL_ADDRESS@3 (ABS);;", code);
            auto& records = g_AsmState_tiger.JumpRecords;
            g_ImageState_tiger.ConstTableWords.assign(8, 0);
            std::mt19937 entries(round);
            // Fix-ups and section addresses from before the pass lie anywhere.
            for (int f = 0; f < 5; ++f)
                g_RuntimeCallFixups.push_back(
                    std::make_unique<CCallauswerten_tiger>(static_cast<int>(entries() % code.size()), f));
            g_ImageState_tiger.FinishPointerAddress = static_cast<int>(entries() % code.size());
            g_ImageState_tiger.InitHighAddress = static_cast<int>(entries() % code.size());
            // Slot 0 is kept for the extra entry of the second run, which is why the comparison
            // starts at the second table word.
            for (int e = 1; e < 8; ++e)
                records.push_back(std::make_unique<CSprung_tiger>(
                    static_cast<int>(entries() % code.size()), nullptr,
                    "L" + std::to_string(entries() % labels), "CONST_TABELLE", e));
            if (walked) {
                g_AsmState_tiger.LabelAddressMap["FARAWAY"] = "100000000";
                records.insert(records.begin(), std::make_unique<CSprung_tiger>(100000000, nullptr, "FARAWAY",
                                                                                "CONST_TABELLE", 0));
            }
            ASSERT_EQ(Resolve(code), 1);
            results[walked] = code;
            results[walked].insert(results[walked].end(), g_ImageState_tiger.ConstTableWords.begin() + 1,
                                   g_ImageState_tiger.ConstTableWords.end());
            // Order counts too: the fix-ups set up beforehand and those filed by the pass must
            // agree in position and sequence. The two section addresses are appended as a last
            // pair.
            for (const auto& f : g_RuntimeCallFixups)
                fixups[walked].emplace_back(f->m_Position, f->m_Routine);
            fixups[walked].emplace_back(g_ImageState_tiger.FinishPointerAddress,
                                        g_ImageState_tiger.InitHighAddress);
            g_RuntimeCallFixups.clear();
        }
        ASSERT_EQ(results[0], results[1]) << round;
        EXPECT_EQ(fixups[0], fixups[1]) << round;
    }
}

// A view keeps where it filed each record in the record; a second view over
// other records files them elsewhere, and the first must still find them.
TEST_F(TigerJumps, AViewStillFindsItsRecordsAfterAnotherViewFiledThem) {
    std::mt19937 random(5);
    std::vector<uint32_t> code;
    auto& labels = g_AsmState_tiger.LabelAddressMap;
    for (int l = 0; l < 8; ++l)
        labels["L" + std::to_string(l)] = std::to_string(random() % 600);
    for (int k = 0; k < 60; ++k) {
        AssembleLine_tiger("JUMP L" + std::to_string(random() % 8) + (k % 3 ? " (NP);;" : ";;"), code);
        Fill(code, code.size() + random() % 9);
    }
    ResolveJumpLabels_tiger();
    const auto& records = g_AsmState_tiger.JumpRecords;
    JumpRecordView_tiger view(records);
    // What the view must give: a walk over the other records.
    auto walked = [&](const CJumpRecord& self) {
        JumpSums sum, before;
        for (const auto& q : records) {
            if (q.get() != &self && q->LiesInSpan(self.m_Position, self.m_Target)) sum += q->Sums();
            if (q->LiesBefore(self.m_Position)) before += q->Sums();
        }
        return std::pair(sum, before);
    };
    // Offers get() as the unique_ptrs in records do, so a view can be built over a selection
    // without taking ownership.
    struct Ref {
        CJumpRecord* record;
        CJumpRecord* get() const { return record; }
    };
    std::vector<Ref> others;
    // Starting at 7 and taking every other record gives each one a different place than it has in
    // records: record 9 comes second here.
    for (size_t k = 7; k < records.size(); k += 2)
        others.push_back({records[k].get()});
    // Never queried: building it after the first view is what files the shared records anew, and
    // the first view has to cope with that.
    const JumpRecordView_tiger other(others);
    for (int round = 0; round < 2; ++round) {
        for (const auto& r : records) {
            EXPECT_EQ(view.InSpan(*r), walked(*r).first) << r->m_Position;
            EXPECT_EQ(view.BeforeOf(*r), walked(*r).second) << r->m_Position;
        }
        // Sizes decided through the first view change what it sums.
        DecideJumpSizes(records, view);
    }
}

// Entry 256 starts out as the end label. Case labels and the else branch draw on one counter, so
// the else branch becomes CASE2 after CASE1, and it is stored in entry 0. A second else branch is
// refused with an exception.
TEST(TigerSelectCase, NamesItsTableAndLabelsAfterTheSelectNumber) {
    CSelectCase_tiger s(4);
    EXPECT_EQ(s.m_TableName, "@ILA@C@CALL4");
    EXPECT_EQ(s.m_StartLabel, "MASELECT4START");
    EXPECT_EQ(s.m_EndLabel, "MASELECT4ENDE");
    EXPECT_EQ(s.m_CaseLabels[256], "MASELECT4ENDE");
    EXPECT_EQ(s.NewCaseLabel(), "MASELECT4CASE1");
    s.SetCaseElse();
    EXPECT_EQ(s.m_CaseLabels[0], "MASELECT4CASE2");
    EXPECT_THROW(s.SetCaseElse(), CCompilerexception);
}

} // namespace
