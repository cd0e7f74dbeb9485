// Test fixtures: SHARC process images written field by field, as the Make Bin
// File command writes them, so that the device's reader is tested against an
// independent writer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SharcDataRecord {
    int32_t number;
    int16_t type;
    int32_t elementCount;
    int16_t memoryClass;
    int32_t fifo;
};

struct SharcImageSpec {
    int32_t version = 1;
    uint8_t process = 1;
    int32_t contextWords = 40;
    std::vector<uint64_t> words{0x0123456789ABull, 0x0F0000000000ull, 0x000000000001ull}; // 48-bit words
    int32_t event = 1, finish = 2, timerFlag = 1, location = 0, initHigh = 0;
    int32_t dmLocal = 2, pmLocal = 0, dramExtern = 0, sramExtern = 0;
    int32_t saveContext = 0, restoreContext = 0, priority = 1;
    std::vector<std::pair<int32_t, int32_t>> fixups; // (routine, code address) as the file holds them
    std::vector<SharcDataRecord> data;
    int32_t delay = 1000, loops = 0;
};

// The image file's bytes.
std::string BuildSharcImage(const SharcImageSpec& spec);

struct TigerImageSpec {
    int32_t version = 1, process = 1;
    std::vector<uint32_t> code = {0xB3C00000u, 1, 2, 3, 4, 5, 6, 7}; // a multiple of 4 words
    int32_t stack1 = 10, stack2 = 20;
    int32_t segments[4] = {4, 0, 2, 100};
    int32_t externalEvent = 0, initHigh = 2, event = 4, finish = 6, saveOffset = 1, restoreOffset = 1;
    int32_t priority = 1, level = 0;
    std::vector<std::pair<int32_t, int32_t>> fixups; // (routine, code address)
    int32_t sectionClass = 2;
    std::vector<uint32_t> constants;
    std::vector<SharcDataRecord> data; // same five fields
    int32_t delay = 1000, loops = 0;
};
std::string BuildTigerImage(const TigerImageSpec& spec);
// A word in image byte order (6 bytes).
std::string SharcWordBytes(uint64_t word);
// The 20-byte records of a load call, record 0 empty.
std::vector<uint8_t> SharcDataTable(const std::vector<SharcDataRecord>& records);
// Writes bytes to a fresh file in the test's temporary folder; returns its path.
std::string WriteTempFile(const std::string& name, const std::string& bytes);
