// What the transputer front end found in the program, read by every stage
// after it: the generated lines, the symbol tables and the DATA table, and
// what the build's context asks of the code. A reset assigns fresh structs;
// the g_ names refer into them.
#pragma once

#include "diagnostics.h"
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace transputer {

// One row of the DATA structure table as the load call takes it (12 bytes,
// little-endian): number, element type, element count.
struct DataTableRow {
    int32_t number = 0;
    int16_t type = 0;
    int16_t reserved = 0;
    int32_t elementCount = 0;
    bool operator==(const DataTableRow&) const = default;
};
static_assert(sizeof(DataTableRow) == 12);

struct Program {
    // Assembly text; one element may hold several lines.
    std::vector<std::string> AsmLines;
    // Source name -> encoded name.
    std::unordered_map<std::string, std::string> VariableMap;
    // Encoded global name -> word offset in the global block (decimal text).
    std::unordered_map<std::string, std::string> GlobalAddressMap;
    // Array name (without its type letters) -> row length of a 2-D local array.
    std::unordered_map<std::string, std::string> ArraySizes;
    std::unordered_map<std::string, std::string> ArrayDimensions;
    // Encoded DATA table name -> its row length.
    std::unordered_map<std::string, std::string> DataTableDimensions;
    // Row 0 unused; rows 1..DataStructCount are the DATA structures.
    std::vector<DataTableRow> DataTable = std::vector<DataTableRow>(1);
    int DataStructCount = 0;
    int Process2Internal = 0;
    bool operator==(const Program&) const = default;
};

// What the build's context asks of the code below the stages' entry points,
// as the front end's start took it: the stages' own state resets leave it,
// the target's reset after the build clears it.
struct BuildSwitches {
    // The debug mode: the run-time checks the generated code makes.
    int DebugChecks = 0;
    // Where messages go: the context's diagnostics, null for MainFrame().
    CDiagnostics* Diagnostics = nullptr;
    // The language of the messages: 1 English, 0 German.
    int LanguageEnglish = 1;
    bool operator==(const BuildSwitches&) const = default;
};

extern Program g_Program;
extern BuildSwitches g_BuildSwitches;

inline std::vector<std::string>& g_AsmLines = g_Program.AsmLines;
inline std::unordered_map<std::string, std::string>& g_VariableMap = g_Program.VariableMap;
inline std::unordered_map<std::string, std::string>& g_GlobalAddressMap = g_Program.GlobalAddressMap;
inline std::unordered_map<std::string, std::string>& g_ArraySizes = g_Program.ArraySizes;
inline std::unordered_map<std::string, std::string>& g_ArrayDimensions = g_Program.ArrayDimensions;
inline std::unordered_map<std::string, std::string>& g_DataTableDimensions = g_Program.DataTableDimensions;
inline std::vector<DataTableRow>& g_DataTable = g_Program.DataTable;
inline int& g_DataStructCount = g_Program.DataStructCount;
inline int& g_Process2Internal = g_Program.Process2Internal;
inline int& g_DebugChecks = g_BuildSwitches.DebugChecks;

// Whether this build's messages are English.
inline bool BuildLanguageEnglish() {
    return g_BuildSwitches.LanguageEnglish != 0;
}

// Where this build's messages go.
inline CDiagnostics& BuildDiagnostics() {
    return g_BuildSwitches.Diagnostics ? *g_BuildSwitches.Diagnostics : MainFrame();
}

} // namespace transputer
