// Per-chip address tables of the SHARC boards: the I/O module addresses the
// generators write into code. The system variables a process reaches by name
// are the board's (system_symbols.h).
#pragma once

#include "system_symbols.h"

#include <cstdint>
#include <string>
#include <vector>

// The hardware address texts (8 hex digits, no prefix). One list so that the
// definitions, the reset and the table stay together.
#define TARVO_HWADDR_LIST(X)                                                                                 \
    X(Mux)                                                                                                   \
    X(StartConv)                                                                                             \
    X(Eoc)                                                                                                   \
    X(Adc1)                                                                                                  \
    X(Adc2)                                                                                                  \
    X(Adc12_1)                                                                                               \
    X(Adc12_2)                                                                                               \
    X(MuxX)                                                                                                  \
    X(StartConvX)                                                                                            \
    X(EocX)                                                                                                  \
    X(Adc1X)                                                                                                 \
    X(Adc2X)                                                                                                 \
    X(MuxY) X(StartConvY) X(EocY) X(Adc1Y) X(Adc2Y) X(Dac1) X(Dac2) X(Dac3) X(Dac4) X(Dac5) X(Dac6) X(Dac7)  \
        X(Dac8) X(DacX1) X(DacX2) X(DacX3) X(DacX4) X(DacX5) X(DacX6) X(DacY1) X(DacY2) X(DacY3) X(DacY4)    \
            X(DacY5) X(DacY6) X(DigIn) X(DigInX) X(DigInY) X(DigIn2) X(DigOut) X(DigOutX) X(DigOutY)         \
                X(ConfDio) X(Co4Control) X(Co4Data) X(Vr6Clear) X(Vr6StartStop) X(Vr6Latch) X(Vr6Mode)       \
                    X(Vr6Read) X(Timer) X(DelayRead1) X(DelayRead2) X(DelayRead3) X(DelayRead4)              \
                        X(DelayRead5) X(DelayRead6)

#define TARVO_HWADDR_DECLARE(name) extern std::string g_HwAddr##name;
TARVO_HWADDR_LIST(TARVO_HWADDR_DECLARE)
#undef TARVO_HWADDR_DECLARE

// 21062: the texts beginning "2040"; 21160: the same with "2080" (and the six
// delay-read addresses, empty on the 21062). Any other code changes nothing.
void SetHardwareAddresses_adsp(int boardMemorySize, int processorCode);
void SetHardwareAddresses_adsp(int processorCode);
// Empties every address text, as before the first build, so that a build for
// another processor does not keep the last SHARC build's addresses.
void ResetHardwareAddresses_adsp();
