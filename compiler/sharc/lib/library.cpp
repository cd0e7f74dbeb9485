/*
 * Reads, writes and validates the routine records of SHARC libraries. The same functions serve
 * both directions: with a null reader they write, otherwise they read, so the order of the calls
 * is the file format. A routine goes through its head, for a function its result fields, and then
 * its tail. After reading, counts, flags and registers are checked against what the call generator
 * relies on, and the use marks are reset.
 */
#include "sharc/lib/library.h"

#include "common/imported_libraries.h"
#include "common/library_file.h"
#include "compile_error.h"
#include "file/lib_stream.h"
#include "sharc/front/front_state.h"
#include "sharc/opt/opt_state.h"

#include <algorithm>
#include <string_view>

namespace {

// A 32-bit count followed by the bytes. An empty list is just a count of 0.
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

// A register a routine's code may use, as the builder lists them: R, I, M,
// L and B 0 to 15 and the MR parts.
bool IsListedRegister(const std::string& r) {
    // Names with F other than the MR parts are refused, so a list holds R4 but not F4.
    if (r == "MR0F" || r == "MR1F" || r == "MR2F") return true;
    if (r.size() < 2 || r.size() > 3 || std::string_view("RIMLB").find(r[0]) == std::string_view::npos)
        return false;
    // Three characters are accepted just for 10 to 15: I15 passes, I16 fails on its last digit,
    // and R05 fails because the second character must be '1'.
    if (r[1] < '0' || r[1] > '9' || (r.size() == 3 && (r[1] != '1' || r[2] < '0' || r[2] > '5')))
        return false;
    return true;
}

// Smallest parameter record: six words and two empty counted strings.
constexpr size_t kMinimumParameterBytes = 6 * 4 + 2 * 4;
// Smallest routine record: ten words, a name, a count, twelve list counts, a trailer.
constexpr size_t kMinimumRoutineBytes = 10 * 4 + 4 + 4 + 12 * 4 + 4;

// The smallest routine record comes to 40 + 4 + 4 + 48 + 4 = 100 bytes.
LibraryFileRules Rules() {
    return {kLibraryVersion, 10, 21062, kMinimumRoutineBytes};
}

} // namespace

// These are the ten words counted in kMinimumRoutineBytes. Moving or adding a field changes the
// format and needs that constant, and the files already written, to be considered.
void CLibRoutine_adsp::ReadWriteHead(LibReader* in, LibWriter* out) {
    LibField(in, out, inlineFlag);
    LibField(in, out, high.ownWorkspaceWords());
    LibField(in, out, low.ownWorkspaceWords());
    LibField(in, out, high.treeWorkspaceWords());
    LibField(in, out, low.treeWorkspaceWords());
    LibField(in, out, high.callDepth);
    LibField(in, out, low.callDepth);
    LibField(in, out, returnsByRts);
    LibField(in, out, high.reservedFlag);
    LibField(in, out, low.reservedFlag);
}

void CLibRoutine_adsp::ReadWriteTail(LibReader* in, LibWriter* out, std::string& name, int format) {
    LibName(in, out, name);
    LibRecordList(in, out, parameters, kMinimumParameterBytes, format);
    LibTextList(in, out, high.usedRegisters());
    LibTextList(in, out, low.usedRegisters());
    ByteList(in, out, high.machineCode);
    ByteList(in, out, low.machineCode);
    LibCallListsAndTrailer(in, out, high, low, trailerText);
    // Everything below is for a record just read; a written one is left as it is.
    if (!in) return;
    // The use marks are not stored, so a routine counts as unused until a call compiled in this
    // build marks it.
    high.called = low.called = 0;
    CheckCounts(name);
    CheckFields(name);
}

void CLibRoutine_adsp::CheckFields(const std::string& name) const {
    CheckRoutineNameAndInlineFlag(name, inlineFlag);
    CheckLibraryField(returnsByRts == 0 || returnsByRts == 1, name, "RTS flag", returnsByRts);
    // The check reports a number, so a bad register is identified by priority, position and name
    // length.
    for (const CLibRoutineSet_adsp* set : {&high, &low})
        for (size_t i = 0; i < set->registers.size(); ++i)
            CheckLibraryField(IsListedRegister(set->registers[i]), name,
                              std::string(set == &high ? "HIGH" : "LOW") + " used register " +
                                  std::to_string(i + 1) + " of length",
                              static_cast<int64_t>(set->registers[i].size()));
    // The registers Make Lib File hands the first parameters: R14 down (F
    // for FLOAT) to the fifth BYVAL one, I7 and I6 to the first two BYREF.
    int byValue = 0, byReference = 0;
    for (size_t i = 0; i < parameters.size(); ++i) {
        const CLibParameter& p = *parameters[i];
        const std::string of = " of parameter " + std::to_string(i + 1);
        p.CheckCommonFields(i, name);
        const bool known = p.dataType == 2 || p.dataType == 3 || p.dataType == 4 || p.dataType == 5 ||
                           p.dataType == 6 || p.dataType == 10;
        // All six types may be passed BYREF, but DOUBLE and STRING are refused as BYVAL.
        CheckLibraryField(known && !(p.byValue && (p.dataType == 6 || p.dataType == 10)), name, "type" + of,
                          p.dataType);
        // Counted before the register is derived, and separately for both kinds. The parameters
        // BYVAL FLOAT, BYREF, BYVAL LONG therefore expect F14 (15 - 1), I7 (8 - 1) and R13 (15 -
        // 2). A sixth BYVAL or third BYREF parameter expects no register and travels in the
        // argument block.
        ++(p.byValue ? byValue : byReference);
        std::string reg;
        if (p.byValue && byValue < 6)
            reg = (p.dataType == 5 ? "F" : "R") + std::to_string(15 - byValue);
        else if (!p.byValue && byReference < 3)
            reg = "I" + std::to_string(8 - byReference);
        // The call generator loads whatever register the record names, so flag and name must both
        // agree with the derived one.
        CheckLibraryField(p.inRegister == (reg.empty() ? 0 : 1), name, "register flag" + of, p.inRegister);
        CheckLibraryField(p.registerName == reg, name, "register" + of + " length",
                          static_cast<int64_t>(p.registerName.size()));
    }
}

// Values are bounded before later code uses them as sizes. Code of 62 bytes leaves 62 % 6 = 2 and
// is refused; 60 bytes are 10 instructions, and call positions are checked against that 10, not
// against the byte count.
void CLibRoutine_adsp::CheckCounts(const std::string& name) const {
    for (const CLibRoutineSet_adsp* set : {&high, &low}) {
        const std::string priority = set == &high ? "HIGH" : "LOW";
        const std::pair<int32_t, const char*> counts[] = {{set->values[0], " own workspace words"},
                                                          {set->values[1], " tree workspace words"},
                                                          {set->callDepth, " call depth"}};
        for (const auto& [value, what] : counts)
            CheckLibraryCount(value, kMaxLibraryWords, name, (priority + what).c_str());
        // Six bytes an instruction.
        CheckLibraryCount(static_cast<int64_t>(set->machineCode.size() % 6), 0, name,
                          (priority + " code bytes after the last whole instruction").c_str());
        CheckCallPositions(*set, static_cast<int64_t>(set->machineCode.size() / 6), name, priority);
    }
}

CLibProcedure::CLibProcedure(const std::string& name, int inlineFlag_, int processorCode)
    : Ctocken_adsp(processorCode, name, 0) {
    // The flag belongs to the second base class, so it cannot be set in the initialiser list.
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

// The result type and register stand between head and tail, which is the one difference from a
// procedure's record.
void CLibFunction::ReadWrite(LibReader* in, LibWriter* out, int format) {
    ReadWriteHead(in, out);
    // Passing through a 32-bit local fixes the stored width; when writing, the value simply
    // returns to the member.
    int32_t type = m_ResultType;
    LibField(in, out, type);
    m_ResultType = type;
    LibText(in, out, resultRegister);
    ReadWriteTail(in, out, m_Keyword, format);
    // The result checks wait until here because their messages need the name, which the tail has
    // just read.
    if (!in) return;
    // SHORT 2, INTEGER 3, LONG 4, FLOAT 5, returned in F15 or R15.
    CheckLibraryField(type >= 2 && type <= 5, m_Keyword, "result type", type);
    CheckLibraryField(resultRegister == (type == 5 ? "F15" : "R15"), m_Keyword, "result register length",
                      static_cast<int64_t>(resultRegister.size()));
}

CLibrary::CLibrary() : LibraryFile(kLibraryVersion, kLibraryFormat, 21062, Rules()) {}

// Gives the routine a back pointer that does not own the library, and the processor code by which
// its calls are later generated.
void CLibrary::Adopt(CLibRoutine_adsp& routine) {
    routine.library = this;
    routine.SetProcessorCode(processorCode);
}

char LibraryLetter_adsp(int processorCode) {
    if (processorCode == 21062 || processorCode == 21065) return '9';
    if (processorCode == 21160) return 'A';
    return 0;
}

// Name tables filled by an import point into these libraries, so their entries must not be used
// afterwards.
void ReleaseImportedLibraries() {
    ReleaseImportedLibraryList(g_ImportedLibraries, g_CurrentLibrary);
}
