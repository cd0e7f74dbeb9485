// Byte layer of the library files (.LI9, .LIA and later .LIB): 32-bit
// little-endian words written field by field, counted strings, and a reader
// that never reads past the end nor trusts a count the file cannot hold.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class LibWriter {
public:
    void Int32(int32_t value);
    // n = length + 1, the bytes, one zero byte.
    void String(const std::string& text);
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

// The whole file from its first byte; false on a read error.
bool ReadWholeFile(std::FILE* file, std::vector<uint8_t>& bytes);
