// The card-file harness over its seeds and every cut of them.
#include "card_file_fuzz.h"
#include "port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

TEST(CardFileFuzz, SeedsAndTheirPrefixes) {
    const char* data = std::getenv("TARVO_TEST_DATA");
    ASSERT_NE(data, nullptr);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(data) / "fuzz")) {
        std::string bytes;
        ASSERT_TRUE(port::ReadFileBytes(entry.path(), bytes));
        for (size_t n = 0; n <= bytes.size(); ++n)
            EXPECT_TRUE(ports::sim::FuzzCardFileOnce(reinterpret_cast<const uint8_t*>(bytes.data()), n))
                << entry.path() << " cut at " << n;
        ++files;
    }
    EXPECT_GE(files, 2);
}
