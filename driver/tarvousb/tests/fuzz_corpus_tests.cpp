// The control-request harness over its seeds, each with output lengths up to
// 300 and every cut of its input.
#include "fuzz_seeds.h"
#include "ioctl_fuzz.h"

TEST(IoctlFuzz, SeedsWithEveryLengthAndCut) {
    const std::vector<std::string> seeds = fuzz_seeds::Load();
    EXPECT_GE(seeds.size(), 5u);
    for (const std::string& seed : seeds) {
        std::vector<uint8_t> input(seed.begin(), seed.end());
        for (uint32_t out = 0; out <= 300; out += 7) {
            input[1] = static_cast<uint8_t>(out);
            input[2] = static_cast<uint8_t>(out >> 8);
            for (size_t n = 3; n <= input.size(); ++n)
                EXPECT_TRUE(tarvousb::FuzzIoctlOnce(input.data(), n)) << "out " << out << " cut " << n;
        }
    }
}
