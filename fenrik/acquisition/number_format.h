// Number texts of the data files: patterns of '0' digits, '.' for the
// decimal separator and "E+" for an exponent, other characters copied
// ("0.0000", "0.0E+", "0.000 ms"). Rounding is half away from zero.
#pragma once

#include <string>

namespace fenrik {

std::string FormatFloatPattern(double value, const std::string& pattern, char separator);
// Appends, for the recorder's buffer.
void AppendFloatPattern(std::string& out, double value, const std::string& pattern, char separator);

// "C:\Data\Run" -> "$HOME/Data/Run": a drive letter stands for the home
// folder and '\' for '/'.
std::string MapStoragePath(const std::string& directory);

} // namespace fenrik
