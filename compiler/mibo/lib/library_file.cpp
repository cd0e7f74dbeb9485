#include "lib/library_file.h"

#include "compile_error.h"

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
}

// The name, then everything behind it.
void ReadWriteTail(LibReader* in, LibWriter* out, std::string& name, LibRoutineRecord_mibo& record,
                   LibRoutineUse_mibo& use, int format) {
    LibText(in, out, name);
    ReadWriteRoutineBody_mibo(in, out, record, format);
    LibTextList(in, out, use.highCalls);
    LibTextList(in, out, use.lowCalls);
    LibTrailer(in, out, record.text);
}

} // namespace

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

std::unique_ptr<CLibrary_mibo> ReadLibraryFromPath_mibo(const std::string& path) {
    auto library = ReadLibraryAt<CLibrary_mibo>(path);
    library->path = path;
    return library;
}

void InstallLibraryReader_mibo() {
    SetLibraryReader_mibo(ReadLibraryFromPath_mibo);
}
