// Records of pending control flow: jumps and labels of the assemblers, run-time
// calls the loader patches, open FOR loops and SELECT CASE blocks. Plain data
// with a few position operations; the passes that use them own them.
#pragma once

#include "compile_error.h"
#include "port.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A jump whose target label is not known yet.
class CSprung {
public:
    CSprung() = default;
    CSprung(int position, uint8_t kind, std::string target)
        : m_Position(position), m_Kind(kind), m_Target(std::move(target)) {}
    virtual ~CSprung() = default;

    // Adds delta when the position is at or after point; returns 1.
    int ShiftPosition(int point, int delta);

    int m_Position = 0;
    uint8_t m_Kind = 0; // 0x00 j, 0xA0 cj (transputer)
    std::string m_Target;
};

// A label with its code position.
class CMarke {
public:
    CMarke() = default;
    CMarke(std::string label, int position) : m_Position(position), m_Label(std::move(label)) {}
    virtual ~CMarke() = default;

    int ShiftPosition(int point, int delta);

    int m_Position = 0;
    std::string m_Label;
};

// A jump whose source and target positions are both known.
class CEndSprung {
public:
    CEndSprung() = default;
    CEndSprung(int source, int kind, int target) : m_Source(source), m_Kind(kind), m_Target(target) {}
    virtual ~CEndSprung() = default;

    // Source moves when point < source, target when target >= point; returns 1.
    int ShiftPositions(int point, int delta);
    // 1 when p lies within the jump: source < p <= target forward (or zero
    // length), target <= p < source backward.
    int Spans(int p) const;

    int m_Source = 0;
    int m_Kind = 0;
    int m_Target = 0;
};

// A call of a run-time routine whose address the loader fills in.
class CCallauswerten {
public:
    CCallauswerten() = default;
    CCallauswerten(int position, int routine) : m_Position(position), m_Routine(routine) {}
    virtual ~CCallauswerten() = default;

    virtual int ShiftPosition(int point, int delta);
    // flag != 0: writes position then routine, 32-bit little-endian each;
    // flag 0: reads them back. Returns false when the stream fails (a
    // truncated library file); the record is then unchanged.
    bool ReadWrite(std::iostream& file, int flag);
    bool Write(std::ostream& file) const;
    bool Read(std::istream& file);

    int m_Position = 0;
    int m_Routine = 0;
};

// An open FOR loop, made by FOR and read by NEXT.
class CForNext {
public:
    CForNext() = default;
    CForNext(std::string loopLabel, std::string variable, std::string limit, std::string step)
        : m_LoopLabel(std::move(loopLabel)), m_Variable(std::move(variable)), m_Limit(std::move(limit)),
          m_Step(std::move(step)) {}
    virtual ~CForNext() = default;

    std::string m_LoopLabel;
    std::string m_Variable; // the source name (the encoded name on the transputer)
    std::string m_Limit;
    std::string m_Step; // "1" when the statement has no STEP
};

// An open SELECT CASE block of the SHARC statement generators.
class CSelectCase {
public:
    static constexpr int kValues = 257; // case values 0..256

    CSelectCase() : CSelectCase(0) {}
    explicit CSelectCase(int selectNumber);
    virtual ~CSelectCase() = default;

    // "MASELECT" + n + "CASE" + (case count + 1); counts it.
    virtual std::string NewCaseLabel();
    // Error 59 the second time; else makes the CASE ELSE label and puts it in
    // every entry that still holds the end label.
    std::string SetCaseElse();
    std::string GetCaseElseLabel() const;
    int GetMaxValue() const { return m_MaxValue; }
    // Raises the largest value when 0 <= v <= 256 and v is larger.
    void SetMaxValue(int v);

    int m_CaseCount = 0;
    int m_SelectNumber = 0;
    int m_MaxValue = -1;
    std::string m_CaseElseLabel;
    int m_CaseElseSeen = 0;
    int m_CaseSeen = 0;
    std::string m_Selector;
    std::string m_TableName; // "@ILA@LD@CALL" + n
    std::string m_EndLabel;  // "MASELECT" + n + "ENDE"
    std::array<std::string, kValues> m_CaseLabels;
    std::array<int, kValues> m_ValueUsed{};
};

// Shared stacks of the statement generators; empty at the start of a build.
extern std::vector<std::unique_ptr<CForNext>>& g_ForNextStack;      // newest last
extern std::deque<std::unique_ptr<CSelectCase>>& g_SelectCaseStack; // innermost at the head
extern std::vector<std::string>& g_IfLabelStack;                    // newest last
extern std::vector<std::string>& g_DoLabelStack;                    // newest last
// Run-time call records of the SHARC, 21065 and transputer back ends.
extern std::vector<std::unique_ptr<CCallauswerten>>& g_RuntimeCallFixups;

void ClearControlFlowStacks();

// Which kinds of block a program section or a routine body left open.
struct OpenBlocks {
    bool selectCase = false;
    bool forNext = false;
    bool ifBlock = false;
    bool doLoop = false;
};

// What the shared stacks above still hold; withSelect false leaves SELECT
// out (library routines and the transputer do not check it).
OpenBlocks OpenCoreBlocks(bool withSelect = true);

// Compile error of the first kind left open, in this order: SELECT (62),
// FOR (34), IF (35), DO (36). Nothing when all are closed.
void CheckOpenBlocks(const OpenBlocks& open);

// What the TigerSHARC jump pass asks of an instruction's encoder.
class CJumpEncoder_tiger {
public:
    virtual ~CJumpEncoder_tiger() = default;
    // 1 when the instruction must start on a quad-word boundary.
    virtual int CreatesJumpRecord(const std::string& text) = 0;
    // 1 when the operand is a label whose distance is filled in later.
    virtual int HasLabelTarget(const std::string& text) = 0;
    // The largest distance the one-word form holds.
    virtual int MaxShortImmediate() = 0;
    // Puts value into words (wordCount 1 or 2); 0 when it does not fit.
    virtual int PatchImmediate(int value, uint32_t* words, int wordCount) = 0;
};

class JumpRecordView;

// What a group of records adds to the distances across them.
struct JumpSums {
    int extra = 0;     // words they may still add
    int grown = 0;     // words they will certainly add
    int unsettled = 0; // undecided or still to be aligned
    int longForm = 0;  // in the long form, extension word still to insert

    JumpSums& operator+=(const JumpSums& o) {
        extra += o.extra;
        grown += o.grown;
        unsettled += o.unsettled;
        longForm += o.longForm;
        return *this;
    }
    JumpSums& operator-=(const JumpSums& o) {
        extra -= o.extra;
        grown -= o.grown;
        unsettled -= o.unsettled;
        longForm -= o.longForm;
        return *this;
    }
    bool operator==(const JumpSums&) const = default;
};

// A label operand whose value the jump pass fills in once every label is
// placed: the span and bound rules of the assemblers whose instructions may
// need a second, wide word. What differs between them is the largest value
// the one-word form holds and, on the TigerSHARC, the quad-word alignment.
class CJumpRecord {
public:
    // Without a token, or with the text "CONST_TABELLE", a constant-table
    // entry. The text is read only here and in the makers' constructors.
    CJumpRecord(int position, bool hasToken, std::string targetLabel, std::string_view text, int tableIndex)
        : m_Position(position), m_TargetLabel(std::move(targetLabel)), m_TableIndex(tableIndex),
          m_Fixed(!hasToken || text == "CONST_TABELLE" ? 1 : 0) {}
    virtual ~CJumpRecord() = default;

    // Position moves when point < position, target when point < target.
    void ShiftPositions(int point, int delta);
    // Whether this position lies within the distance from source to target.
    int LiesInSpan(int source, int target) const;
    int LiesBefore(int x) const { return m_Position < x ? 1 : 0; }

    // The others are the records of the view; this one is skipped in it. The
    // operations that change a record tell the view.
    int TryDecideSize(const JumpRecordView& all);
    int ForceLongForm(const JumpRecordView& all);
    // The distance with the wide words inside it; error 1 while any of them is undecided.
    int GetDistance(const JumpRecordView& all);
    int IsAlignmentReady(const JumpRecordView& all, int* pending) const;
    int IsReadyToPatch(const JumpRecordView& all) const;
    void AlignmentDone(const JumpRecordView& all);
    // Finished: from now on it adds nothing and holds nothing up.
    void Finish(const JumpRecordView& all);

    bool IsForward() const { return m_Position <= m_Target; }
    // Undecided, or still to be aligned: nothing behind it can be placed yet.
    bool IsUnsettled() const { return m_SizeState == 2 || m_Align == 1; }
    JumpSums Sums() const { return {m_Extra, m_Grown, IsUnsettled() ? 1 : 0, m_SizeState == 1 ? 1 : 0}; }
    // The largest distance the one-word form holds.
    virtual int MaxShortImmediate() const = 0;

    int m_Position = 0;
    std::string m_TargetLabel;
    int m_Target = 0;
    int m_TableIndex = 0;
    int m_Fixed = 0;     // a constant-table entry: adds no code words
    int m_Extra = 0;     // words it may still add: 3 alignment NOPs, 1 extension word
    int m_Grown = 0;     // words it will certainly add
    int m_Labelled = 0;  // a distance is filled in
    int m_Align = 0;     // still to be moved to a quad-word boundary
    int m_SizeState = 0; // 2 undecided, 1 long (extension still to insert), 0 settled
    bool m_Finished = false;
    // Where the last view built over the record filed it among its code
    // records; a view checks that the slot holds the record before it trusts it.
    mutable size_t m_ViewSlot = SIZE_MAX;

protected:
    // A labelled code record starts undecided, with room for its extension word.
    void StartUndecided() {
        m_Extra += m_Labelled && !m_Fixed ? 1 : 0;
        m_SizeState = m_Labelled && !m_Fixed ? 2 : 0;
    }

private:
    // Smallest and largest distance the record can still get.
    void Bounds(const JumpRecordView& all, int* smallest, int* largest) const;
};

// TigerSHARC: an instruction whose label operand or alignment the jump pass
// settles. The token is the shared prototype encoder (not owned); none for a
// constant-table entry.
class CSprung_tiger : public CJumpRecord {
public:
    CSprung_tiger(int position, CJumpEncoder_tiger* token, std::string targetLabel, const std::string& text,
                  int tableIndex);
    // A code record whose token's answers for the text are known: align for
    // CreatesJumpRecord, labelled for HasLabelTarget.
    CSprung_tiger(int position, CJumpEncoder_tiger* token, std::string targetLabel, std::string_view text,
                  int align, int labelled);
    int MaxShortImmediate() const override { return m_Token ? m_Token->MaxShortImmediate() : 0; }

    CJumpEncoder_tiger* m_Token = nullptr;
};
using JumpRecords_tiger = std::vector<std::unique_ptr<CSprung_tiger>>;

// The records as the jump pass asks about them. The list is in code order
// (the constant-table entries last), and insertions keep that order, so the
// records within a distance are a range of the code records found by
// position, summed in a Fenwick tree by list index. Constant-table entries add
// no words and hold nothing up, so they are left out. A list out of that
// order is walked whole.
class JumpRecordView {
public:
    // Any list of owning pointers to records; it must outlive the view.
    template <class Records>
    explicit JumpRecordView(const Records& records)
        : m_Gather([&records](std::vector<const CJumpRecord*>& all) {
              all.clear();
              all.reserve(records.size());
              for (const auto& r : records)
                  all.push_back(r.get());
          }) {
        Rebuild();
    }
    // After records were removed from the list.
    void Rebuild();
    // After r's sizes, alignment or state changed.
    void Refresh(const CJumpRecord& r) const;
    // Over the other records lying in self's distance.
    JumpSums InSpan(const CJumpRecord& self) const;
    // Over the records lying before x.
    JumpSums Before(int x) const;
    // Over the records lying before self's position.
    JumpSums BeforeOf(const CJumpRecord& self) const;
    bool IsOrdered() const { return m_Ordered; }
    // In an ordered work pass the positions of the code records from index
    // `from` on lag `delta` words behind the words inserted so far.
    void SetLag(size_t from, int delta) const {
        m_LagFrom = from;
        m_Lag = delta;
    }

private:
    int PositionAt(size_t k) const { return m_Code[k]->m_Position + (k >= m_LagFrom ? m_Lag : 0); }
    // The first code record at or behind x (after x when `after`).
    size_t FirstFrom(int x, bool after) const;
    // The same when the answer is known to lie at `start` or behind it.
    size_t FirstFromOn(int x, bool after, size_t start) const;
    // The same searched outwards from `near`: a few steps when the answer
    // lies close to it.
    size_t FirstFromNear(int x, bool after, size_t near) const;
    // r's index among the code records; SIZE_MAX when it is none of them.
    size_t SlotOf(const CJumpRecord& r) const;
    // Over the code records [from, to).
    JumpSums Between(size_t from, size_t to) const;
    // Over the code records [0, n).
    JumpSums Prefix(size_t n) const;

    std::function<void(std::vector<const CJumpRecord*>&)> m_Gather;
    std::vector<const CJumpRecord*> m_All; // the list, in its order
    bool m_Ordered = false;
    std::vector<const CJumpRecord*> m_Code;  // non-constant records, in code order
    mutable std::vector<JumpSums> m_Counted; // what each code record adds to the tree
    mutable std::vector<JumpSums> m_Tree;    // Fenwick tree over m_Counted, 1-based
    mutable size_t m_LagFrom = 0;
    mutable int m_Lag = 0;
};
using JumpRecordView_tiger = JumpRecordView;

// The decide pass: every labelled record that can be decided is, repeated
// while a pass decides any.
template <class Records> void DecideJumpSizes(Records& records, const JumpRecordView& view) {
    for (bool sized = true; sized;) {
        sized = false;
        for (auto& r : records)
            if (r->m_Labelled && r->TryDecideSize(view)) sized = true;
    }
}
// When nothing moves any more: the first labelled record whose bounds
// straddle the limit takes the long form. False when there is none.
template <class Records> bool ForceOneLongForm(Records& records, const JumpRecordView& view) {
    for (auto& r : records)
        if (r->m_Labelled && r->ForceLongForm(view)) return true;
    return false;
}
// Every labelled record's target: its label's address, the decimal text of
// the assembler's label table; error 44 for a label never defined.
template <class Records, class Labels> void FillJumpTargets(Records& records, const Labels& labels) {
    for (auto& r : records) {
        if (!r->m_Labelled) continue;
        auto it = labels.find(r->m_TargetLabel);
        if (it == labels.end() || it->second.empty()) RaiseCompileError(44);
        r->m_Target = port::StrToL32(it->second, 10);
    }
}
using JumpSums_tiger = JumpSums;

// TigerSHARC twin of CCallauswerten: the same fields and file form, but a
// position moves only when it lies after the insertion point.
class CCallauswerten_tiger : public CCallauswerten {
public:
    using CCallauswerten::CCallauswerten;
    int ShiftPosition(int point, int delta) override;
};

// An open SELECT CASE block of the TigerSHARC statement generators.
class CSelectCase_tiger : public CSelectCase {
public:
    CSelectCase_tiger() : CSelectCase_tiger(0) {}
    explicit CSelectCase_tiger(int selectNumber);

    std::vector<const void*> m_EndSelectItems; // read by ENDSELECT, not owned
    std::string m_StartLabel;                  // "MASELECT" + n + "START"
    std::string m_Registers[3];                // allocated by SELECTCASE
};
