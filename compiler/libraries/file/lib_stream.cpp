/*
 * Turns words, bytes and counted texts into the bytes of a library file and back. LibWriter
 * collects everything in memory and hands it to the file only in WriteTo. LibReader walks bytes it
 * does not own with one position, so the buffer has to outlive it. The functions that take both a
 * reader and a writer let a record describe its layout once for both directions, and the Check
 * functions turn a bad value into an error that names the routine.
 */
#include "lib_stream.h"

#include "compile_error.h"

#include <cstring>

void LibWriter::Int32(int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    // Lowest byte first, whatever the host's byte order: 21062 (0x5246) becomes 46 52 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        m_Bytes.push_back(static_cast<uint8_t>(v >> shift));
}

void LibWriter::String(const std::string& text) {
    // 255 characters give a count of 256, the largest that LibReader::String accepts; 256
    // characters would give 257.
    if (text.size() >= 256) {
        CCompilerexception e(103);
        e.m_Detail = "A name or text of " + std::to_string(text.size()) +
                     " characters does not fit a library file (at most 255): \"" + text.substr(0, 40) +
                     "...\"";
        throw e;
    }
    Trailer(text);
}

void LibWriter::Trailer(const std::string& text) {
    // The count includes the closing zero: "AB" is stored as count 3, two letters and a zero, 7
    // bytes in all. An empty text has count 1 and takes 5 bytes.
    Int32(static_cast<int32_t>(text.size() + 1));
    m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
    m_Bytes.push_back(0);
}

bool LibWriter::WriteTo(std::FILE* file) const {
    if (!file) return false;
    if (!m_Bytes.empty() && std::fwrite(m_Bytes.data(), 1, m_Bytes.size(), file) != m_Bytes.size())
        return false;
    // The flush brings out write errors that the stream's buffer would otherwise hold back until
    // the file is closed.
    return std::fflush(file) == 0;
}

void LibReader::Need(size_t bytes) const {
    // Compares with what is left instead of adding to m_Position, a sum that could wrap. The
    // subtraction cannot go below zero, because the position advances only after this check.
    if (bytes > m_Size - m_Position) RaiseCompileError(103);
}

int32_t LibReader::Int32() {
    Need(4);
    const uint8_t* p = m_Data + m_Position;
    m_Position += 4;
    // Each byte is widened to unsigned first; as a plain int, a high byte of 0x80 or more shifted
    // by 24 would overflow.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

uint8_t LibReader::Byte() {
    Need(1);
    return m_Data[m_Position++];
}

namespace {

std::string TextUpToZero(const uint8_t* p, size_t n) {
    // The caller skips all n bytes in any case; the zero only decides where the text ends. Without
    // a zero the text is all n bytes.
    const void* zero = n ? std::memchr(p, 0, n) : nullptr;
    const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) : n;
    return std::string(reinterpret_cast<const char*>(p), length);
}

} // namespace

std::string LibReader::String() {
    const int32_t n = Int32();
    if (n < 0 || n > 256) RaiseCompileError(103);
    Need(static_cast<size_t>(n));
    std::string text = TextUpToZero(m_Data + m_Position, static_cast<size_t>(n));
    m_Position += static_cast<size_t>(n);
    return text;
}

int32_t LibReader::Count(size_t minimumElementBytes) {
    const int32_t n = Int32();
    if (n < 0) RaiseCompileError(103);
    // Dividing avoids an overflowing product. With 20 bytes left and 8 per element, 20 / 8 = 2, so
    // a count of 3 is refused. This also bounds what the list readers reserve.
    if (minimumElementBytes && static_cast<size_t>(n) > Remaining() / minimumElementBytes)
        RaiseCompileError(103);
    return n;
}

std::string LibReader::Trailer() {
    const int32_t n = Int32();
    // A count of zero or less uses up only its own 4 bytes.
    if (n <= 0) return {};
    Need(static_cast<size_t>(n));
    std::string text = TextUpToZero(m_Data + m_Position, static_cast<size_t>(n));
    m_Position += static_cast<size_t>(n);
    return text;
}

void CheckLibraryCount(int64_t value, int64_t limit, const std::string& routine, const char* what,
                       int error) {
    if (value >= 0 && value <= limit) return;
    CCompilerexception e(error);
    e.m_Detail = "routine " + routine + ": " + what + " " + std::to_string(value) + " outside 0 to " +
                 std::to_string(limit);
    throw e;
}

void CheckLibraryField(bool fits, const std::string& routine, const std::string& what, int64_t value) {
    if (fits) return;
    CCompilerexception e(103);
    e.m_Detail =
        "routine " + routine + ": " + what + " " + std::to_string(value) + " is not one a library holds";
    throw e;
}

bool IsLibraryName(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    // Compares plain character ranges instead of calling isalnum, so the result does not depend on
    // the locale.
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

void CheckRoutineNameAndInlineFlag(const std::string& name, int64_t inlineFlag) {
    CheckLibraryField(IsLibraryName(name), name, "name length", static_cast<int64_t>(name.size()));
    CheckLibraryField(inlineFlag == 0 || inlineFlag == 1, name, "inline flag", inlineFlag);
}

bool ReadWholeFile(std::FILE* file, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (!file || std::fseek(file, 0, SEEK_SET) != 0) return false;
    uint8_t chunk[65536];
    size_t got;
    // fread returns 0 at the end of the file and on an error alike; ferror below tells the two
    // apart.
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    return !std::ferror(file);
}

void LibField(LibReader* in, LibWriter* out, int32_t& value) {
    // A set reader wins. Without one the writer is used unchecked, so a caller must pass at least
    // one of them.
    if (in)
        value = in->Int32();
    else
        out->Int32(value);
}

void LibText(LibReader* in, LibWriter* out, std::string& text) {
    if (in)
        text = in->String();
    else
        out->String(text);
}

void LibName(LibReader* in, LibWriter* out, std::string& name) {
    if (!in) return out->String(name);
    const size_t before = in->Remaining();
    name = in->String();
    // A builder writes the name, then one zero: a zero inside cuts it short.
    CheckLibraryField(before - in->Remaining() == 4 + name.size() + 1, name.empty() ? "(no name)" : name,
                      "name count", static_cast<int64_t>(before - in->Remaining() - 4));
}

void LibTextList(LibReader* in, LibWriter* out, std::vector<std::string>& list) {
    if (!in) {
        out->Int32(static_cast<int32_t>(list.size()));
        for (const std::string& text : list)
            out->String(text);
        return;
    }
    list.clear();
    // Each string needs at least its 4-byte count, which makes 4 the smallest element size.
    const int32_t n = in->Count(4);
    list.reserve(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
        list.push_back(in->String());
}

namespace {

template <class Word> void Words(LibReader* in, LibWriter* out, std::vector<Word>& list) {
    if (!in) {
        out->Int32(static_cast<int32_t>(list.size()));
        for (Word v : list)
            out->Int32(static_cast<int32_t>(v));
        return;
    }
    list.clear();
    const int32_t n = in->Count(4);
    list.reserve(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
        list.push_back(static_cast<Word>(in->Int32()));
}

} // namespace

void LibWordList(LibReader* in, LibWriter* out, std::vector<int32_t>& list) {
    Words(in, out, list);
}

void LibWordList(LibReader* in, LibWriter* out, std::vector<uint32_t>& list) {
    Words(in, out, list);
}

void LibTrailer(LibReader* in, LibWriter* out, std::string& text) {
    if (in)
        text = in->Trailer();
    else
        out->Trailer(text);
}
