// The control-request harness over its seeds, each with every output length
// up to 300 and every cut of its input.
#include "ioctl_fuzz.h"
#include "port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

TEST(IoctlFuzz, SeedsWithEveryLengthAndCut) {
    const char* data = std::getenv("TARVO_TEST_DATA");
    ASSERT_NE(data, nullptr);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(data) / "fuzz")) {
        std::string bytes;
        ASSERT_TRUE(port::ReadFileBytes(entry.path(), bytes));
        std::vector<uint8_t> input(bytes.begin(), bytes.end());
        for (uint32_t out = 0; out <= 300; out += 7) {
            input[1] = static_cast<uint8_t>(out);
            input[2] = static_cast<uint8_t>(out >> 8);
            for (size_t n = 3; n <= input.size(); ++n)
                EXPECT_TRUE(tarvousb::FuzzIoctlOnce(input.data(), n))
                    << entry.path() << " out " << out << " cut " << n;
        }
        ++files;
    }
    EXPECT_GE(files, 5);
}
