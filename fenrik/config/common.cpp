/*
 * Converts times, numbers, file names and process timing between their stored and displayed forms.
 * The functions are mostly independent and report failure through their return value. The shared
 * state is the decimal separator kept here, the global configuration read for axes and graph
 * limits, and the device component read for its number list. The number formatters take the
 * separator as an argument; CalcXWidth fetches the stored one itself.
 */
#include "common.h"

#include "configuration.h"
#include "port.h"
#include "tarvo.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

#ifndef FENRIK_VERSION
// Used only when the build does not define a version.
#define FENRIK_VERSION "0.0.0.0"
#endif

namespace fenrik {

namespace {

// Atomic, so one thread may change the separator while another formats text.
std::atomic<char> g_DecimalSeparator{'.'};

} // namespace

// Converting NaN or an out-of-range double to an integer is undefined in C++, so these cases are
// settled first. The limit 9.2e18 lies just inside the int64_t range of about 9.223e18. Other
// values lose their fraction towards zero.
int64_t TruncateMillis(double ms) {
    if (std::isnan(ms)) return 0;
    if (ms >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (ms <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(ms);
}

void GetVersion(std::string& text) {
    text = FENRIK_VERSION;
}

// Splits off whole days and leaves the rest to MillisToTimeVars: 90061001 ms becomes 1 day, 1
// hour, 1 minute, 1 second and 1 ms. Division truncates towards zero, so a negative time gives
// parts that are zero or negative.
void MillisToDateVars(int64_t ms, int32_t& days, int32_t& hours, int32_t& minutes, int32_t& seconds,
                      int32_t& millis) {
    days = static_cast<int32_t>(ms / 86400000);
    MillisToTimeVars(ms % 86400000, hours, minutes, seconds, millis);
}

void MillisToDateVars(double ms, int32_t& days, int32_t& hours, int32_t& minutes, int32_t& seconds,
                      int32_t& millis) {
    MillisToDateVars(TruncateMillis(ms), days, hours, minutes, seconds, millis);
}

// Hours do not wrap at 24: 90000000 ms gives 25 hours. The date version passes in less than a day.
void MillisToTimeVars(int64_t ms, int32_t& hours, int32_t& minutes, int32_t& seconds, int32_t& millis) {
    hours = static_cast<int32_t>(ms / 3600000);
    ms %= 3600000;
    minutes = static_cast<int32_t>(ms / 60000);
    ms %= 60000;
    seconds = static_cast<int32_t>(ms / 1000);
    millis = static_cast<int32_t>(ms % 1000);
}

int BoolToInt(bool value) {
    return value ? 1 : 0;
}

bool IntToBool(int32_t value) {
    return value != 0;
}

// Meant for a bare name, since path separators and the colon are refused too. An empty name
// passes.
bool CheckFilename(const std::string& name) {
    return name.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

char DecimalSeparator() {
    return g_DecimalSeparator.load();
}

void SetDecimalSeparator(char separator) {
    g_DecimalSeparator.store(separator);
}

// Gives up to 15 significant digits without trailing zeros. The value is printed in scientific
// form, its digits are collected without the point, and the point is set again from the exponent.
// For 1234.5 the digits shrink to 12345 with exponent 3, so four digits go before the separator.
std::string FloatToStr(double value, char separator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    // Also catches negative zero, which compares equal to 0 and so loses its sign.
    if (value == 0) return "0";
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    std::string text = buffer;
    std::string result;
    size_t at = 0;
    if (text[0] == '-') {
        result = "-";
        at = 1;
    }
    const size_t e = text.find('e');
    std::string digits;
    for (size_t k = at; k < e; ++k)
        if (text[k] != '.') digits += text[k];
    int exponent = std::atoi(text.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // Very large and very small values keep an exponent: 1e15 becomes 1E15, while 0.00012 with
    // exponent -4 is still written out.
    if (exponent >= 15 || exponent < -4) {
        result += digits[0];
        if (digits.size() > 1) result += separator + digits.substr(1);
        result += "E" + std::to_string(exponent);
        return result;
    }
    if (exponent >= 0) {
        const size_t whole = size_t(exponent) + 1;
        // Fewer digits than places before the point: 1200 has the digits 12, needs four places and
        // gets two zeros back.
        if (digits.size() <= whole) {
            result += digits + std::string(whole - digits.size(), '0');
        } else {
            result += digits.substr(0, whole) + separator + digits.substr(whole);
        }
        return result;
    }
    // For 0.00012 the exponent -4 puts three zeros between the separator and the digits 12.
    result += std::string("0") + separator + std::string(size_t(-exponent - 1), '0') + digits;
    return result;
}

// Makes a whole number recognisable as a float: 12 becomes 12.0. Text that has a separator or an
// exponent already stays as it is.
void FloatStr(std::string& text, double value, char separator) {
    text = FloatToStr(value, separator);
    if (text.find(separator) == std::string::npos && text.find('E') == std::string::npos)
        text += std::string(1, separator) + "0";
}

// Rounds halves away from zero before printing, because printf works on the exact binary value:
// 0.125 with two decimals gives 0.13 here, where printf alone would normally give 0.12.
std::string FormatFixed(double value, int decimals, char separator) {
    if (!std::isfinite(value)) return FloatToStr(value, separator);
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0) rounded = 0; // no "-0.00"
    // The largest double has 309 digits before the point, hence the generous size.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded);
    std::string text = buffer;
    for (char& c : text)
        if (c == '.') c = separator;
    return text;
}

// Accepts a comma or a point as decimal mark and ignores blanks and tabs at both ends. On failure
// value is left untouched. Thousands separators are not supported: 1,234.5 turns into 1.234.5 and
// fails at the second point.
bool TextToFloat(const std::string& input, double& value) {
    size_t b = input.find_first_not_of(" \t");
    if (b == std::string::npos) return false;
    size_t e = input.find_last_not_of(" \t");
    std::string text = input.substr(b, e - b + 1);
    for (char& c : text)
        if (c == ',') c = '.';
    // [sign] digits [. digits] [E [sign] digits], at least one digit.
    size_t k = 0;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    size_t mantissa = 0;
    while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])))
        ++k, ++mantissa;
    if (k < text.size() && text[k] == '.') {
        ++k;
        while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])))
            ++k, ++mantissa;
    }
    // Digits on either side of the point are enough, so both .5 and 5. pass, but a lone point does
    // not.
    if (mantissa == 0) return false;
    if (k < text.size() && (text[k] == 'e' || text[k] == 'E')) {
        ++k;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        size_t expDigits = 0;
        while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])))
            ++k, ++expDigits;
        if (expDigits == 0) return false;
    }
    // The whole text must match before it is converted, so words such as inf or nan and
    // hexadecimal forms are refused.
    if (k != text.size()) return false;
    const double v = port::StrToDouble(text);
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
}

// Reads decimal, or hexadecimal after $ or 0x, with an optional sign in front. Blanks are not
// skipped, and value changes only on success. Decimal numbers must fit int32_t, while hexadecimal
// ones may fill all 32 bits, so $FFFFFFFF yields -1.
bool TextToInt(const std::string& t, int32_t& value) {
    size_t k = 0;
    bool negative = false;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) negative = t[k++] == '-';
    int base = 10;
    if (k < t.size() && t[k] == '$') {
        base = 16;
        ++k;
    } else if (k + 1 < t.size() && t[k] == '0' && (t[k + 1] == 'x' || t[k + 1] == 'X')) {
        base = 16;
        k += 2;
    }
    // Refuses empty text, a lone sign and a prefix without digits.
    if (k >= t.size()) return false;
    int64_t number = 0;
    for (; k < t.size(); ++k) {
        const char c = t[k];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        number = number * base + digit;
        // Tested after each digit, so number cannot overflow 64 bits however long the text is.
        if (number > 0xFFFFFFFFll) return false;
    }
    if (base == 16) {
        const int32_t bits = static_cast<int32_t>(static_cast<uint32_t>(number));
        value = negative ? port::WrapNeg(bits) : bits;
        return true;
    }
    // The sign is applied before the range test, so -2147483648 is accepted although 2147483648 is
    // not.
    if (negative) number = -number;
    if (number < INT32_MIN || number > INT32_MAX) return false;
    value = static_cast<int32_t>(number);
    return true;
}

// The window index counts from 0, while the axis is found by its ChartAxisIndex and not by its
// place. The pointer leads into GConfiguration and becomes invalid when those lists are rebuilt.
// Null means no such window or axis.
YAxis* GetYAxisFromCustomIndex(int windowIndex, int32_t customIndex) {
    if (windowIndex < 0 || windowIndex >= int(GConfiguration.DisplayWindows.size())) return nullptr;
    for (YAxis& axis : GConfiguration.DisplayWindows[size_t(windowIndex)].YAxes)
        if (axis.ChartAxisIndex == customIndex) return &axis;
    return nullptr;
}

std::string GetDefaultColorRGB(int n) {
    static const int32_t kPalette[16] = {255,      16711680, 42495,   8388736, 16711935, 15570276,
                                         17919,    16776960, 65280,   8421376, 65535,    2139610,
                                         12632256, 32896,    8388608, 32768};
    // Colours count from 1 and repeat after 16, so 17 gives the first again. The second form keeps
    // the index positive for n below 1: 0 gives index 15.
    const int index = n >= 1 ? (n - 1) % 16 : ((n - 1) % 16 + 16) % 16;
    return std::to_string(kPalette[index]);
}

// A dot counts only after the last path separator: run.1/data has no extension, so its full length
// 10 is returned. Callers can therefore split the name at this position without a special case.
size_t ExtensionStart(const std::string& fileName) {
    const size_t slash = fileName.find_last_of("/\\");
    const size_t dot = fileName.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : fileName.size();
}

std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
    return fileName.substr(0, ExtensionStart(fileName)) + extension;
}

// Tries the name as given, then inserts -1, -2 and so on before the extension. With the error code
// overload, exists does not throw, and a path that cannot be queried counts as free.
void GenerateUniqueFileName(const std::string& fileName, std::string& name) {
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec)) {
        name = fileName;
        return;
    }
    const size_t dot = ExtensionStart(fileName);
    const std::string base = fileName.substr(0, dot);
    const std::string ext = fileName.substr(dot);
    for (int64_t k = 1;; ++k) {
        name = base + "-" + std::to_string(k) + ext;
        if (!std::filesystem::exists(name, ec)) return;
    }
}

// Takes the last character of the extension as the number, so meas.T12 gives 2. No extension, an
// empty one or a final non-digit gives -1.
int32_t ExtractProcessNumber(const std::string& fileName) {
    const size_t slash = fileName.find_last_of("/\\:");
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return -1;
    const std::string ext = fileName.substr(dot);
    if (ext.size() < 2) return -1;
    const char c = ext.back();
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// Ticks per second of the process delay. ProcessDelayUnit names the length of one tick, so the two
// must change together: 40000000 per second is 25 ns.
int64_t ProcessorClock(const std::string& cpu) {
    if (cpu == "ADSP_T11") return 300000000;
    if (cpu == "ADSP" || cpu == "ADSP_T10") return 40000000;
    return 1000000;
}

std::string ProcessDelayUnit(const std::string& cpu) {
    if (cpu == "ADSP_T11") return "x 3,3 ns";
    if (cpu == "ADSP" || cpu == "ADSP_T10") return "x 25 ns";
    return "x 1000 ns";
}

// Integer division drops the remainder, so a round trip may not return the same rate. On ADSP_T11
// a rate of 70000 gives a delay of 4285, which converts back to 70011. A rate above the clock
// gives 0.
int32_t SampleRateToProcessDelay(int32_t rate, const std::string& cpu) {
    if (rate <= 0) return 0;
    return static_cast<int32_t>(ProcessorClock(cpu) / rate);
}

int32_t ProcessDelayToSampleRate(int32_t delay, const std::string& cpu) {
    if (delay <= 0) return 0;
    return static_cast<int32_t>(ProcessorClock(cpu) / delay);
}

void CalcXWidth(int32_t rate, WidthTP& width, double widthTime) {
    const char sep = DecimalSeparator();
    width.Caption = FormatFixed(widthTime, 2, sep) + " ms";
    // Without a rate there is nothing to divide by, so the smallest width is used and the caption
    // keeps the requested time.
    if (rate <= 0) {
        width.Points = 10;
        return;
    }
    const double points = std::trunc(double(rate) * widthTime / 1000.0);
    const int32_t maxPoints = GConfiguration.MaxGraphPoints;
    // Written as a negation so that NaN lands here too. At 1000 samples per second, 5 ms would be
    // 5 points; it is raised to 10 and the caption shows the real width, 10.00 ms limited.
    if (!(points >= 10)) {
        width.Points = 10;
        width.Caption = FormatFixed(10000.0 / rate, 2, sep) + " ms limited";
    } else if (points > maxPoints) {
        width.Points = maxPoints;
        width.Caption = FormatFixed(double(maxPoints) * 1000.0 / rate, 2, sep) + " ms limited";
    } else {
        width.Points = static_cast<int32_t>(points);
    }
}

// Returns the number unchanged when there is no component, no list or an empty list. If the number
// is listed the loop stops on it; otherwise the result is whatever ItemDeviceNo last stored in
// number.
int32_t TarvoValidateDeviceNo(int32_t deviceNo) {
    if (!GTarvo || !GTarvo->DeviceNoComboBox()) return deviceNo;
    int32_t number = deviceNo;
    for (const std::string& item : GTarvo->DeviceNoComboBox()->Items()) {
        // An item without a number is passed over (the list is ours).
        if (TDeviceNoList::ItemDeviceNo(item, number) && number == deviceNo) break;
    }
    return number;
}

} // namespace fenrik
