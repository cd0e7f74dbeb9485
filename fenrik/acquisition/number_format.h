// Number texts of the data files: patterns of '0' digits, '.' for the
// decimal separator and "E+" for an exponent, other characters copied
// ("0.0000", "0.0E+", "0.000 ms"). Rounding is half away from zero.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace fenrik {

namespace number_text {

inline constexpr uint64_t kPow10U[] = {1,
                                       10,
                                       100,
                                       1000,
                                       10000,
                                       100000,
                                       1000000,
                                       10000000,
                                       100000000,
                                       1000000000,
                                       10000000000,
                                       100000000000,
                                       1000000000000,
                                       10000000000000,
                                       100000000000000,
                                       1000000000000000,
                                       10000000000000000,
                                       100000000000000000,
                                       1000000000000000000,
                                       10000000000000000000u};

[[gnu::always_inline]] inline int CountDigits(uint64_t v) {
    const int t = (std::bit_width(v | 1) * 1233) >> 12;
    return t - ((v | 1) < kPow10U[t]) + 1;
}

static_assert(std::endian::native == std::endian::little, "digit words are stored first digit first");

// The eight digits of v < 10^8 as text, the first in the lowest byte: the
// halves, quarters and digits divided in the lanes of one word at once,
// by multiplying with rounded reciprocals exact in those ranges.
[[gnu::always_inline]] inline uint64_t EightDigits(uint32_t v) {
    const uint64_t fours = uint64_t(v / 10000) | uint64_t(v % 10000) << 32;
    const uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000007F0000007Fu;
    const uint64_t twos = hundreds | (fours - 100 * hundreds) << 16;
    const uint64_t tens = ((twos * 103) >> 10) & 0x000F000F000F000Fu;
    return (tens | (twos - 10 * tens) << 8) | 0x3030303030303030u;
}

[[gnu::always_inline]] inline void Store8(char* out, uint64_t word) {
    std::memcpy(out, &word, 8);
}

// Up to sixteen digits of s, d of them after the separator, as two words
// of eight, stored whole: what they write past the end is room the next
// text overwrites.
[[gnu::always_inline]] inline char* WriteShort(char* out, uint64_t s, int minCount, int d, bool negative,
                                               char separator) {
    const int count = std::max(minCount, CountDigits(s));
    if (s != 0 && negative) *out++ = '-';
    uint64_t low = 0;
    if (count <= 8) {
        low = EightDigits(uint32_t(s));
        Store8(out, low >> (8 * (8 - count)));
    } else {
        low = EightDigits(uint32_t(s % 100000000));
        Store8(out, EightDigits(uint32_t(s / 100000000)) >> (8 * (16 - count)));
        Store8(out + count - 8, low);
    }
    out += count - d;
    if (d > 0) {
        *out = separator;
        Store8(out + 1, low >> (8 * (8 - d)));
        out += 1 + d;
    }
    return out;
}

} // namespace number_text

// A pattern read once, for the recorder, which formats every value of a
// channel with the same one at up to 64 million values a second.
class NumberPattern {
public:
    explicit NumberPattern(const std::string& pattern = "0");

    // Write() never writes more than this many characters.
    size_t MaxChars() const { return maxChars_; }
    // The text of `value` at `out`; returns its end. The recorder's usual
    // case inline: a scaled value below 9e15 is neither NaN nor infinite.
    char* Write(char* out, double value, char separator) const {
        if (short_) {
            const double scaled = std::fabs(value) * scale_;
            if (scaled < 9e15) {
                int64_t s = int64_t(scaled);
                if (scaled - double(s) >= 0.5) ++s;
                return number_text::WriteShort(out, uint64_t(s), intDigits_ + decimals_, decimals_, value < 0,
                                               separator);
            }
        }
        return WriteOther(out, value, separator);
    }
    void Append(std::string& out, double value, char separator) const;

private:
    char* WriteOther(char* out, double value, char separator) const;
    char* WriteExact(char* out, double value, char separator) const;

    std::string prefix_, suffix_;
    int intDigits_ = 0, decimals_ = 0;
    bool exponent_ = false;
    int expDigits_ = 0;
    bool short_ = false; // no prefix or suffix, no exponent and at most 16 digits
    double scale_ = 1;   // 10^decimals
    size_t maxChars_ = 0;
};

std::string FormatFloatPattern(double value, const std::string& pattern, char separator);
// Appends, for the recorder's buffer.
void AppendFloatPattern(std::string& out, double value, const std::string& pattern, char separator);

// Decimal integers without a detour through std::string. `out` needs room
// for 20 characters.
char* WriteDecimal(char* out, int64_t value);

// "C:\Data\Run" -> "$HOME/Data/Run": a drive letter stands for the home
// folder and '\' for '/'.
std::string MapStoragePath(const std::string& directory);

} // namespace fenrik
