// The parameter record of a library routine, the same in every family's
// library file.
#pragma once

#include "file/lib_stream.h"

#include <cstdint>
#include <string>

struct LibParameterRecord {
    LibParameterRecord() = default;
    LibParameterRecord(std::string name, int position, int dataType, int byValue, int isArray,
                       int memoryClassGiven, int memoryClass);
    // The two memory-class words are stored only with `memoryClasses`;
    // without them they read as 0.
    void ReadWriteRecord(LibReader* in, LibWriter* out, bool memoryClasses);
    std::string GetName() const { return name; }
    // What every family's builder writes of a parameter at `index` (0 the
    // first): its position, BYVAL/BYREF and array flags (arrays are BYREF),
    // the memory class with its flag and a name; error 103 naming `routine`
    // and the field otherwise. The type codes and registers are the family's.
    void CheckCommonFields(size_t index, const std::string& routine) const;

    std::string registerName;
    int32_t inRegister = 0;
    int32_t dataType = 0;
    int32_t byValue = 0;
    int32_t isArray = 0;
    int32_t memoryClassGiven = 0;
    int32_t memoryClass = 0;
    int32_t position = 0;
    int32_t reservedWord = static_cast<int32_t>(0x80000001u);
    std::string name;
};
