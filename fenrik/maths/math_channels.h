// Maths channels: the function catalogue and the per-scan computation that
// replaces a channel's samples with values computed from source channels.
#pragma once

#include "butterworth.h"
#include "configuration.h"

#include <array>
#include <cstdint>
#include <string>

namespace fenrik {

// FunctionKind: 0 none, 1 integer edit, 2 float edit, 3 list, 4 check box.
struct MathParam {
    std::string Label;
    int32_t Kind = 0;
    double Default = 0;
    std::string Items;
    double Min = 0, Max = 0;
};

struct MathConfig {
    std::string Name, ShortName;
    int32_t ListPos = 0;
    bool SecondChannel = false;
    MathParam Param[4];
    bool IndexModeOnly = false;
};

constexpr int kMathChannelLimit = 256;
constexpr int kSmaWindow = 101;

struct MathChannelState {
    int32_t Counter = 0, RingIndex = 0;
    double Value = 0, Aux = 0;
    float WindowSum = 0;
    std::array<float, kSmaWindow> Window{};
    // Rows for the orders 2, 3 and 4 (index order - 2); order 3 is never used.
    std::array<CoeffRow, 3> NumCoeff{}, DenCoeff{};
    std::array<bool, 3> NumToggle{}, DenToggle{};
    CoeffRow NumBufA{}, NumBufB{}, DenBufA{}, DenBufB{};
    bool FilterDesigned = false;
};

int32_t GetMathFuncCount(); // 16 with the AdditionalMath option, else 14
int32_t IndexToPopup(int32_t Index);
int32_t PopupToIndex(int32_t ListPos);
void GetMathConfig(int32_t Index, MathConfig& Info);
void GetMathString(int32_t Index, std::string& Text);

// What the computation works on: the channel-buffer table (entries 1..256,
// null where none) and the sample rate in Hz.
struct MathInputs {
    uint32_t* const* ChannelBuffers = nullptr;
    int32_t SampleRate = 0;
};

// Prepares a run from the configuration (copied; later edits wait for the
// next setup).
void MathSetup(int32_t BufferSamples, const TConfiguration& config, const MathInputs& inputs);
// Computes every maths channel for the scans Start .. Stop - 1.
void MathCalc(int64_t Start, int64_t Stop);

// Designs order Order into the channel's coefficient rows.
void CalcCoeff(int32_t Channel, int32_t Order, int32_t Fc, int32_t Fs);
// The state of a channel (1..256), for tests and the design.
MathChannelState& MathStateOf(int32_t Channel);

// A result stored by ValType: a single (beyond its range: +-inf), or the
// nearest integer, ties to even, saturated to 32 bits (NaN: 0).
uint32_t EncodeSample(double value, int32_t valType);
double DecodeSample(uint32_t word, int32_t valType);

} // namespace fenrik
