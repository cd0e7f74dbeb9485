// What a Mibo library file stores of each routine besides its name, result
// type and call lists: the parameters, the code words and the stack words of
// the HIGH and LOW variants.
#pragma once

#include "common/library_parameter.h"
#include "file/lib_stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int32_t kLibraryVersion_mibo = 3000000;
constexpr int32_t kLibraryFormat_mibo = 1;
constexpr int32_t kLibraryProcessor_mibo = 0x9001;
// What the co-processor holds of a routine: its stack words live in the
// table block, its code in the code block (two of whose words the program needs).
constexpr int32_t kMaxLibraryStackWords_mibo = 8168;
constexpr int32_t kMaxLibraryCodeWords_mibo = 8166;

// a + b of word counts, without overflow (saturated at the int32 range).
int32_t AddWords_mibo(int64_t a, int64_t b);

// dataType 3 SHORT/INTEGER/LONG, 7 FLOAT, 8 INT64, 10 STRING; memoryClass
// 1 PM_LOCAL, 3 DM_LOCAL, 10 DRAM_EXTERN, 20 SRAM_EXTERN.
class CLibParameter_mibo : public LibParameterRecord {
public:
    CLibParameter_mibo() = default;
    CLibParameter_mibo(std::string name, int position, int dataType, int byValue, int isArray,
                       int memoryClassGiven, int memoryClass, int wordCount_)
        : LibParameterRecord(std::move(name), position, dataType, byValue, isArray, memoryClassGiven,
                             memoryClass),
          wordCount(wordCount_) {}
    void ReadWrite(LibReader* in, LibWriter* out, int format);

    // Stack words of the parameters up to and including this one.
    int32_t wordCount = 0;
};

// One priority (HIGH or LOW) of a routine.
struct LibRoutineVariant_mibo {
    std::vector<std::unique_ptr<CLibParameter_mibo>> parameters;
    std::vector<int32_t> code;
    int32_t ownStackWords = 0;
    int32_t totalStackWords = 0;
    int32_t callTreeMax = 0;
    // Not stored: the assembly text while the library is built.
    std::vector<std::string> codeLines;
    // The calls of other library routines inside the code: word position
    // and call label. Stored in the routine text ("@FIXUP@H@pos@label;").
    std::vector<int32_t> fixupPositions;
    std::vector<std::string> fixupNames;
};

struct LibRoutineRecord_mibo {
    LibRoutineRecord_mibo() = default;
    LibRoutineRecord_mibo(const LibRoutineRecord_mibo& other);
    LibRoutineRecord_mibo& operator=(const LibRoutineRecord_mibo& other);
    LibRoutineRecord_mibo(LibRoutineRecord_mibo&&) = default;
    LibRoutineRecord_mibo& operator=(LibRoutineRecord_mibo&&) = default;

    LibRoutineVariant_mibo& Variant(bool high) { return high ? highVariant : lowVariant; }
    const LibRoutineVariant_mibo& Variant(bool high) const { return high ? highVariant : lowVariant; }

    int32_t inlineFlag = 0;
    int32_t reserved1 = 0, reserved2 = 0, reserved3 = 0;
    int32_t reserved4 = 1, reserved5 = 1;
    LibRoutineVariant_mibo highVariant, lowVariant;
    std::string text;
};

// The words in front of a function's result type (fields 1 to 12), and the
// part after its name up to the call lists (parameters and code).
void ReadWriteRoutineHead_mibo(LibReader* in, LibWriter* out, LibRoutineRecord_mibo& record);
void ReadWriteRoutineBody_mibo(LibReader* in, LibWriter* out, LibRoutineRecord_mibo& record, int format);

// Every count of both variants within what the co-processor holds: stack
// words, call-tree depth, parameter words, code words, fix-up positions.
// Error `error` (103 for a read file) with a detail naming `name` and the count.
void CheckRoutineCounts_mibo(const LibRoutineRecord_mibo& record, const std::string& name, int error = 103);

// The fix-up lists of both variants as the routine text carries them:
// "@FIXUP@H@" or "@FIXUP@L@", the word position, "@", the call label, ";".
std::string FixupText_mibo(const LibRoutineRecord_mibo& record);
// Fills both fix-up lists from the routine text; error 103 for a text that
// starts like fix-ups and is damaged. Another text leaves them empty.
void ReadFixupText_mibo(LibRoutineRecord_mibo& record);
