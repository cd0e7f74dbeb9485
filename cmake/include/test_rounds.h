// How many rounds (seeds, random programs) a long random test runs: all of
// them, or where TARVO_TEST_ROUND_SHARE is N (the sanitizer tree's tests),
// one in N. The sanitizers find what a memory fault does in a few rounds as
// in all; the optimised tree runs every round and checks every value.
// TARVO_TEST_ROUND_SCALE=M runs M times the rounds, for a long search by hand.
#pragma once

#include <algorithm>
#include <cstdlib>

namespace tarvo_test {

inline int RoundShare() {
    static const int share = [] {
        const char* text = std::getenv("TARVO_TEST_ROUND_SHARE");
        const int n = text ? std::atoi(text) : 1;
        return std::max(n, 1);
    }();
    return share;
}

// The rounds of a test that runs `all` of them in the full tree, at least
// one; also for a count the rounds must reach.
inline int RoundScale() {
    static const int scale = [] {
        const char* text = std::getenv("TARVO_TEST_ROUND_SCALE");
        const int n = text ? std::atoi(text) : 1;
        return std::max(n, 1);
    }();
    return scale;
}

inline int TestRounds(int all) {
    return std::max(1, all * RoundScale() / RoundShare());
}

} // namespace tarvo_test
