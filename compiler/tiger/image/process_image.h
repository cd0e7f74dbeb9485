// The TigerSHARC process image file (".TBT"): header, code, run-time call
// fix-ups, section table, constant table, DATA structures and settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TigerDataStruct {
    int32_t number = 0;
    int16_t type = 3; // 3 INTEGER or STRING, 4 LONG, 5 FLOAT, 7 INT64
    int32_t size = 0; // words
    int16_t memoryClass = 3;
    int32_t fifo = 0;
};

// What the image carries besides the code and the back end's state.
struct TigerImageFields {
    int version = 0;
    int processNumber = 1;
    int stack1 = 0, stack2 = 0;
    int eventSource = 0; // 1 external
    int priority = 0, level = 0;
    int sectionMemoryClass[4] = {0, 0, 0, 0}; // LOWINIT, INIT, EVENT, FINISH
    std::vector<TigerDataStruct> dataStructs;
    int delay = 0, loops = 0;
};

// The file's bytes from the code words, the fields, the section addresses,
// the constant table and g_RuntimeCallFixups.
std::vector<uint8_t> TigerImageBytes(const std::vector<uint32_t>& code, const TigerImageFields& fields);
// Writes the file in one piece; false (and no file left) when it cannot be
// written whole.
bool WriteProcessImage_tiger(const std::string& path, const std::vector<uint32_t>& code,
                             const TigerImageFields& fields);
