// The passes of the SHARC assembly optimiser and the line tests they share.
// Every pass works on one section: upper-case lines, no leading blanks, one
// instruction, label or definition per line. A shape a pass does not
// recognise, or whose rewrite could change what the program computes, is
// left as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using OptSection_adsp = std::vector<std::string>;

// ---- operand tests ---------------------------------------------------------

// 1 when the name stands in the text as an operand token.
int ContainsOperandToken_adsp(std::string_view text, std::string_view name);
// 1 when the register or its R/F twin is assigned by the text or one of its
// parallel parts.
int IsRegisterWritten_adsp(const std::string& reg, const std::string& text);
// 1 when the register or its twin is read by the text or one of its parallel
// parts; names not beginning with R or F go to IsOperandRead_adsp.
int IsRegisterRead_adsp(const std::string& text, const std::string& reg);
// The read test for one name, without a twin.
int IsOperandRead_adsp(const std::string& text, const std::string& reg);
// 1 with the index of the load when the register was last loaded with a
// number at or before `start` (line 0 never examined).
int FindConstantLoad_adsp(const OptSection_adsp& section, const std::string& reg, int start, int& index);
// One step of that search, on the line before: 1 the load of a number, 0 the
// search ends without one, -1 the search goes on. `twin` is TwinName(reg).
int ConstantLoadStep_adsp(const std::string& line, const std::string& reg, const std::string& twin);

// ---- jump threading ------------------------------------------------------

void ThreadJumps_adsp(OptSection_adsp& section);

// ---- reload and register-move removal -------------------------------------

void RemoveStoreReload_adsp(OptSection_adsp& section);
void PropagateRegisterMoves_adsp(OptSection_adsp& section);

// ---- write-only local variables (INIT, EVENT and FINISH at once) ----------

int RemoveUnusedVariables_adsp();

// ---- constant arithmetic ---------------------------------------------------

int FoldConstantArithmetic_adsp(OptSection_adsp& section);
int ClassifyFoldableOperation_adsp(const std::string& line, int& kind);

// ---- dead register stores --------------------------------------------------

void RemoveDeadRegisterStores_adsp(OptSection_adsp& section, int processorCode);
int IsRemovableDefinition_adsp(const std::string& line, const std::string& reg, int index, int processorCode);
int HasParallelPart_adsp(std::string_view text);

// ---- constant compare and branch -------------------------------------------

void FoldConstantCompares_adsp(OptSection_adsp& section);

// ---- constant operands -----------------------------------------------------

void FoldConstantOperands_adsp(OptSection_adsp& section);

// ---- register operand matching and renaming -------------------------------

int IsRegisterToken_adsp(std::string text, std::string reg);
int ParseConstantLoad_adsp(const std::string& line, int32_t& value);
int IsConstantLoadOf_adsp(const std::string& line, int32_t value);
std::string RenameRegister_adsp(std::string text, std::string oldReg, std::string newReg);
std::string RenameSourceRegisters_adsp(std::string line, std::string reg, std::string newReg, int& changed);
int AssignsRegisterVariable_adsp(std::string line);

// ---- constant registers of the high-priority EVENT section ----------------

int SectionCallsLibrary_adsp(const OptSection_adsp& section);
void AssignConstantRegisters_adsp(OptSection_adsp& section, int processorCode);

// ---- delayed library calls -------------------------------------------------

void DelayLibraryCalls_adsp(OptSection_adsp& section);
int IsSymbolDefinitionLine_adsp(const std::string& line);

// ---- NOP triples -----------------------------------------------------------

void FoldNopTriples_adsp(OptSection_adsp& section);
