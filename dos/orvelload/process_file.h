// The fields of a transputer process file that the loader reads: the header
// from the file's first 5800 bytes, the trailer from the 5800 bytes after the
// code. Every field must lie inside its window, so a damaged file is refused
// before anything goes to the card.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace dos {

constexpr size_t kHeaderWindow = 5800;
constexpr size_t kTrailerWindow = 5800;

struct ProcessDataRow {
    int16_t number = 0;
    uint8_t type = 0;
    int32_t count = 0;
};

struct ProcessHeader {
    uint8_t processNumber = 0;
    int internalFlag = -1; // the process-2 flag byte, -1 when not in the file
    int32_t codeSize = 0;
    int32_t memoryNeed = 0;
    uint8_t dataCount = 0;
    std::vector<ProcessDataRow> rows;
    size_t codeStart = 0; // file offset of the first code byte
};

struct ProcessTrailer {
    int32_t fixupCount = 0;
    std::vector<std::pair<int32_t, int32_t>> fixups; // code position, routine number
    int32_t delay = 0;
    int32_t loops = 0;
    uint8_t eventSource = 0;
    uint8_t priority = 0;
    int32_t finishOffset = 0;
};

// `window` is the start of the file. A current-format file begins with the
// version option; the flag byte follows the process number of process 2 when
// `withInternalFlag`.
std::optional<ProcessHeader> ParseProcessHeader(std::string_view window, bool oldFormat,
                                                bool withInternalFlag);

// `window` starts right after the code; `version` is the file's format
// version (0 for an old file).
std::optional<ProcessTrailer> ParseProcessTrailer(std::string_view window, int32_t version);

} // namespace dos
