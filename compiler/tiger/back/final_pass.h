// The last rewrite of the generated TigerSHARC text before it is assembled:
// split texts and block comments, a PASS between an SDRAM or external-bank
// load and the store of the same register, and in sections whose code lies
// in external DRAM the IALU form of float-compare jumps and the NOP and
// alignment lines around jumps and compiler labels.
#pragma once

#include <string>
#include <vector>

// The sections' memory classes (LOWINIT, INIT, EVENT, FINISH; 3 is
// DRAM_EXTERN) and compare registers (the same order; index 4 unused).
struct TigerFinalPassSections {
    const int* memoryClass = nullptr;       // four ints
    std::string* compareRegister = nullptr; // five texts, emptied at the end
};

// The whole pass of a program; "ORVEL.ende" with extended output. Compile
// errors leave it.
void RunFinalPass_tiger(std::vector<std::string>& lines, int processorCode, TigerFinalPassSections sections);
// The pass of one library routine's code; on a compile error the lines are
// emptied.
void RunLibraryRoutineFinalPass_tiger(std::vector<std::string>& lines, int processorCode);

// One element per line, each part of a split text ending with its line feed;
// block comments removed and lines left empty by that dropped.
void SplitLinesAndStripComments_tiger(std::vector<std::string>& lines);
// A marked SDRAM or external-bank load of a compute-block register directly
// followed by a store of it gets a PASS of the register in between.
void InsertPassBeforeBankStore_tiger(std::vector<std::string>& lines, int processorCode);
void RewriteExternalSectionCompares_tiger(std::vector<std::string>& lines, int processorCode,
                                          TigerFinalPassSections sections);
void AlignExternalSections_tiger(std::vector<std::string>& lines, int processorCode,
                                 TigerFinalPassSections sections);
// Section types: 1 LOWINIT, 2 INIT, 3 EVENT, 5 EVENT's second part, 4 FINISH.
void RewriteSectionCompares_tiger(std::vector<std::string>& lines, int type,
                                  const std::string& compareRegister);
void AlignSectionJumps_tiger(std::vector<std::string>& lines, int type);

bool IsJumpLine_tiger(const std::string& line);
bool IsCompilerLabelLine_tiger(const std::string& line);
bool IsInstructionLine_tiger(const std::string& line);
bool IsAluConditionJump_tiger(const std::string& line);
bool CompareMatchesCondition_tiger(const std::string& compareLine, const std::string& jumpLine);
