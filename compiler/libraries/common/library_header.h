// The parts of a LIB_SUB / LIB_FUNCTION header that read alike for every
// family; the types, symbols and registers are the family's own.
#pragma once

#include "statement_walk.h"

#include <string>

struct LibraryHeaderStart {
    bool function = false;
    int inlineFlag = 0;
    std::string name;
    std::string rest; // behind the "(", leading blanks removed
};
// Kind, "_INLINE " and the name; error 1 for another keyword, 8 without "(".
LibraryHeaderStart ReadLibraryHeaderStart(const std::string& line);
// Cuts a function's result type word off the rest (the rest keeps its ")");
// the word has no blanks. Error 75 without " AS " behind the ")".
std::string CutLibraryResultType(std::string& rest);
// "BYREF " or "BYVAL " (else 74; byValue 1 for BYVAL) and the parameter's
// name as written up to " AS " (else 83); `text` keeps what follows " AS ",
// leading blanks removed.
std::string ReadLibraryParameterHead(std::string& text, int& byValue);
// The name written before " AS ", checked: one word (else 8); a "[" must
// be "[]" (else 8), makes it an array (isArray 1; BYVAL arrays are 78) and
// is cut off.
std::string ReadLibraryParameterName(const std::string& written, int byValue, int& isArray);
// A parameter's type word, taken off the front of `text`.
struct LibraryTypeWord {
    const char* word;
    int code;    // 3 SHORT/INTEGER/LONG, 7 FLOAT, 8 INT64, 10 STRING
    char letter; // of the encoded symbol
};
// Error 9 for no type word, 1 for DOUBLE, 60 for a STRING passed BYVAL.
const LibraryTypeWord& ReadLibraryParameterType(std::string& text, int byValue);
// The memory class of a parameter's " AT " clause (3 DM_LOCAL, 1 PM_LOCAL,
// 10 DRAM_EXTERN, 20 SRAM_EXTERN; given 1), or 0 (given 0) when the text has
// none before its first ",". Error 8 on a non-array or an unknown class.
int ReadLibraryParameterMemoryClass(const std::string& text, int isArray, int& classGiven);
// The warning for a parameter named like a keyword, at the header line.
void WarnReservedLibraryParameter(const BuildContext& context, const std::string& name, const LineSet& block);
// One parameter of a header, read in the order above: head, checked name
// (with the keyword warning at the header line), memory class, type word.
struct LibraryParameter {
    std::string name;
    int byValue = 0;
    int isArray = 0;
    int classGiven = 0;
    int memoryClass = 0;
    const LibraryTypeWord* type = nullptr;
};
LibraryParameter ReadLibraryParameter(const BuildContext& context, std::string& text, const LineSet& block);
// Moves the DIM and "@DIM" lines between the header and the end line out of
// the block, with their numbers and files.
LineSet TakeLibraryDeclarationLines(LineSet& block);
