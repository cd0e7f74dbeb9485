// The instruction list of one Mibo compile: every generator hands over its
// instructions here. The list keeps a window of pending instructions, chooses
// their stack modes so that loaded values stay in the four stack registers,
// drops reloads of values already on top, inserts the spacing NOPs the
// hardware needs and splits 32-bit constants into halves.
#pragma once

#include "mibo/emit/mnemonics.h"
#include "mibo/emit/register_stack.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One line per element, without its line end.
using LineArray_mibo = std::vector<std::string>;

class CAnweisungStack_mibo;

// One pending instruction (or label).
class CAnweisung_mibo {
public:
    CAnweisung_mibo() = default;
    CAnweisung_mibo(const CAnweisung_mibo&) = delete;
    CAnweisung_mibo& operator=(const CAnweisung_mibo&) = delete;

    std::string mnemonic;
    std::string operand;
    bool hasOperand = false;
    bool isLabel = false;
    bool isHigh = false;
    bool trackable = false;
    bool combinedWide = false;
    std::string trackedOperand;
    CRegisterstack_mibo::Key trackedKey = CRegisterstack_mibo::kEmpty; // the number of trackedOperand
    // The mnemonic is LDI, LDC, STI or NOP (read often, so decided once).
    bool isLdi = false;
    bool isLdc = false;
    bool isSti = false;
    bool isNop = false;
    // A store into internal memory whose cell is not its operand (an
    // element with a computed index, POKE, the index registers' stores).
    bool storesThroughAddress = false;
    std::string modeText;
    // The suffix before a drop, should the drop be taken back.
    bool hasModeBeforeDrop = false;
    std::string modeTextBeforeDrop;
    bool hasMode = false;
    bool keepNop = false;
    bool absolute = false;
    bool omitted = false;
    bool written = false;
    // The mode was the generator's (or the carrier's), not the optimiser's.
    bool modeGiven = false;
    LineArray_mibo* output = nullptr;
    CAnweisung_mibo* older = nullptr;
    CAnweisung_mibo* newer = nullptr;

    // Optimiser state.
    const MnemonicProperties_mibo* properties = nullptr; // nullptr: unknown mnemonic
    int depthBefore = 0;
    bool pushesTop = true;
    bool pushesSecond = true;
    std::array<std::optional<CRegisterstack_mibo>, 7> candidate;
    std::array<bool, 7> allowed{true, true, true, true, true, true, true};
    bool candidatesBuilt = false;
    // No two candidates are equal: pruning again would change nothing, until
    // a candidate changes.
    bool candidatesPruned = false;
    std::optional<CRegisterstack_mibo> chosen;
    // The state the candidates were built from.
    std::optional<CRegisterstack_mibo> before;

    // What the look-ahead last read of PermittedModes(true) and
    // DefaultStackMode(), and ModesFacts() when it read them: the window
    // slides by one entry per search, so most entries are read again
    // unchanged.
    unsigned searchModes = 0;
    int searchDefaultMode = 0;
    uint64_t searchFacts = ~uint64_t{0};
    // The search's word of the facts set once the entry is added (operand,
    // depth, mnemonic) and what of them it cannot keep, once read:
    // AddHighHalf, which gives a NOP its operand late, reads them anew.
    uint64_t searchFixedFacts = 0;
    unsigned searchFixedOdd = 0;
    bool searchFixedRead = false;
    // The facts of this entry and its newer neighbour that can still change
    // while it waits and that PermittedModes(true) and DefaultStackMode()
    // read (the others are set once the entry is added): the allowed modes
    // a byte each, the rest in the top byte.
    uint64_t ModesFacts() const {
        uint64_t facts = 0;
        std::memcpy(&facts, allowed.data(), allowed.size());
        const unsigned flags = (hasMode ? 1u : 0u) | (hasOperand ? 2u : 0u) | (isHigh ? 4u : 0u) |
                               (newer ? 8u : 0u) | (newer && newer->IsTrackableLdi() ? 16u : 0u) |
                               (newer && newer->trackedKey == trackedKey ? 32u : 0u);
        return facts | static_cast<uint64_t>(flags) << 56;
    }

    bool IsResolved() const { return chosen.has_value(); }
    bool IsTrackable(const char* mnemonicText) const { return trackable && mnemonic == mnemonicText; }
    bool IsTrackableLoad() const { return trackable && (isLdi || isLdc); }
    bool IsTrackableLdi() const { return trackable && isLdi; }
    bool IsTrackableStore() const { return trackable && isSti; }
    // A NOP that carries the high half of the load after it, with no mode
    // or NOP.
    bool CarriesHighHalf() const {
        return isHigh && isNop && newer && (!hasMode || modeText == "NOP") && newer->IsTrackableLoad();
    }
    // The mode code of the explicit suffix (DOWN2 as UP2); error 1 for an unknown text.
    int ExplicitMode() const;

    // The mode the mnemonic gets without a choice, and whether it is forced.
    std::pair<int, bool> DefaultStackMode() const;
    int StackInputs() const;
    int DepthAfter() const;
    // The keys of the value and the second value it produces, as the states
    // hold them (none: the empty key).
    std::pair<CRegisterstack_mibo::Key, CRegisterstack_mibo::Key> ResultKeys() const;
    // The mode codes (bit per code) ApplyMode accepts.
    unsigned PermittedModes(bool checkDepth) const;
    std::optional<CRegisterstack_mibo> ApplyMode(int mode, const CRegisterstack_mibo& previous,
                                                 bool checkDepth) const;
    void ApplyResult();
    void ApplyStoreAlias(CRegisterstack_mibo::Key key);
    void InvalidateStored(CRegisterstack_mibo::Key key, bool keepAlias);
    void InvalidateCells();
    void BuildCandidates(CAnweisung_mibo& previous);
    void PruneEqualCandidates();
    int CandidateCount() const;
    void SetMode(int code);
    void MarkDropped();
    void UndoDrop();
    // The mnemonic's own mode, whatever keepNop says.
    int OrdinaryMode() const;
    // Whether `mode` leaves every live value where the generator expects it,
    // with the next load dropped (`withDrop`) or not.
    bool KeepsLiveValues(int mode, bool withDrop) const;

    // The assembly text of the entry ("" for an omitted one).
    std::string Text() const;
};

// A state per stack-mode code (none where the mode is not a candidate).
using CandidateStates_mibo = std::array<std::optional<CRegisterstack_mibo>, 7>;

// What the look-ahead search gives for the candidates of an undecided
// entry: the mode codes (bit per code) whose states score highest, none
// when no state scores; and whether some line of the search reached the
// window's end (else more entries are worth waiting for).
struct SearchResult_mibo {
    unsigned best = 0;
    bool reachesEnd = false;
};

// What the deciding entry makes of the answer: the candidates it still has
// (bit per mode code) and whether it may wait for more entries. It waits
// only when more than one candidate is left after the best are kept and no
// line reached the end; a search need not find out the reach otherwise.
struct SearchQuestion_mibo {
    unsigned candidates = 0x7F;
    bool mayWait = true;
    bool ReachMatters(unsigned best) const {
        return mayWait && __builtin_popcount(best ? candidates & best : candidates) > 1;
    }
};

// Searches from `next`, the newer neighbour of the deciding entry, once per
// start state, over a window of `window` entries.
using ModeSearch_mibo = SearchResult_mibo (*)(CAnweisung_mibo& next, const CandidateStates_mibo& starts,
                                              int window, const SearchQuestion_mibo& question);

class CAnweisungStack_mibo {
public:
    // A search to use instead of the list's own (nullptr: the list's own);
    // for tests that compare searches.
    static void SetModeSearchForTests(ModeSearch_mibo search);

    // Look-ahead of the optimiser for the document's OPT_LEVEL.
    static int SearchDepthForLevel(int optimisationLevel);

    explicit CAnweisungStack_mibo(int searchDepth);
    CAnweisungStack_mibo(const CAnweisungStack_mibo&) = delete;
    CAnweisungStack_mibo& operator=(const CAnweisungStack_mibo&) = delete;
    // Pending entries are discarded, not written: after a failed build the
    // output may be gone; writing happens only through FlushInstructions.
    ~CAnweisungStack_mibo() = default;

    void AddInstruction(const std::string& mnemonic, const std::string& operand = "", int isLabel = 0,
                        int isHigh = 0, const std::string& modeText = "", int keepNop = 0,
                        int labelNoSpacing = 0, int absolute = 0);
    void AddInlineAsmLine(const std::string& line);
    // The line lands before any instruction still pending.
    void AppendTextLine(const std::string& text);
    void FlushInstructions();
    // Flushes, then selects a side buffer (g_LastSideBuffer + 1 opens a new
    // one) or, with a negative index, the main output. Returns the selected
    // side-buffer index, -1 for the main output.
    int SelectOutputBuffer(int index);

    void SetOutput(LineArray_mibo* output) { m_Output = output; }
    LineArray_mibo* Output() const { return m_Output; }
    int SearchDepth() const { return m_SearchDepth; }
    size_t PendingCount() const { return m_Pending.size(); }
    // Resolved pending entries (for tests of the window).
    size_t ResolvedCount() const;

private:
    void AddEntry(const std::string& mnemonic, std::string operand, bool isLabel, bool isHigh,
                  const std::string& modeText, bool keepNop, bool absolute);
    void AddHighHalf(const std::string& high);
    void Write(const std::string& line);
    void WriteOut(CAnweisung_mibo& entry, CAnweisung_mibo* successor);
    void RemoveOldest();

    // The optimiser (stack modes and drops).
    void InitEntry(CAnweisung_mibo& entry);
    void PruneAllCandidates();
    void ResolveAndWriteReady();
    void RebuildCandidates();
    bool ResolveFirstUnresolved();
    void OptimiseOldest(bool onlyWhenFull);
    void TryResolve(CAnweisung_mibo& entry, CAnweisung_mibo* successor);
    void Commit(CAnweisung_mibo& entry, CRegisterstack_mibo state);
    void Finalise(CAnweisung_mibo& entry, CAnweisung_mibo* successor);
    void DropReloadIfOnTop(CAnweisung_mibo& load, CAnweisung_mibo& previous);
    void OptimiseAndResolve(CAnweisung_mibo& entry);

    std::deque<std::unique_ptr<CAnweisung_mibo>> m_Pending; // oldest first
    int m_SearchDepth = 5;
    bool m_JumpOrLabelBefore = false;
    bool m_StoreBefore = false;
    LineArray_mibo* m_SavedMainOutput = nullptr;
    LineArray_mibo* m_Output = nullptr;
    // Live values after the newest instruction, carried across barriers.
    int m_Depth = 0;
};
