#include "number_format.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define FENRIK_X86 1
#endif

namespace fenrik {

using number_text::CountDigits;
using number_text::kPow10U;

namespace {

constexpr double kPow10[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = char('0' + i / 10);
            text[2 * i + 1] = char('0' + i % 10);
        }
    }
};
constexpr DigitPairs kPairs;

// The `count` lowest digits of v, zero-padded, ending at `end`; v loses them.
[[gnu::always_inline]] inline char* WriteDigitsBackward(char* end, uint64_t& v, int count) {
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, kPairs.text + 2 * (v % 100), 2);
        v /= 100;
    }
    if (count > 0) {
        *--end = char('0' + v % 10);
        v /= 10;
    }
    return end;
}

char* Copy(char* out, const std::string& text) {
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// a * 10^k with at most four roundings, for a within 1e-60 .. 1e60.
double Scale(double a, int k) {
    for (; k > 22; k -= 22)
        a *= 1e22;
    for (; k < -22; k += 22)
        a /= 1e22;
    return k >= 0 ? a * kPow10[k] : a / kPow10[-k];
}

// value = 0.digits x 10^exp: the exact value rounded half to even to 41
// digits, then half away from zero to `keep` places (keep may be 0 or
// negative: then only a carry can remain).
struct Decimal {
    std::string digits;
    int exp = 0;
};

Decimal ToDecimal(double a) {
    char buffer[80];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, a, std::chars_format::scientific, 40).ptr;
    Decimal d;
    d.digits.push_back(buffer[0]);
    const char* p = buffer + 2;
    while (p < end && *p != 'e')
        d.digits.push_back(*p++);
    d.exp = std::atoi(std::string(p + 1, end).c_str()) + 1;
    return d;
}

void RoundTo(Decimal& d, int keep) {
    if (keep < 0) {
        d.digits.assign(1, '0');
        return;
    }
    const bool up = size_t(keep) < d.digits.size() && d.digits[keep] >= '5';
    d.digits.resize(size_t(keep), '0');
    if (!up) return;
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9')
        d.digits[i--] = '0';
    if (i >= 0) {
        ++d.digits[i];
    } else {
        d.digits = "1" + d.digits;
        ++d.exp;
    }
}

} // namespace

namespace number_text {

namespace {

[[gnu::always_inline]] inline void RoundedOne(uint32_t word, double scale, uint64_t& s, uint8_t& flags) {
    const float value = std::bit_cast<float>(word);
    s = 0;
    flags = 0;
    if (scale != 0 && RoundScaled(std::fabs(double(value)) * scale, s))
        flags = uint8_t(kFromDigits | (s != 0 && value < 0 ? kNegative : 0));
    if (!(flags & kFromDigits)) s = 0;
}

void PlainDigitsOfGroup(const uint32_t* words, const double* scales, const uint8_t* minDigits, size_t n,
                        GroupDigits& out) {
    for (size_t j = 0; j < n; ++j) {
        uint64_t s = 0;
        RoundedOne(words[j], scales[j], s, out.flags[j]);
        SixteenDigits(s, out.digits[j]);
        int lead = 0;
        while (lead < 15 && out.digits[j][lead] == '0')
            ++lead;
        out.counts[j] = uint8_t(std::max(int(minDigits[j]), 16 - lead));
    }
    std::memset(out.digits[n], '0', 16);
}

#if defined(__SSE2__)
void Sse2DigitsOfGroup(const uint32_t* words, const double* scales, const uint8_t* minDigits, size_t n,
                       GroupDigits& out) {
    uint64_t scaled[kGroupValues + 1];
    for (size_t j = 0; j < n; ++j)
        RoundedOne(words[j], scales[j], scaled[j], out.flags[j]);
    scaled[n] = 0;
    SixteenDigitsOfEach(scaled, n + n % 2, out.digits);
    if (n % 2 == 0) std::memset(out.digits[n], '0', 16);
    for (size_t j = 0; j < n; ++j)
        out.counts[j] = uint8_t(std::max(int(minDigits[j]), SignificantDigits(out.digits[j])));
}
#endif

#if defined(FENRIK_X86)
// Four values at a time in 64-bit lanes, rounded in double precision: the
// whole part of a value below 9e15 and the halves of its digits below 10^8
// are exact there.
// The flags of four values from their bits "from digits" (low four) and
// "negative" (high four), one byte each.
struct FlagBytes {
    uint32_t words[256];
    constexpr FlagBytes() : words() {
        for (unsigned i = 0; i < 256; ++i)
            for (unsigned j = 0; j < 4; ++j)
                words[i] |= ((i >> j & 1) * kFromDigits | (i >> (4 + j) & 1) * kNegative) << (8 * j);
    }
};
constexpr FlagBytes kFlagBytes;

// A constant the compiler may not turn into shifts and adds: one multiply
// is cheaper than the three to five it would make of it.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Opaque16(int16_t k) {
    __m256i v = _mm256_set1_epi16(k);
    asm("" : "+x"(v));
    return v;
}

// Numbers below 100 in 16-bit lanes as their two digits: tens + 256 x ones
// is 256 x twos - 2559 x tens, which no lane carries out of.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i TwoDigitText(__m256i twos, __m256i k2559) {
    const __m256i tens = _mm256_srli_epi16(_mm256_mullo_epi16(twos, _mm256_set1_epi16(103)), 10);
    const __m256i digits = _mm256_sub_epi16(_mm256_slli_epi16(twos, 8), _mm256_mullo_epi16(tens, k2559));
    return _mm256_add_epi16(digits, _mm256_set1_epi16(0x3030));
}

[[gnu::target("avx2")]] void Avx2DigitsOfGroup(const uint32_t* words, const double* scales,
                                               const uint8_t* minDigits, size_t n, GroupDigits& out) {
    const __m256d signBit = _mm256_set1_pd(-0.0), limit = _mm256_set1_pd(9e15), half = _mm256_set1_pd(0.5);
    const __m256d e8 = _mm256_set1_pd(1e8), perE8 = _mm256_set1_pd(1e-8);
    const __m256d zero = _mm256_setzero_pd();
    const __m256i byTenThousand = _mm256_set1_epi32(109951163); // 2^40 / 10^4, rounded up
    const __m256i tenThousand = _mm256_set1_epi32(10000);
    const __m256i k100 = Opaque16(100), k2559 = Opaque16(2559);
    const __m256d twoTo52 = _mm256_set1_pd(0x1p52);
    // 1.5 x 2^52: a whole number below 2^51 added to it is the low bits of
    // the sum.
    const __m256d wholeBits = _mm256_set1_pd(0x1.8p52);
    const __m256i zeroText = _mm256_set1_epi8('0');
    // Two loops: the values' halves and flags, then their digits. In one,
    // each four's long chain of dependent steps filled the processor's
    // queues before the next four could start.
    alignas(32) uint64_t halves[kGroupValues];
    for (size_t k = 0; k < n; k += 4) {
        const __m128 values = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + k)));
        const __m256d scale = _mm256_loadu_pd(scales + k);
        const __m256d a = _mm256_mul_pd(_mm256_andnot_pd(signBit, _mm256_cvtps_pd(values)), scale);
        const __m256d ok =
            _mm256_and_pd(_mm256_cmp_pd(a, limit, _CMP_LT_OQ), _mm256_cmp_pd(scale, zero, _CMP_NEQ_OQ));
        // A single times 10^d (d <= 8) is exact and lies either on a half
        // or further from one than a rounding of a + 0.5 could move it;
        // from 2^52 on it is whole.
        const __m256d exact = _mm256_and_pd(a, ok);
        const __m256d s = _mm256_blendv_pd(
            exact, _mm256_round_pd(_mm256_add_pd(exact, half), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC),
            _mm256_cmp_pd(exact, twoTo52, _CMP_LT_OQ));
        // The whole part of s / 10^8 from the product with 10^-8, exact:
        // that double is a little above 10^-8 (by 2.1e-17 of it), so the
        // product is never below a whole quotient, and below 9e15 it stays
        // further below the next one than half its last place.
        const __m256d high = _mm256_round_pd(_mm256_mul_pd(s, perE8), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        // The halves of four values, each the high one then the low one in
        // its 64-bit lane: the order of the text, as SixteenDigitsOfEach has
        // two values in each half of the register.
        const __m256i highBits = _mm256_castpd_si256(_mm256_add_pd(high, wholeBits));
        const __m256i lowBits =
            _mm256_castpd_si256(_mm256_add_pd(_mm256_sub_pd(s, _mm256_mul_pd(high, e8)), wholeBits));
        const __m256i eights = _mm256_blend_epi32(highBits, _mm256_slli_epi64(lowBits, 32), 0xAA);
        _mm256_store_si256(reinterpret_cast<__m256i*>(halves + k), eights);
        const unsigned okBits = unsigned(_mm256_movemask_pd(ok));
        const unsigned negativeBits = unsigned(_mm_movemask_ps(values)) &
                                      unsigned(_mm256_movemask_pd(_mm256_cmp_pd(s, zero, _CMP_NEQ_OQ)));
        std::memcpy(out.flags + k, &kFlagBytes.words[okBits | negativeBits << 4], 4);
    }
    for (size_t k = 0; k < n; k += 4) {
        const __m256i eights = _mm256_load_si256(reinterpret_cast<const __m256i*>(halves + k));
        const __m256i evens = _mm256_srli_epi64(_mm256_mul_epu32(eights, byTenThousand), 40);
        const __m256i odds =
            _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(eights, 32), byTenThousand), 40);
        const __m256i highs = _mm256_or_si256(evens, _mm256_slli_epi64(odds, 32));
        const __m256i lows = _mm256_sub_epi32(eights, _mm256_madd_epi16(highs, tenThousand));
        const __m256i fours = _mm256_or_si256(highs, _mm256_slli_epi32(lows, 16));
        const __m256i hundreds = _mm256_srli_epi16(_mm256_mulhi_epu16(fours, _mm256_set1_epi16(5243)), 3);
        const __m256i rest = _mm256_sub_epi16(fours, _mm256_mullo_epi16(hundreds, k100));
        const __m256i first = TwoDigitText(_mm256_unpacklo_epi16(hundreds, rest), k2559);  // values 0 and 2
        const __m256i second = TwoDigitText(_mm256_unpackhi_epi16(hundreds, rest), k2559); // values 1 and 3
        const __m256i pair01 = _mm256_permute2x128_si256(first, second, 0x20);
        const __m256i pair23 = _mm256_permute2x128_si256(first, second, 0x31);
        _mm256_store_si256(reinterpret_cast<__m256i*>(out.digits[k]), pair01);
        _mm256_store_si256(reinterpret_cast<__m256i*>(out.digits[k + 2]), pair23);
        // Each value's digit count from the zeros that lead its text (one
        // for 0, as the text of 0 shows), at least its column's.
        const uint32_t shown01 =
            ~uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(pair01, zeroText))) | 0x80008000u;
        const uint32_t shown23 =
            ~uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(pair23, zeroText))) | 0x80008000u;
        // At most 15 leading zeros a value (its last digit is shown): 16
        // less each takes nothing from the next byte.
        const uint32_t leadingZeros =
            unsigned(std::countr_zero(shown01)) | unsigned(std::countr_zero(shown01 >> 16)) << 8 |
            unsigned(std::countr_zero(shown23)) << 16 | unsigned(std::countr_zero(shown23 >> 16)) << 24;
        const uint32_t shownCounts = 0x10101010u - leadingZeros;
        uint32_t least = 0;
        std::memcpy(&least, minDigits + k, 4);
        const uint32_t countBytes = uint32_t(_mm_cvtsi128_si32(
            _mm_max_epu8(_mm_cvtsi32_si128(int32_t(shownCounts)), _mm_cvtsi32_si128(int32_t(least)))));
        std::memcpy(out.counts + k, &countBytes, 4);
    }
    if (n % 4 == 0) std::memset(out.digits[n], '0', 16);
}
#endif

[[gnu::noinline]] size_t PlainTextsOfGroup(char*& out, const GroupDigits& g, const uint8_t* decimals,
                                           size_t from, size_t n, char column, char separator) {
    char* p = out;
    size_t j = from;
    for (; j < n && (g.flags[j] & kFromDigits); ++j) {
        *p++ = column;
        p = WriteDigits(p, g.digits[j], g.counts[j], decimals[j], g.flags[j] & kNegative, separator);
    }
    out = p;
    return j;
}

#if defined(FENRIK_X86)
// Where each byte of a text and its column's separator before it comes
// from, where they fit in 16 bytes, for a value of `count` <= 14 digits,
// d of them after the separator, with or without a sign: from the value's
// sixteen digits, or with 0x80 from the same place of a row that holds the
// column's separator, '-' and then the decimal separator (which a text
// without a sign or whole digits would need in the place of '-': those
// are written otherwise). The last row stands for the texts written
// otherwise. Each row's length follows its places, in reach of the same
// address.
constexpr unsigned kShortDigits = 14, kCounts = kShortDigits + 1, kSignedRows = 9 * kCounts;
constexpr unsigned kOtherRow = 2 * kSignedRows, kRowBytes = 32;
struct TextPlaces {
    // [sign][d][count]: 16 places, then the length (0: does not fit).
    alignas(32) uint8_t index[kOtherRow + 1][kRowBytes];
    constexpr TextPlaces() : index() {
        for (unsigned sign = 0; sign < 2; ++sign)
            for (unsigned d = 0; d <= 8; ++d)
                for (unsigned count = std::max(d + 1 - sign, 1u);
                     count <= kShortDigits && 1 + sign + count + (d > 0) <= 16; ++count) {
                    const unsigned row = sign * kSignedRows + d * kCounts + count;
                    uint8_t* at = index[row];
                    unsigned i = 0;
                    at[i++] = 0x80;
                    if (sign) at[i++] = 0x80;
                    for (unsigned k = 0; k < count - d; ++k)
                        at[i++] = uint8_t(16 - count + k);
                    if (d > 0) at[i++] = 0x80;
                    for (unsigned k = 0; k < d; ++k)
                        at[i++] = uint8_t(16 - d + k);
                    at[16] = uint8_t(i);
                }
    }
};
constexpr TextPlaces kTextPlaces;

// Sixteen bytes in 16-bit lanes.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Wide(const uint8_t* bytes) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

// The rows of a group's values, sixteen at a time, then each text that
// fits in one shuffle; longer ones as WriteDigits writes them.
[[gnu::target("avx2")]] size_t Avx2TextsOfGroup(char*& out, const GroupDigits& g, const uint8_t* decimals,
                                                size_t from, size_t n, char column, char separator) {
    if (from >= n || !(g.flags[from] & kFromDigits)) return from;
    static_assert(kOtherRow * kRowBytes < 65536 && kRowBytes == 1 << 5, "row offsets in 16-bit lanes");
    alignas(32) uint16_t rows[kGroupValues]; // byte offsets of the rows in kTextPlaces
    for (size_t k = from & ~size_t(15); k < n; k += 16) {
        const __m256i counts = Wide(g.counts + k), flags = Wide(g.flags + k);
        const __m256i sign = _mm256_and_si256(_mm256_srli_epi16(flags, 1), _mm256_set1_epi16(1));
        const __m256i row = _mm256_add_epi16(
            _mm256_add_epi16(counts, _mm256_mullo_epi16(Wide(decimals + k), _mm256_set1_epi16(kCounts))),
            _mm256_mullo_epi16(sign, _mm256_set1_epi16(kSignedRows)));
        const __m256i other =
            _mm256_or_si256(_mm256_cmpgt_epi16(counts, _mm256_set1_epi16(kShortDigits)),
                            _mm256_cmpeq_epi16(_mm256_and_si256(flags, _mm256_set1_epi16(kFromDigits)),
                                               _mm256_setzero_si256()));
        _mm256_store_si256(
            reinterpret_cast<__m256i*>(rows + k),
            _mm256_slli_epi16(_mm256_blendv_epi8(row, _mm256_set1_epi16(kOtherRow), other), 5));
    }
    const __m128i separators = _mm_insert_epi8(_mm_insert_epi8(_mm_set1_epi8(separator), column, 0), '-', 1);
    char* p = out;
    size_t j = from;
    const uint8_t* places0 = &kTextPlaces.index[0][0];
#pragma GCC unroll 2
    for (; j < n; ++j) {
        const uint8_t* row = places0 + rows[j];
        const unsigned length = row[16];
        if (length == 0) {
            if (!(g.flags[j] & kFromDigits)) break;
            *p++ = column;
            p = WriteDigits(p, g.digits[j], g.counts[j], decimals[j], g.flags[j] & kNegative, separator);
            continue;
        }
        const __m128i places = _mm_load_si128(reinterpret_cast<const __m128i*>(row));
        const __m128i digits = _mm_load_si128(reinterpret_cast<const __m128i*>(g.digits[j]));
        const __m128i text = _mm_blendv_epi8(_mm_shuffle_epi8(digits, places), separators, places);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), text);
        p += length;
    }
    out = p;
    return j;
}
#endif

DigitWidth gDigitWidth = WidestDigitWidth();

} // namespace

DigitWidth WidestDigitWidth() {
#if defined(FENRIK_X86)
    if (__builtin_cpu_supports("avx2")) return DigitWidth::AVX2;
#endif
#if defined(__SSE2__)
    return DigitWidth::SSE2;
#else
    return DigitWidth::Plain;
#endif
}

void UseDigitWidth(DigitWidth width) {
    gDigitWidth = std::min(width, WidestDigitWidth());
}

void DigitsOfGroup(const uint32_t* words, const double* scales, const uint8_t* minDigits, size_t n,
                   GroupDigits& out) {
    switch (gDigitWidth) {
#if defined(FENRIK_X86)
    case DigitWidth::AVX2:
        Avx2DigitsOfGroup(words, scales, minDigits, n, out);
        return;
#endif
#if defined(__SSE2__)
    case DigitWidth::SSE2:
        Sse2DigitsOfGroup(words, scales, minDigits, n, out);
        return;
#endif
    default:
        PlainDigitsOfGroup(words, scales, minDigits, n, out);
    }
}

size_t WriteTextsOfGroup(char*& out, const GroupDigits& g, const uint8_t* decimals, size_t from, size_t n,
                         char column, char separator) {
#if defined(FENRIK_X86)
    if (gDigitWidth == DigitWidth::AVX2)
        return Avx2TextsOfGroup(out, g, decimals, from, n, column, separator);
#endif
    return PlainTextsOfGroup(out, g, decimals, from, n, column, separator);
}

} // namespace number_text

NumberPattern::NumberPattern(const std::string& p) {
    size_t i = 0;
    while (i < p.size() && p[i] != '0' && p[i] != '.')
        prefix_.push_back(p[i++]);
    while (i < p.size() && p[i] == '0')
        ++intDigits_, ++i;
    if (i < p.size() && p[i] == '.') {
        ++i;
        while (i < p.size() && p[i] == '0')
            ++decimals_, ++i;
    }
    if (i + 1 < p.size() && (p[i] == 'E' || p[i] == 'e') && (p[i + 1] == '+' || p[i + 1] == '-')) {
        exponent_ = true;
        i += 2;
        while (i < p.size() && p[i] == '0')
            ++expDigits_, ++i;
    }
    suffix_ = p.substr(i);
    // Sign, the 310 whole digits of the largest double, separator, decimals,
    // exponent; "-INF" fits.
    maxChars_ = prefix_.size() + suffix_.size() + 1 + size_t(std::max(intDigits_, 311)) + 1 +
                size_t(decimals_) + 2 + size_t(std::max(expDigits_, 4));
    short_ =
        prefix_.empty() && suffix_.empty() && !exponent_ && decimals_ <= 8 && intDigits_ + decimals_ <= 16;
    scale_ = kPow10[decimals_ < 23 ? decimals_ : 0];
}

char* NumberPattern::WriteOther(char* out, double value, char separator) const {
    out = Copy(out, prefix_);
    if (std::isnan(value)) {
        std::memcpy(out, "NAN", 3);
        return Copy(out + 3, suffix_);
    }
    if (std::isinf(value)) {
        if (value < 0) *out++ = '-';
        std::memcpy(out, "INF", 3);
        return Copy(out + 3, suffix_);
    }
    const double a = std::fabs(value);
    const int d = decimals_;
    if (!exponent_ && d < 10) {
        // The value scaled in double precision and rounded half away from
        // zero to whole digits (what std::round gives, without its call).
        const double scaled = a * kPow10[d];
        uint64_t s = scaled < 9e15 ? uint64_t(scaled) : 0;
        if (scaled - double(s) >= 0.5) ++s;
        if (scaled < 9e15 && d <= 8 && intDigits_ + d <= 16)
            return Copy(number_text::WriteShort(out, s, intDigits_ + d, d, value < 0, separator), suffix_);
        if (scaled < 9e15 && s < 9000000000000000u) {
            const int whole = std::max(intDigits_, CountDigits(s) - d);
            if (s != 0 && value < 0) *out++ = '-';
            char* end = out + whole + (d > 0 ? 1 + d : 0);
            char* p = WriteDigitsBackward(end, s, d);
            if (d > 0) *--p = separator;
            WriteDigitsBackward(p, s, whole);
            return Copy(end, suffix_);
        }
    }
    const int intDigits = std::max(1, intDigits_), keep = intDigits + d;
    if (exponent_ && keep <= 15 && a >= 1e-60 && a <= 1e60) {
        // keep digits from a scaled in double precision: exact unless the
        // value lies next to a midpoint of two results, which the exact
        // method below decides.
        const int e2 = int((std::bit_cast<uint64_t>(a) >> 52) & 0x7ff) - 1023;
        int e10 = int(std::floor(e2 * 0.30102999566398120));
        double s = Scale(a, keep - 1 - e10);
        for (int k = 0; k < 2 && s >= kPow10[keep]; ++k)
            s = Scale(a, keep - 1 - ++e10);
        for (int k = 0; k < 2 && s < kPow10[keep - 1]; ++k)
            s = Scale(a, keep - 1 - --e10);
        const double whole = std::floor(s), frac = s - whole;
        if (std::fabs(frac - 0.5) > s * 0x1p-48) {
            uint64_t m = uint64_t(whole) + (frac > 0.5 ? 1 : 0);
            if (m == kPow10U[keep]) m = kPow10U[keep - 1], ++e10;
            const int exp10 = e10 + 1 - intDigits;
            if (value < 0) *out++ = '-';
            char* end = out + intDigits + (d > 0 ? 1 + d : 0);
            char* p = WriteDigitsBackward(end, m, d);
            if (d > 0) *--p = separator;
            WriteDigitsBackward(p, m, intDigits);
            out = end;
            *out++ = 'E';
            *out++ = exp10 < 0 ? '-' : '+';
            uint64_t e = uint64_t(std::abs(exp10));
            const int width = std::max(expDigits_, CountDigits(e));
            WriteDigitsBackward(out + width, e, width);
            return Copy(out + width, suffix_);
        }
    }
    return Copy(WriteExact(out, value, separator), suffix_);
}

// The digits of the exact value, for what double precision cannot decide.
char* NumberPattern::WriteExact(char* out, double value, char separator) const {
    const double a = std::fabs(value);
    Decimal d = a == 0 ? Decimal{"0", 1} : ToDecimal(a);
    int exp10 = 0;
    const int intDigits = exponent_ ? std::max(1, intDigits_) : intDigits_;
    if (exponent_) {
        RoundTo(d, intDigits + decimals_);
        exp10 = a == 0 ? 0 : d.exp - intDigits;
        d.exp = intDigits;
    } else {
        RoundTo(d, d.exp + decimals_);
    }
    std::string intPart, fracPart;
    for (int k = 0; k < d.exp; ++k)
        intPart.push_back(size_t(k) < d.digits.size() ? d.digits[k] : '0');
    for (int k = d.exp; k < d.exp + decimals_; ++k)
        fracPart.push_back(k >= 0 && size_t(k) < d.digits.size() ? d.digits[k] : '0');
    const size_t lead = std::min(intPart.find_first_not_of('0'), intPart.size());
    const size_t drop = std::min<size_t>(lead, intPart.size() > size_t(std::max(intDigits, 1))
                                                   ? intPart.size() - size_t(std::max(intDigits, 1))
                                                   : 0);
    intPart = intPart.substr(drop);
    if (int(intPart.size()) < intDigits)
        intPart = std::string(size_t(intDigits) - intPart.size(), '0') + intPart;
    const bool zero = intPart.find_first_not_of('0') == std::string::npos &&
                      fracPart.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !zero) *out++ = '-';
    out = Copy(out, intPart);
    if (decimals_ > 0) {
        *out++ = separator;
        out = Copy(out, fracPart);
    }
    if (exponent_) {
        *out++ = 'E';
        *out++ = exp10 < 0 ? '-' : '+';
        uint64_t e = uint64_t(std::abs(exp10));
        const int width = std::max(expDigits_, CountDigits(e));
        WriteDigitsBackward(out + width, e, width);
        out += width;
    }
    return out;
}

void NumberPattern::Append(std::string& out, double value, char separator) const {
    const size_t size = out.size();
    out.resize(size + maxChars_);
    out.resize(size_t(Write(out.data() + size, value, separator) - out.data()));
}

void AppendFloatPattern(std::string& out, double value, const std::string& pattern, char separator) {
    // Callers format many values with one of a few patterns.
    thread_local std::string parsedText = "0";
    thread_local NumberPattern parsed(parsedText);
    if (pattern != parsedText) {
        parsed = NumberPattern(pattern);
        parsedText = pattern;
    }
    parsed.Append(out, value, separator);
}

std::string FormatFloatPattern(double value, const std::string& pattern, char separator) {
    std::string out;
    AppendFloatPattern(out, value, pattern, separator);
    return out;
}

char* WriteDecimal(char* out, int64_t value) {
    uint64_t v = uint64_t(value);
    if (value < 0) {
        *out++ = '-';
        v = 0 - v;
    }
    const int n = CountDigits(v);
    // Counters and integer channels: up to eight digits in one word, stored
    // whole after the sign, 9 characters at most.
    if (v < kPow10U[8]) {
        number_text::Store8(out, number_text::EightDigits(uint32_t(v)) >> (8 * (8 - n)));
        return out + n;
    }
    WriteDigitsBackward(out + n, v, n);
    return out + n;
}

std::string MapStoragePath(const std::string& directory) {
    std::string path = directory;
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        const char* home = std::getenv("HOME");
        std::string rest = path.substr(2);
        if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
        path = std::string(home && *home ? home : ".") + "/" + rest;
    }
    return path;
}

} // namespace fenrik
