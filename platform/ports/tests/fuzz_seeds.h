// The seed inputs of a fuzz harness, from the test data's fuzz/ folder.
#pragma once

#include "port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz_seeds {

inline std::vector<std::string> Load() {
    std::vector<std::string> seeds;
    const char* data = std::getenv("TARVO_TEST_DATA");
    EXPECT_NE(data, nullptr);
    if (!data) return seeds;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(data) / "fuzz")) {
        std::string bytes;
        EXPECT_TRUE(port::ReadFileBytes(entry.path(), bytes)) << entry.path();
        seeds.push_back(std::move(bytes));
    }
    return seeds;
}

// Every seed cut at every length.
template <typename Once> void EveryPrefix(Once once, size_t atLeast) {
    const std::vector<std::string> seeds = Load();
    EXPECT_GE(seeds.size(), atLeast);
    for (const std::string& seed : seeds)
        for (size_t n = 0; n <= seed.size(); ++n)
            EXPECT_TRUE(once(reinterpret_cast<const uint8_t*>(seed.data()), n))
                << "cut at " << n << " of " << seed;
}

} // namespace fuzz_seeds
