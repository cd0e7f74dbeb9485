// Small conversions that many parts of the data logger share.
#pragma once

#include <cstdint>
#include <string>

namespace fenrik {

struct YAxis;

// Number of samples one chart width shows, and the width as text.
struct WidthTP {
    int32_t Points = 0;
    std::string Caption;
};

// The program's version "a.b.c.d".
void GetVersion(std::string& text);

// A double truncated toward zero into int64_t: NaN is 0, the ends saturate.
int64_t TruncateMillis(double ms);
void MillisToDateVars(int64_t ms, int32_t& days, int32_t& hours, int32_t& minutes, int32_t& seconds,
                      int32_t& millis);
void MillisToDateVars(double ms, int32_t& days, int32_t& hours, int32_t& minutes, int32_t& seconds,
                      int32_t& millis);
void MillisToTimeVars(int64_t ms, int32_t& hours, int32_t& minutes, int32_t& seconds, int32_t& millis);

int BoolToInt(bool value);
bool IntToBool(int32_t value);
// False when the name holds \ / : * ? " < > |
bool CheckFilename(const std::string& name);

// The decimal separator people see. The program sets it from the system
// locale; the C library's locale is never consulted.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// General float text: up to 15 significant digits, the given separator,
// an exponent ("1.5E-6", "1E20") below 1E-4 and from 1E15 on.
std::string FloatToStr(double value, char separator);
// FloatToStr that always shows a separator or an exponent ("5.0").
void FloatStr(std::string& text, double value, char separator);
// Fixed decimals, rounded half away from zero ("0.00").
std::string FormatFixed(double value, int decimals, char separator);
// A float text with '.' or ',' as separator; false when it is none.
bool TextToFloat(const std::string& text, double& value);

// A 32-bit integer: optional sign, decimal digits or "$" / "0x" and
// hexadecimal ones (which may fill all 32 bits). False for anything else.
bool TextToInt(const std::string& text, int32_t& value);

// The Y axis of a display window whose run-time chart axis is `customIndex`;
// null when none is.
YAxis* GetYAxisFromCustomIndex(int windowIndex, int32_t customIndex);

// Decimal RGB text of the default series colour n (1, 2, ...; repeating after 16).
std::string GetDefaultColorRGB(int n);

void GenerateUniqueFileName(const std::string& fileName, std::string& name);

// Where a file name's extension begins: at the last dot of its last part, a
// leading dot included, so that ".bin" is all extension; the name's length
// when it has none.
size_t ExtensionStart(const std::string& fileName);
// The name with its extension (as above) replaced by `extension`.
std::string ChangeFileExt(const std::string& fileName, const std::string& extension);

// Last character of the extension as a digit; -1 when there is none.
int32_t ExtractProcessNumber(const std::string& fileName);

// Clock ticks per second of a processor name.
int64_t ProcessorClock(const std::string& cpu);
// "x 3,3 ns", "x 25 ns" or "x 1000 ns".
std::string ProcessDelayUnit(const std::string& cpu);
int32_t SampleRateToProcessDelay(int32_t rate, const std::string& cpu);
int32_t ProcessDelayToSampleRate(int32_t delay, const std::string& cpu);

void CalcXWidth(int32_t rate, WidthTP& width, double widthTime);

// The given number when the device list of GTarvo shows it, else the number
// of its last readable item; unchanged when there is no list or it is empty.
int32_t TarvoValidateDeviceNo(int32_t deviceNo);

} // namespace fenrik
