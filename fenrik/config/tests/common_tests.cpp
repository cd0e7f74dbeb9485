/*
 * Checks the small conversion and formatting helpers against tables of inputs and expected
 * results. Two of the tests first set up the global GConfiguration, from which the helpers take
 * the point limit and the Y axes. The decimal separator changed in one test is set back at its end
 * for the tests that follow.
 */
#include "common.h"
#include "configuration.h"
#include "port.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fenrik {
namespace {

TEST(CommonHelpers, RateAndDelay) {
    // The delays count clock ticks: 25 ns for ADSP and ADSP_T10, 1000 ns for T800 and an unknown
    // name, a third of 10 ns for ADSP_T11. A rate of 3 on ADSP gives 40000000 / 3 = 13333333,
    // without the fraction.
    struct {
        int32_t rate;
        const char* cpu;
        int32_t delay;
    } cases[] = {{1000, "ADSP", 40000}, {1000, "ADSP_T11", 300000}, {1000, "T800", 1000},
                 {3, "ADSP", 13333333}, {1000, "ADSP_T10", 40000},  {1000, "unknown", 1000}};
    for (const auto& c : cases)
        EXPECT_EQ(SampleRateToProcessDelay(c.rate, c.cpu), c.delay) << c.rate << " " << c.cpu;
    EXPECT_EQ(ProcessDelayToSampleRate(10000, "ADSP"), 4000);
    // 40000000 / 50000000 is 0.8 and comes out as 0, so the rate is truncated, not rounded.
    EXPECT_EQ(ProcessDelayToSampleRate(50000000, "ADSP"), 0);
    EXPECT_EQ(ProcessDelayToSampleRate(0, "ADSP"), 0);
    EXPECT_EQ(ProcessDelayUnit("ADSP_T11"), "x 3,3 ns");
    EXPECT_EQ(ProcessDelayUnit("ADSP_T10"), "x 25 ns");
    EXPECT_EQ(ProcessDelayUnit("T450"), "x 1000 ns");
}

TEST(CommonHelpers, ChartWidth) {
    GConfiguration.MaxGraphPoints = 20000;
    // At 1000 samples a second 5 ms are 5 points, raised to 10 and so 10 ms. At 100000 a second
    // 1000 ms are 100000 points, cut to MaxGraphPoints, which last 200 ms.
    struct {
        int32_t rate;
        double ms;
        int32_t points;
        const char* caption;
    } cases[] = {{1000, 5, 10, "10.00 ms limited"},
                 {1000, 100, 100, "100.00 ms"},
                 {100000, 1000, 20000, "200.00 ms limited"}};
    for (const auto& c : cases) {
        WidthTP w;
        CalcXWidth(c.rate, w, c.ms);
        EXPECT_EQ(w.Points, c.points);
        EXPECT_EQ(w.Caption, c.caption);
    }
    SetDecimalSeparator(',');
    WidthTP w;
    CalcXWidth(1000, w, 5);
    EXPECT_EQ(w.Caption, "10,00 ms limited");
    SetDecimalSeparator('.');
}

TEST(CommonHelpers, MillisecondSplits) {
    int32_t d, h, m, s, ms;
    // 90061001 ms are one day, hour, minute, second and millisecond; the split without days
    // carries them into the hours, 24 + 1 = 25.
    MillisToDateVars(int64_t(90061001), d, h, m, s, ms);
    EXPECT_EQ((std::vector<int32_t>{d, h, m, s, ms}), (std::vector<int32_t>{1, 1, 1, 1, 1}));
    MillisToDateVars(90061001.9, d, h, m, s, ms);
    EXPECT_EQ(ms, 1);
    MillisToTimeVars(int64_t(90061001), h, m, s, ms);
    EXPECT_EQ((std::vector<int32_t>{h, m, s, ms}), (std::vector<int32_t>{25, 1, 1, 1}));
}

TEST(CommonHelpers, FileNamesAndNumbers) {
    // The number is the last digit of the extension, so T91 gives 1; a dot in a folder name or a
    // letter at the end gives -1.
    struct {
        const char* name;
        int32_t number;
    } cases[] = {{"test.T91", 1}, {"test.T9", 9},      {"test.T", -1},    {"test.T9x", -1},
                 {"test.TA0", 0}, {"dir.T5/test", -1}, {"x/test.TB7", 7}, {"test.3", 3}};
    for (const auto& c : cases)
        EXPECT_EQ(ExtractProcessNumber(c.name), c.number) << c.name;
    EXPECT_TRUE(CheckFilename("Data 1.dat"));
    for (const char* bad : {"a\\b", "a/b", "a:b", "a*", "a?", "\"", "<", ">", "|"})
        EXPECT_FALSE(CheckFilename(bad)) << bad;

    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("fenrik_unique_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string data = (dir / "Data.dat").string();
    std::string name;
    GenerateUniqueFileName(data, name);
    EXPECT_EQ(name, data);
    port::WriteFileBytes(data, "x");
    port::WriteFileBytes((dir / "Data-1.dat").string(), "x");
    GenerateUniqueFileName(data, name);
    EXPECT_EQ(name, (dir / "Data-2.dat").string());
    fs::remove_all(dir);
}

TEST(CommonHelpers, ColoursAndTexts) {
    EXPECT_EQ(GetDefaultColorRGB(1), "255");
    EXPECT_EQ(GetDefaultColorRGB(16), "32768");
    EXPECT_EQ(GetDefaultColorRGB(17), "255");
    EXPECT_EQ(BoolToInt(true), 1);
    EXPECT_TRUE(IntToBool(-3));
    // Fifteen significant digits are kept. 0,0001 and a whole number of fifteen digits are still
    // plain, while 0,00001 and 1E15 go over to an exponent.
    struct {
        double value;
        const char* text;
    } floats[] = {{0.5, "0,5"},
                  {5, "5"},
                  {-0.25, "-0,25"},
                  {1e20, "1E20"},
                  {0.0001, "0,0001"},
                  {0.00001, "1E-5"},
                  {123456789012345, "123456789012345"},
                  {1e15, "1E15"},
                  {1.19209289550781E-6, "1,19209289550781E-6"},
                  {0.00030517578125, "0,00030517578125"},
                  {1.0 / 3, "0,333333333333333"}};
    for (const auto& f : floats)
        EXPECT_EQ(FloatToStr(f.value, ','), f.text) << f.text;
    std::string text;
    FloatStr(text, 5, ',');
    EXPECT_EQ(text, "5,0");
    FloatStr(text, 1e20, '.');
    EXPECT_EQ(text, "1E20");
    // 0.125 is exact in binary, so 0.13 shows a half rounded up; a negative value that rounds to
    // zero loses its sign.
    EXPECT_EQ(FormatFixed(0.125, 2, '.'), "0.13");
    EXPECT_EQ(FormatFixed(-0.001, 2, ','), "0,00");
    double v = 0;
    EXPECT_TRUE(TextToFloat(" 1,5E3 ", v));
    EXPECT_EQ(v, 1500);
    for (const char* bad : {"", "abc", "1.5x", "inf", "nan", "1e", "."})
        EXPECT_FALSE(TextToFloat(bad, v)) << bad;
}

TEST(CommonHelpers, YAxisByChartIndex) {
    GConfiguration.SetDefaults();
    GConfiguration.DisplayWindows[0].YAxes = {DefaultYAxis(), DefaultYAxis()};
    GConfiguration.DisplayWindows[0].YAxes[0].ChartAxisIndex = -1;
    GConfiguration.DisplayWindows[0].YAxes[1].ChartAxisIndex = 4;
    EXPECT_EQ(GetYAxisFromCustomIndex(0, 4), &GConfiguration.DisplayWindows[0].YAxes[1]);
    EXPECT_EQ(GetYAxisFromCustomIndex(0, 5), nullptr);
    // SetDefaults makes one window, so index 3 is out of range and gives null.
    EXPECT_EQ(GetYAxisFromCustomIndex(3, 4), nullptr);
}

} // namespace
} // namespace fenrik
