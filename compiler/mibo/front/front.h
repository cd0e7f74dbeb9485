// The Mibo front end: compile driver, line distribution, declarations,
// system symbols, statement walk, keyword registry and process frame.
#pragma once

#include "statement_walk.h"

#include "build_request.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The declaration and section lines of a program, as the driver sorts them.
struct SectionLines_mibo {
    LineSet declarations, init, event, finish;
};

// The predefined run-time variables of process p (low 8 bits).
void DefineSystemSymbols_mibo(int processNumber, int aliasFlag, int processorCode);
// The addresses of the system variables that every process shares (the
// PAR_n, the processes' words, the PAR array): what a library routine reaches.
std::map<std::string, std::string> SharedSystemAddresses_mibo();

// The declaration pass over DIM, "@DIM" and GLOBAL lines; libraryMode 1
// for a library routine (process number 0).
void CompileDeclarations_mibo(const BuildContext& context, std::vector<std::string>& lines,
                              std::vector<int32_t>& lineNumbers, std::vector<int32_t>& fileIndexes,
                              std::vector<std::string>& output, int processNumber, int libraryMode);

// Fills the statement and function maps with one prototype per keyword.
void RegisterStatementKeywords_mibo(int processorCode);
// The keys the statement map holds after the registry (32).
const std::vector<std::string>& StatementKeywords_mibo();

// Sorts the preprocessor's line tables into declarations and the three
// sections (IMPORT lines read their libraries), then splits at colons.
void DistributeSourceLines_mibo(const BuildContext& context, SectionLines_mibo& lines);
// Takes the routines of the imported libraries out of the keyword maps.
void WithdrawImportedRoutines_mibo();

// The statement walk of one section.
void CompileStatementLines_mibo(const BuildContext& context, std::vector<std::string>& lines,
                                std::vector<int32_t>& lineNumbers, std::vector<int32_t>& fileIndexes);

// Inline assembly: what an "@asm@" line emits. The mnemonic properties come
// from the assembler's mnemonic table; SetMnemonicLookup_mibo is a seam for
// tests to put another look-up in its place, and null restores the table.
struct MnemonicConstants_mibo {
    bool acceptsConstant = false;
    bool needsConstant = false;
};
using MnemonicLookup_mibo = bool (*)(const std::string& mnemonic, MnemonicConstants_mibo& constants);
void SetMnemonicLookup_mibo(MnemonicLookup_mibo lookup);
std::string RewriteInlineAsmLine_mibo(const std::string& text);
void CheckInlineAsmLine_mibo(const std::string& line);
void CheckInlineAsmOption_mibo(const std::string& option, int& highSeen, int& stackModeSeen,
                               int& jumpModeSeen);
std::string RewriteInlineAsmOperand_mibo(std::string operand, int loopCount, int negate);

// The process frame, block by block (eventSource 0 timer, 1 external, 2 none).
void AddFramePrologue_mibo(const ProcessSettings& process);
void AddInitEpilogue_mibo(const ProcessSettings& process);
void AddEventHead_mibo(const ProcessSettings& process);
void AddEventTail_mibo(const ProcessSettings& process);
void AddFinishHead_mibo();
void AddFinishEpilogue_mibo(const ProcessSettings& process);
// "0" + lower-case hex of the 32-bit value (0 -> "00", -1 -> "0ffffffff").
std::string FrameConstant_mibo(int32_t value);

// The preprocessor of a program and of a library source.
void PreprocessProgram_mibo(const BuildContext& context, const std::string& sourcePath,
                            const std::string& listingPath);
void PreprocessLibrary_mibo(const BuildContext& context, const std::string& sourcePath,
                            const std::string& listingPath, int& systemFileFlag);

// The whole front end: leaves the assembly text in g_AsmLines_mibo and
// writes x.ASM under extended output. Returns the base name.
std::string CompileSource_mibo(const BuildContext& context);
