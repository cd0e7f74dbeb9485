#include "mibo/lib/library_file.h"

#include "compile_error.h"

#include <algorithm>
#include <cstdint>

namespace {

// Nine words, the two empty texts at 4 bytes each.
constexpr size_t kMinimumParameterBytes = 9 * 4 + 2 * 4;
// Twelve words, the name, six list counts and the routine text.
constexpr size_t kMinimumRoutineBytes = 12 * 4 + 4 + 6 * 4 + 4;

LibraryFileRules Rules() {
    return {kLibraryVersion_mibo, kLibraryFormat_mibo, kLibraryProcessor_mibo, kMinimumRoutineBytes};
}

void CopyParameters(std::vector<std::unique_ptr<CLibParameter_mibo>>& to,
                    const std::vector<std::unique_ptr<CLibParameter_mibo>>& from) {
    to.clear();
    to.reserve(from.size());
    for (const auto& p : from)
        to.push_back(std::make_unique<CLibParameter_mibo>(*p));
}

void CopyVariant(LibRoutineVariant_mibo& to, const LibRoutineVariant_mibo& from) {
    CopyParameters(to.parameters, from.parameters);
    to.code = from.code;
    to.ownStackWords = from.ownStackWords;
    to.totalStackWords = from.totalStackWords;
    to.callTreeMax = from.callTreeMax;
    to.codeLines = from.codeLines;
    to.fixupPositions = from.fixupPositions;
    to.fixupNames = from.fixupNames;
}

// Every field the calls of a routine are compiled from, as Make Lib File
// writes it: the inline flag, and parameters that both variants hold alike
// (one header compiled twice), of a type a header gives, passed on the
// stack, each counting the words up to it from `firstWord` (a function's
// result takes one).
void CheckRoutineFields(const LibRoutineRecord_mibo& record, const std::string& name, int32_t firstWord) {
    CheckRoutineNameAndInlineFlag(name, record.inlineFlag);
    const auto& high = record.highVariant.parameters;
    const auto& low = record.lowVariant.parameters;
    CheckLibraryField(high.size() == low.size(), name, "LOW parameter count",
                      static_cast<int64_t>(low.size()));
    int64_t words = firstWord;
    for (size_t i = 0; i < high.size(); ++i) {
        const CLibParameter_mibo& p = *high[i];
        const std::string of = " of parameter " + std::to_string(i + 1);
        p.CheckCommonFields(i, name);
        const bool known = p.dataType == 3 || p.dataType == 7 || p.dataType == 8 || p.dataType == 10;
        CheckLibraryField(known && !(p.byValue && p.dataType == 10), name, "type" + of, p.dataType);
        CheckLibraryField(p.inRegister == 0 && p.registerName.empty(), name, "register flag" + of,
                          p.inRegister);
        words += p.byValue && p.dataType == 8 ? 2 : 1;
        CheckLibraryField(p.wordCount == words, name, "stack words" + of, p.wordCount);
        const CLibParameter_mibo& q = *low[i];
        const bool same = q.name == p.name && q.position == p.position && q.dataType == p.dataType &&
                          q.inRegister == p.inRegister && q.byValue == p.byValue && q.isArray == p.isArray &&
                          q.memoryClassGiven == p.memoryClassGiven && q.memoryClass == p.memoryClass &&
                          q.wordCount == p.wordCount && q.registerName == p.registerName;
        CheckLibraryField(same, name, "LOW record" + of, q.dataType);
    }
}

// The name, then everything behind it.
void ReadWriteTail(LibReader* in, LibWriter* out, std::string& name, LibRoutineRecord_mibo& record,
                   LibRoutineUse_mibo& use, int format) {
    LibName(in, out, name);
    ReadWriteRoutineBody_mibo(in, out, record, format);
    LibTextList(in, out, use.highCalls);
    LibTextList(in, out, use.lowCalls);
    LibTrailer(in, out, record.text);
    if (!in) return;
    ReadFixupText_mibo(record);
    CheckRoutineCounts_mibo(record, name);
}

constexpr const char* kFixupMark = "@FIXUP@";

} // namespace

std::string FixupText_mibo(const LibRoutineRecord_mibo& record) {
    std::string text;
    for (bool high : {true, false}) {
        const LibRoutineVariant_mibo& v = record.Variant(high);
        for (size_t i = 0; i < v.fixupPositions.size() && i < v.fixupNames.size(); ++i)
            text += std::string(kFixupMark) + (high ? "H@" : "L@") + std::to_string(v.fixupPositions[i]) +
                    "@" + v.fixupNames[i] + ";";
    }
    return text;
}

void ReadFixupText_mibo(LibRoutineRecord_mibo& record) {
    for (bool high : {true, false}) {
        record.Variant(high).fixupPositions.clear();
        record.Variant(high).fixupNames.clear();
    }
    const std::string& text = record.text;
    if (text.rfind(kFixupMark, 0) != 0) return;
    const size_t markLength = std::string(kFixupMark).size();
    size_t at = 0;
    while (at < text.size()) {
        // "@FIXUP@" H|L "@" digits "@" label ";"
        if (text.compare(at, markLength, kFixupMark) != 0 || at + markLength + 2 > text.size())
            RaiseCompileError(103);
        const char priority = text[at + markLength];
        if ((priority != 'H' && priority != 'L') || text[at + markLength + 1] != '@') RaiseCompileError(103);
        size_t p = at + markLength + 2;
        const size_t digits = p;
        int64_t position = 0;
        while (p < text.size() && text[p] >= '0' && text[p] <= '9' && position <= 0x7FFFFFFF)
            position = position * 10 + (text[p++] - '0');
        if (p == digits || position > 0x7FFFFFFF || p >= text.size() || text[p] != '@')
            RaiseCompileError(103);
        const size_t end = text.find(';', p + 1);
        if (end == std::string::npos || end == p + 1) RaiseCompileError(103);
        LibRoutineVariant_mibo& v = record.Variant(priority == 'H');
        v.fixupPositions.push_back(static_cast<int32_t>(position));
        v.fixupNames.push_back(text.substr(p + 1, end - p - 1));
        at = end + 1;
    }
}

int32_t AddWords_mibo(int64_t a, int64_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

void CheckRoutineCounts_mibo(const LibRoutineRecord_mibo& record, const std::string& name, int error) {
    for (bool high : {true, false}) {
        const LibRoutineVariant_mibo& v = record.Variant(high);
        const std::string priority = high ? "HIGH" : "LOW";
        const std::pair<int32_t, const char*> counts[] = {{v.ownStackWords, " own stack words"},
                                                          {v.totalStackWords, " total stack words"},
                                                          {v.callTreeMax, " call-tree depth"}};
        for (const auto& [value, what] : counts)
            CheckLibraryCount(value, kMaxLibraryStackWords_mibo, name, (priority + what).c_str(), error);
        for (const auto& p : v.parameters)
            CheckLibraryCount(p->wordCount, kMaxLibraryStackWords_mibo, name,
                              (priority + " parameter words of " + p->name).c_str(), error);
        const int64_t words = static_cast<int64_t>(v.code.size());
        CheckLibraryCount(words, kMaxLibraryCodeWords_mibo, name, (priority + " code words").c_str(), error);
        for (int32_t position : v.fixupPositions)
            CheckLibraryCount(position, words - 1, name, (priority + " call position").c_str(), error);
    }
}

void CLibParameter_mibo::ReadWrite(LibReader* in, LibWriter* out, int /*format*/) {
    ReadWriteRecord(in, out, true);
    LibField(in, out, wordCount);
}

LibRoutineRecord_mibo::LibRoutineRecord_mibo(const LibRoutineRecord_mibo& other) {
    *this = other;
}

LibRoutineRecord_mibo& LibRoutineRecord_mibo::operator=(const LibRoutineRecord_mibo& other) {
    if (this == &other) return *this;
    inlineFlag = other.inlineFlag;
    reserved1 = other.reserved1;
    reserved2 = other.reserved2;
    reserved3 = other.reserved3;
    reserved4 = other.reserved4;
    reserved5 = other.reserved5;
    CopyVariant(highVariant, other.highVariant);
    CopyVariant(lowVariant, other.lowVariant);
    text = other.text;
    return *this;
}

void ReadWriteRoutineHead_mibo(LibReader* in, LibWriter* out, LibRoutineRecord_mibo& record) {
    LibRoutineVariant_mibo& high = record.highVariant;
    LibRoutineVariant_mibo& low = record.lowVariant;
    for (int32_t* word : {&record.inlineFlag, &record.reserved1, &record.reserved2, &high.ownStackWords,
                          &low.ownStackWords, &high.totalStackWords, &low.totalStackWords, &high.callTreeMax,
                          &low.callTreeMax, &record.reserved3, &record.reserved4, &record.reserved5})
        LibField(in, out, *word);
}

void ReadWriteRoutineBody_mibo(LibReader* in, LibWriter* out, LibRoutineRecord_mibo& record, int format) {
    LibRecordList(in, out, record.highVariant.parameters, kMinimumParameterBytes, format);
    LibRecordList(in, out, record.lowVariant.parameters, kMinimumParameterBytes, format);
    LibWordList(in, out, record.highVariant.code);
    LibWordList(in, out, record.lowVariant.code);
}

void CLibProcedure_mibo::ReadWrite(LibReader* in, LibWriter* out, int format) {
    ReadWriteRoutineHead_mibo(in, out, record);
    ReadWriteTail(in, out, m_Keyword, record, use, format);
}

void CLibFunction_mibo::ReadWrite(LibReader* in, LibWriter* out, int format) {
    ReadWriteRoutineHead_mibo(in, out, record);
    int32_t type = m_ResultType;
    LibField(in, out, type);
    m_ResultType = type;
    ReadWriteTail(in, out, m_Keyword, record, use, format);
}

CLibrary_mibo::CLibrary_mibo()
    : LibraryFile(kLibraryVersion_mibo, kLibraryFormat_mibo, kLibraryProcessor_mibo, Rules()) {}

void CheckLibraryForBuild_mibo(const CLibrary_mibo& library) {
    for (const auto& fn : library.functions) {
        CheckRoutineFields(fn->record, fn->m_Keyword, 1);
        // SHORT, INTEGER and LONG are 3, FLOAT 7, INT64 8.
        const int32_t type = fn->m_ResultType;
        CheckLibraryField(type == 3 || type == 7 || type == 8, fn->m_Keyword, "result type", type);
    }
    for (const auto& proc : library.procedures)
        CheckRoutineFields(proc->record, proc->m_Keyword, 0);
}

std::unique_ptr<CLibrary_mibo> ReadLibraryFromPath_mibo(const std::string& path) {
    auto library = ReadLibraryAt<CLibrary_mibo>(path);
    library->path = path;
    try {
        CheckLibraryForBuild_mibo(*library);
    } catch (CCompilerexception& e) {
        NameDamagedFile(e, path);
        throw;
    }
    return library;
}

void InstallLibraryReader_mibo() {
    SetLibraryReader_mibo(ReadLibraryFromPath_mibo);
}
