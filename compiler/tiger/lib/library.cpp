#include "tiger/lib/library.h"

#include "build_settings.h"
#include "common/imported_libraries.h"
#include "common/library_file.h"
#include "compile_error.h"
#include "file/lib_stream.h"
#include "port.h"
#include "preprocessor.h"
#include "tiger/back/jumps.h"
#include "tiger/front/front_state.h"

#include <cctype>

namespace {

// Smallest parameter record: eight words and two empty counted strings.
constexpr size_t kMinimumParameterBytes = 8 * 4 + 2 * 4;
// Smallest routine record: twenty words, a name, fourteen list counts, a trailer.
constexpr size_t kMinimumRoutineBytes = 20 * 4 + 4 + 14 * 4 + 4;

LibraryFileRules Rules() {
    return {kLibraryVersion_tiger, kLibraryFormat_tiger, kLibraryProcessor_tiger, kMinimumRoutineBytes};
}

} // namespace

const char* SectionWord_tiger(int section) {
    static const char* const words[] = {"", "LOWINIT", "INIT", "EVENT", "FINISH"};
    return section >= 0 && section <= 4 ? words[section] : "";
}

std::string CLibObject_tiger::GetCallLabel(int section, int isHigh) const {
    return std::string(IsFunction() ? "@CALL@LIB@" : "@CALL@LIBPROC@") + GetName() +
           (isHigh ? "HIGH_" : "LOW_") + SectionWord_tiger(section);
}

void CLibObject_tiger::CopyForSection(const CLibObject_tiger& other) {
    inlineFlag = other.inlineFlag;
    reservedWords = other.reservedWords;
    for (bool h : {true, false}) {
        const CLibRoutineSet_tiger& from = other.Set(h);
        CLibRoutineSet_tiger& to = Set(h);
        to.calledInSection = from.calledInSection;
        to.treeStack1Words = from.treeStack1Words;
        to.treeStack2Words = from.treeStack2Words;
        to.machineCode = from.machineCode;
        to.callPositions = from.callPositions;
        to.callTargets = from.callTargets;
        // Each record goes to the head of the copy's list.
        to.runtimeCallFixups.reserve(from.runtimeCallFixups.size());
        for (auto it = from.runtimeCallFixups.rbegin(); it != from.runtimeCallFixups.rend(); ++it)
            to.runtimeCallFixups.push_back(
                std::make_unique<CCallauswerten_tiger>((*it)->m_Position, (*it)->m_Routine));
    }
}

void CLibObject_tiger::ReadWriteHead(LibReader* in, LibWriter* out) {
    LibField(in, out, inlineFlag);
    for (int32_t& w : reservedWords)
        LibField(in, out, w);
    LibField(in, out, high.ownStack1Words);
    LibField(in, out, high.ownStack2Words);
    LibField(in, out, low.ownStack1Words);
    LibField(in, out, low.ownStack2Words);
    LibField(in, out, high.treeStack1Words);
    LibField(in, out, high.treeStack2Words);
    LibField(in, out, low.treeStack1Words);
    LibField(in, out, low.treeStack2Words);
    LibField(in, out, high.callDepth);
    LibField(in, out, low.callDepth);
    for (int32_t& f : reservedFlags)
        LibField(in, out, f);
}

void CLibObject_tiger::ReadWriteTail(LibReader* in, LibWriter* out, std::string& name, int format) {
    LibName(in, out, name);
    LibRecordList(in, out, high.parameters, kMinimumParameterBytes, format);
    LibRecordList(in, out, low.parameters, kMinimumParameterBytes, format);
    LibTextList(in, out, high.usedRegisters);
    LibTextList(in, out, low.usedRegisters);
    LibWordList(in, out, high.machineCode);
    LibWordList(in, out, low.machineCode);
    LibCallListsAndTrailer(in, out, high, low, trailerText);
    if (!in) return;
    high.calledInSection = low.calledInSection = {};
    // Earlier builds named a BYVAL INT64 pair "X29:28", which no call can assemble.
    for (const CLibRoutineSet_tiger* set : {&high, &low})
        for (const auto& p : set->parameters)
            if (p->registerName.size() > 1 && p->registerName[0] == 'X' &&
                std::isdigit(static_cast<unsigned char>(p->registerName[1])))
                p->registerName.insert(1, "R");
    // What a read record counts fits the chip and its own code (error 103).
    for (const CLibRoutineSet_tiger* set : {&high, &low}) {
        const std::string priority = set == &high ? "HIGH" : "LOW";
        const std::pair<int32_t, const char*> counts[] = {{set->ownStack1Words, " own stack 1 words"},
                                                          {set->ownStack2Words, " own stack 2 words"},
                                                          {set->treeStack1Words, " tree stack 1 words"},
                                                          {set->treeStack2Words, " tree stack 2 words"},
                                                          {set->callDepth, " call depth"}};
        for (const auto& [value, what] : counts)
            CheckLibraryCount(value, kMaxLibraryWords, name, (priority + what).c_str());
        CheckCallPositions(*set, static_cast<int64_t>(set->machineCode.size()), name, priority);
    }
}

CLibProcedure_tiger::CLibProcedure_tiger(const std::string& name, int inlineFlag_, int processorCode)
    : Ctocken_tiger(name, processorCode, 0) {
    inlineFlag = inlineFlag_;
}

CLibProcedure_tiger::CLibProcedure_tiger(const CLibProcedure_tiger& other)
    : Ctocken_tiger(other.m_Keyword, other.m_ProcessorCode, 0), CLibObject_tiger() {
    CopyForSection(other);
}

void CLibProcedure_tiger::ReadWrite(LibReader* in, LibWriter* out, int format) {
    ReadWriteHead(in, out);
    ReadWriteTail(in, out, m_Keyword, format);
}

// The two words in front of the keyword are 1 in every library function.
CLibFunction_tiger::CLibFunction_tiger() : Cftocken_tiger("", kLibraryProcessor_tiger, 0, {}, 3) {
    m_LibraryFlag = m_VolatileFlag = 1;
}

CLibFunction_tiger::CLibFunction_tiger(const std::string& name, int inlineFlag_, int resultType,
                                       int processorCode)
    : Cftocken_tiger(name, processorCode, 0, {}, resultType) {
    m_LibraryFlag = m_VolatileFlag = 1;
    inlineFlag = inlineFlag_;
}

CLibFunction_tiger::CLibFunction_tiger(const CLibFunction_tiger& other)
    : Cftocken_tiger(other.m_Keyword, other.m_ProcessorCode, 0, {}, 3), CLibObject_tiger() {
    m_LibraryFlag = m_VolatileFlag = 1;
    CopyForSection(other);
}

void CLibFunction_tiger::ReadWrite(LibReader* in, LibWriter* out, int format) {
    ReadWriteHead(in, out);
    int32_t type = m_ResultType;
    LibField(in, out, type);
    m_ResultType = type;
    LibText(in, out, low.resultRegister);
    LibText(in, out, high.resultRegister);
    ReadWriteTail(in, out, m_Keyword, format);
}

CLibrary_tiger::CLibrary_tiger()
    : LibraryFile(kLibraryVersion_tiger, kLibraryFormat_tiger, kLibraryProcessor_tiger, Rules()) {}

std::vector<CLibrary_tiger*>& ImportedLibraries_tiger() {
    static std::vector<CLibrary_tiger*> libraries;
    return libraries;
}

CLibrary_tiger*& CurrentLibrary_tiger() {
    static CLibrary_tiger* library = nullptr;
    return library;
}

void ReleaseImportedLibraries_tiger() {
    ReleaseImportedLibraryList(g_ImportedLibraries_tiger, g_CurrentLibrary_tiger);
}

std::string ResolveLibraryPath_tiger(const std::string& name) {
    return ResolveLibraryName(g_FrontState_tiger.libraryDirectory, name);
}

namespace {

// The register Make Lib File hands a parameter of its pass: the first five
// BYVAL ones LONG in YR28 down (YR27 down behind a pair result), FLOAT and
// INT64 in the pairs from XR29:28 down, the first five BYREF ones in K15
// down; LOW the same from YR14, XR15:14 and K27. Empty for a slot.
struct ParameterRegisters {
    ParameterRegisters(bool high, bool pairResult)
        : y(high ? (pairResult ? 28 : 29) : (pairResult ? 14 : 15)), x(high ? 30 : 16), k(high ? 16 : 28) {}
    std::string Next(const CLibParameter_tiger& p) {
        if (++(p.byValue ? byValue : byReference) >= 6) return {};
        if (!p.byValue) return "K" + std::to_string(--k);
        if (p.dataType == 3) return "YR" + std::to_string(--y);
        const int hi = --x, lo = --x;
        return (p.dataType == 7 ? "FXR" : "XR") + std::to_string(hi) + ":" + std::to_string(lo);
    }
    int y, x, k, byValue = 0, byReference = 0;
};

// A register the builder's allocator lists as used: XR and YR, J and K
// singles inside its pass's windows (LOW: XR/YR 0-15, J/K 16-30).
bool IsListedRegister(const std::string& r, bool high) {
    const size_t digits = r.find_first_of("0123456789");
    if (digits == std::string::npos || digits == 0 || r.size() - digits > 2 ||
        r.find_first_not_of("0123456789", digits) != std::string::npos ||
        (r[digits] == '0' && r.size() - digits > 1))
        return false;
    const std::string file = r.substr(0, digits);
    const int n = std::stoi(r.substr(digits));
    if (file == "XR" || file == "YR") return high ? n <= 31 : n <= 15;
    if (file == "J" || file == "K") return high ? n <= 30 : n >= 16 && n <= 30;
    return false;
}

// The fields the calls of a routine are compiled from, as Make Lib File
// writes them: a name, both variants' parameters alike, each of a header's
// type, in the register of its place or in a slot; the used registers of
// each pass.
void CheckRoutineFields(const CLibObject_tiger& routine, const std::string& name, bool pairResult) {
    CheckRoutineNameAndInlineFlag(name, routine.inlineFlag);
    const auto& high = routine.high.parameters;
    const auto& low = routine.low.parameters;
    CheckLibraryField(high.size() == low.size(), name, "LOW parameter count",
                      static_cast<int64_t>(low.size()));
    ParameterRegisters highRegisters(true, pairResult), lowRegisters(false, pairResult);
    for (size_t i = 0; i < high.size(); ++i) {
        const std::string of = " of parameter " + std::to_string(i + 1);
        for (const CLibParameter_tiger* p : {high[i].get(), low[i].get()}) {
            const std::string variant = p == high[i].get() ? "HIGH " : "LOW ";
            p->CheckCommonFields(i, name);
            const bool known = p->dataType == 3 || p->dataType == 7 || p->dataType == 8 || p->dataType == 10;
            CheckLibraryField(known && !(p->byValue && p->dataType == 10), name, "type" + of, p->dataType);
            const std::string reg = (p == high[i].get() ? highRegisters : lowRegisters).Next(*p);
            CheckLibraryField(p->inRegister == (reg.empty() ? 0 : 1), name, "register flag" + of,
                              p->inRegister);
            CheckLibraryField(p->registerName == reg, name, variant + "register" + of + " length",
                              static_cast<int64_t>(p->registerName.size()));
        }
        const CLibParameter_tiger& p = *high[i];
        const CLibParameter_tiger& q = *low[i];
        const bool same = q.name == p.name && q.dataType == p.dataType && q.byValue == p.byValue &&
                          q.isArray == p.isArray && q.memoryClassGiven == p.memoryClassGiven &&
                          q.memoryClass == p.memoryClass && q.inRegister == p.inRegister;
        CheckLibraryField(same, name, "LOW record" + of, q.dataType);
    }
    for (bool isHigh : {true, false}) {
        const CLibRoutineSet_tiger& set = routine.Set(isHigh);
        // Whole quads of words, the last one ending an instruction line.
        const auto& code = set.machineCode;
        CheckLibraryField(code.size() % 4 == 0 && (code.empty() || (code.back() & kLineEndBit_tiger)), name,
                          std::string(isHigh ? "HIGH" : "LOW") + " last code word",
                          code.empty() ? 0 : code.back());
        // Each call leaves for the label of one of the routine's callees.
        const std::string suffix = isHigh ? "HIGH_" : "LOW_";
        for (size_t i = 0; i < set.callTargets.size(); ++i) {
            bool known = false;
            for (const std::string& callee : set.calleeNames)
                for (const char* prefix : {"@CALL@LIB@", "@CALL@LIBPROC@"})
                    known = known || set.callTargets[i] == prefix + callee + suffix;
            CheckLibraryField(known, name,
                              suffix.substr(0, suffix.size() - 1) + " call target " + std::to_string(i + 1) +
                                  " of length",
                              static_cast<int64_t>(set.callTargets[i].size()));
        }
        const auto& used = set.usedRegisters;
        for (size_t i = 0; i < used.size(); ++i)
            CheckLibraryField(IsListedRegister(used[i], isHigh), name,
                              std::string(isHigh ? "HIGH" : "LOW") + " used register " +
                                  std::to_string(i + 1) + " of length",
                              static_cast<int64_t>(used[i].size()));
    }
}

void CheckLibraryForBuild_tiger(const CLibrary_tiger& library) {
    for (const auto& fn : library.functions) {
        CheckRoutineFields(*fn, fn->GetName(), fn->m_ResultType == 7 || fn->m_ResultType == 8);
        // LONG 3 in YR29 / YR15, FLOAT 7 in FYR29:28 / FYR15:14, INT64 8 in YR29:28 / YR15:14.
        const int32_t type = fn->m_ResultType;
        const char* high = type == 3 ? "YR29" : type == 7 ? "FYR29:28" : type == 8 ? "YR29:28" : nullptr;
        const char* low = type == 3 ? "YR15" : type == 7 ? "FYR15:14" : type == 8 ? "YR15:14" : nullptr;
        CheckLibraryField(high != nullptr, fn->GetName(), "result type", type);
        CheckLibraryField(fn->high.resultRegister == high && fn->low.resultRegister == low, fn->GetName(),
                          "result register length", static_cast<int64_t>(fn->high.resultRegister.size()));
    }
    for (const auto& proc : library.procedures)
        CheckRoutineFields(*proc, proc->GetName(), false);
}

} // namespace

void ImportLibraryFile_tiger(const std::string& path) {
    auto library = ReadLibraryAt<CLibrary_tiger>(path);
    try {
        CheckLibraryForBuild_tiger(*library);
    } catch (CCompilerexception& e) {
        NameDamagedFile(e, path);
        throw;
    }
    // A renamed library of another processor would link foreign code.
    if (library->processorCode != kLibraryProcessor_tiger) RaiseCompileError(100);
    // Appended first, so that a name clash releases it with the others.
    CLibrary_tiger* taken = library.release();
    g_ImportedLibraries_tiger.push_back(taken);
    for (auto& fn : taken->functions) {
        fn->high.calledInSection = fn->low.calledInSection = {};
        if (g_FunctionMap_tiger.count(fn->GetName())) RaiseCompileError(70);
        g_FunctionMap_tiger[fn->GetName()] = fn.get();
    }
    for (auto& proc : taken->procedures) {
        proc->high.calledInSection = proc->low.calledInSection = {};
        if (g_StatementMap_tiger.count(proc->GetName())) RaiseCompileError(70);
        g_StatementMap_tiger[proc->GetName()] = proc.get();
    }
}
