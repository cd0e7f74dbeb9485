// Rows of text in and text out for one optimiser pass.
#pragma once

#include "sharc/opt/optimizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct PassCase {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

// A row the pass leaves as it is.
inline PassCase Kept(const char* name, const std::vector<std::string>& lines) {
    return {name, lines, lines};
}

inline void RunCases(const std::vector<PassCase>& cases, void (*pass)(OptSection_adsp&)) {
    for (const PassCase& c : cases) {
        OptSection_adsp section = c.before;
        pass(section);
        EXPECT_EQ(section, c.after) << c.name;
    }
}

inline void DeadStores(OptSection_adsp& s) {
    RemoveDeadRegisterStores_adsp(s, 21062);
}
