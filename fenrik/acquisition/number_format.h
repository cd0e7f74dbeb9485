// Number texts of the data files: patterns of '0' digits, '.' for the
// decimal separator and "E+" for an exponent, other characters copied
// ("0.0000", "0.0E+", "0.000 ms"). Rounding is half away from zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fenrik {

// A pattern read once, for the recorder, which formats every value of a
// channel with the same one at up to 64 million values a second.
class NumberPattern {
public:
    explicit NumberPattern(const std::string& pattern = "0");

    // Write() never writes more than this many characters.
    size_t MaxChars() const { return maxChars_; }
    // The text of `value` at `out`; returns its end.
    char* Write(char* out, double value, char separator) const;
    void Append(std::string& out, double value, char separator) const;

private:
    char* WriteExact(char* out, double value, char separator) const;

    std::string prefix_, suffix_;
    int intDigits_ = 0, decimals_ = 0;
    bool exponent_ = false;
    int expDigits_ = 0;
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
