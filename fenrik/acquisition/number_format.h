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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The sixteen digits of s < 10^16, zero-padded, first digit first.
[[gnu::always_inline]] inline void SixteenDigits(uint64_t s, char* out) {
    Store8(out, EightDigits(uint32_t(s / 100000000)));
    Store8(out + 8, EightDigits(uint32_t(s % 100000000)));
}

// SixteenDigits of n values (n even), two at a time in the lanes of one
// register where the processor has them: a recorded line formats dozens.
inline void SixteenDigitsOfEach(const uint64_t* s, size_t n, char (*out)[16]) {
#if defined(__SSE2__)
    const __m128i byTenThousand = _mm_set1_epi32(109951163); // 2^40 / 10^4, rounded up
    for (size_t k = 0; k + 1 < n; k += 2) {
        const uint64_t h0 = s[k] / 100000000, l0 = s[k] % 100000000;
        const uint64_t h1 = s[k + 1] / 100000000, l1 = s[k + 1] % 100000000;
        // Halves of eight digits in 32-bit lanes, then fours in 16-bit ones
        // and twos in 16-bit ones again, in the order of the text.
        const __m128i eights = _mm_set_epi64x(int64_t(h1 | l1 << 32), int64_t(h0 | l0 << 32));
        const __m128i evens = _mm_srli_epi64(_mm_mul_epu32(eights, byTenThousand), 40);
        const __m128i odds = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(eights, 32), byTenThousand), 40);
        const __m128i high = _mm_or_si128(evens, _mm_slli_epi64(odds, 32));
        const __m128i low = _mm_sub_epi32(eights, _mm_madd_epi16(high, _mm_set1_epi32(10000)));
        const __m128i fours = _mm_or_si128(high, _mm_slli_epi32(low, 16));
        const __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(fours, _mm_set1_epi16(5243)), 3);
        const __m128i rest = _mm_sub_epi16(fours, _mm_mullo_epi16(hundreds, _mm_set1_epi16(100)));
        auto text = [](__m128i twos) {
            const __m128i tens = _mm_srli_epi16(_mm_mullo_epi16(twos, _mm_set1_epi16(103)), 10);
            const __m128i ones = _mm_sub_epi16(twos, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
            return _mm_add_epi8(_mm_or_si128(tens, _mm_slli_epi16(ones, 8)), _mm_set1_epi8('0'));
        };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[k]), text(_mm_unpacklo_epi16(hundreds, rest)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[k + 1]), text(_mm_unpackhi_epi16(hundreds, rest)));
    }
#else
    for (size_t k = 0; k < n; ++k)
        SixteenDigits(s[k], out[k]);
#endif
}

// a = |value| x 10^decimals rounded half away from zero to s; false when
// it is 9e15 or more, infinite or NaN.
[[gnu::always_inline]] inline bool RoundScaled(double a, uint64_t& s) {
    if (!(a < 9e15)) return false;
    const int64_t whole = int64_t(a);
    s = uint64_t(whole) + (a - double(whole) >= 0.5);
    return true;
}

// How many of the sixteen digits at `digits` a value needs: those after
// its leading zeros, at least one.
[[gnu::always_inline]] inline int SignificantDigits(const char* digits) {
#if defined(__SSE2__)
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits));
    const unsigned zeros = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(text, _mm_set1_epi8('0'))));
    return 16 - std::countr_zero(~zeros | 0x8000u);
#else
    int lead = 0;
    while (lead < 15 && digits[lead] == '0')
        ++lead;
    return 16 - lead;
#endif
}

// The last `count` of the sixteen digits at `digits`, `d` of them after
// the separator. Writes up to 16 bytes past the text and reads up to 16
// past the digits.
[[gnu::always_inline]] inline char* WriteDigits(char* out, const char* digits, int count, int d,
                                                bool negative, char separator) {
    *out = '-';
    out += negative;
    uint64_t word;
    std::memcpy(&word, digits + 16 - count, 8);
    Store8(out, word);
    std::memcpy(&word, digits + 24 - count, 8);
    Store8(out + 8, word);
    out += count - d;
    if (d > 0) {
        *out = separator;
        std::memcpy(&word, digits + 16 - d, 8);
        Store8(out + 1, word);
        out += 1 + d;
    }
    return out;
}

// The digits of a recorded line's values, a group of up to kGroupValues
// at a time: for value j (a single's word) with its column's scale (0: the
// column's texts are not written from digits) the sixteen digits of
// |value| x scale rounded half away from zero, how many of them the text
// shows (at least minDigits[j]) and whether it is written from them
// (kFromDigits, below 9e15 and finite) and with a sign (kNegative).
inline constexpr size_t kGroupValues = 32;
inline constexpr uint8_t kFromDigits = 1, kNegative = 2;
struct GroupDigits {
    alignas(32) char digits[kGroupValues + 1][16]; // the last row is room that WriteDigits reads
    uint8_t counts[kGroupValues];
    uint8_t flags[kGroupValues];
};
// `words` and `scales` hold n rounded up to a multiple of four (the rest
// with the scale 0); the row after the last value is all '0'.
void DigitsOfGroup(const uint32_t* words, const double* scales, const uint8_t* minDigits, size_t n,
                   GroupDigits& out);
// The texts of the values of g from `from` on, each after `column`, while
// they are written from digits: returns the first that is not, or n.
// `decimals` are the values' digits after the separator (at most 8), in
// a row that may be read up to kGroupValues past `from`. Writes up to 16
// bytes past the texts, and no store for a text reaches kDigitsTextReach
// bytes from its column's separator: within the 1 + MaxChars() bytes a
// single's column has.
inline constexpr size_t kDigitsTextReach = 27;
size_t WriteTextsOfGroup(char*& out, const GroupDigits& g, const uint8_t* decimals, size_t from, size_t n,
                         char column, char separator);
// Which vector width DigitsOfGroup and WriteTextsOfGroup use: the widest this processor has,
// unless a test asks for a narrower one. All give the same digits.
enum class DigitWidth { Plain, SSE2, AVX2 };
DigitWidth WidestDigitWidth();
void UseDigitWidth(DigitWidth width);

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
        uint64_t s = 0;
        if (Round(value, s))
            return number_text::WriteShort(out, s, intDigits_ + decimals_, decimals_, value < 0, separator);
        return WriteOther(out, value, separator);
    }
    // Write in two steps, for a line of many values: the usual case's value
    // scaled and rounded to whole digits (false for the others, which Write
    // formats), then its text from the SixteenDigits of s.
    bool Round(double value, uint64_t& s) const {
        return short_ && number_text::RoundScaled(std::fabs(value) * scale_, s);
    }
    // Writes up to 16 bytes past the text and reads up to 16 past the
    // digits.
    char* WriteRounded(char* out, uint64_t s, const char* digits, bool negative, char separator) const {
        const int count = std::max(intDigits_ + decimals_, number_text::CountDigits(s));
        return number_text::WriteDigits(out, digits, count, decimals_, negative && s != 0, separator);
    }
    // What a caller that rounds and writes a line of values itself needs:
    // the scale (0 when Write alone formats this pattern's texts), the
    // digits shown at least and those after the separator.
    double RoundingScale() const { return short_ ? scale_ : 0; }
    int MinDigits() const { return intDigits_ + decimals_; }
    int Decimals() const { return decimals_; }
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
// for the text (an int64's is at most 20 characters, an int32's 11) and for
// 9 at least: below 10^8 the digits go in one 8-byte store after the sign.
char* WriteDecimal(char* out, int64_t value);

// "C:\Data\Run" -> "$HOME/Data/Run": a drive letter stands for the home
// folder and '\' for '/'.
std::string MapStoragePath(const std::string& directory);

} // namespace fenrik
