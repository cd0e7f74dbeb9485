/*
 * Drives the SHARC optimiser: two fixed tables say which passes run, under which condition and on
 * which sections. Whole programs and library routine copies share one path: the lines go into
 * g_AsmLines, a split moves them to the global section arrays, and RunPassSchedule walks a table
 * and hands each step to RunPass. A program is then joined back into g_AsmLines, while a routine's
 * result is taken straight from g_OptEventLines. Because these arrays are global, one text must be
 * finished and taken out before the next is loaded.
 */
#include "sharc/opt/optimizer.h"

#include "asm_text.h"
#include "build_request.h"
#include "build_settings.h"
#include "listing_file.h"
#include "port.h"
#include "sharc/front/front_state.h"
#include "text_utils.h"

#include <cstdio>

namespace {

void ClearSections() {
    g_OptInitLines.clear();
    g_OptEventLines.clear();
    g_OptFinishLines.clear();
    g_OptTailLines.clear();
}

// The optimiser's passes in the order a schedule runs them. A pass runs over
// every section its step names, one section after the other.
enum class Pass {
    FoldConstantCompares,
    ThreadJumps,
    RemoveStoreReload,
    PropagateRegisterMoves,
    RemoveUnusedVariables,  // the whole program at once, repeated while it removes
    FoldConstantArithmetic, // repeated while it folds
    FoldConstantOperands,
    RemoveDeadRegisterStores, // sections that call no library routine
    AssignConstantRegisters,  // a timer-driven high-priority EVENT that calls no library routine
    DelayLibraryCalls,
    FoldNopTriples,
};
// Full depends on the level alone and HighPriority on the priority alone. So a high-priority
// program at level 1 still runs ThreadJumps, DelayLibraryCalls and FoldNopTriples, and a
// low-priority one at level 2 skips DelayLibraryCalls.
enum class When { Always, Full, HighPriority };
// Bit s stands for slot s of PassContext::sections, so the order there must match: kInit | kEvent
// is 3 and selects slots 0 and 1.
enum SectionMask : unsigned { kInit = 1, kEvent = 2, kFinish = 4, kAll = 7 };
struct PassStep {
    Pass pass;
    When when;
    unsigned sections;
};

// OPT_LEVEL 1 runs the steps marked Always; 2 and above every step.
constexpr PassStep kProgramSchedule[] = {
    {Pass::FoldConstantCompares, When::Full, kAll},
    {Pass::ThreadJumps, When::Always, kInit | kEvent},
    {Pass::RemoveStoreReload, When::Full, kAll},
    {Pass::PropagateRegisterMoves, When::Full, kAll},
    {Pass::RemoveUnusedVariables, When::Full, 0},
    {Pass::FoldConstantArithmetic, When::Full, kAll},
    {Pass::FoldConstantOperands, When::Full, kAll},
    {Pass::RemoveDeadRegisterStores, When::Full, kAll},
    {Pass::AssignConstantRegisters, When::Full, kEvent},
    {Pass::DelayLibraryCalls, When::HighPriority, kInit | kEvent},
    {Pass::FoldNopTriples, When::Always, kAll},
};
// A library routine's copy: dead stores go before the operand folding here.
constexpr PassStep kRoutineSchedule[] = {
    {Pass::FoldConstantCompares, When::Full, kAll},   {Pass::ThreadJumps, When::Always, kAll},
    {Pass::RemoveStoreReload, When::Full, kAll},      {Pass::PropagateRegisterMoves, When::Full, kAll},
    {Pass::FoldConstantArithmetic, When::Full, kAll}, {Pass::RemoveDeadRegisterStores, When::Full, kAll},
    {Pass::FoldConstantOperands, When::Full, kAll},   {Pass::DelayLibraryCalls, When::HighPriority, kAll},
    {Pass::FoldNopTriples, When::Always, kAll},
};

// Built by position in both entry points, so a reordered field must be reordered there too.
// callsLibrary starts as zeros and is filled by RunPassSchedule.
struct PassContext {
    OptSection_adsp* sections[3]; // INIT, EVENT, FINISH; nullptr where the kind has none
    int callsLibrary[3];
    int processorCode;
    bool full;         // OPT_LEVEL 2 and above
    bool highPriority; // the program's priority, the routine copy's HIGH flag
    bool timerEvent;   // the EVENT section runs on the timer
};

// Slot s must hold a section, since it is dereferenced at once; RunPassSchedule checks that before
// calling.
void RunPass(Pass pass, int s, PassContext& c) {
    OptSection_adsp& section = *c.sections[s];
    switch (pass) {
    case Pass::FoldConstantCompares:
        FoldConstantCompares_adsp(section);
        break;
    case Pass::ThreadJumps:
        ThreadJumps_adsp(section);
        break;
    case Pass::RemoveStoreReload:
        RemoveStoreReload_adsp(section);
        break;
    case Pass::PropagateRegisterMoves:
        PropagateRegisterMoves_adsp(section);
        break;
    case Pass::RemoveUnusedVariables:
        break; // not a section pass
    case Pass::FoldConstantArithmetic:
        // The pass must return 0 once it has nothing left to fold, or this loop never ends.
        while (FoldConstantArithmetic_adsp(section)) {
        }
        break;
    case Pass::FoldConstantOperands:
        FoldConstantOperands_adsp(section);
        break;
    case Pass::RemoveDeadRegisterStores:
        if (!c.callsLibrary[s]) RemoveDeadRegisterStores_adsp(section, c.processorCode);
        break;
    case Pass::AssignConstantRegisters:
        if (c.highPriority && c.timerEvent && !c.callsLibrary[s])
            AssignConstantRegisters_adsp(section, c.processorCode);
        break;
    case Pass::DelayLibraryCalls:
        DelayLibraryCalls_adsp(section);
        break;
    case Pass::FoldNopTriples:
        FoldNopTriples_adsp(section);
        break;
    }
}

// The table's length comes from its type, so steps can be added without a count to maintain. Below
// the full level callsLibrary stays 0 even for a section that does call a routine; a pass that
// runs at level 1 must not rely on it.
template <size_t N> void RunPassSchedule(const PassStep (&schedule)[N], PassContext& c) {
    // Whether a section calls a library routine is decided before any pass;
    // only passes of the full level ask.
    for (int s = 0; s < 3; ++s)
        c.callsLibrary[s] = c.full && c.sections[s] ? SectionCallsLibrary_adsp(*c.sections[s]) : 0;
    for (const PassStep& step : schedule) {
        if (step.when == When::Full && !c.full) continue;
        if (step.when == When::HighPriority && !c.highPriority) continue;
        // This pass takes no section and works on the global arrays directly. Its mask is 0, so
        // without this branch the section loop below would never run it.
        if (step.pass == Pass::RemoveUnusedVariables) {
            RemoveUnusedVariables_adsp(); // sweeps until nothing more goes
            continue;
        }
        for (int s = 0; s < 3; ++s)
            if ((step.sections & (1u << s)) && c.sections[s]) RunPass(step.pass, s, c);
    }
}

} // namespace

// Three markers separate four destinations, listed in program order.
void SplitIntoSections_adsp() {
    SplitAssemblySections(g_AsmLines, {"@EVENTPOINTER;", "@FINISHPOINTER;", "@SAVECONTEXTPOINTER;"},
                          {&g_OptInitLines, &g_OptEventLines, &g_OptFinishLines, &g_OptTailLines});
}

// With no marker to split at, the whole text lands in the first array listed, which is why EVENT
// comes before INIT here.
void LoadRoutineSection_adsp() {
    SplitAssemblySections(g_AsmLines, {},
                          {&g_OptEventLines, &g_OptInitLines, &g_OptFinishLines, &g_OptTailLines});
}

// The arrays are listed in the same order as in SplitIntoSections_adsp, which puts the program
// back in its original sequence.
void JoinSections_adsp() {
    JoinAssemblySections(g_AsmLines, {&g_OptInitLines, &g_OptEventLines, &g_OptFinishLines, &g_OptTailLines});
}

// The numeric codes become flags here: priority 0 means high and eventSource 0 means timer, so
// both compare with zero. The tail is split off and joined again but is not in the context, so no
// section pass is given it.
void OptimizeAssembly_adsp(const BuildContext& build, int processorCode, int priority, int eventSource,
                           int optLevel) {
    SplitIntoSections_adsp();
    PassContext context{{&g_OptInitLines, &g_OptEventLines, &g_OptFinishLines},
                        {},
                        processorCode,
                        optLevel >= 2,
                        priority == 0,
                        eventSource == 0};
    RunPassSchedule(kProgramSchedule, context);
    JoinSections_adsp();

    // Written after the join, when g_AsmLines holds the optimised text again.
    if (build.extendedOutput) WriteListingLines(build, "ORVEL.opt", g_AsmLines);
}

// Unlike priority above, a nonzero highFlag means high. The null INIT and FINISH slots make a kAll
// step run once, on EVENT. timerEvent can be false because only AssignConstantRegisters reads it,
// and the routine table has no such step.
void OptimizeRoutineAssembly_adsp(int processorCode, int optLevel, int highFlag) {
    LoadRoutineSection_adsp();
    // A routine is one section, kept in the EVENT array.
    PassContext context{
        {nullptr, &g_OptEventLines, nullptr}, {}, processorCode, optLevel >= 2, highFlag != 0, false};
    RunPassSchedule(kRoutineSchedule, context);
}

void OptimizeLibraryAssembly_adsp(const BuildContext& build,
                                  const std::vector<OptLibraryRoutine_adsp>& procedures,
                                  const std::vector<OptLibraryRoutine_adsp>& functions, int processorCode,
                                  int optLevel) {

    // Passes one copy through the shared arrays and writes the result back into the same vector. A
    // routine may lack either copy; a null pointer is skipped.
    auto optimizeCopy = [&](std::vector<std::string>* copy, int highFlag) {
        if (!copy) return;
        g_AsmLines.clear();
        g_AsmLines.insert(g_AsmLines.end(), copy->begin(), copy->end());
        OptimizeRoutineAssembly_adsp(processorCode, optLevel, highFlag);
        copy->clear();
        // The strings are moved out, which leaves unspecified text behind, so the array is cleared
        // right after the loop.
        for (std::string& line : g_OptEventLines)
            copy->push_back(std::move(line));
        g_OptEventLines.clear();
        g_AsmLines.clear();
    };
    for (const auto* group : {&procedures, &functions})
        for (const OptLibraryRoutine_adsp& routine : *group) {
            optimizeCopy(routine.high, 1);
            optimizeCopy(routine.low, 0);
        }
    // optimizeCopy empties only EVENT and g_AsmLines; this also drops whatever remains in the
    // other section arrays.
    ClearSections();
    g_AsmLines.clear();

    if (!build.extendedOutput) return;
    std::vector<std::string> listing;
    for (const auto* group : {&functions, &procedures})
        for (const OptLibraryRoutine_adsp& routine : *group) {
            // The heading is written even when the copy is null, so each routine shows both its
            // HIGH and LOW names.
            listing.push_back(routine.name + "HIGH");
            if (routine.high) listing.insert(listing.end(), routine.high->begin(), routine.high->end());
            listing.push_back(routine.name + "LOW");
            if (routine.low) listing.insert(listing.end(), routine.low->begin(), routine.low->end());
        }
    WriteListingLines(build, "ORVEL.opt", listing);
}
