// Per-build globals of the SHARC front end: the generated lines, the current
// line, the section state, the symbol tables, the DATA structure table, the
// keyword registries and the block buffers of IF and SELECT blocks.
#pragma once

#include "preprocessor.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class Ctocken_adsp;  // statement generators (stmt/)
class Cftocken_adsp; // built-in function generators (builtins/)
class CLibrary;      // imported library (library support)

// ---- generated text -------------------------------------------------------

// The assembly lines of the build; one element may hold several lines.
extern std::vector<std::string> g_AsmLines;
// The driver's section output array while a section or the declarations are
// compiled; ENDIF appends its label lines here directly.
extern std::vector<std::string>* g_SectionOutputLines;

// Where a generated instruction came from, so that the assembler can name the
// source line of one it cannot encode: the first statement that generated the
// text, or the inline assembly line that holds it.
struct AsmLineOrigin_adsp {
    std::string fileName;
    int lineNumber = -1;
    std::string lineText;
    bool inlineAsm = false;
};
// Keyed by AsmOriginKey_adsp of the instruction; filled by the front end.
extern std::unordered_map<std::string, AsmLineOrigin_adsp> g_AsmLineOrigins_adsp;
// The instruction as the table knows it: upper case, no blanks, no ";".
std::string AsmOriginKey_adsp(const std::string& instruction);
// Enters every instruction of `code` (lines and ";"-separated pieces; brace
// comments dropped). An inline line wins over a generated one.
void RecordAsmLineOrigins_adsp(const std::string& code, const AsmLineOrigin_adsp& origin);
// The origin of one instruction, nullptr when the front end did not write it
// (frame lines, optimiser rewrites).
const AsmLineOrigin_adsp* FindAsmLineOrigin_adsp(const std::string& instruction);

// The line being compiled (g_CurrentLineText, g_CurrentLineNumber,
// g_CurrentFileName) is the core's, shared by every target: preprocessor.h.

// ---- process and section state --------------------------------------------

extern int g_ProcessNumber;
extern int g_CurrentSection; // 1 LOWINIT, 2 INIT, 3 EVENT, 4 FINISH
extern int g_InInitPart;     // 1 until the end of INIT
extern int g_InitCodeStart;  // index into g_AsmLines where the INIT code starts, -1 before
extern int g_HasLowInit;
extern int g_LowInitLine;
extern int g_InitLine;
extern int g_EventLine;
extern int g_FinishLine;
extern int g_StackSize;
extern int g_StackSizeGiven;
extern int g_DoubleLibraryImported;
extern int g_DoubleTypeUsed;
extern int g_System16Bit;
extern int g_Process2Internal;
extern int g_CallNestingDepth;
extern int g_ContextAndStackWords_adsp; // words of the context save area
extern int g_ImportSeen_adsp;           // an IMPORT line was taken in: the frame loads M5

// ---- workspaces and register variables (local declarations) ---------------

extern int g_DmLocalUsed;
extern int g_PmLocalUsed;
extern int g_DramExternUsed;
extern int g_SramExternUsed;
extern int g_RegisterVariableCount_adsp;
extern std::vector<std::string> g_RegisterVariableRegisters_adsp;
// Registers bound to a variable (register variables, MAP_REGISTER) whose value
// LOWINIT may have set when INIT starts; empty without LOWINIT. Code that runs
// ahead of the INIT statements keeps these intact.
extern std::vector<std::string> g_InitBoundRegisters_adsp;

// ---- trace settings of the build ------------------------------------------

extern int g_TraceEnabled;
extern int g_TraceDataNumber;
extern int g_TraceDmLocal;
extern int g_TraceThisLoop;

// ---- symbol tables ---------------------------------------------------------

using SymbolMap_adsp = std::map<std::string, std::string>;
// source name -> encoded symbol (@ILN@LDCOUNT, @KGD@ED@DATA[3], ...)
extern SymbolMap_adsp g_VariableMap;
// global symbol -> address as hexadecimal text (30130)
extern SymbolMap_adsp g_GlobalAddressMap;
// local symbol -> address (filled by the back end)
extern SymbolMap_adsp g_LocalAddressMap;
extern SymbolMap_adsp g_LabelAddressMap;
extern SymbolMap_adsp g_ArraySizes; // not written on the SHARC
// local array symbol -> element count (Debug Mode bounds checks)
extern SymbolMap_adsp g_ArrayDimensions;
// DATA[n] of a two-dimensional structure -> its second length
extern SymbolMap_adsp g_DataTableDimensions;

// Building encoded symbols: "@" type letter, scope, kind, "@", class pair, name.
// LocalSymbol_adsp('I', 'N', "LD", "COUNT") gives "@ILN@LDCOUNT".
std::string LocalSymbol_adsp(char typeLetter, char kindLetter, const std::string& classPair,
                             const std::string& name);
// GlobalSymbol_adsp('K', 'D', "ED", "DATA[3]") gives "@KGD@ED@DATA[3]".
std::string GlobalSymbol_adsp(char typeLetter, char kindLetter, const std::string& classPair,
                              const std::string& name);
// True for a text of at least eight characters with "@" at positions 0 and 4.
bool IsEncodedSymbol_adsp(const std::string& text);

// ---- DATA structure table --------------------------------------------------

struct DataStructRecord_adsp {
    int32_t number = 0;       // n of DATA_n
    int16_t type = 0;         // 3 INTEGER (also STRING), 4 LONG, 5 FLOAT
    int32_t elementCount = 0; // size + 1 (two dimensions: a*b + 1; STRING + 2)
    int16_t memoryClass = 0;  // 0 DM_LOCAL, 1 PM_LOCAL, 2 DRAM_EXTERN, 3 SRAM_EXTERN
    int32_t fifo = 0;         // 1 for AS FIFO
};
constexpr int kMaxDataStructs_adsp = 254;
// Records in slots 1..g_DataStructCount; slot 0 is never used.
extern uint8_t g_DataStructCount;
extern DataStructRecord_adsp g_DataStructTable[kMaxDataStructs_adsp + 1];

// Adds a record (error 31 past 254 structures).
void AddDataStructRecord_adsp(int number, int type, int elementCount, int memoryClass, int fifo);
// Address text of entry n of the DATA pointer table (3013a for n 10 on the 21062).
std::string DataPointerAddress_adsp(int number, int processorCode);

// ---- keyword registries ----------------------------------------------------

// keyword -> prototype; the maps own the prototypes for one front-end pass,
// except the imported library routines, which belong to their library.
extern std::unordered_map<std::string, Ctocken_adsp*> g_StatementMap;
extern std::unordered_map<std::string, Cftocken_adsp*> g_FunctionMap;

// Libraries read for the build (IMPORT), kept for the back end.
extern std::vector<CLibrary*> g_ImportedLibraries;

// What IMPORT needs of library support, installed by it: reading one library
// file for the build's processor code (errors 71, 100, 103 leave as compile
// errors; the routines' use marks are cleared), its LIB_FUNCTION and LIB_SUB routines in file order, and deleting
// a library. Without a reader IMPORT is compile error 103.
struct LibraryImportHooks_adsp {
    CLibrary* (*read)(std::FILE* file, int processorCode) = nullptr;
    void (*functions)(CLibrary* library, std::vector<std::pair<std::string, Cftocken_adsp*>>& out) = nullptr;
    void (*procedures)(CLibrary* library, std::vector<std::pair<std::string, Ctocken_adsp*>>& out) = nullptr;
    void (*release)(CLibrary* library) = nullptr;
};
extern LibraryImportHooks_adsp g_LibraryImportHooks_adsp;
// Deletes a library through the hooks (nothing without them).
void DeleteImportedLibrary_adsp(CLibrary* library);

// ---- block buffers of IF and SELECT blocks --------------------------------

// One buffer per block opened in the current section, indexed by block index.
extern std::vector<std::unique_ptr<std::vector<std::string>>> g_BlockLabelLists;
extern int g_CurrentBlockIndex; // innermost open block, -1 when none
extern int g_LastBlockIndex;    // highest block index used in the section, -1 when none
extern int g_InsideBranchBlock; // 1 while code goes into a block buffer

// ---- walker flags shared with the IF and JUMP_IF_FALSE generators ---------

extern int g_JumpIfFalseFlag;
extern int g_IfWithoutThen;

// Variable map of the last traced build (the trace window names values by it).
extern SymbolMap_adsp g_TraceVariableMap;

// Empties every global of this stage (g_AsmLines first).
void ResetFrontState_adsp();
