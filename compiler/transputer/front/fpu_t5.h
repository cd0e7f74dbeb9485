// The T5 has no floating-point unit: its floating-point instructions are
// rewritten into integer code on two slots of work locals ("1" and "2")
// plus unpacksn, norm, postnormsn and roundsn. The empty slot carries a
// packed value in register A that is never unpacked.
#pragma once

#include <string>

namespace transputer {

struct FpuState {
    int LabelCounter = 0; // labels of the expanded sequences
    bool operator==(const FpuState&) const = default;
};
extern FpuState g_FpuState;
inline int& g_FpuLabelCounter = g_FpuState.LabelCounter;

// Rewrites g_AsmLines so that no line begins with "fp". A compile error
// leaves with source line 0 and line text " ".
void ExpandFpuInstructions(int processorCode);

bool SplitAsmLinesForFpu();
void DeclareFpuWorkLocals();
void RemoveFpuRoundingLines();
int ExpandCallResultStore(int index, const std::string& line, int processorCode);
void ExpandFpuSequences(int processorCode);
std::string NewFpuLabel();

bool IsFpLoadLine(const std::string& line);
bool IsFpStoreLine(const std::string& line);
bool IsFpOneOperandLine(const std::string& line);
bool IsFpTwoOperandLine(const std::string& line);
bool IsFpCompareLine(const std::string& line);

// Each rewrites the line at `index` (loads and stores also the address line
// before it) and returns how far the text grew at and after `index`; the
// normalisation and the stores that keep their line return one less.
int ExpandFpLoad(int index, const std::string& line, int processorCode, const std::string& slot);
int ExpandFpStore(int index, const std::string& line, int processorCode, const std::string& slot);
int ExpandFpNormalise(int index, const std::string& slot, int processorCode);
int ExpandFpAbs(int index, const std::string& slot, int processorCode);
int ExpandFpDivBy2(int index, const std::string& slot, int processorCode);
int ExpandFpDup(int index, const std::string& slot, int processorCode);
int ExpandFpGt(int index, const std::string& a, const std::string& b, int processorCode);
int ExpandFpEq(int index, const std::string& a, const std::string& b, int processorCode);
int ExpandFpAdd(int index, const std::string& a, const std::string& b, const std::string& r,
                int processorCode);
int ExpandFpSub(int index, const std::string& a, const std::string& b, const std::string& r,
                int processorCode);
int ExpandFpMul(int index, const std::string& a, const std::string& b, const std::string& r,
                int processorCode);
int ExpandFpDiv(int index, const std::string& a, const std::string& b, const std::string& r,
                int processorCode);

} // namespace transputer
