// The transputer assembly optimiser: text rules on the lines of g_AsmLines
// between the front end and the back end.
#pragma once

#include "build_request.h"
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace transputer {

struct OptState {
    int CalcRegionSeen = 0; // a calculation region was met or folded
    bool operator==(const OptState&) const = default;
};
extern OptState g_OptState;
inline int& g_CalcRegionSeen = g_OptState.CalcRegionSeen;

void OptimizeAssembly(const BuildContext& context, int processorCode);

// 1 when `line`'s operand names the bare name (scalar, array, or an index).
int LineReferencesSymbol(const std::string& line, const std::string& name);
// The names LineReferencesSymbol answers 1 for (at most four), as views into
// `line`; returns their number.
int ReferencedNameViews(std::string_view line, std::string_view (&names)[4]);

int32_t ParseLdcValue(const std::string& line);
std::string FormatLdcLine(int32_t value);

// The passes, in the driver's order.
void SplitAssemblyLines();
void RemoveDeadInitialisations();
void FoldCalcConstants(int processorCode);
void PropagateCalcConstants(int extraSweeps);
void FoldFloatZeroLoads();
void RemoveDeadVariablesAndTemporaries();
void InlineIndexTemporaries();
void RemoveRevInstructions();
void FoldCompareWithConstant();

// The same on the lines of `l`: the driver keeps one list, and so the name
// index, from one dead-variable pass to the next.
class LineList;
namespace on_list {
void RemoveDeadVariablesAndTemporaries(LineList& l);
void InlineIndexTemporaries(LineList& l);
void RemoveRevInstructions(LineList& l);
void FoldCompareWithConstant(LineList& l);
} // namespace on_list

} // namespace transputer
