/*
 * Assembles the library in g_CurrentLibrary_tiger and writes it to its file. The optimiser, when
 * used, must run first, because building a routine's text consumes its code lines.
 * AssembleLibrary_tiger then runs the final pass over all routines and encodes them one by one,
 * each at both priorities, through the shared assembler maps and the global fix-up list. These are
 * emptied at the end, whether the build succeeds or a compile error leaves it.
 */
#include "tiger/lib/assembler.h"
#include "tiger/asm/asm_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "control_flow.h"
#include "diagnostics.h"
#include "port.h"
#include "text_utils.h"
#include "tiger/asm/line.h"
#include "tiger/asm/registry.h"
#include "tiger/back/final_pass.h"
#include "tiger/back/jumps.h"
#include "tiger/lib/library.h"
#include "tiger/opt/optimizer.h"
#include "tiger/program.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// The code texts of the library being built, for the passes over all of them.
template <class List> std::vector<TigerLibraryRoutineCode> Codes(List& routines) {
    // The entries point at the routines' own code lines, so a pass changes the library itself.
    // They are valid only while the routines live.
    std::vector<TigerLibraryRoutineCode> codes;
    for (auto& routine : routines)
        codes.push_back({routine->GetName(), &routine->high.codeLines, &routine->low.codeLines});
    return codes;
}

void ReleaseMaps() {
    auto& a = g_AsmState_tiger;
    a.StatementMap.clear();
    a.PatternMemo.clear();
    a.ShapeMemo.clear();
    a.LineMemo.clear();
    a.LabelRecords.clear();
    a.LabelAddressMap.clear();
    a.LocalAddressMap.clear();
    a.GlobalAddressMap.clear();
    g_VariableMap_tiger.clear();
    g_GlobalAddressMap_tiger.clear();
}

// The order matters: the call labels take their address from the number of work lines, so they
// come after the text is built and before the encoding empties it. The fix-ups are taken last,
// once the encoding has collected them.
void AssembleSet(CLibObject_tiger& routine, int high, std::vector<std::string>& work) {
    CLibRoutineSet_tiger& set = routine.Set(high != 0);
    BuildLibraryRoutineText_tiger(routine, work, high);
    EnterLibraryCallLabels_tiger(work, high);
    EncodeLibraryRoutine_tiger(set.machineCode, work, set.callTargets, set.callPositions);
    TakeRoutineCallFixups_tiger(routine, high);
}

void AssembleAll(const BuildContext& context, int processorCode) {
    CLibrary_tiger& library = *g_CurrentLibrary_tiger;
    // This pass sees both priorities of every routine, so it must finish before the first
    // AssembleSet consumes any code lines. g_CurrentLibrary_tiger must be set here.
    RunLibraryFinalPass_tiger(Codes(library.procedures), Codes(library.functions), processorCode,
                              context.extendedOutput != 0);
    // PAR_n, FPAR_n and the other system variables have fixed addresses, as in a process.
    g_AsmState_tiger.GlobalAddressMap.insert(g_GlobalAddressMap_tiger.begin(),
                                             g_GlobalAddressMap_tiger.end());
    RegisterMnemonics_tiger(processorCode);
    std::vector<std::string> work;
    for (int high : {1, 0})
        for (auto& proc : library.procedures)
            AssembleSet(*proc, high, work);
    for (int high : {1, 0})
        for (auto& fn : library.functions)
            AssembleSet(*fn, high, work);
}

} // namespace

// Places every imported routine called from this library just past the last work line: with 12
// lines, indexed 0 to 11, the label gets "12". No line of the routine has that index, so such a
// call cannot be mistaken for a jump within it.
void EnterLibraryCallLabels_tiger(const std::vector<std::string>& work, int high) {
    const std::string at = std::to_string(work.size());
    auto& labels = g_AsmState_tiger.LabelAddressMap;
    for (const CLibrary_tiger* library : g_ImportedLibraries_tiger) {
        for (const auto& fn : library->functions)
            if (fn->Set(high != 0).calledInSection[0]) labels[fn->GetCallLabel(0, high)] = at;
        for (const auto& proc : library->procedures)
            if (proc->Set(high != 0).calledInSection[0]) labels[proc->GetCallLabel(0, high)] = at;
    }
}

void EncodeLibraryRoutine_tiger(std::vector<uint32_t>& code, std::vector<std::string>& work,
                                std::vector<std::string>& externalLabels,
                                std::vector<int32_t>& externalPositions) {
    code.clear();
    for (std::string& entry : work) {
        if (!entry.empty()) AssembleLine_tiger(TrimTrailingBlanks(TrimLeadingBlanks(entry)), code);
        // Frees each line's memory as soon as it is encoded, so text and code of a long routine
        // are not both held in full.
        std::string().swap(entry);
    }
    work.clear();
    std::vector<uint32_t> positions;
    if (!ResolveJumps_tiger(code, 1, &externalLabels, &positions)) RaiseCompileError(1);
    for (uint32_t p : positions)
        externalPositions.push_back(static_cast<int32_t>(p));
    // Padding comes after the jumps are resolved, so it adds only words behind the finished code:
    // 13 words get 3 NOPs, while 16 or none stay as they are.
    while (code.size() % 4)
        code.push_back(kNopEnd_tiger);
}

void TakeRoutineCallFixups_tiger(CLibObject_tiger& routine, int high) {
    auto& list = routine.Set(high != 0).runtimeCallFixups;
    list.clear();
    list.reserve(g_RuntimeCallFixups.size());
    for (const auto& fixup : g_RuntimeCallFixups)
        list.push_back(std::make_unique<CCallauswerten_tiger>(fixup->m_Position, fixup->m_Routine));
    // The global list must be empty before the next routine is encoded, or that routine would also
    // receive these fix-ups.
    g_RuntimeCallFixups.clear();
}

bool AssembleLibrary_tiger(const BuildContext& context, const std::string& basePath, int processorCode,
                           const std::string& binary) {
    const std::string file = binary.empty() ? basePath + ".BIN" : binary;
    try {
        AssembleAll(context, processorCode);
    } catch (CCompilerexception& e) {
        ReleaseImportedLibraries_tiger();
        ReleaseMaps();
        // The fix-ups of the routine that failed belong to no routine.
        g_RuntimeCallFixups.clear();
        // The exception is caught by reference, so the bare throw passes on this same object with
        // the line number and text changed here.
        e.m_LineNumber = 0;
        e.m_LineText.assign(1, ' ');
        throw;
    }
    // The library being built is never among the imported ones.
    CLibrary_tiger* library = g_CurrentLibrary_tiger;
    // The pointer is null during the release, so the library being built cannot be reached through
    // it; the local copy restores it for the writing below.
    g_CurrentLibrary_tiger = nullptr;
    ReleaseImportedLibraries_tiger();
    g_CurrentLibrary_tiger = library;
    // The old library stays whole when the new one cannot be written.
    std::string why;
    const bool written = port::ReplaceFileFromStream(
        file, [&](std::FILE* out) { return library->ReadWrite(out, 1); }, &why);
    // A failed write is reported and returned as false, not thrown, so the releases below run in
    // both cases.
    if (!written) DiagnosticsOf(context).ReportCompileError(why, "", file, -1);
    ReleaseMaps();
    ReleaseImportedLibraries_tiger();
    return written;
}

// Without a current library there is nothing to do. The routines are optimised in place, and since
// both lists only point at the code lines, the dump afterwards shows the optimised text.
void OptimizeLibraryAssembly_tiger(const BuildContext& context, int /*processorCode*/, int level) {
    if (!g_CurrentLibrary_tiger) return;
    CLibrary_tiger& library = *g_CurrentLibrary_tiger;
    const std::vector<TigerLibraryRoutineCode> subs = Codes(library.procedures),
                                               functions = Codes(library.functions);
    for (const auto* list : {&subs, &functions})
        for (const TigerLibraryRoutineCode& routine : *list) {
            OptimizeLibraryRoutine_tiger(*routine.high, level);
            OptimizeLibraryRoutine_tiger(*routine.low, level);
        }
    if (context.extendedOutput) WriteLibraryRoutineDump_tiger("ORVEL.opt", functions, subs);
}
