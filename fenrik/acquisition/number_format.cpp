#include "number_format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fenrik {

namespace {

// value = 0.digits x 10^exp, digits rounded half away from zero to keep
// places (keep may be 0 or negative: then only a carry can remain).
struct Decimal {
    std::string digits;
    int exp = 0;
};

Decimal ToDecimal(double a) {
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%.40e", a);
    Decimal d;
    d.digits.push_back(buffer[0]);
    const char* p = buffer + 2;
    while (*p && *p != 'e')
        d.digits.push_back(*p++);
    d.exp = std::atoi(p + 1) + 1;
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

struct Pattern {
    std::string prefix, suffix;
    int intDigits = 0, decimals = 0;
    bool exponent = false;
    int expDigits = 0;
};

Pattern ParsePattern(const std::string& p) {
    Pattern r;
    size_t i = 0;
    while (i < p.size() && p[i] != '0' && p[i] != '.')
        r.prefix.push_back(p[i++]);
    while (i < p.size() && p[i] == '0')
        ++r.intDigits, ++i;
    if (i < p.size() && p[i] == '.') {
        ++i;
        while (i < p.size() && p[i] == '0')
            ++r.decimals, ++i;
    }
    if (i + 1 < p.size() && (p[i] == 'E' || p[i] == 'e') && (p[i + 1] == '+' || p[i + 1] == '-')) {
        r.exponent = true;
        i += 2;
        while (i < p.size() && p[i] == '0')
            ++r.expDigits, ++i;
    }
    r.suffix = p.substr(i);
    return r;
}

} // namespace

void AppendFloatPattern(std::string& out, double value, const std::string& pattern, char separator) {
    // A recording formats every value with one of a few patterns.
    thread_local std::string parsedText;
    thread_local Pattern parsed = ParsePattern(parsedText);
    if (pattern != parsedText) {
        parsed = ParsePattern(pattern);
        parsedText = pattern;
    }
    const Pattern& f = parsed;
    out += f.prefix;
    if (std::isnan(value)) {
        out += "NAN";
    } else if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
    } else {
        const double a = std::fabs(value);
        static constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
        const double scaled = f.decimals < 10 ? std::round(a * kPow10[f.decimals]) : 0;
        if (!f.exponent && f.decimals < 10 && scaled < 9e15) {
            // The common case: whole digits of the value scaled in double
            // precision, zero-padded to the pattern's digits.
            char digits[24];
            const int n =
                int(std::to_chars(digits, digits + sizeof digits, (unsigned long long)scaled).ptr - digits);
            const int width = std::max(f.decimals + f.intDigits, n), pad = width - n;
            const int whole = width - f.decimals;
            if (scaled != 0 && value < 0) out.push_back('-');
            out.append(size_t(std::min(pad, whole)), '0');
            if (whole > pad) out.append(digits, size_t(whole - pad));
            if (f.decimals > 0) {
                out.push_back(separator);
                const int zeros = std::max(0, pad - whole);
                out.append(size_t(zeros), '0');
                out.append(digits + std::max(0, whole - pad), size_t(f.decimals - zeros));
            }
            out += f.suffix;
            return;
        }
        Decimal d = a == 0 ? Decimal{"0", 1} : ToDecimal(a);
        int exp10 = 0;
        const int intDigits = f.exponent ? std::max(1, f.intDigits) : f.intDigits;
        if (f.exponent) {
            RoundTo(d, intDigits + f.decimals);
            exp10 = a == 0 ? 0 : d.exp - intDigits;
            d.exp = intDigits;
        } else {
            RoundTo(d, d.exp + f.decimals);
        }
        std::string intPart, fracPart;
        for (int k = 0; k < d.exp; ++k)
            intPart.push_back(size_t(k) < d.digits.size() ? d.digits[k] : '0');
        for (int k = d.exp; k < d.exp + f.decimals; ++k)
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
        if (value < 0 && !zero) out.push_back('-');
        out += intPart;
        if (f.decimals > 0) {
            out.push_back(separator);
            out += fracPart;
        }
        if (f.exponent) {
            out.push_back('E');
            out.push_back(exp10 < 0 ? '-' : '+');
            std::string e = std::to_string(std::abs(exp10));
            if (int(e.size()) < f.expDigits) e = std::string(size_t(f.expDigits) - e.size(), '0') + e;
            out += e;
        }
    }
    out += f.suffix;
}

std::string FormatFloatPattern(double value, const std::string& pattern, char separator) {
    std::string out;
    AppendFloatPattern(out, value, pattern, separator);
    return out;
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
