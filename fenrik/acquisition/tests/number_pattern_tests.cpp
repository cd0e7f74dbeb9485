// The recorder's number formatter against the formatter it replaced, kept
// below as it was: the same text for every value a data file can hold.
#include "number_format.h"
#include "test_rounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace fenrik;

namespace reference {

// Stands for 0.DIGITS times ten to the power exp, so exp is the number of digits before the
// decimal point: 12.5 is "125" followed by zeros with exp 2. A zero or negative exp means that
// many zeros between the point and the first digit.
struct Decimal {
    std::string digits;
    int exp = 0;
};

// Takes the digits out of printf's d.ddd…e±xx form, 41 of them. The value must be finite and not
// negative, because buffer[0] is taken as a digit and buffer[1] is skipped as the point; Format
// passes the absolute value.
Decimal ToDecimal(double a) {
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%.40e", a);
    Decimal d;
    d.digits.push_back(buffer[0]);
    const char* p = buffer + 2;
    while (*p && *p != 'e')
        d.digits.push_back(*p++);
    // printf puts one digit before the point and Decimal puts none, hence the + 1: 1250 prints as
    // 1.25…e+03 and gets exp 4.
    d.exp = std::atoi(p + 1) + 1;
    return d;
}

// Cuts the number to its first `keep` digits, a next digit of 5 or more rounding up. The result
// can have one digit more than `keep`, when the carry runs through every digit.
void RoundTo(Decimal& d, int keep) {
    // The last place wanted lies more than one place above the first digit, so the value is under
    // a tenth of it and rounds to zero: 0.00004 at three decimals has exp -4 and keep -1.
    if (keep < 0) {
        d.digits.assign(1, '0');
        return;
    }
    // Must be read before the resize drops that digit. With keep 0 the first digit decides: 0.0005
    // at three decimals has exp -3, its 5 rounds up, and the carry below makes it "1" with exp -2,
    // which is 0.001.
    const bool up = size_t(keep) < d.digits.size() && d.digits[keep] >= '5';
    d.digits.resize(size_t(keep), '0');
    if (!up) return;
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9')
        d.digits[i--] = '0';
    if (i >= 0) {
        ++d.digits[i];
    } else {
        // All kept digits were nines, or none was kept. 9.96 cut to two digits goes from "99" to
        // "00" to "100", and exp from 1 to 2, giving 10.0.
        d.digits = "1" + d.digits;
        ++d.exp;
    }
}

// A number pattern taken apart: the text around the number, the least count of whole digits, the
// exact count of decimals, and the least count of exponent digits if there is an exponent.
struct Pattern {
    std::string prefix, suffix;
    int intDigits = 0, decimals = 0;
    bool exponent = false;
    int expDigits = 0;
};

// One pass from left to right; each part may be missing, and whatever is left where the scan stops
// becomes the suffix. "000.000E-0" gives 3 whole digits, 3 decimals and 1 exponent digit, while
// "x" is all prefix and has no digits.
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
    // An E counts as an exponent when a sign follows it; otherwise it stays in the suffix. The
    // sign itself is not stored, so E+ and E- patterns write the same text.
    if (i + 1 < p.size() && (p[i] == 'E' || p[i] == 'e') && (p[i + 1] == '+' || p[i + 1] == '-')) {
        r.exponent = true;
        i += 2;
        while (i < p.size() && p[i] == '0')
            ++r.expDigits, ++i;
    }
    r.suffix = p.substr(i);
    return r;
}

// Writes prefix, sign, number and suffix, so the minus comes after the prefix: -1.5 with "#0.00"
// is "#-1.50". Ordinary values go through a rounded integer; exponents, ten or more decimals and
// very large values go through Decimal.
std::string Format(double value, const std::string& pattern, char separator) {
    std::string out;
    const Pattern f = ParsePattern(pattern);
    out += f.prefix;
    if (std::isnan(value)) {
        // No sign is written for a NaN, whatever its sign bit, but the prefix and suffix still
        // surround the word.
        out += "NAN";
    } else if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
    } else {
        const double a = std::fabs(value);
        static constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
        // The value in units of its last decimal, halves rounded away from zero. The rounding is
        // done on the product as a double, so an error in the multiplication counts. The test on
        // decimals keeps the index inside the table; the 0 it yields is not used, as the next
        // condition fails too.
        const double scaled = f.decimals < 10 ? std::round(a * kPow10[f.decimals]) : 0;
        // Below 9e15, which is under 2^53, a double holds each whole number exactly, so the cast
        // to an integer loses nothing. A product that overflowed to infinity fails this test and
        // takes the digit path.
        if (!f.exponent && f.decimals < 10 && scaled < 9e15) {
            char digits[24];
            const int n =
                int(std::to_chars(digits, digits + sizeof digits, (unsigned long long)scaled).ptr - digits);
            // Zeros are added in front until all decimals and the least whole digits are there.
            // 0.05 with "0.000" scales to 50: n is 2, width 4, pad 2 and whole 1, so one zero goes
            // before the separator, one after it, then "50", giving "0.050".
            const int width = std::max(f.decimals + f.intDigits, n), pad = width - n;
            const int whole = width - f.decimals;
            // Tested after rounding, so -0.0001 with "0.000" is written "0.000" without a minus.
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
            return out;
        }
        Decimal d = a == 0 ? Decimal{"0", 1} : ToDecimal(a);
        int exp10 = 0;
        // An exponent form needs at least one whole digit, even if the pattern has none before the
        // point.
        const int intDigits = f.exponent ? std::max(1, f.intDigits) : f.intDigits;
        if (f.exponent) {
            RoundTo(d, intDigits + f.decimals);
            // Taken after RoundTo, because a carry raises d.exp. 9.96 with "0.0E+" becomes "100"
            // with exp 2, so exp10 is 1 and the text is "1.0E+1"; taken before, the power would be
            // one too small.
            exp10 = a == 0 ? 0 : d.exp - intDigits;
            d.exp = intDigits;
        } else {
            // d.exp whole digits plus the decimals reach exactly to the last decimal. The sum is
            // negative for a value far below it, which RoundTo turns into zero.
            RoundTo(d, d.exp + f.decimals);
        }
        std::string intPart, fracPart;
        for (int k = 0; k < d.exp; ++k)
            intPart.push_back(size_t(k) < d.digits.size() ? d.digits[k] : '0');
        // k starts below zero for small values, and those places are the zeros after the point.
        // 1e-10 at 12 decimals has exp -9: nine zeros, then the digits "100".
        for (int k = d.exp; k < d.exp + f.decimals; ++k)
            fracPart.push_back(k >= 0 && size_t(k) < d.digits.size() ? d.digits[k] : '0');
        // For a whole part of nothing but zeros the search gives npos, which the min turns into
        // its length. The drop then leaves at least one digit, or as many as the pattern asks for.
        const size_t lead = std::min(intPart.find_first_not_of('0'), intPart.size());
        const size_t drop = std::min<size_t>(lead, intPart.size() > size_t(std::max(intDigits, 1))
                                                       ? intPart.size() - size_t(std::max(intDigits, 1))
                                                       : 0);
        intPart = intPart.substr(drop);
        if (int(intPart.size()) < intDigits)
            intPart = std::string(size_t(intDigits) - intPart.size(), '0') + intPart;
        // Looks at the digits as they will be written, so a negative value that rounded to
        // nothing, and -0.0, get no minus.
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
            // The sign comes from the power and is written even when it is a plus, whichever sign
            // the pattern had.
            out.push_back(exp10 < 0 ? '-' : '+');
            std::string e = std::to_string(std::abs(exp10));
            if (int(e.size()) < f.expDigits) e = std::string(size_t(f.expDigits) - e.size(), '0') + e;
            out += e;
        }
    }
    out += f.suffix;
    return out;
}

} // namespace reference

namespace {

// The recording formats, the X column's, and patterns a channel's own
// format may hold: no digits, many decimals, a prefix, exponent widths.
const char* const kPatterns[] = {
    "0.000",   "0.0000",     "0.00000", "0.000000", "0.0E+",       "0.000 ms",           "0",
    "00.00",   "0.0 V",      ".000",    "#0.00",    "0.000000000", "0.000000000000",     "0E+",
    "0.0E+00", "000.000E-0", "x",       "0.00e+0",  "0000",        "0.000000000000000E+"};

// Differences with the value's bits, at most `limit` of them reported.
class Comparison {
public:
    // The reference parses the pattern's text at each call, while NumberPattern is built once and
    // used for every value checked.
    explicit Comparison(const char* pattern) : pattern_(pattern), compiled_(pattern) {}
    // Compares the reference's text with Append's and, where Round accepts the value, with the
    // text WriteRounded makes from digits. Mismatches don't stop the run: each one is counted, and
    // the first ten are reported.
    void Check(double value) {
        for (char separator : {'.', ','}) {
            const std::string want = reference::Format(value, pattern_, separator);
            std::string got;
            compiled_.Append(got, value, separator);
            if (got != want && ++failures_ <= 10) {
                ADD_FAILURE() << "pattern \"" << pattern_ << "\", value " << std::hexfloat << value << " ("
                              << std::defaultfloat << value << "): \"" << got << "\", want \"" << want
                              << "\"";
            }
            // MaxChars() is the bound that callers size their buffers by, as the two-step buffer
            // below does, so a longer text is a failure even if it is right.
            if (got.size() > compiled_.MaxChars() && ++failures_ <= 10)
                ADD_FAILURE() << "pattern \"" << pattern_ << "\" wrote " << got.size() << " characters";
            // The recorder's lines: the same text in two steps, from the
            // digits of two values at once.
            uint64_t s[2] = {0, 0};
            // A value that Round declines has no two-step text; its Append text has been compared
            // by now.
            if (!compiled_.Round(value, s[0])) continue;
            // A second, usually different number, so that digits put in the wrong one of the two
            // places would show against the one-at-a-time conversion.
            s[1] = s[0] / 7;
            char digits[3][16] = {}, single[16];
            number_text::SixteenDigitsOfEach(s, 2, digits);
            for (int k = 0; k < 2; ++k) {
                number_text::SixteenDigits(s[k], single);
                // The sixteen digits have no terminating zero, so the strings are made with a
                // length.
                if (std::string(digits[k], 16) != std::string(single, 16) && ++failures_ <= 10)
                    ADD_FAILURE() << "digits of " << s[k] << ": " << std::string(digits[k], 16);
            }
            std::vector<char> text(compiled_.MaxChars() + 16);
            // The sign is that of the value before rounding, so a small negative value can arrive
            // here with s[0] at 0; it must still come out without a minus, as the reference has
            // it.
            char* end = compiled_.WriteRounded(text.data(), s[0], digits[0], value < 0, separator);
            if (std::string(text.data(), end) != want && ++failures_ <= 10)
                ADD_FAILURE() << "pattern \"" << pattern_ << "\", value " << value << " in two steps: \""
                              << std::string(text.data(), end) << "\", want \"" << want << "\"";
        }
    }

private:
    std::string pattern_;
    NumberPattern compiled_;
    // Shared by all checks of one Comparison. The tests make one for each pattern, so a bad
    // pattern can't use up the reports of the next.
    int failures_ = 0;
};

// Each value, its neighbours and its negative, as a double and as a single.
std::vector<double> EdgeValues() {
    // Among these are exact binary ties such as 0.125 and 2.5, values that carry into a new digit
    // such as 9.96 and 99.995, the ends of the float and double ranges, and values around 9e15,
    // where the reference changes its method.
    const double bases[] = {0,
                            0.5,
                            1,
                            1.5,
                            2.5,
                            0.125,
                            0.0625,
                            0.00005,
                            0.00015,
                            0.0005,
                            0.05,
                            0.45,
                            1.25,
                            9.95,
                            9.96,
                            99.995,
                            999.9995,
                            99999.99999,
                            1234.5,
                            0.000125,
                            1e-7,
                            1e-10,
                            1e-30,
                            1e-38,
                            1e-45,
                            1e-60,
                            1e-61,
                            1e15,
                            4.5e15,
                            8.99e15,
                            9e15,
                            9.1e15,
                            9e11,
                            9e12,
                            1e20,
                            1e38,
                            3.4e38,
                            1e60,
                            1e61,
                            1e300,
                            double(FLT_MAX),
                            double(FLT_MIN),
                            double(std::numeric_limits<float>::denorm_min()),
                            DBL_MAX,
                            DBL_MIN,
                            std::numeric_limits<double>::denorm_min(),
                            2147483647.0,
                            16777216.0,
                            9007199254740992.0};
    std::vector<double> values;
    for (double b : bases)
        for (double v : {b, double(float(b))})
            for (double n :
                 {v, std::nextafter(v, 0.0), std::nextafter(v, INFINITY),
                  double(std::nextafter(float(v), 0.0f)), double(std::nextafter(float(v), INFINITY))})
                values.insert(values.end(), {n, -n});
    // Powers of ten and midpoints of every digit count: the edges of the
    // exponent and of the carry.
    for (int e = -50; e <= 40; ++e)
        for (double m : {1.0, 9.5, 9.95, 9.995, 9.9995, 9.99995, 1.05, 1.005, 1.0005, 1.00005}) {
            // The nines carry into a new power of ten when rounded: 9.95 sits at the point where
            // one decimal turns into 10.0. The mantissas ending in 5 after zeros are near ties at
            // one digit more each.
            const double v = m * std::pow(10.0, e);
            for (double n :
                 {v, std::nextafter(v, 0.0), std::nextafter(v, INFINITY), double(float(v)),
                  double(std::nextafter(float(v), 0.0f)), double(std::nextafter(float(v), INFINITY))})
                values.insert(values.end(), {n, -n});
        }
    values.insert(values.end(), {-0.0, NAN, -NAN, INFINITY, -INFINITY});
    return values;
}

// The edge values as singles' bits, then `count` random words: every
// `rawEvery`th any 32 bits, the others singles of every magnitude and sign.
std::vector<uint32_t> EdgeAndRandomWords(uint64_t seed, int count, int rawEvery) {
    // The edges are narrowed to float first, so several may end up as the same word; repeats are
    // kept.
    std::vector<uint32_t> words;
    for (double v : EdgeValues())
        words.push_back(std::bit_cast<uint32_t>(float(v)));
    std::mt19937_64 random(seed);
    for (int i = 0; i < count; ++i) {
        // A fraction below 1 with eight decimals, times a power from -8 to 11. The remainder is
        // made an int before the 8 is taken off, since the generator's unsigned result would wrap
        // round instead of going negative.
        const double m = double(random() % 100000000) / 1e8 * std::pow(10.0, int(random() % 20) - 8);
        // The raw words also bring in NaNs, infinities and denormals. rawEvery must not be zero,
        // as it is a divisor.
        words.push_back(i % rawEvery == 0 ? uint32_t(random())
                                          : std::bit_cast<uint32_t>(float(random() & 1 ? -m : m)));
    }
    return words;
}

// Every vector width this processor has.
std::vector<number_text::DigitWidth> DigitWidthsHere() {
    // Plain needs no vector instructions and is there on every processor. The tests with >= rely
    // on the widths being declared from narrowest to widest.
    std::vector<number_text::DigitWidth> widths = {number_text::DigitWidth::Plain};
    if (number_text::WidestDigitWidth() >= number_text::DigitWidth::SSE2)
        widths.push_back(number_text::DigitWidth::SSE2);
    if (number_text::WidestDigitWidth() >= number_text::DigitWidth::AVX2)
        widths.push_back(number_text::DigitWidth::AVX2);
    return widths;
}

TEST(NumberPattern, EdgeValuesAsTheFormerFormatterWroteThem) {
    const std::vector<double> values = EdgeValues();
    for (const char* pattern : kPatterns) {
        Comparison compare(pattern);
        for (double v : values)
            compare.Check(v);
    }
}

// Random singles of every exponent (the channels' values), singles of the
// magnitudes measured values have, binary fractions (exact midpoints of
// decimals) and doubles next to decimal midpoints (the X column's times).
TEST(NumberPattern, MillionsOfRandomValuesAsTheFormerFormatterWroteThem) {
    // The fixed seed gives the same words at each run, so a reported value can be met again.
    std::mt19937_64 random(20261218);
    auto bits = [&] { return std::bit_cast<float>(uint32_t(random())); };
    auto usual = [&] {
        const double m = double(random() % 100000000) / 1e8;
        return float((random() & 1 ? -1 : 1) * m * std::pow(10.0, int(random() % 16) - 8));
    };
    // A whole number up to a million either way, divided by a power of two up to 2^23, which a
    // double holds exactly. 5 / 2^3 is 0.625, a true tie at two decimals.
    auto fraction = [&] {
        const double k = double(int64_t(random() % 2000001) - 1000000);
        return std::ldexp(k, -int(random() % 24));
    };
    auto midpoint = [&] {
        // n + 0.5 in the last place of d decimals, and a few units in the
        // last place either side.
        const int d = int(random() % 10);
        // For example 1234567.5 / 10^3 is 1234.5675, halfway between two texts of three decimals,
        // though the double is mostly a little to one side of it.
        const double v = (double(random() % 10000000) + 0.5) / std::pow(10.0, d);
        double n = v;
        // k is from -3 to 3 and moves to zero one step at a time: negative steps go towards zero,
        // positive ones away from it, and 0 leaves the midpoint as it is.
        for (int k = int(random() % 7) - 3; k != 0; k += k < 0 ? 1 : -1)
            n = std::nextafter(n, k < 0 ? 0.0 : INFINITY);
        return random() & 1 ? -n : n;
    };
    // The default patterns take the most values.
    for (const char* pattern : kPatterns) {
        // Made into strings because comparing the pointers would compare addresses, not text.
        const bool main = std::string(pattern) == "0.0000" || std::string(pattern) == "0.0E+" ||
                          std::string(pattern) == "0.000 ms";
        const int count = tarvo_test::TestRounds(main ? 200000 : 25000);
        Comparison compare(pattern);
        for (int i = 0; i < count; ++i) {
            compare.Check(bits());
            compare.Check(usual());
            compare.Check(fraction());
            compare.Check(midpoint());
        }
    }
}

// A recorded line's values go through DigitsOfGroup in groups of up to 32,
// at the widest vector width the processor has: every width writes each
// column's text as its pattern does, whatever the group's length, the
// columns' patterns (scale 0: the pattern writes the text itself) and the
// values, edges and random singles alike, whatever words follow the group.
TEST(NumberPattern, AGroupOfValuesHasItsPatternsTextsAtEveryVectorWidth) {
    const NumberPattern patterns[] = {NumberPattern("0.0000"),
                                      NumberPattern("0"),
                                      NumberPattern("0.00000000"),
                                      NumberPattern("00.00"),
                                      NumberPattern("0.0E+"),
                                      NumberPattern(".000"),
                                      NumberPattern("0.000"),
                                      NumberPattern("00000000.00000000"),
                                      NumberPattern("")};
    // One random word in three is raw bits, so groups often mix NaNs and huge values, which can't
    // come from digits, with ordinary ones.
    const std::vector<uint32_t> words = EdgeAndRandomWords(20261219, 60000, 3);
    const std::vector<number_text::DigitWidth> widths = DigitWidthsHere();
    int failures = 0;
    for (number_text::DigitWidth width : widths) {
        // The width stays in force for the calls that follow, so it is set once before the groups
        // and put back after the loop.
        number_text::UseDigitWidth(width);
        size_t n = 1;
        // The comma's order matters: first moves on by the length just used, then n goes to the
        // next length, 1 to 32 and round again. Groups start at 0, 1, 3, 6 and so on, and the last
        // one is cut to the words left.
        for (size_t first = 0; first < words.size(); first += n, n = n % 32 + 1) {
            n = std::min(n, words.size() - first);
            // Room for 32 values and the three words that follow the group.
            uint32_t w[35] = {};
            double scales[35] = {};
            uint8_t least[35] = {};
            const NumberPattern* column[32];
            for (size_t j = 0; j < n; ++j) {
                w[j] = words[first + j];
                // 7 and the nine patterns have no common factor, so any nine neighbouring columns
                // use all nine, and the mix shifts with the start of the group.
                column[j] = &patterns[(first + j * 7) % std::size(patterns)];
                scales[j] = column[j]->RoundingScale();
                least[j] = uint8_t(column[j]->MinDigits());
            }
            // Past the group, as on a recorded line, the next line's words
            // with the scale 0.
            for (size_t j = n; j < n + 3; ++j)
                w[j] = words[(first + j) % words.size()];
            number_text::GroupDigits g;
            number_text::DigitsOfGroup(w, scales, least, n, g);
            for (size_t j = 0; j < n; ++j) {
                const float value = std::bit_cast<float>(w[j]);
                char text[400];
                // The flag set by DigitsOfGroup chooses the way for each column: its digits and
                // their count if they hold the value, else the pattern formats the float itself.
                const char* end =
                    g.flags[j] & number_text::kFromDigits
                        ? number_text::WriteDigits(text, g.digits[j], g.counts[j], column[j]->Decimals(),
                                                   g.flags[j] & number_text::kNegative, '.')
                        : column[j]->Write(text, value, '.');
                // Append is the measure here, and the tests above compare it with the reference;
                // this test looks for differences between the widths and the pattern.
                std::string want;
                column[j]->Append(want, value, '.');
                if (std::string(static_cast<const char*>(text), end) != want && ++failures <= 10)
                    ADD_FAILURE() << "width " << int(width) << ", value " << value << " of a group of " << n
                                  << ": \"" << std::string(static_cast<const char*>(text), end)
                                  << "\", want \"" << want << "\"";
            }
        }
    }
    number_text::UseDigitWidth(number_text::WidestDigitWidth());
}

// A recorded line's texts at every vector width, written as the recorder
// writes them (its digits 32 values at a time, then the texts written from
// digits, the others by their pattern or as integers): each column's as
// its pattern writes it, whatever the line's length, the columns and the
// values. What a line stores past its texts stays within 16 bytes of its
// end and within its last column's room: kDigitsTextReach from digits,
// 1 + MaxChars() from its pattern, 1 + 11 for an int32.
TEST(NumberPattern, ALineOfValuesHasItsPatternsTextsAndStoresWithinItsRoom) {
    const NumberPattern patterns[] = {NumberPattern("0.0000"),
                                      NumberPattern("0"),
                                      NumberPattern("0.00000000"),
                                      NumberPattern("00.00"),
                                      NumberPattern("0.0E+"),
                                      NumberPattern(".000"),
                                      NumberPattern("0.000000000000000"),
                                      NumberPattern("00000000.00000000"),
                                      NumberPattern("000000000000000"),
                                      NumberPattern(""),
                                      NumberPattern("-")};
    // A column's room can then be reckoned as one separator plus MaxChars(), whichever of the two
    // ways its text is written.
    for (const NumberPattern& p : patterns)
        EXPECT_TRUE(p.RoundingScale() == 0 || number_text::kDigitsTextReach <= 1 + p.MaxChars());
    struct Line {
        const NumberPattern* columns[80]; // none: an integer
    };
    const std::vector<uint32_t> words = EdgeAndRandomWords(20261230, 40000, 23);
    const std::vector<number_text::DigitWidth> widths = DigitWidthsHere();
    int failures = 0;
    for (number_text::DigitWidth width : widths) {
        number_text::UseDigitWidth(width);
        size_t n = 1;
        // Lengths run from 1 to 70, so lines end inside a group, at its edge and in a later group.
        for (size_t first = 0; first < words.size(); first += n, n = n % 70 + 1) {
            n = std::min(n, words.size() - first);
            uint32_t w[83] = {};
            double scales[83] = {};
            uint8_t least[83] = {}, decimals[83 + number_text::kGroupValues] = {};
            Line line{};
            std::string want;
            size_t lastStart = 0;
            for (size_t j = 0; j < n; ++j) {
                w[j] = words[first + j];
                // Every other line of the first four patterns alone, which
                // take the line's widest stores.
                const size_t kind = (first + j * 7) % (n % 2 ? 4 : std::size(patterns) + 1);
                // The kind one past the patterns stands for an integer column. It comes up on
                // lines of even length, as the odd ones take the first four patterns.
                line.columns[j] = kind < std::size(patterns) ? &patterns[kind] : nullptr;
                // Noted before the separator is added, so the room measured from here includes
                // that one character.
                lastStart = want.size();
                want += ';';
                if (line.columns[j]) {
                    scales[j] = line.columns[j]->RoundingScale();
                    least[j] = uint8_t(line.columns[j]->MinDigits());
                    decimals[j] = uint8_t(line.columns[j]->Decimals());
                    line.columns[j]->Append(want, std::bit_cast<float>(w[j]), '.');
                } else {
                    // An integer column reads the same 32 bits as a signed number; its scale stays
                    // 0, which keeps it out of the digit path.
                    want += std::to_string(int32_t(w[j]));
                }
            }
            // Past the line, as in the recorder's rows, the next line's
            // words with the scale 0.
            for (size_t j = n; j < n + 3; ++j)
                w[j] = words[(first + j) % words.size()];
            // The filler marks what was never stored to. None of these patterns contains a #, so
            // any other character shows a store.
            std::vector<char> text(80 * 400 + 64, '#');
            char* end = text.data();
            number_text::GroupDigits g;
            for (size_t group = 0; group < n; group += number_text::kGroupValues) {
                const size_t m = std::min(number_text::kGroupValues, n - group);
                number_text::DigitsOfGroup(w + group, scales + group, least + group, m, g);
                for (size_t j = 0; j < m; ++j) {
                    if (g.flags[j] & number_text::kFromDigits) {
                        // Writes columns from j on, separators included, moves end along and
                        // returns the first column it did not write. That one is written below
                        // without another look at its flag, and the loop goes on after it. A
                        // return of m means the group is done.
                        j = number_text::WriteTextsOfGroup(end, g, decimals + group, j, m, ';', '.');
                        if (j == m) break;
                    }
                    *end++ = ';';
                    const NumberPattern* pattern = line.columns[group + j];
                    end = pattern ? pattern->Write(end, std::bit_cast<float>(w[group + j]), '.')
                                  : WriteDecimal(end, int32_t(w[group + j]));
                }
            }
            const std::string got(text.data(), size_t(end - text.data()));
            // Walks back over the untouched filler, so reach is one past the furthest store, even
            // where that lies beyond the text.
            size_t reach = text.size();
            while (reach > 0 && text[reach - 1] == '#')
                --reach;
            const NumberPattern* last = line.columns[n - 1];
            // Works out independently of the flags whether the last column came from digits: a
            // scale, and a scaled value below 9e15. NaN and infinity fail the comparison.
            const bool fromDigits = last && scales[n - 1] != 0 &&
                                    std::fabs(std::bit_cast<float>(w[n - 1]) * scales[n - 1]) < 9e15;
            const size_t room = fromDigits ? number_text::kDigitsTextReach
                                : last     ? 1 + last->MaxChars()
                                           : 1 + 11;
            // Both limits must hold, and the last column's is counted from its separator. An int32
            // has 12 characters there, the separator and 11 for "-2147483648".
            const bool within = reach <= got.size() + 16 && reach <= lastStart + room;
            if ((got != want || !within) && ++failures <= 10)
                ADD_FAILURE() << "width " << int(width) << ", a line of " << n << " from " << first << ": \""
                              << got << "\", want \"" << want << "\", stores reach " << reach;
        }
    }
    // Puts the widest width back for whatever test runs next in this process.
    number_text::UseDigitWidth(number_text::WidestDigitWidth());
}

TEST(NumberPattern, DecimalIntegers) {
    std::vector<int64_t> values = {0,         1,        -1, 9, 10, -10, 99, 100, 2147483647, -2147483648LL,
                                   INT64_MAX, INT64_MIN};
    // The powers of ten and their neighbours are where the number of digits changes. The bound is
    // tested before each use: 10^17 is the last p used, and its product 10^18 still fits, so the
    // multiplication doesn't overflow.
    for (int64_t p = 1; p <= INT64_MAX / 10; p *= 10)
        values.insert(values.end(), {p, p - 1, -p, 1 - p});
    std::mt19937_64 random(7);
    // Three sizes for each round: all 64 bits, an int32, and a short number below 100000.
    for (int i = 0; i < 100000; ++i)
        values.insert(values.end(),
                      {int64_t(random()), int64_t(int32_t(random())), int64_t(random() % 100000)});
    // The recorder leaves an integer column 11 characters, which an int32's
    // text fills; nothing may be stored past 9 or the text, whichever is more.
    for (int64_t v : values) {
        char text[32];
        std::memset(text, '#', sizeof text);
        const std::string got(text, WriteDecimal(text, v));
        ASSERT_EQ(got, std::to_string(v));
        // The text "-1" has 2 characters but may have stores up to the ninth; from there on each #
        // must be untouched.
        const size_t room = std::max<size_t>(got.size(), 9);
        ASSERT_EQ(std::string(text + room, sizeof text - room), std::string(sizeof text - room, '#')) << v;
    }
}

} // namespace
