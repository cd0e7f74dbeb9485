// What the library tests share.
#pragma once

#include "error_of.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

// A file stem in a folder of this program's own, removed when it ends: other
// trees' programs and other parts of this one run beside it.
inline std::string ScratchStem(const std::string& stem) {
    static const struct Folder {
        std::filesystem::path path =
            std::filesystem::path(::testing::TempDir()) / ("tiger_lib_tests_" + std::to_string(::getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } folder;
    return (folder.path / stem).string();
}
