// Byte layer of the library files (.LI9, .LIA and later .LIB): 32-bit
// little-endian words written field by field, counted strings, and a reader
// that never reads past the end nor trusts a count the file cannot hold.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class LibWriter {
public:
    void Int32(int32_t value);
    // n = length + 1, the bytes, one zero byte. A text of 256 or more
    // characters is refused (error 103): no reader could take it back.
    void String(const std::string& text);
    // The same form for a free trailer text, of any length.
    void Trailer(const std::string& text);
    void Byte(uint8_t value) { m_Bytes.push_back(value); }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    // Writes everything; false when the file did not take all of it.
    bool WriteTo(std::FILE* file) const;

private:
    std::vector<uint8_t> m_Bytes;
};

// Every fault of the file (too short, a count the rest cannot hold, a string
// count outside 0..256) is compile error 103.
class LibReader {
public:
    LibReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    explicit LibReader(const std::vector<uint8_t>& bytes) : LibReader(bytes.data(), bytes.size()) {}

    int32_t Int32();
    // Counted string: 0 <= n <= 256; the text runs to the first zero byte.
    std::string String();
    uint8_t Byte();
    // A list count: not negative, and each element needs at least
    // `minimumElementBytes` of what is left.
    int32_t Count(size_t minimumElementBytes);
    // Free trailer text: L <= 0 is empty; L may be long but not longer than the rest.
    std::string Trailer();
    size_t Remaining() const { return m_Size - m_Position; }

private:
    void Need(size_t bytes) const;
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

// Largest stack or workspace word count, and call depth, a SHARC or
// TigerSHARC library routine may give: far above what any board's memory
// holds, far below where the sums a link makes of them could overflow.
inline constexpr int64_t kMaxLibraryWords = int64_t(1) << 26;

// A count a routine record carries (stack words, a call depth, a word
// position in its code): error `error` (103, a damaged file) unless
// 0 <= value <= limit, with a detail that names the routine and the count.
void CheckLibraryCount(int64_t value, int64_t limit, const std::string& routine, const char* what,
                       int error = 103);

// A field a routine record carries that no builder writes (a type code, a
// flag, a name): error 103 unless `fits`, with a detail that names the
// routine, the field and its value.
void CheckLibraryField(bool fits, const std::string& routine, const std::string& what, int64_t value);
// A name as a builder writes it (routine, parameter, callee): letters,
// digits and "_", not starting with a digit.
bool IsLibraryName(const std::string& name);
// What every family's routine record starts with: a library name and an
// inline flag of 0 or 1 (error 103 otherwise).
void CheckRoutineNameAndInlineFlag(const std::string& name, int64_t inlineFlag);

// The whole file from its first byte; false on a read error.
bool ReadWholeFile(std::FILE* file, std::vector<uint8_t>& bytes);

// One field of a record, read (in set) or written (out set): the records of
// every library family go through these, so that reading and writing stay
// one description.
void LibField(LibReader* in, LibWriter* out, int32_t& value);
void LibText(LibReader* in, LibWriter* out, std::string& text);
// A routine's or parameter's name: a counted string that the name fills,
// as a builder writes it (error 103 for a zero inside).
void LibName(LibReader* in, LibWriter* out, std::string& name);
// Count and counted strings.
void LibTextList(LibReader* in, LibWriter* out, std::vector<std::string>& list);
// Count and 32-bit words.
void LibWordList(LibReader* in, LibWriter* out, std::vector<int32_t>& list);
void LibWordList(LibReader* in, LibWriter* out, std::vector<uint32_t>& list);
// int32 length + 1, the text and one zero byte; read back as LibReader::Trailer.
void LibTrailer(LibReader* in, LibWriter* out, std::string& text);

// Count and records read and written by their ReadWrite(in, out, format);
// each needs at least `minimumBytes`.
template <class Record>
void LibRecordList(LibReader* in, LibWriter* out, std::vector<std::unique_ptr<Record>>& list,
                   size_t minimumBytes, int format) {
    if (!in) {
        out->Int32(static_cast<int32_t>(list.size()));
        for (const auto& record : list)
            record->ReadWrite(nullptr, out, format);
        return;
    }
    list.clear();
    const int32_t n = in->Count(minimumBytes);
    for (int32_t k = 0; k < n; ++k) {
        list.push_back(std::make_unique<Record>());
        list.back()->ReadWrite(in, nullptr, format);
    }
}

// Count and 8-byte records (word position, run-time routine number) of a
// call fix-up class with those two members and a (position, routine)
// constructor.
template <class Record>
void LibFixupList(LibReader* in, LibWriter* out, std::vector<std::unique_ptr<Record>>& list) {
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
        const int32_t position = in->Int32();
        const int32_t routine = in->Int32();
        list.push_back(std::make_unique<Record>(position, routine));
    }
}
