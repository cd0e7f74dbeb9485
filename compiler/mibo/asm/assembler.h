// The two passes of the Mibo assembler: the finished assembly text split into
// statements, its declarations laid out, its labels placed, every line
// encoded, and every open target patched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Where a DATA array's descriptor and data went.
struct DataPlacement_mibo {
    int descriptorPosition = -1;
    int32_t startAddress = 0;
};

struct AsmInput_mibo {
    std::vector<std::string> asmLines; // the final pass's lines
    bool linesSplit = false;           // they are SplitAssemblyText_mibo's already
    int tableStart = 180;              // first word of the constant table
    // Element count of DATA array n; -1 when no array has that number.
    std::function<int(int)> dataElementCount;
    // Called between the passes, with the code so far (library routines).
    std::function<void(std::vector<uint32_t>&)> linkLibraries;
    bool extendedOutput = false; // writes "Orvel.Binbefor"
    // More code words than this is error 40, before any jump distance is
    // patched (0: no limit).
    size_t maxCodeWords = 0;
};

struct AsmResult_mibo {
    std::vector<uint32_t> code;
    int tablePointer = 0;           // end of the variables in the table
    int externalPointer = 0;        // end of the external data
    std::vector<std::string> lines; // the line list as pass 1 saw it
};

// The statement split of one element of the assembly text (labels, statements
// and declarations in order). finalForm drops the "\n" after a statement.
void SplitAssemblyLines_mibo(const std::string& element, bool finalForm, std::vector<std::string>& pieces);
// "//" comments cut, empty elements dropped, every element split into its
// statements (each ending in a line feed; a bare label element keeps none).
std::vector<std::string> SplitAssemblyText_mibo(const std::vector<std::string>& elements);
// A declaration of a variable, array or DATA array ("@IGN@..." and so on).
bool IsDeclaration_mibo(const std::string& piece);

// Fills g_AsmState_mibo (labels, symbols, constant table) as it goes. Errors
// while a line is placed or encoded carry the file "Asm" and the line.
AsmResult_mibo AssembleProgram_mibo(AsmInput_mibo input);
