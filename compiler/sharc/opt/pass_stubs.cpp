// Passes not written yet leave their section unchanged.
#include "opt/opt_passes.h"

int ContainsOperandToken_adsp(const std::string&, const std::string&) {
    return 0;
}
// A 0 here also makes IsRemovableUse in variables.cpp refuse a store, as it wants proof that the
// line writes the variable.
int IsRegisterWritten_adsp(const std::string&, const std::string&) {
    return 0;
}
// Reporting a read is the cautious answer: it gives a caller no ground to treat the register's
// value as unused.
int IsRegisterRead_adsp(const std::string&, const std::string&) {
    return 1;
}
int IsOperandRead_adsp(const std::string&, const std::string&) {
    return 1;
}
// The int reference is left unwritten, so a caller may use it only after a nonzero result.
int FindConstantLoad_adsp(const OptSection_adsp&, const std::string&, int, int&) {
    return 0;
}
void ThreadJumps_adsp(OptSection_adsp&) {}
void RemoveStoreReload_adsp(OptSection_adsp&) {}
void PropagateRegisterMoves_adsp(OptSection_adsp&) {}
int RemoveUnusedVariables_adsp() {
    return 0;
}
// Returning 0 ends the repeat loop in RunPass after a single call.
int FoldConstantArithmetic_adsp(OptSection_adsp&) {
    return 0;
}
int ClassifyFoldableOperation_adsp(const std::string&, int&) {
    return 0;
}
void RemoveDeadRegisterStores_adsp(OptSection_adsp&, int) {}
int IsRemovableDefinition_adsp(const std::string&, const std::string&, int, int) {
    return 0;
}
// With 1 for every line, IsRemovableUse rejects each DM( store, so a variable that is stored to
// keeps its definition.
int HasParallelPart_adsp(const std::string&) {
    return 1;
}
void FoldConstantCompares_adsp(OptSection_adsp&) {}
int FoldTakenBranch_adsp(OptSection_adsp&, int, int, int) {
    return 0;
}
int FoldUntakenBranch_adsp(OptSection_adsp&, int, int, int) {
    return 0;
}
std::string FindReturnLabel_adsp(const OptSection_adsp&, int, int&) {
    return {};
}
// Not found is -1 because 0 is a valid line index.
int FindLabelLine_adsp(const OptSection_adsp&, int, const std::string&) {
    return -1;
}
void CopySymbolDefinitions_adsp(OptSection_adsp&, int, int, int) {}
void FoldConstantOperands_adsp(OptSection_adsp&) {}
int IsRegisterToken_adsp(std::string, std::string) {
    return 0;
}
int ParseConstantLoad_adsp(std::string, int32_t&) {
    return 0;
}
int IsConstantLoadOf_adsp(std::string, int32_t) {
    return 0;
}
std::string RenameRegister_adsp(std::string text, std::string, std::string) {
    return text;
}
// The line comes back as given and the int reference keeps the caller's value.
std::string RenameSourceRegisters_adsp(std::string line, std::string, std::string, int&) {
    return line;
}
int AssignsRegisterVariable_adsp(std::string) {
    return 0;
}
// With 1, RunPassSchedule marks each present section as calling a library at the full level, so
// RunPass skips RemoveDeadRegisterStores_adsp and AssignConstantRegisters_adsp.
int SectionCallsLibrary_adsp(const OptSection_adsp&) {
    return 1;
}
void AssignConstantRegisters_adsp(OptSection_adsp&, int) {}
void DelayLibraryCalls_adsp(OptSection_adsp&) {}
int IsSymbolDefinitionLine_adsp(const std::string&) {
    return 0;
}
void FoldNopTriples_adsp(OptSection_adsp&) {}
