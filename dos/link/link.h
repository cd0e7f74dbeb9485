// The polled transfer primitives of the link adapter. Every call stands
// alone: it gets the port I/O, the link base and the program's poll limit.
// Values wider than a byte travel least significant byte first.
#pragma once

#include "ports.h"

#include <cstdint>

namespace dos {

constexpr int32_t kOrvelloadPollLimit = 1500000;
constexpr int32_t kSednaPollLimit = 150000;
constexpr int32_t kWaitReads = 500000;

struct LinkPort {
    ports::PortIo& io;
    int16_t base;
    int32_t pollLimit;
};

// 0 sent, 255 time-out. An earlier byte of a word or long that times out is
// dropped and the next one goes at once; only the last byte decides.
uint8_t LinkSendByte(const LinkPort& link, int16_t value);
uint8_t LinkSendWord(const LinkPort& link, int16_t value);
uint8_t LinkSendLong(const LinkPort& link, int32_t value);
// The value, or 255 when the (last) byte timed out.
int16_t LinkReceiveByte(const LinkPort& link);
int16_t LinkReceiveWord(const LinkPort& link);
int32_t LinkReceiveLong(const LinkPort& link);

// Wait until the status byte is exactly 1: 0 ready, 1 after 500,000 reads,
// with the no-connection text written to `out`.
int WaitInputReady(ports::PortIo& io, int16_t base, ports::Console& out);
int WaitOutputReady(ports::PortIo& io, int16_t base, ports::Console& out);

inline uint16_t LinkRegister(int16_t base, int offset) {
    return static_cast<uint16_t>(static_cast<uint16_t>(base) + offset);
}

} // namespace dos
