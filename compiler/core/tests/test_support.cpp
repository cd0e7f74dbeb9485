/*
 * Implements the helpers shared by the core tests: a scratch directory that lives as long as its
 * object, a sample options header and the path of the fixtures.
 */
#include "test_support.h"

#include "port.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-core-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer itself, so pattern holds the real path
    // afterwards.
    char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    m_Dir = pattern;
}

ScratchDir::~ScratchDir() {
    // With an error code remove_all reports a failure without throwing, which matters in a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_Dir, ec);
}

std::string ScratchDir::Write(const std::string& name, const std::string& text) const {
    std::filesystem::path p = m_Dir / name;
    // The name may contain subdirectories, which are created first.
    std::filesystem::create_directories(p.parent_path());
    EXPECT_TRUE(port::WriteFileBytes(p, text));
    return p.string();
}

std::string OptionsHeader() {
    std::string h;
    for (int i = 0; i < 13; ++i)
        h += "* option line " + std::to_string(i + 1) + "\r\n";
    return h;
}

std::filesystem::path TestData() {
    const char* dir = std::getenv("TARVO_TEST_DATA");
    return dir ? std::filesystem::path(dir) : std::filesystem::path(TARVO_CORE_TEST_DATA_FALLBACK);
}
