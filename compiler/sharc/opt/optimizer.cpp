#include "opt/optimizer.h"

#include "asm_text.h"
#include "front/front_state.h"
#include "ide_globals.h"
#include "port.h"
#include "text_utils.h"

#include <cstdio>

OptLibraryHooks_adsp g_OptLibraryHooks_adsp;

namespace {

void ClearSections() {
    g_OptInitLines.clear();
    g_OptEventLines.clear();
    g_OptFinishLines.clear();
    g_OptTailLines.clear();
}

void WriteLine(std::FILE* file, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
}

void WriteLines(std::FILE* file, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        WriteLine(file, line);
}

// Each of the three sections a pass runs over, in the order INIT, EVENT, FINISH.
OptSection_adsp* const kSections[3] = {&g_OptInitLines, &g_OptEventLines, &g_OptFinishLines};

std::vector<OptLibraryRoutine_adsp> LibraryRoutines(bool functions) {
    std::vector<OptLibraryRoutine_adsp> routines;
    auto hook = functions ? g_OptLibraryHooks_adsp.functions : g_OptLibraryHooks_adsp.procedures;
    if (hook && g_CurrentLibrary) hook(g_CurrentLibrary, routines);
    return routines;
}

} // namespace

void SplitIntoSections_adsp() {
    SplitAssemblySections(g_AsmLines, {"@EVENTPOINTER;", "@FINISHPOINTER;", "@SAVECONTEXTPOINTER;"},
                          {&g_OptInitLines, &g_OptEventLines, &g_OptFinishLines, &g_OptTailLines});
}

void LoadRoutineSection_adsp() {
    SplitAssemblySections(g_AsmLines, {},
                          {&g_OptEventLines, &g_OptInitLines, &g_OptFinishLines, &g_OptTailLines});
}

void JoinSections_adsp() {
    JoinAssemblySections(g_AsmLines, {&g_OptInitLines, &g_OptEventLines, &g_OptFinishLines, &g_OptTailLines});
}

void OptimizeAssembly_adsp(int processorCode, int priority, int eventSource, int optLevel) {
    const bool full = optLevel >= 2;
    SplitIntoSections_adsp();

    int callsLibrary[3];
    for (int s = 0; s < 3; ++s)
        callsLibrary[s] = SectionCallsLibrary_adsp(*kSections[s]);

    if (full)
        for (OptSection_adsp* section : kSections)
            FoldConstantCompares_adsp(*section);
    ThreadJumps_adsp(g_OptInitLines);
    ThreadJumps_adsp(g_OptEventLines);
    if (full) {
        for (OptSection_adsp* section : kSections)
            RemoveStoreReload_adsp(*section);
        for (OptSection_adsp* section : kSections)
            PropagateRegisterMoves_adsp(*section);
        while (RemoveUnusedVariables_adsp()) {
        }
        for (OptSection_adsp* section : kSections)
            while (FoldConstantArithmetic_adsp(*section)) {
            }
        for (OptSection_adsp* section : kSections)
            FoldConstantOperands_adsp(*section);
        for (int s = 0; s < 3; ++s)
            if (!callsLibrary[s]) RemoveDeadRegisterStores_adsp(*kSections[s], processorCode);
        if (priority == 0 && eventSource == 0 && !callsLibrary[1])
            AssignConstantRegisters_adsp(g_OptEventLines, processorCode);
    }
    if (priority == 0) {
        DelayLibraryCalls_adsp(g_OptInitLines);
        DelayLibraryCalls_adsp(g_OptEventLines);
    }
    for (OptSection_adsp* section : kSections)
        FoldNopTriples_adsp(*section);
    JoinSections_adsp();

    if (g_ExtendedOutput) {
        if (std::FILE* file = std::fopen("ORVEL.opt", "wb")) {
            WriteLines(file, g_AsmLines);
            std::fclose(file);
        }
    }
}

void OptimizeRoutineAssembly_adsp(int processorCode, int optLevel, int highFlag) {
    const bool full = optLevel >= 2;
    LoadRoutineSection_adsp();
    OptSection_adsp& lines = g_OptEventLines;
    const int callsLibrary = SectionCallsLibrary_adsp(lines);
    if (full) FoldConstantCompares_adsp(lines);
    ThreadJumps_adsp(lines);
    if (full) {
        RemoveStoreReload_adsp(lines);
        PropagateRegisterMoves_adsp(lines);
        while (FoldConstantArithmetic_adsp(lines)) {
        }
        if (!callsLibrary) RemoveDeadRegisterStores_adsp(lines, processorCode);
        FoldConstantOperands_adsp(lines);
    }
    if (highFlag) DelayLibraryCalls_adsp(lines);
    FoldNopTriples_adsp(lines);
}

void OptimizeLibraryAssembly_adsp(int processorCode, int optLevel) {
    std::vector<OptLibraryRoutine_adsp> procedures = LibraryRoutines(false);
    std::vector<OptLibraryRoutine_adsp> functions = LibraryRoutines(true);

    auto optimizeCopy = [&](std::vector<std::string>* copy, int highFlag) {
        if (!copy) return;
        g_AsmLines.clear();
        g_AsmLines.insert(g_AsmLines.end(), copy->begin(), copy->end());
        OptimizeRoutineAssembly_adsp(processorCode, optLevel, highFlag);
        copy->clear();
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
    ClearSections();
    g_AsmLines.clear();

    if (!g_ExtendedOutput) return;
    std::FILE* file = std::fopen("ORVEL.opt", "wb");
    if (!file) return;
    for (const auto* group : {&functions, &procedures})
        for (const OptLibraryRoutine_adsp& routine : *group) {
            WriteLine(file, routine.name + "HIGH");
            if (routine.high) WriteLines(file, *routine.high);
            WriteLine(file, routine.name + "LOW");
            if (routine.low) WriteLines(file, *routine.low);
        }
    std::fclose(file);
}
