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
void RunFinalPass_tiger(std::vector<std::string>& lines, int processorCode, TigerFinalPassSections sections,
                        bool extendedOutput = false);
// The pass of one library routine's code; on a compile error the lines are
// emptied.
void RunLibraryRoutineFinalPass_tiger(std::vector<std::string>& lines, int processorCode);

// One routine of the library being built: its name and its two code texts.
struct TigerLibraryRoutineCode {
    std::string name;
    std::vector<std::string>* high = nullptr;
    std::vector<std::string>* low = nullptr;
};
// Every code text of the library through the routine pass, LIB_SUBs first;
// on a compile error the failing text keeps what it held. "ORVEL.ende" with
// extended output lists functions, then subs.
void RunLibraryFinalPass_tiger(const std::vector<TigerLibraryRoutineCode>& subs,
                               const std::vector<TigerLibraryRoutineCode>& functions, int processorCode,
                               bool extendedOutput = false);
// Each routine's name + "HIGH", its HIGH lines, name + "LOW", its LOW lines,
// every item followed by a line feed; nothing when the file cannot be opened.
void WriteLibraryRoutineDump_tiger(const std::string& path, const std::vector<TigerLibraryRoutineCode>& first,
                                   const std::vector<TigerLibraryRoutineCode>& second);

// One element per line, each part of a split text ending with its line feed;
// block comments removed and lines left empty by that dropped.
void SplitLinesAndStripComments_tiger(std::vector<std::string>& lines);
// A marked SDRAM or external-bank load of a compute-block register directly
// followed by a store of it gets a PASS of the register in between.
void InsertPassBeforeBankStore_tiger(std::vector<std::string>& lines, int processorCode);
// The slow-load guard: a load from an address unknown when compiling, or from
// a slow absolute range, gets its register read before the next jump, call,
// interrupt re-enabling, store of it or further such load.
void GuardSlowLoads_tiger(std::vector<std::string>& lines, int processorCode);
// 0x100 internal, 0x200 SDRAM, 0x300 class "U", 0x400 and 0x1000 slow
// absolute ranges, 0x800 other absolute, 0x10000 an address known only at
// run time. Compile error 1 when the address is malformed.
int ClassifyBankOfLoad_tiger(const std::string& load, int processorCode);
int ClassifyAbsoluteAddress_tiger(const std::string& offset, int processorCode);
// s is blank-free.
bool LineStoresRegister_tiger(const std::string& s, const std::string& reg);
bool LineUsesRegister_tiger(const std::string& line, const std::string& reg);
// The register texts of a line, pairs and quads followed by their parts.
std::vector<std::string> CollectRegisterOperands_tiger(const std::string& text);
bool LineSetsBlockFlags_tiger(const std::string& line, int xBlock);
bool InstructionSetsBlockFlags_tiger(const std::string& text, int xBlock);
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
