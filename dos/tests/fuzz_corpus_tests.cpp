// The fuzz harness over its seed inputs and over every cut of them.
#include "port.h"
#include "process_file_fuzz.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

TEST(ProcessFileFuzz, SeedsAndTheirPrefixes) {
    const char* data = std::getenv("TARVO_TEST_DATA");
    ASSERT_NE(data, nullptr);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(data) / "fuzz")) {
        std::string bytes;
        ASSERT_TRUE(port::ReadFileBytes(entry.path(), bytes));
        for (size_t n = 0; n <= bytes.size(); ++n)
            EXPECT_TRUE(dos::FuzzProcessFileOnce(reinterpret_cast<const uint8_t*>(bytes.data()), n))
                << entry.path() << " cut at " << n;
        ++files;
    }
    EXPECT_GE(files, 3);
}
