#include "mibo/lib/library_link.h"

#include "mibo/asm/asm_state.h"
#include "mibo/front/front_state.h"

#include "compile_error.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct Placed {
    std::string label;
    const LibRoutineVariant_mibo* variant;
    const std::vector<std::string>* calls;
};

template <class Routine>
void Place(const Routine& routine, std::vector<uint32_t>& code, std::vector<Placed>& placed,
           int32_t& deepest) {
    for (int high : {1, 0}) {
        if (!(high ? routine.use.usedInHigh : routine.use.usedInLow)) continue;
        const LibRoutineVariant_mibo& v = routine.record.Variant(high != 0);
        const std::string label = routine.GetCallLabel(high);
        g_AsmState_mibo.LabelAddressMap[label] = std::to_string(code.size());
        code.insert(code.end(), v.code.begin(), v.code.end());
        deepest = std::max(deepest, v.totalStackWords);
        placed.push_back({label, &v, high ? &routine.use.highCalls : &routine.use.lowCalls});
    }
}

int32_t PositionOf(const std::string& label, int error) {
    auto it = g_AsmState_mibo.LabelAddressMap.find(label);
    if (it == g_AsmState_mibo.LabelAddressMap.end() || it->second.empty()) RaiseCompileError(error);
    return static_cast<int32_t>(std::atol(it->second.c_str()));
}

} // namespace

void LinkLibraryRoutines_mibo(std::vector<uint32_t>& code, int* maxStackDepth) {
    std::vector<Placed> placed;
    int32_t deepest = 0;
    for (const auto& f : g_UsedLibFunctions_mibo)
        Place(*f, code, placed, deepest);
    for (const auto& p : g_UsedLibProcedures_mibo)
        Place(*p, code, placed, deepest);
    if (maxStackDepth) *maxStackDepth = AddWords_mibo(*maxStackDepth, deepest);
    for (const Placed& p : placed) {
        const LibRoutineVariant_mibo& v = *p.variant;
        // A routine that calls others but says nowhere where: built before
        // its calls were kept, so it cannot be linked.
        if (!p.calls->empty() && v.fixupPositions.empty()) RaiseCompileError(71);
        const int32_t start = PositionOf(p.label, 1);
        for (size_t k = 0; k < v.fixupPositions.size() && k < v.fixupNames.size(); ++k) {
            const int32_t target = PositionOf(v.fixupNames[k], 98);
            if (v.fixupPositions[k] < 0 || static_cast<size_t>(v.fixupPositions[k]) >= v.code.size())
                RaiseCompileError(103);
            const int64_t at = static_cast<int64_t>(start) + v.fixupPositions[k];
            code[static_cast<size_t>(at)] |= static_cast<uint32_t>(target - at) & 0xFFFFu;
        }
    }
    g_UsedLibFunctions_mibo.clear();
    g_UsedLibProcedures_mibo.clear();
}
