/*
 * Scores, for each register state a mode choice could lead to, how many coming loads would find
 * their value already on top, earlier hits weighing more. The entry point starts one depth-first
 * search per given state; Search follows the newer links and branches over the modes that lead to
 * different states. All starts of one call share the memos, which works because an entry is always
 * reached at the same depth. The search also tells how far it looked, which decides reachesEnd.
 */
#include "mibo/tests/support/reference_mode_search.h"

#include "mibo/emit/mnemonics.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

struct Memo {
    CRegisterstack_mibo state;
    // Points won from this entry on, not the total, so paths that arrive with different scores can
    // share it.
    int gain;
    int depth;
};

using Memos = std::unordered_map<const CAnweisung_mibo*, std::vector<Memo>>;

// Of equal states the one at d survives, otherwise the one with the lowest index, so each distinct
// state is searched once.
void PruneEqualStates(CandidateStates_mibo& states, int d) {
    if (states[d])
        for (int i = 0; i < 7; ++i)
            if (i != d && states[i] && states[i]->Equals(*states[d])) states[i].reset();
    for (int i = 0; i < 7; ++i) {
        if (i == d || !states[i]) continue;
        for (int j = i + 1; j < 7; ++j)
            if (j != d && states[j] && states[j]->Equals(*states[i])) states[j].reset();
    }
}

int Search(Memos& memos, CAnweisung_mibo& y, CRegisterstack_mibo q, int& c, int s, int w) {
    if (y.IsResolved()) return s;
    const int scoreIn = s;
    bool scored = false;
    if (y.IsTrackableLoad()) {
        if (q.TopHolds(y.trackedKey)) {
            // A hit earns more the nearer it is: with a window of 10 the entry at depth 0 earns
            // 12, the one at depth 3 earns 9.
            s += w + 2 - c;
            scored = true;
        }
    } else if (y.IsTrackable("STI")) {
        q.InvalidateKey(y.trackedKey, false);
    } else if (y.storesThroughAddress) {
        q.InvalidateCells();
    }
    CAnweisung_mibo* z = y.newer;
    if (y.isHigh && z && (!y.hasMode || y.modeText == "NOP") && y.mnemonic == "NOP" && z->IsTrackableLoad() &&
        q.TopHolds(z->trackedKey)) {
        s += w + 2 - c;
        scored = true;
        // Bars every mode but 0 in the entry itself, not in a copied state, so it lasts beyond
        // this path.
        for (int i = 1; i < 7; ++i)
            y.allowed[i] = false;
    }
    ++c;
    if (!z || c > w || !q.HasKnownValue()) return s;

    // Stop unless some load within the window could be served by a value q
    // holds.
    int count = c - 1;
    bool found = false;
    for (CAnweisung_mibo* walk = &y; walk->newer; walk = walk->newer) {
        if (walk->IsTrackableLoad() && walk->older && !walk->older->pushesTop &&
            q.HoldsKnownKey(walk->trackedKey)) {
            found = true;
            break;
        }
        if (++count > w) break;
    }
    if (!found) {
        // Nothing is left to win, but the length of the walk still counts as reach.
        c = count;
        return s;
    }

    std::vector<Memo>& memo = memos[&y];
    for (const auto& m : memo)
        if (m.state.Equals(q)) {
            c = m.depth;
            return scoreIn + m.gain;
        }

    CandidateStates_mibo next;
    if (y.hasMode)
        next[y.ExplicitMode()] = y.ApplyMode(y.ExplicitMode(), q, true);
    else if (scored)
        next[kModeNop] = y.ApplyMode(kModeNop, q, false);
    else
        for (int i = 0; i < 7; ++i)
            next[i] = y.ApplyMode(i, q, true);
    if (!scored) {
        for (auto& state : next) {
            if (!state) continue;
            if (y.pushesTop) state->SetTop("");
            if (y.pushesSecond) state->SetSecond("");
            if (!state->HasKnownValue()) state.reset();
        }
        PruneEqualStates(next, y.DefaultStackMode().first);
    }

    int best = s;
    int farthest = 0;
    for (auto& state : next) {
        if (!state) continue;
        int counter = c;
        const int result = Search(memos, *z, std::move(*state), counter, s, w);
        best = std::max(best, result);
        farthest = std::max(farthest, counter);
    }
    s = best;
    if (farthest > 0) c = farthest;
    memos[&y].push_back({q, s - scoreIn, c});
    return s;
}

} // namespace

SearchResult_mibo ReferenceModeSearch_mibo(CAnweisung_mibo& next, const CandidateStates_mibo& starts,
                                           int window, const SearchQuestion_mibo&) {
    std::array<int, 7> score{-1, -1, -1, -1, -1, -1, -1};
    Memos memos;
    int farthest = 0;
    for (int i = 0; i < 7; ++i) {
        if (!starts[i]) continue;
        int counter = 0;
        score[i] = Search(memos, next, *starts[i], counter, 0, window);
        farthest = std::max(farthest, counter);
    }
    SearchResult_mibo result;
    const int best = *std::max_element(score.begin(), score.end());
    // Only a positive score marks modes, and ties are marked together: scores 5, -1, 5 set bits 0
    // and 2.
    for (int i = 0; i < 7; ++i)
        if (best > 0 && score[i] == best) result.best |= 1u << i;
    result.reachesEnd = farthest >= window;
    return result;
}
