// Per-chip address tables of the SHARC boards: the I/O module addresses the
// generators write into code. The system variables a process reaches by name
// are the board's (system_symbols.h).
#pragma once

#include "system_symbols.h"

#include <cstdint>
#include <string>
#include <vector>

// The hardware address texts (8 hex digits, no prefix).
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
    X(MuxY)                                                                                                  \
    X(StartConvY) X(EocY) X(Adc1Y) X(Adc2Y) X(Dac1) X(Dac2) X(Dac3) X(Dac4) X(Dac5) X(Dac6) X(Dac7) X(Dac8)  \
        X(DacX1) X(DacX2) X(DacX3) X(DacX4) X(DacX5) X(DacX6) X(DacY1) X(DacY2) X(DacY3) X(DacY4) X(DacY5)   \
            X(DacY6) X(DigIn) X(DigInX) X(DigInY) X(DigIn2) X(DigOut) X(DigOutX) X(DigOutY) X(ConfDio)       \
                X(Co4Control) X(Co4Data) X(Vr6Clear) X(Vr6StartStop) X(Vr6Latch) X(Vr6Mode) X(Vr6Read)       \
                    X(Timer) X(DelayRead1) X(DelayRead2) X(DelayRead3) X(DelayRead4) X(DelayRead5)           \
                        X(DelayRead6)

// The I/O register addresses of one chip: constant for its processor code.
struct ChipAddresses_adsp {
#define TARVO_HWADDR_FIELD(name) std::string name;
    TARVO_HWADDR_LIST(TARVO_HWADDR_FIELD)
#undef TARVO_HWADDR_FIELD
};

// 21062: the texts beginning "2040"; 21160: the same with "2080" (and the six
// delay-read addresses, empty on the 21062). Any other code: every text empty.
const ChipAddresses_adsp& HardwareAddresses_adsp(int processorCode);
