// What the Parameter window polls, shows and sends, without its widgets: the
// device calls go through ParameterDevice, so the window's logic runs headless.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "ide_globals.h" // IsSharcCode

// The tarvo32 calls of the window (by ordinal); the default is the library.
class ParameterDevice {
public:
    virtual ~ParameterDevice() = default;
    virtual int16_t GetParBlock(int32_t* values, uint16_t device);        // 410: 0 = success
    virtual int16_t GetFParBlock(float* values, uint16_t device);         // 411: 0 = success
    virtual int16_t SetValue(uint16_t device, int32_t number, int32_t v); // 402: non-zero = success
    virtual int16_t SetFloatValue(uint16_t device, int32_t number, float v);
    virtual int16_t GetValue(uint16_t device, int32_t number, int32_t* v); // 404: non-zero = success
    virtual int16_t Workload(uint16_t device);                             // 129
    virtual int32_t FreeMemory(uint16_t device);                           // 130
    virtual int32_t FreeMemoryKind(int32_t kind, uint16_t device);         // 650
};

inline constexpr int kParCount = 14;
inline constexpr int kFParCount = 9;
// Edited marks: 1..14 Par, 21..29 FPar, 31 the delay.
inline constexpr int kFParMark = 20;
inline constexpr int kDelayMark = 31;

int DelayValueNumber(int process);
int ErrorValueNumber(int process);
// "in 25 ns", "in 100µs", ... (UTF-8).
std::string DelayUnitLabel(int processorCode, int lowPriority);
// The status text of a runtime error code; `timingErrors` for code 20.
std::string RuntimeErrorText(int32_t code, int32_t timingErrors, bool english);

class CParameterLogic {
public:
    explicit CParameterLogic(ParameterDevice* device = nullptr);

    void Bind(int process, int processorCode, int lowPriority, int32_t delay);
    enum class Result { Skipped, Done, Failed };
    // One 200 ms tick.
    Result Tick(int deviceNumber);
    // Sends the edited fields; `afterDelay` runs between the delay and the
    // FPar values (the window writes the delay back to its view there).
    Result Send(int deviceNumber, const std::function<void()>& afterDelay = {});

    // Field texts; a Par with its hex flag as "000000FFH".
    std::string ParText(int k) const;
    std::string FParText(int k) const;
    // Takes a typed text into Par / FPar k; false when it does not parse.
    bool TakeParText(int k, const std::string& text);
    bool TakeFParText(int k, const std::string& text);

    int processNumber = 0, processorCode = 0, lowPriority = 0;
    int m_PollingEnabled = 1;
    int tick = 0;
    std::array<int32_t, kParCount> par{};
    std::array<float, kFParCount> fpar{};
    int32_t delay = 0;
    int32_t busy = 0, freeMemory = 0, pm = 0, dm = 0, dx = 0;
    std::string status;
    std::array<int, kParCount> hex{};
    std::array<int, 40> edited{};

private:
    ParameterDevice* device_;
};
