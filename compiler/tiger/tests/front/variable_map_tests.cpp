/*
 * Applies the same random writes to a VariableMap_tiger and to a plain SymbolMap_tiger and
 * compares the two after every step. The comparison covers the entries, the size and the look-up
 * of each name in a small grid, present or not. Both maps have to receive every change in the same
 * step, except where a copy is meant to undo it.
 */
#include "tiger/program.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The variable map against a plain map through random writes, copies,
// assignments and clears: every look-up answers as the plain map's.
TEST(TigerVariableMap, LooksUpAsAPlainMapThroughEveryWrite) {
    // The fixed seed makes every run take the same steps, so a reported step number can be
    // reproduced.
    std::mt19937 random(11);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Only 24 names, A0 to F3, so that later writes often hit a name that is already there.
    auto name = [&] { return std::string(1, static_cast<char>('A' + pick(6))) + std::to_string(pick(4)); };
    VariableMap_tiger map;
    SymbolMap_tiger plain;
    auto check = [&](const VariableMap_tiger& m, int step) {
        ASSERT_EQ(m.Entries(), plain) << "at step " << step;
        ASSERT_EQ(m.size(), plain.size());
        // The digit 4 is never drawn, so names such as A4 test the look-up of an absent entry.
        for (char c = 'A'; c < 'A' + 6; ++c)
            for (int k = 0; k < 5; ++k) {
                const std::string n = std::string(1, c) + std::to_string(k);
                const auto it = m.find(n);
                const auto want = plain.find(n);
                ASSERT_EQ(it == m.end(), want == plain.end()) << n << " at step " << step;
                if (it != m.end()) {
                    ASSERT_EQ(it->second, want->second) << n << " at step " << step;
                }
                ASSERT_EQ(m.count(n), plain.count(n));
            }
    };
    for (int step = 0; step < 3000; ++step) {
        switch (pick(8)) {
        case 0:
        case 1:
        case 2: {
            const std::string n = name(), symbol = "@ILN@2" + std::to_string(step);
            map[n] = symbol;
            plain[n] = symbol;
            break;
        }
        case 3:
            // A value written through an iterator of a look-up.
            if (auto it = map.find(name()); it != map.end()) {
                it->second += "X";
                plain[it->first] += "X";
            }
            break;
        case 4: {
            SymbolMap_tiger more{{name(), "@S" + std::to_string(step)}, {name(), "@T"}};
            map.SetAll(more);
            // Copied from the finished list, so two equal names drawn above resolve the same way
            // in both maps.
            for (const auto& [n, s] : more)
                plain[n] = s;
            break;
        }
        case 5: {
            // A copy answers alone: the original then changes and is dropped.
            VariableMap_tiger copy(map);
            map["Z9"] = "@Z";
            // Assigning the copy back has to remove Z9 again. The plain map never saw Z9, so a
            // copy that shared the write would differ.
            map = copy;
            check(copy, step);
            break;
        }
        case 6:
            // Kept rare, about one step in 64, so that the map has time to fill between clears.
            if (pick(8) == 0) {
                map.clear();
                plain.clear();
            } else if (pick(8) == 0) {
                map = {{"A0", "@A"}, {"B1", "@B"}};
                plain = {{"A0", "@A"}, {"B1", "@B"}};
            }
            break;
        default:
            break;
        }
        check(map, step);
    }
}

} // namespace
