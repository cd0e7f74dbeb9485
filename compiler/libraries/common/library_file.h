// The frame of a library file that every family shares: header, function
// records, procedure records, trailer. The routine records are the family's
// own (their ReadWrite).
#pragma once

#include "compile_error.h"
#include "file/lib_stream.h"
#include "port.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct LibraryFileRules {
    int32_t minimumVersion;
    int32_t minimumFormat;
    int32_t zeroProcessor;      // the code a stored 0 stands for
    size_t minimumRoutineBytes; // bounds the routine counts by the bytes left
};

// Reads into a fresh library (errors 71, 103); `adopt`(routine) runs for
// every function, then every procedure, after all are read.
template <class Library, class Adopt>
void ReadLibraryImage(Library& library, const std::vector<uint8_t>& bytes, const LibraryFileRules& rules,
                      Adopt adopt) {
    LibReader in(bytes);
    library.version = in.Int32();
    library.format = in.Int32();
    if (library.version < rules.minimumVersion || library.format < rules.minimumFormat) RaiseCompileError(71);
    library.processorCode = in.Int32();
    if (library.processorCode == 0) library.processorCode = rules.zeroProcessor;
    library.systemLibrary = in.Int32();
    // Builders write 0 or 1; the IDE colours a system library's names.
    CheckLibraryField(library.systemLibrary == 0 || library.systemLibrary == 1, "(library)",
                      "system-library word", library.systemLibrary);
    const auto readAll = [&](auto& list) {
        using Routine = typename std::decay_t<decltype(list)>::value_type::element_type;
        const int32_t n = in.Count(rules.minimumRoutineBytes);
        for (int32_t k = 0; k < n; ++k) {
            list.push_back(std::make_unique<Routine>());
            list.back()->ReadWrite(&in, nullptr, library.format);
        }
    };
    readAll(library.functions);
    readAll(library.procedures);
    for (auto& fn : library.functions)
        adopt(*fn);
    for (auto& proc : library.procedures)
        adopt(*proc);
    library.trailerText = in.Trailer();
    // A damaged count reads on in the wrong place: the frame then ends
    // before the file does.
    CheckLibraryField(in.Remaining() == 0, "(library)", "bytes after the last record",
                      static_cast<int64_t>(in.Remaining()));
}

template <class Library, class Adopt>
void ReadLibraryFile(Library& library, std::FILE* file, const LibraryFileRules& rules, Adopt adopt) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, bytes)) RaiseCompileError(103);
    ReadLibraryImage(library, bytes, rules, adopt);
}

// What error 43 names when a library file cannot be opened: the path as the
// caller gave it, or as the case-insensitive match resolved it.
enum class MissingLibraryName { Given, Resolved };

// The library file at `path` (its name matched regardless of case) read into
// a fresh object; 43 when it is no readable regular file (a named pipe would
// block the build), 71 and 103 from the reader. The file is closed on every road.
template <class Library>
std::unique_ptr<Library> ReadLibraryAt(const std::string& path,
                                       MissingLibraryName missing = MissingLibraryName::Given) {
    std::string opened = path;
    if (auto found = port::ResolvePathNoCase(path)) opened = found->string();
    std::FILE* file = port::OpenRegularFile(opened);
    if (!file) RaiseFileNotFound(missing == MissingLibraryName::Resolved ? opened : path);
    auto library = std::make_unique<Library>();
    try {
        library->Read(file);
    } catch (CCompilerexception& e) {
        std::fclose(file);
        NameDamagedFile(e, opened);
        throw;
    } catch (...) {
        std::fclose(file);
        throw;
    }
    std::fclose(file);
    return library;
}

template <class Library> void WriteLibraryImage(const Library& library, LibWriter& out) {
    out.Int32(library.version);
    out.Int32(library.format);
    out.Int32(library.processorCode);
    out.Int32(library.systemLibrary);
    out.Int32(static_cast<int32_t>(library.functions.size()));
    for (const auto& fn : library.functions)
        fn->ReadWrite(nullptr, &out, library.format);
    out.Int32(static_cast<int32_t>(library.procedures.size()));
    for (const auto& proc : library.procedures)
        proc->ReadWrite(nullptr, &out, library.format);
    out.Trailer(library.trailerText);
}

// The call lists of a routine record's two priorities, HIGH first, and the
// record's trailer.
template <class Set>
void LibCallListsAndTrailer(LibReader* in, LibWriter* out, Set& high, Set& low, std::string& trailer) {
    LibTextList(in, out, high.calleeNames);
    LibTextList(in, out, low.calleeNames);
    LibWordList(in, out, high.callPositions);
    LibWordList(in, out, low.callPositions);
    LibTextList(in, out, high.callTargets);
    LibTextList(in, out, low.callTargets);
    LibFixupList(in, out, high.runtimeCallFixups);
    LibFixupList(in, out, low.runtimeCallFixups);
    LibTrailer(in, out, trailer);
}

// The word positions a priority set of a routine names in its code (its
// call sites and run-time calls) lie inside its `words` instructions.
template <class Set>
void CheckCallPositions(const Set& set, int64_t words, const std::string& routine,
                        const std::string& priority) {
    for (int32_t position : set.callPositions)
        CheckLibraryCount(position, words - 1, routine, (priority + " call position").c_str());
    for (const auto& fixup : set.runtimeCallFixups)
        CheckLibraryCount(fixup->m_Position, words - 1, routine,
                          (priority + " run-time call position").c_str());
}

// The names of the routines, functions first.
template <class Library> void AppendRoutineNames(const Library& library, std::vector<std::string>& names) {
    for (const auto& fn : library.functions)
        names.push_back(fn->GetName());
    for (const auto& proc : library.procedures)
        names.push_back(proc->GetName());
}

// A family's library object with its file; `Derived` gives Adopt(routine),
// which ties each routine read to the library.
template <class Derived, class Function, class Procedure> class LibraryFile {
public:
    // Reads a whole library into this fresh object (errors 71, 103); the
    // caller closes the file.
    void Read(std::FILE* file) { ReadLibraryFile(*this, file, m_Rules, Adopter()); }
    void Read(const std::vector<uint8_t>& bytes) { ReadLibraryImage(*this, bytes, m_Rules, Adopter()); }
    // The file image of the library.
    std::vector<uint8_t> Serialize() const {
        LibWriter out;
        WriteLibraryImage(*this, out);
        return out.Bytes();
    }
    // Writes the library; false when the file did not take every byte.
    bool Write(std::FILE* file) const {
        LibWriter out;
        WriteLibraryImage(*this, out);
        return out.WriteTo(file);
    }
    // flag 1 writes, 0 reads; false only for a failed write.
    bool ReadWrite(std::FILE* file, int writeFlag) {
        if (writeFlag) return Write(file);
        Read(file);
        return true;
    }
    void GetRoutineNames(std::vector<std::string>& names) const { AppendRoutineNames(*this, names); }
    int IsSystemLibrary() const { return systemLibrary; }

    int32_t version;
    int32_t format;
    int32_t processorCode;
    int32_t systemLibrary = 0;
    std::string trailerText;
    std::vector<std::unique_ptr<Function>> functions;
    std::vector<std::unique_ptr<Procedure>> procedures;

protected:
    LibraryFile(int32_t version_, int32_t format_, int32_t processorCode_, const LibraryFileRules& rules)
        : version(version_), format(format_), processorCode(processorCode_), m_Rules(rules) {}

private:
    auto Adopter() {
        return [this](auto& routine) { static_cast<Derived*>(this)->Adopt(routine); };
    }
    LibraryFileRules m_Rules;
};
