#include "tiger/lib/section_routines.h"
#include "tiger/asm/asm_state.h"

#include "compile_error.h"
#include "control_flow.h"
#include "tiger/expr/expr_state.h"

#include <algorithm>

namespace {

void CheckSection(int section) {
    if (section < 1 || section > 4) RaiseCompileError(1);
}

template <class F> void ForEachImported(F f) {
    for (CLibrary_tiger* library : g_ImportedLibraries_tiger) {
        for (auto& fn : library->functions)
            f(static_cast<CLibObject_tiger&>(*fn));
        for (auto& proc : library->procedures)
            f(static_cast<CLibObject_tiger&>(*proc));
    }
}

// The linked variants of a section in linking order: functions, then subs;
// HIGH before LOW.
struct Variant {
    CLibObject_tiger* routine;
    int high;
};
std::vector<Variant> Linked(int section) {
    std::vector<Variant> variants;
    const auto add = [&](CLibObject_tiger& routine) {
        for (int high : {1, 0})
            if (routine.Set(high != 0).calledInSection[section]) variants.push_back({&routine, high});
    };
    for (auto& fn : g_SectionLibFunctions_tiger[section - 1])
        add(*fn);
    for (auto& proc : g_SectionLibProcedures_tiger[section - 1])
        add(*proc);
    return variants;
}

int LabelAddress(const std::string& label, int missingError) {
    const auto& labels = g_AsmState_tiger.LabelAddressMap;
    const auto it = labels.find(label);
    if (it == labels.end() || it->second.empty()) RaiseCompileError(missingError);
    return static_cast<int>(std::strtol(it->second.c_str(), nullptr, 10));
}

} // namespace

int MarkLibraryRoutine_tiger(const std::string& name, int section, int high) {
    int changed = 0;
    ForEachImported([&](CLibObject_tiger& routine) {
        if (routine.GetName() != name) return;
        int32_t& mark = routine.Set(high != 0).calledInSection[section];
        if (!mark) {
            mark = 1;
            changed = 1;
        }
    });
    return changed;
}

void MarkCalledLibraryRoutines_tiger(int section) {
    // Marks are only set while this runs, so the walk ends.
    for (bool again = true; again;) {
        again = false;
        ForEachImported([&](CLibObject_tiger& routine) {
            for (int high : {1, 0}) {
                const CLibRoutineSet_tiger& set = routine.Set(high != 0);
                if (!set.calledInSection[section]) continue;
                for (const std::string& callee : set.calleeNames)
                    if (MarkLibraryRoutine_tiger(callee, section, high)) again = true;
            }
        });
    }
}

void CollectSectionLibraryRoutines_tiger(int section) {
    CheckSection(section);
    auto& functions = g_SectionLibFunctions_tiger[section - 1];
    auto& procedures = g_SectionLibProcedures_tiger[section - 1];
    functions.clear();
    procedures.clear();
    MarkCalledLibraryRoutines_tiger(section);
    const auto marked = [&](const CLibObject_tiger& r) {
        return r.high.calledInSection[section] || r.low.calledInSection[section];
    };
    const auto clear = [&](CLibObject_tiger& r) {
        r.high.calledInSection[section] = r.low.calledInSection[section] = 0;
    };
    for (CLibrary_tiger* library : g_ImportedLibraries_tiger) {
        for (auto& fn : library->functions)
            if (marked(*fn)) {
                functions.push_back(std::make_unique<CLibFunction_tiger>(*fn));
                clear(*fn);
            }
        for (auto& proc : library->procedures)
            if (marked(*proc)) {
                procedures.push_back(std::make_unique<CLibProcedure_tiger>(*proc));
                clear(*proc);
            }
    }
}

void LinkSectionLibraryCalls_tiger(std::vector<uint32_t>& code, int section) {
    CheckSection(section);
    const std::vector<Variant> variants = Linked(section);
    auto& labels = g_AsmState_tiger.LabelAddressMap;
    int most1 = 0, most2 = 0;
    for (const Variant& v : variants) {
        const CLibRoutineSet_tiger& set = v.routine->Set(v.high != 0);
        most1 = std::max(most1, set.treeStack1Words);
        most2 = std::max(most2, set.treeStack2Words);
        labels[v.routine->GetCallLabel(section, v.high)] = std::to_string(code.size());
        code.insert(code.end(), set.machineCode.begin(), set.machineCode.end());
    }
    g_Stack1MaxUsage_tiger += most1;
    g_Stack2MaxUsage_tiger += most2;
    const std::string word = SectionWord_tiger(section);
    for (const Variant& v : variants) {
        const CLibRoutineSet_tiger& set = v.routine->Set(v.high != 0);
        const int base = LabelAddress(v.routine->GetCallLabel(section, v.high), 1);
        const size_t calls = std::min(set.callTargets.size(), set.callPositions.size());
        for (size_t j = 0; j < calls; ++j) {
            const int target = LabelAddress(set.callTargets[j] + word, 98);
            const int64_t p = static_cast<int64_t>(base) + set.callPositions[j];
            if (p < 0 || p >= static_cast<int64_t>(code.size())) RaiseCompileError(1);
            code[p] |= static_cast<uint32_t>(target - p) & 0xFFFFu;
        }
    }
    // Each record goes to the head of the list: gathered, then put there at once.
    std::vector<std::unique_ptr<CCallauswerten>> filed;
    for (const Variant& v : variants) {
        const int base = LabelAddress(v.routine->GetCallLabel(section, v.high), 1);
        for (const auto& fixup : v.routine->Set(v.high != 0).runtimeCallFixups)
            filed.push_back(
                std::make_unique<CCallauswerten_tiger>(base + fixup->m_Position, fixup->m_Routine));
    }
    g_RuntimeCallFixups.insert(g_RuntimeCallFixups.begin(), std::make_move_iterator(filed.rbegin()),
                               std::make_move_iterator(filed.rend()));
    g_SectionLibFunctions_tiger[section - 1].clear();
    g_SectionLibProcedures_tiger[section - 1].clear();
}
