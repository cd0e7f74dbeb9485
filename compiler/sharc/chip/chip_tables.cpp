/*
 * Supplies the I/O register addresses of a chip as ready-made text for insertion into generated
 * assembler code. Two offset tables name a text field and its distance from the chip's I/O base,
 * and a builder adds the base and formats the sum as hexadecimal. The lookup function keeps one
 * finished set per known chip and hands out references to it, so the texts are built once and
 * shared by its callers.
 */
#include "sharc/chip/chip_tables.h"

#include <cstdio>

namespace {

struct HwAddress {
    // A pointer to member, so one table row can fill the same field in whichever chip's structure
    // is being built.
    std::string ChipAddresses_adsp::*text;
    uint32_t offset; // below the chip's I/O base 20400000 / 20800000
};

// clang-format off
const HwAddress kHwAddresses[] = {
    {&ChipAddresses_adsp::Mux, 0x000}, {&ChipAddresses_adsp::StartConv, 0x010}, {&ChipAddresses_adsp::Eoc, 0x020}, {&ChipAddresses_adsp::Adc1, 0x030},
    {&ChipAddresses_adsp::Adc2, 0x040}, {&ChipAddresses_adsp::Adc12_1, 0x130}, {&ChipAddresses_adsp::Adc12_2, 0x140},
    {&ChipAddresses_adsp::MuxX, 0x008}, {&ChipAddresses_adsp::StartConvX, 0x018}, {&ChipAddresses_adsp::EocX, 0x028}, {&ChipAddresses_adsp::Adc1X, 0x038},
    {&ChipAddresses_adsp::Adc2X, 0x048},
    {&ChipAddresses_adsp::MuxY, 0x00C}, {&ChipAddresses_adsp::StartConvY, 0x01C}, {&ChipAddresses_adsp::EocY, 0x02C}, {&ChipAddresses_adsp::Adc1Y, 0x03C},
    {&ChipAddresses_adsp::Adc2Y, 0x04C},
    {&ChipAddresses_adsp::Dac1, 0x050}, {&ChipAddresses_adsp::Dac2, 0x060}, {&ChipAddresses_adsp::Dac3, 0x070}, {&ChipAddresses_adsp::Dac4, 0x080},
    {&ChipAddresses_adsp::Dac5, 0x090}, {&ChipAddresses_adsp::Dac6, 0x0A0}, {&ChipAddresses_adsp::Dac7, 0x190}, {&ChipAddresses_adsp::Dac8, 0x1A0},
    {&ChipAddresses_adsp::DacX1, 0x058}, {&ChipAddresses_adsp::DacX2, 0x068}, {&ChipAddresses_adsp::DacX3, 0x078}, {&ChipAddresses_adsp::DacX4, 0x088},
    {&ChipAddresses_adsp::DacX5, 0x098}, {&ChipAddresses_adsp::DacX6, 0x0A8},
    {&ChipAddresses_adsp::DacY1, 0x05C}, {&ChipAddresses_adsp::DacY2, 0x06C}, {&ChipAddresses_adsp::DacY3, 0x07C}, {&ChipAddresses_adsp::DacY4, 0x08C},
    {&ChipAddresses_adsp::DacY5, 0x09C}, {&ChipAddresses_adsp::DacY6, 0x0AC},
    {&ChipAddresses_adsp::DigIn, 0x0B0}, {&ChipAddresses_adsp::DigInX, 0x0B8}, {&ChipAddresses_adsp::DigInY, 0x0BC}, {&ChipAddresses_adsp::DigIn2, 0x0D0},
    {&ChipAddresses_adsp::DigOut, 0x0C0}, {&ChipAddresses_adsp::DigOutX, 0x0C8}, {&ChipAddresses_adsp::DigOutY, 0x0CC}, {&ChipAddresses_adsp::ConfDio, 0x1E0},
    {&ChipAddresses_adsp::Co4Control, 0x0E0}, {&ChipAddresses_adsp::Co4Data, 0x0F0}, {&ChipAddresses_adsp::Vr6Clear, 0x004},
    {&ChipAddresses_adsp::Vr6StartStop, 0x014}, {&ChipAddresses_adsp::Vr6Latch, 0x024}, {&ChipAddresses_adsp::Vr6Mode, 0x034},
    {&ChipAddresses_adsp::Vr6Read, 0x044},
    {&ChipAddresses_adsp::Timer, 0x3F0},
};
// The delay-read registers exist on the 21160 only.
const HwAddress kDelayReads[] = {
    {&ChipAddresses_adsp::DelayRead1, 0x302}, {&ChipAddresses_adsp::DelayRead2, 0x304}, {&ChipAddresses_adsp::DelayRead3, 0x306},
    {&ChipAddresses_adsp::DelayRead4, 0x308}, {&ChipAddresses_adsp::DelayRead5, 0x30A}, {&ChipAddresses_adsp::DelayRead6, 0x30C},
};
// clang-format on

std::string Hex8(uint32_t v) {
    // Eight digits and the terminating zero fit well within the buffer. Padding with zeros keeps
    // the texts at a fixed width.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08X", v);
    return buffer;
}

// Base 20400000 with offset 3F0 gives the Timer text 204003F0. Fields without a table row stay
// empty, as do the six delay-read fields when delayReads is false. A new field in the header's
// list therefore needs a row here too.
ChipAddresses_adsp ChipAt(uint32_t base, bool delayReads) {
    ChipAddresses_adsp chip;
    for (const HwAddress& a : kHwAddresses)
        chip.*a.text = Hex8(base + a.offset);
    if (delayReads)
        for (const HwAddress& a : kDelayReads)
            chip.*a.text = Hex8(base + a.offset);
    return chip;
}

} // namespace

const ChipAddresses_adsp& HardwareAddresses_adsp(int processorCode) {
    // Static locals are built on the first call and live until the program ends, so callers may
    // keep the returned reference.
    static const ChipAddresses_adsp k21062 = ChipAt(0x20400000, false);
    static const ChipAddresses_adsp k21160 = ChipAt(0x20800000, true);
    static const ChipAddresses_adsp kNone;
    if (processorCode == 21062) return k21062;
    if (processorCode == 21160) return k21160;
    // An unknown code raises no error here. A caller that pastes the text into an instruction has
    // to rule out such processors beforehand.
    return kNone;
}
