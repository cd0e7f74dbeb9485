/*
 * Reads and writes a whole library: four header words, the functions, the procedures and a trailer
 * text. Each record runs one field list for both directions, so reordering its calls changes the
 * file format. Reading goes through a byte buffer and fills the records before it ties the
 * routines to their library. Writing builds all the bytes in memory before a file is touched.
 * ReleaseImportedLibraries ends the life of the libraries held in the two globals
 * g_ImportedLibraries and g_CurrentLibrary.
 */
#include "library.h"

#include "compile_error.h"
#include "file/lib_stream.h"
#include "front/front_state.h"
#include "opt/opt_state.h"

#include <algorithm>

namespace {

// One int32 field, read or written.
void Field(LibReader* in, LibWriter* out, int32_t& value) {
    // Reads when in is set and otherwise writes through out, so one of the two must be given. The
    // other helpers choose their direction the same way.
    if (in)
        value = in->Int32();
    else
        out->Int32(value);
}

void Text(LibReader* in, LibWriter* out, std::string& text) {
    if (in)
        text = in->String();
    else
        out->String(text);
}

void TextList(LibReader* in, LibWriter* out, std::vector<std::string>& list) {
    if (!in) {
        out->Int32(static_cast<int32_t>(list.size()));
        for (const std::string& text : list)
            out->String(text);
        return;
    }
    list.clear();
    const int32_t n = in->Count(4);
    list.reserve(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
        list.push_back(in->String());
}

// One byte per element with no padding: a list of 3 takes 4 + 3 = 7 bytes, and the words after it
// may start at an odd offset. The reader puts words together from single bytes, so this does no
// harm.
void ByteList(LibReader* in, LibWriter* out, std::vector<uint8_t>& list) {
    if (!in) {
        out->Int32(static_cast<int32_t>(list.size()));
        for (uint8_t b : list)
            out->Byte(b);
        return;
    }
    list.clear();
    const int32_t n = in->Count(1);
    list.reserve(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
        list.push_back(in->Byte());
}

void WordList(LibReader* in, LibWriter* out, std::vector<int32_t>& list) {
    if (!in) {
        out->Int32(static_cast<int32_t>(list.size()));
        for (int32_t v : list)
            out->Int32(v);
        return;
    }
    list.clear();
    const int32_t n = in->Count(4);
    list.reserve(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
        list.push_back(in->Int32());
}

void FixupList(LibReader* in, LibWriter* out, std::vector<std::unique_ptr<CCallauswerten>>& list) {
    if (!in) {
        out->Int32(static_cast<int32_t>(list.size()));
        for (const auto& record : list) {
            out->Int32(record->m_Position);
            out->Int32(record->m_Routine);
        }
        return;
    }
    list.clear();
    const int32_t n = in->Count(8);
    list.reserve(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        // Read into locals because C++ does not fix the order in which call arguments are
        // evaluated; two Int32 calls inside make_unique could swap the position and the routine.
        const int32_t position = in->Int32();
        const int32_t routine = in->Int32();
        list.push_back(std::make_unique<CCallauswerten>(position, routine));
    }
}

void Trailer(LibReader* in, LibWriter* out, std::string& text) {
    if (in)
        text = in->Trailer();
    else
        out->String(text);
}

// Smallest parameter record: six words and two empty counted strings.
constexpr size_t kMinimumParameterBytes = 6 * 4 + 2 * 4;
// Smallest routine record: ten words, a name, a count, twelve list counts, a trailer.
constexpr size_t kMinimumRoutineBytes = 10 * 4 + 4 + 4 + 12 * 4 + 4;

} // namespace

CLibParameter::CLibParameter(std::string name_, int position_, int dataType_, int byValue_, int isArray_,
                             int memoryClassGiven_, int memoryClass_)
    : dataType(dataType_), byValue(byValue_), isArray(isArray_), memoryClassGiven(memoryClassGiven_),
      memoryClass(memoryClass_), position(position_), name(std::move(name_)) {}

void CLibParameter::ReadWrite(LibReader* in, LibWriter* out, int format) {
    Field(in, out, position);
    Field(in, out, reservedWord);
    Field(in, out, dataType);
    Field(in, out, inRegister);
    Field(in, out, byValue);
    Field(in, out, isArray);
    Text(in, out, registerName);
    Text(in, out, name);
    // Format 10 has no memory-class words. They are set to 0 on reading so that the record holds
    // defined values; on writing in format 10 they are left out.
    if (format > 10) {
        Field(in, out, memoryClassGiven);
        Field(in, out, memoryClass);
    } else if (in) {
        memoryClassGiven = memoryClass = 0;
    }
}

// These are the ten leading words that kMinimumRoutineBytes counts. The values for high and low
// alternate, high first, and a new field here would need that constant changed too.
void CLibRoutine_adsp::ReadWriteHead(LibReader* in, LibWriter* out) {
    Field(in, out, inlineFlag);
    Field(in, out, high.ownWorkspaceWords());
    Field(in, out, low.ownWorkspaceWords());
    Field(in, out, high.treeWorkspaceWords());
    Field(in, out, low.treeWorkspaceWords());
    Field(in, out, high.callDepth);
    Field(in, out, low.callDepth);
    Field(in, out, returnsByRts);
    Field(in, out, high.reservedFlag);
    Field(in, out, low.reservedFlag);
}

// The name is a reference to the caller's own member, so reading stores straight into it.
// CLibFunction puts two more fields between the head and this part, which is why the record is cut
// in two.
void CLibRoutine_adsp::ReadWriteTail(LibReader* in, LibWriter* out, std::string& name, int format) {
    Text(in, out, name);
    if (in) {
        parameters.clear();
        // The minimum is 6 * 4 + 2 * 4 = 32 bytes, the format 10 size with both texts at count 0.
        // Later formats need 8 more, so the limit holds for them too.
        const int32_t n = in->Count(kMinimumParameterBytes);
        for (int32_t k = 0; k < n; ++k) {
            auto parameter = std::make_unique<CLibParameter>();
            parameter->ReadWrite(in, nullptr, format);
            parameters.push_back(std::move(parameter));
        }
    } else {
        out->Int32(static_cast<int32_t>(parameters.size()));
        for (const auto& parameter : parameters)
            parameter->ReadWrite(nullptr, out, format);
    }
    // Twelve lists follow, again high before low, matching the twelve counts in
    // kMinimumRoutineBytes.
    TextList(in, out, high.usedRegisters());
    TextList(in, out, low.usedRegisters());
    ByteList(in, out, high.machineCode);
    ByteList(in, out, low.machineCode);
    TextList(in, out, high.calleeNames);
    TextList(in, out, low.calleeNames);
    WordList(in, out, high.callPositions);
    WordList(in, out, low.callPositions);
    TextList(in, out, high.callTargets);
    TextList(in, out, low.callTargets);
    FixupList(in, out, high.runtimeCallFixups);
    FixupList(in, out, low.runtimeCallFixups);
    Trailer(in, out, trailerText);
    // called is not stored in the file, so a routine that was just read starts with both marks at
    // 0.
    if (in) high.called = low.called = 0;
}

CLibProcedure::CLibProcedure(const std::string& name, int inlineFlag_, int processorCode)
    : Ctocken_adsp(processorCode, name, 0) {
    inlineFlag = inlineFlag_;
}

void CLibProcedure::ReadWrite(LibReader* in, LibWriter* out, int format) {
    ReadWriteHead(in, out);
    ReadWriteTail(in, out, m_Keyword, format);
}

CLibFunction::CLibFunction(const std::string& name, int inlineFlag_, int resultType, int processorCode)
    : Cftocken_adsp(name, 0, processorCode, resultType) {
    inlineFlag = inlineFlag_;
}

void CLibFunction::ReadWrite(LibReader* in, LibWriter* out, int format) {
    ReadWriteHead(in, out);
    // Field binds to an int32_t, so the result type passes through a local. On writing, the same
    // value is simply assigned back.
    int32_t type = m_ResultType;
    Field(in, out, type);
    m_ResultType = type;
    Text(in, out, resultRegister);
    ReadWriteTail(in, out, m_Keyword, format);
}

// Routines are appended to the lists, so the object must hold none before the call. An error can
// leave it partly filled.
void CLibrary::Read(const std::vector<uint8_t>& bytes) {
    LibReader in(bytes);
    version = in.Int32();
    format = in.Int32();
    // Checked before the rest is read, because format decides how long each parameter record is.
    // Higher version and format numbers are accepted.
    if (version < kLibraryVersion || format < 10) RaiseCompileError(71);
    processorCode = in.Int32();
    // A file may carry 0 as its processor code; it then counts as 21062, and that value is what a
    // later write stores.
    if (processorCode == 0) processorCode = 21062;
    systemLibrary = in.Int32();
    // A routine record takes at least 40 + 4 + 4 + 48 + 4 = 100 bytes, so with 250 bytes left a
    // count above 2 is error 103.
    const int32_t f = in.Count(kMinimumRoutineBytes);
    for (int32_t k = 0; k < f; ++k) {
        functions.push_back(std::make_unique<CLibFunction>());
        functions.back()->ReadWrite(&in, nullptr, format);
    }
    const int32_t p = in.Count(kMinimumRoutineBytes);
    for (int32_t k = 0; k < p; ++k) {
        procedures.push_back(std::make_unique<CLibProcedure>());
        procedures.back()->ReadWrite(&in, nullptr, format);
    }
    for (auto& fn : functions) {
        // The routine keeps a plain pointer to this object, so the library must stay at its
        // address for as long as its routines are used.
        fn->library = this;
        fn->SetProcessorCode(processorCode);
    }
    for (auto& proc : procedures) {
        proc->library = this;
        proc->SetProcessorCode(processorCode);
    }
    trailerText = in.Trailer();
}

void CLibrary::Read(std::FILE* file) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, bytes)) RaiseCompileError(103);
    Read(bytes);
}

// Mirrors Read(bytes) field by field; a change to one has to be made in the other.
void CLibrary::WriteInto(LibWriter& out) const {
    out.Int32(version);
    out.Int32(format);
    out.Int32(processorCode);
    out.Int32(systemLibrary);
    out.Int32(static_cast<int32_t>(functions.size()));
    for (const auto& fn : functions)
        fn->ReadWrite(nullptr, &out, format);
    out.Int32(static_cast<int32_t>(procedures.size()));
    for (const auto& proc : procedures)
        proc->ReadWrite(nullptr, &out, format);
    out.String(trailerText);
}

std::vector<uint8_t> CLibrary::Serialize() const {
    LibWriter out;
    WriteInto(out);
    return out.Bytes();
}

// A text that is too long throws while the bytes are still being collected, so the file has not
// been written to by then. A failed write is reported as false instead.
bool CLibrary::Write(std::FILE* file) const {
    LibWriter out;
    WriteInto(out);
    return out.WriteTo(file);
}

// The two directions fail differently: writing returns false when the file does not take the
// bytes, while reading throws and otherwise returns true.
bool CLibrary::ReadWrite(std::FILE* file, int writeFlag) {
    if (writeFlag) return Write(file);
    Read(file);
    return true;
}

// Appends to names without clearing it, functions before procedures, in the order of the lists.
void CLibrary::GetRoutineNames(std::vector<std::string>& names) const {
    for (const auto& fn : functions)
        names.push_back(fn->GetName());
    for (const auto& proc : procedures)
        names.push_back(proc->GetName());
}

char LibraryLetter_adsp(int processorCode) {
    if (processorCode == 21062 || processorCode == 21065) return '9';
    if (processorCode == 21160) return 'A';
    // Codes other than the three above give 0, which is not a usable letter, so the caller has to
    // test for it.
    return 0;
}

void ReleaseImportedLibraries() {
    std::vector<CLibrary*> libraries;
    // The global list is emptied first, so it holds no dangling pointer while the libraries are
    // being deleted.
    libraries.swap(g_ImportedLibraries);
    std::sort(libraries.begin(), libraries.end());
    // The same library can stand in the list more than once. unique removes only neighbours, hence
    // the sort; without both steps it would be deleted twice.
    libraries.erase(std::unique(libraries.begin(), libraries.end()), libraries.end());
    // The current library may also be in the list. It is skipped here and deleted once below,
    // after its global is set to null; if there is none, deleting null does nothing.
    for (CLibrary* library : libraries)
        if (library != g_CurrentLibrary) delete library;
    CLibrary* current = g_CurrentLibrary;
    g_CurrentLibrary = nullptr;
    delete current;
}
