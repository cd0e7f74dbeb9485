#include "number_format.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
