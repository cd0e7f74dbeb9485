/*
 * Tracks which imported library routines a program needs, separately for high-priority and
 * low-priority code, and hands on copies of just those. The list of imported libraries owns the
 * routine objects, while the keyword maps only borrow them. Use is marked by name, then closed
 * over the call lists until no flag changes, and last turned into copies. A library must therefore
 * be adopted before its routines are marked, and the marking must be complete before the copies
 * are made, because that step clears the flags.
 */
#include "mibo/front/library_use.h"

#include "mibo/front/front_state.h"

#include "compile_error.h"

namespace {

// The function-local static is built on the first call, so a reader can be installed even while
// other files' statics are initialised.
LibraryReader_mibo& Reader() {
    static LibraryReader_mibo reader;
    return reader;
}

// True only when the flag rises from 0; a repeated mark gives false, which lets the propagation
// come to rest.
bool Mark(LibRoutineUse_mibo& use, int high) {
    int& flag = high ? use.usedInHigh : use.usedInLow;
    if (flag) return false;
    flag = 1;
    return true;
}

// Marks the calls of one entry; true as soon as one marking changed a flag.
bool MarkCalls(const LibRoutineUse_mibo& use) {
    if (use.usedInHigh)
        for (const std::string& name : use.highCalls)
            if (MarkLibraryRoutineUsed_mibo(name, 1)) return true;
    if (use.usedInLow)
        for (const std::string& name : use.lowCalls)
            if (MarkLibraryRoutineUsed_mibo(name, 0)) return true;
    return false;
}

} // namespace

void SetLibraryReader_mibo(LibraryReader_mibo reader) {
    Reader() = std::move(reader);
}

std::unique_ptr<CLibrary_mibo> ReadLibraryFile_mibo(const std::string& path) {
    // Calling an empty std::function would throw std::bad_function_call, which is not a compile
    // error.
    if (!Reader()) RaiseCompileError(43);
    return Reader()(path);
}

void AdoptImportedLibrary_mibo(std::unique_ptr<CLibrary_mibo> library) {
    // Taken before the move: the list takes over the pointer, but the object stays at its address,
    // so lib remains valid.
    CLibrary_mibo& lib = *library;
    g_ImportedLibraries_mibo.push_back(std::move(library));
    for (auto& f : lib.functions) {
        f->use.usedInHigh = f->use.usedInLow = 0;
        if (!g_FunctionMap_mibo.Lend(f->m_Keyword, f.get())) RaiseCompileError(70);
    }
    for (auto& p : lib.procedures) {
        p->use.usedInHigh = p->use.usedInLow = 0;
        if (!g_StatementMap_mibo.Lend(p->m_Keyword, p.get())) RaiseCompileError(70);
    }
}

int MarkLibraryRoutineUsed_mibo(const std::string& name, int high) {
    int changed = 0;
    for (const auto& library : g_ImportedLibraries_mibo) {
        for (const auto& f : library->functions)
            if (f->m_Keyword == name && Mark(f->use, high)) changed = 1;
        for (const auto& p : library->procedures)
            if (p->m_Keyword == name && Mark(p->use, high)) changed = 1;
    }
    return changed;
}

void PropagateLibraryRoutineUse_mibo() {
    // A scan restarts at the first library after the first change; call
    // lists are short and the flags only ever rise, so this ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto& library : g_ImportedLibraries_mibo) {
            for (const auto& f : library->functions)
                if (!changed && MarkCalls(f->use)) changed = true;
            for (const auto& p : library->procedures)
                if (!changed && MarkCalls(p->use)) changed = true;
            if (changed) break;
        }
    }
}

void CreateImportedLibraryObjects_mibo() {
    g_UsedLibFunctions_mibo.clear();
    g_UsedLibProcedures_mibo.clear();
    PropagateLibraryRoutineUse_mibo();
    for (const auto& library : g_ImportedLibraries_mibo) {
        for (const auto& f : library->functions)
            if (f->use.usedInHigh || f->use.usedInLow) {
                // The copy is made before the flags are cleared, so it still tells which variants
                // are needed.
                g_UsedLibFunctions_mibo.push_back(f->Copy());
                f->use.usedInHigh = f->use.usedInLow = 0;
            }
        for (const auto& p : library->procedures)
            if (p->use.usedInHigh || p->use.usedInLow) {
                g_UsedLibProcedures_mibo.push_back(p->Copy());
                p->use.usedInHigh = p->use.usedInLow = 0;
            }
    }
}
