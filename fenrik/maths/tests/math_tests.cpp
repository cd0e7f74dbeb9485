/*
 * Runs the maths channels end to end: a rig fills a source buffer, MathSetup takes over the
 * configuration, MathCalc computes, and the decoded output is compared. The module state is global
 * and outlives each rig, so tests that choose an X channel set it back to 0 and prepare once more
 * at the end. The conversion and catalogue functions are tested directly.
 */
#include "math_channels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace fenrik;

namespace {

// A configuration of a few channels with buffers; channel 1 is the source.
struct MathRig {
    // The rig owns the configuration and the buffers. The module keeps a pointer to the table
    // after Setup, so a new rig has to call Setup before it computes.
    TConfiguration config;
    std::vector<std::vector<uint32_t>> blocks;
    std::array<uint32_t*, 257> table{};
    int32_t samples;
    int32_t rate;

    explicit MathRig(int channels = 3, int32_t samples_ = 100, int32_t rate_ = 1000)
        : samples(samples_), rate(rate_) {
        config.SetChannelCount(channels);
        blocks.assign(channels + 1, std::vector<uint32_t>(samples));
        for (int ch = 1; ch <= channels; ++ch) {
            // The table points into the blocks, which must not be resized from here on. Entry 0
            // stays null because channels count from 1.
            table[ch] = blocks[ch].data();
            config.Channels[ch - 1].FIndex = 0;
            config.Channels[ch - 1].ValType = 0;
        }
    }
    Channel& ch(int n) { return config.Channels[n - 1]; }
    // Encodes with the type the channel has now, so ValType must be set before filling.
    void Fill(int ch, const std::vector<double>& values, int64_t first = 0) {
        for (size_t i = 0; i < values.size(); ++i)
            blocks[ch][(first + i) % samples] = EncodeSample(values[i], config.Channels[ch - 1].ValType);
    }
    void Setup() { MathSetup(samples, config, MathInputs{table.data(), rate}); }
    // Starts at scan 0 on each call but does not reset the module, so a second Run without Setup
    // carries on with the old sums. The source must not be longer than the buffer.
    std::vector<double> Run(int ch, const std::vector<double>& source, int srcCh = 1) {
        Fill(srcCh, source);
        MathCalc(0, int64_t(source.size()));
        std::vector<double> out;
        for (size_t i = 0; i < source.size(); ++i)
            out.push_back(DecodeSample(blocks[ch][i], config.Channels[ch - 1].ValType));
        return out;
    }
    // Function f on channel 2 from channel 1.
    std::vector<double> Func(int f, double v1, double v2, double v3, const std::vector<double>& source) {
        ch(2).FIndex = f, ch(2).FChannel1 = 1;
        ch(2).FValue1 = v1, ch(2).FValue2 = v2, ch(2).FValue3 = v3;
        // Setup comes after the parameters because the module works on its own copy of them.
        Setup();
        return Run(2, source);
    }
};

using V = std::vector<double>;

} // namespace

TEST(MathChannels, FunctionsOnShortSequences) {
    struct Case {
        const char* what;
        int f;
        double v1, v2, v3;
        int srcType, outType;
        V in, out;
    };
    const Case cases[] = {
        {"trigger", 1, 0, -1, 0, 0, 0, {0.5, 0.2, -0.5, -1, 0.3}, {1, 1, 1, 0, 1}},
        {"sma 3", 7, 3, 0, 0, 0, 0, {3, 6, 9, 12}, {3, 4.5, 6, 9}},
        {"minimum", 8, 0, 0, 0, 0, 0, {-5, -3, -7}, {-5, -5, -7}},
        {"maximum", 9, 0, 0, 0, 0, 0, {-5, -3, -7}, {-5, -3, -3}},
        {"differentiation", 10, 1, 0, 0, 0, 0, {2, 5, 4}, {2, 3, -1}},
        {"pulsecount", 5, 0, 4, 1, 0, 0, {1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 1000, 1000, 1000, 1000, 1000}},
        {"pulsedifference single", 5, 1, 3, 1, 0, 0, {10, 11, 12, 13, 14, 15}, {0, 0, 2, 2, 2, 2}},
        {"pulsedifference integer", 5, 1, 3, 1, 1, 0, {10, 11, 12, 13, 14, 15}, {0, 0, 0, 3, 3, 3}},
        {"and", 6, 6, 0, 0, 1, 1, {5, 8}, {4, 0}},
        {"and convert", 6, 6, 1, 0, 1, 1, {5, 8}, {1, 0}},
        {"integration", 4, 2, 0, 0, 0, 0, {1, 2, 3}, {2, 6, 12}},
        {"addition", 11, 0, 1.5, 0, 0, 0, {1, 2}, {2.5, 3.5}},
        {"division by zero", 14, 0, 0, 0, 0, 0, {1}, {std::numeric_limits<double>::infinity()}},
        {"division by zero, integer", 14, 0, 0, 0, 0, 1, {1}, {2147483647}},
        {"test II", 16, 2.5, 0, 0, 0, 1, {9, 9}, {2, 2}},
        {"test I delta",
         15,
         0.004,
         1,
         0,
         0,
         0,
         {1, 2, 3, 4, 5, 6, 7, 8},
         {0, 0, 0, 2500, 2500, 2500, 2500, 6500}},
        {"test I summate", 15, 0.002, 1, 1, 0, 0, {1, 3, 6, 10}, {0, 1500, 1500, 3500}},
    };
    // The comparison is exact, so the expected values have to be representable in the output type:
    // 2.5 on an integer channel reads back as 2, ties going to even.
    for (const Case& c : cases) {
        MathRig rig;
        rig.ch(1).ValType = c.srcType;
        rig.ch(2).ValType = c.outType;
        EXPECT_EQ(rig.Func(c.f, c.v1, c.v2, c.v3, c.in), c.out) << c.what;
    }
}

TEST(MathChannels, DivisionBySecondChannelIsHugeOnlyWhereItReadsZero) {
    MathRig rig;
    rig.ch(2).FChannel2 = 3;
    // FValue1 = 1 in the call below selects the second channel as divisor, so the scans compute 8
    // / 2, 8 / 0 and 8 / 4.
    rig.Fill(3, {2, 0, 4});
    EXPECT_EQ(rig.Func(14, 1, 0, 0, {8, 8, 8}), (V{4, std::numeric_limits<double>::infinity(), 2}));
}

TEST(MathChannels, AnXChannelSilencesExactlyTheIndexModeFunctions) {
    for (int f = 1; f <= 16; ++f) {
        MathRig rig;
        // Channel 3 is the X channel and channel 2 is under test, so channel 2 is reset in each
        // round.
        rig.config.XChannel = 3;
        // The value -99 marks samples that were not written; finding it again means the function
        // did nothing.
        rig.Fill(2, {-99, -99});
        const V out = rig.Func(f, 1, 1, 1, {7, 7});
        const bool silent = f == 2 || f == 3 || f == 5 || f == 7 || f == 10 || f == 15;
        EXPECT_EQ(out == (V{-99, -99}), silent) << "function " << f;
    }
    MathRig rig;
    rig.config.XChannel = 0;
    rig.Setup(); // the next test starts from index mode
}

TEST(MathChannels, LowPassSettlesOnAConstantAndTenHertzStandsInForZero) {
    for (int f : {2, 3}) {
        // 2000 scans at 1000 Hz last two seconds, or twenty periods of the 10 Hz cut-off, which
        // leaves the step response time to settle.
        MathRig rig(2, 2000, 1000);
        rig.ch(2).FIndex = f, rig.ch(2).FChannel1 = 1, rig.ch(2).FValue1 = 0;
        rig.Setup();
        const V out = rig.Run(2, V(2000, 3.0));
        EXPECT_NEAR(out.back(), 3.0, 1e-4) << f;
        TDoubleArray A(5), B(5);
        coeff(2, A, B, 10, 1000, 3);
        // Row 0 is order 2 and its entry 1 holds B[0]. It is filled in both rounds, since the
        // setup designs both orders whichever one the channel uses.
        EXPECT_DOUBLE_EQ(MathStateOf(2).NumCoeff[0][1], B[0]);
    }
}

TEST(MathChannels, HandEditedParametersLeaveTheSamples) {
    struct Case {
        int f;
        double v1;
        int source;
        int32_t rate;
    };
    // In turn: a window of 0, a window above 100, a source beyond the channels, a cut-off above
    // half the rate, one exactly at half, and a sample rate of 0.
    const Case cases[] = {{7, 0, 1, 1000},     {7, 500, 1, 1000},   {8, 0, 300, 1000},
                          {2, 6000, 1, 10000}, {3, 5000, 1, 10000}, {2, 500, 1, 0}};
    for (const Case& c : cases) {
        MathRig rig(2, 100, c.rate);
        rig.Fill(2, {-42, -42, -42});
        rig.ch(2).FIndex = c.f, rig.ch(2).FValue1 = c.v1, rig.ch(2).FChannel1 = c.source;
        rig.Setup();
        // Run fills only channel 1, so channel 2 still shows -42 if nothing was computed.
        EXPECT_EQ(rig.Run(2, {1, 2, 3}), (V{-42, -42, -42})) << c.f << " " << c.v1;
    }
}

TEST(MathChannels, RepreparationKeepsOnlyTheUnchangedXChannel) {
    MathRig rig;
    // Integration is used because it also runs with an X channel set and its sum shows whether the
    // state survived.
    rig.config.XChannel = 2;
    rig.ch(2).FIndex = 4, rig.ch(2).FChannel1 = 1, rig.ch(2).FValue1 = 1;
    rig.ch(3).FIndex = 4, rig.ch(3).FChannel1 = 1, rig.ch(3).FValue1 = 1;
    rig.Setup();
    rig.Run(2, {5, 5});
    // The X channel is the same as before, so channel 2 keeps its sum of 10 and the next 1 makes
    // 11. Channel 3 is reset and shows 1.
    rig.Setup();
    EXPECT_EQ(rig.Run(2, {1}), V{11});
    EXPECT_DOUBLE_EQ(DecodeSample(rig.blocks[3][0], 0), 1);
    rig.config.XChannel = 0;
    rig.Setup();
}

TEST(MathChannels, ResultsSaturateInsteadOfOverflowing) {
    EXPECT_EQ(int32_t(EncodeSample(1e12, 1)), INT32_MAX);
    EXPECT_EQ(int32_t(EncodeSample(-1e12, 1)), INT32_MIN);
    EXPECT_EQ(EncodeSample(std::nan(""), 1), 0u);
    EXPECT_EQ(int32_t(EncodeSample(2.5, 1)), 2);
    // The value fits a double but not a single, so it is stored as minus infinity.
    EXPECT_TRUE(std::isinf(DecodeSample(EncodeSample(-1.7e308, 0), 0)));
}

TEST(MathChannels, CatalogueOrderAndLookups) {
    GConfiguration.AdditionalMath = false;
    EXPECT_EQ(GetMathFuncCount(), 14);
    EXPECT_EQ(PopupToIndex(2), 7);
    // With the option off the search stops at index 14, so this 15 is the answer for not found, 14
    // + 1, and not a hit.
    EXPECT_EQ(PopupToIndex(15), 15);
    EXPECT_EQ(IndexToPopup(7), 2);
    EXPECT_EQ(IndexToPopup(99), 0);
    MathConfig info;
    GetMathConfig(5, info);
    EXPECT_EQ(info.Param[2].Label, "Multiplicator");
    EXPECT_TRUE(info.IndexModeOnly);
    // A mark to show that an unknown index clears the name but leaves the list position alone.
    info.ListPos = 77;
    GetMathConfig(17, info);
    EXPECT_EQ(info.Name, "");
    EXPECT_EQ(info.ListPos, 77);
    std::string text;
    GetMathString(3, text);
    EXPECT_EQ(text, "Filter (4. order)");
}
