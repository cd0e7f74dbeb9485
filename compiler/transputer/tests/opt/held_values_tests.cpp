// The kept walks answer as walking the lines anew after every change.
#include "transputer/opt/held_values.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace transputer;

namespace {

// The walk itself, over the three registers as they stand at `node`.
int HeldByWalk(const LineList& l, int node, int look) {
    bool stack[4] = {true, true, true, false};
    int size = 3, waiting = 3, held = 0;
    for (int k = 0, n = node; k < look && n >= 0 && waiting > 0; ++k, n = l.Next(n)) {
        const std::string& text = l.Text(n);
        const StackStep step = StepOf(text);
        if (step.all || text.starts_with("j ")) break;
        for (int r = 0; r < step.reads && size > 0; ++r)
            if (stack[--size]) {
                ++held;
                --waiting;
            }
        for (int w = 0; w < step.leaves; ++w) {
            if (size == 3) {
                if (stack[0]) --waiting;
                stack[0] = stack[1];
                stack[1] = stack[2];
                --size;
            }
            stack[size++] = false;
        }
    }
    return held;
}

TEST(HeldValues, KeptWalksAnswerAsAFreshWalkThroughEveryChange) {
    // Mostly sums that never reach the bottom value, so that walks run the
    // whole look-ahead; among them every kind of step.
    const std::vector<std::string> rare = {"stl ILNA", "ldc 1", "dup",      "j MA1",     "call 3", "call 5",
                                           "MA1",      "ILNX",  "lsum",     "stnl IGNP", "move",   "cj MA2",
                                           "rev",      "fpdup", "fpstnlsn", "gt",        "ladd",   "in"};
    const std::vector<std::string> sum = {"ldl ILNA", "ldl ILNB", "sum", "stl ILNC"};
    for (const int look : {3, 16, 1024}) {
        std::mt19937 random(static_cast<unsigned>(look));
        auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
        auto line = [&] { return pick(4) == 0 ? rare[pick(rare.size())] : sum[pick(sum.size())]; };
        std::vector<std::string> lines;
        for (int k = 0; k < 3000; ++k) {
            if (pick(3) == 0)
                lines.push_back(line());
            else
                lines.insert(lines.end(), sum.begin(), sum.end());
        }
        LineList l(lines);
        std::vector<int> alive;
        for (int k = 0; k < static_cast<int>(lines.size()); ++k)
            alive.push_back(k);
        HeldValues held(l, look);
        int asked = 0;
        // Questions mostly ahead of the last one, as the pass asks them, with
        // changes near them and anywhere.
        size_t at = 0;
        for (int round = 0; round < 6000; ++round) {
            at = pick(8) == 0 ? pick(alive.size()) : (at + pick(40)) % alive.size();
            const int node = alive[at];
            switch (pick(8)) {
            case 0:
                l.SetText(node, line());
                break;
            case 1:
                if (alive.size() > 10) {
                    l.Remove(node);
                    alive.erase(alive.begin() + static_cast<std::ptrdiff_t>(at));
                    at = at % alive.size();
                }
                break;
            case 2:
                alive.insert(alive.begin() + static_cast<std::ptrdiff_t>(at), l.InsertBefore(node, line()));
                break;
            default:
                for (int k = 0; k < 3; ++k) {
                    const int n = alive[(at + pick(6)) % alive.size()];
                    ASSERT_EQ(held.Before(n), HeldByWalk(l, n, look)) << look << " " << round << " " << n;
                    ++asked;
                }
            }
        }
        EXPECT_GT(asked, 10000);
    }
}

} // namespace
