#include "link.h"

namespace dos {

namespace {

constexpr int kInputData = 0, kOutputData = 1, kInputStatus = 2, kOutputStatus = 3;

// Polls bit 0 of a status register at most (limit - 1) times.
bool PollReady(const LinkPort& link, int statusOffset) {
    uint16_t status = LinkRegister(link.base, statusOffset);
    for (int32_t counter = 1; counter < link.pollLimit; ++counter)
        if (link.io.In8(status) & 1) return true;
    return false;
}

int Wait(ports::PortIo& io, int16_t base, int statusOffset, ports::Console& out) {
    uint16_t status = LinkRegister(base, statusOffset);
    for (int32_t counter = 0; counter < kWaitReads; ++counter)
        if (io.In8(status) == 1) return 0;
    out.Write("Es konnte keine Verbindung zum Transputer aufgenommen werden.\n");
    return 1;
}

uint8_t SendBytes(const LinkPort& link, uint32_t value, int count) {
    uint8_t result = 0;
    for (int i = 0; i < count; ++i)
        result = LinkSendByte(link, static_cast<int16_t>(value >> (8 * i) & 0xFF));
    return result;
}

// The assembled value, or 255 when the last byte timed out; a timed-out
// earlier byte leaves its place 0.
uint32_t ReceiveBytes(const LinkPort& link, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        if (!PollReady(link, kInputStatus)) {
            if (i == count - 1) return 255;
            continue;
        }
        value |= static_cast<uint32_t>(link.io.In8(LinkRegister(link.base, kInputData))) << (8 * i);
    }
    return value;
}

} // namespace

uint8_t LinkSendByte(const LinkPort& link, int16_t value) {
    if (!PollReady(link, kOutputStatus)) return 255;
    link.io.Out8(LinkRegister(link.base, kOutputData), static_cast<uint8_t>(value & 0xFF));
    return 0;
}

uint8_t LinkSendWord(const LinkPort& link, int16_t value) {
    return SendBytes(link, static_cast<uint16_t>(value), 2);
}

uint8_t LinkSendLong(const LinkPort& link, int32_t value) {
    return SendBytes(link, static_cast<uint32_t>(value), 4);
}

int16_t LinkReceiveByte(const LinkPort& link) {
    return static_cast<int16_t>(ReceiveBytes(link, 1));
}

int16_t LinkReceiveWord(const LinkPort& link) {
    return static_cast<int16_t>(static_cast<uint16_t>(ReceiveBytes(link, 2)));
}

int32_t LinkReceiveLong(const LinkPort& link) {
    return static_cast<int32_t>(ReceiveBytes(link, 4));
}

int WaitInputReady(ports::PortIo& io, int16_t base, ports::Console& out) {
    return Wait(io, base, kInputStatus, out);
}

int WaitOutputReady(ports::PortIo& io, int16_t base, ports::Console& out) {
    return Wait(io, base, kOutputStatus, out);
}

} // namespace dos
