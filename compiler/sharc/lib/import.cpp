/*
 * Brings SHARC library files into a build and hands their routines to the name tables, the linker
 * and the optimiser. Both ways of reading a file end with the same processor check. An import then
 * tests the names of the library against the tables before it registers the first one. The tables
 * and the optimiser's records hold plain pointers into the CLibrary, so the library object must
 * outlive them.
 */
#include "sharc/lib/import.h"

#include "build_settings.h"
#include "compile_error.h"
#include "port.h"
#include "preprocessor.h"
#include "sharc/front/front_state.h"
#include "sharc/image/library_link.h"
#include "sharc/lib/builder.h"
#include "sharc/lib/library.h"
#include "sharc/opt/optimizer.h"
#include "text_utils.h"

#include <memory>

namespace {

// Index 0 of the priority array is HIGH and 1 is LOW. localDataTotal takes values[1], the tree
// workspace words, not the routine's own words in values[0].
void LinkCode(const CLibRoutine_adsp& routine, LibraryRoutine_adsp& out) {
    out.name = routine.GetName();
    out.isFunction = routine.IsFunction();
    for (int p = 0; p < 2; ++p) {
        const CLibRoutineSet_adsp& set = p == 0 ? routine.high : routine.low;
        LibraryRoutineCode_adsp& code = out.priority[p];
        code.used = set.called;
        code.callees = set.calleeNames;
        code.code = set.machineCode;
        code.localDataTotal = set.values[1];
        code.callSiteNames = set.callTargets;
        code.callSiteOffsets.assign(set.callPositions.begin(), set.callPositions.end());
        for (const auto& fixup : set.runtimeCallFixups)
            code.runtimeCalls.emplace_back(fixup->m_Position, fixup->m_Routine);
    }
}

// The records point at the codeLines vectors instead of copying them, so a rewrite through them
// changes the library itself.
template <class List> void AppendRoutineCode(List& list, std::vector<OptLibraryRoutine_adsp>& out) {
    for (auto& routine : list)
        out.push_back({routine->GetName(), &routine->high.codeLines, &routine->low.codeLines});
}

// A renamed file of the other processor would link foreign code.
void CheckLibraryProcessor(const CLibrary& library, int processorCode) {
    // Letters are compared, not codes: a library made for 21065 passes in a 21062 build because
    // both give '9', while 21160 gives 'A'.
    if (LibraryLetter_adsp(library.processorCode) != LibraryLetter_adsp(processorCode))
        RaiseCompileError(100);
}

} // namespace

CLibrary* ReadLibraryForBuild_adsp(std::FILE* file, int processorCode) {
    auto library = std::make_unique<CLibrary>();
    library->Read(file);
    CheckLibraryProcessor(*library, processorCode);
    // The caller owns the library from here on.
    return library.release();
}

void ImportLibraryFile_adsp(const BuildContext& context, const std::string& name, int processorCode) {
    const std::string path = ResolveLibraryName(context.libraryDirectory, name);
    // A named pipe or a folder of that name is no library (and would block).
    std::unique_ptr<CLibrary> library =
        ReadLibraryAt<CLibrary>(TrimTrailingBlanks(path), MissingLibraryName::Resolved);
    CheckLibraryProcessor(*library, processorCode);
    CLibrary* taken = library.release();
    // The library goes into the imported list before the error is raised, so that
    // ReleaseImportedLibraries can still delete it.
    auto duplicate = [&] {
        g_ImportedLibraries.push_back(taken);
        RaiseCompileError(70);
    };
    // Functions are looked up among functions and procedures among statements. Both loops finish
    // before the first Lend, so a clash leaves no routine of this library registered.
    for (auto& fn : taken->functions)
        if (g_FunctionMap.Contains(fn->GetName())) duplicate();
    for (auto& proc : taken->procedures)
        if (g_StatementMap.Contains(proc->GetName())) duplicate();
    for (auto& fn : taken->functions)
        g_FunctionMap.Lend(fn->GetName(), fn.get());
    for (auto& proc : taken->procedures)
        g_StatementMap.Lend(proc->GetName(), proc.get());
    g_ImportedLibraries.push_back(taken);
}

void LinkRoutines_adsp(CLibrary* library, std::vector<LibraryRoutine_adsp>& out) {
    for (auto& fn : library->functions)
        LinkCode(*fn, out.emplace_back());
    for (auto& proc : library->procedures)
        LinkCode(*proc, out.emplace_back());
}

std::vector<OptLibraryRoutine_adsp> RoutineCode_adsp(CLibrary& library, bool functions) {
    std::vector<OptLibraryRoutine_adsp> routines;
    if (functions)
        AppendRoutineCode(library.functions, routines);
    else
        AppendRoutineCode(library.procedures, routines);
    return routines;
}
