#include "sharc/chip/chip_tables.h"

#include <cstdio>

#define TARVO_HWADDR_DEFINE(name) std::string g_HwAddr##name;
TARVO_HWADDR_LIST(TARVO_HWADDR_DEFINE)
#undef TARVO_HWADDR_DEFINE

namespace {

struct HwAddress {
    std::string* text;
    uint32_t offset; // below the chip's I/O base 20400000 / 20800000
};

// clang-format off
const HwAddress kHwAddresses[] = {
    {&g_HwAddrMux, 0x000}, {&g_HwAddrStartConv, 0x010}, {&g_HwAddrEoc, 0x020}, {&g_HwAddrAdc1, 0x030},
    {&g_HwAddrAdc2, 0x040}, {&g_HwAddrAdc12_1, 0x130}, {&g_HwAddrAdc12_2, 0x140},
    {&g_HwAddrMuxX, 0x008}, {&g_HwAddrStartConvX, 0x018}, {&g_HwAddrEocX, 0x028}, {&g_HwAddrAdc1X, 0x038},
    {&g_HwAddrAdc2X, 0x048},
    {&g_HwAddrMuxY, 0x00C}, {&g_HwAddrStartConvY, 0x01C}, {&g_HwAddrEocY, 0x02C}, {&g_HwAddrAdc1Y, 0x03C},
    {&g_HwAddrAdc2Y, 0x04C},
    {&g_HwAddrDac1, 0x050}, {&g_HwAddrDac2, 0x060}, {&g_HwAddrDac3, 0x070}, {&g_HwAddrDac4, 0x080},
    {&g_HwAddrDac5, 0x090}, {&g_HwAddrDac6, 0x0A0}, {&g_HwAddrDac7, 0x190}, {&g_HwAddrDac8, 0x1A0},
    {&g_HwAddrDacX1, 0x058}, {&g_HwAddrDacX2, 0x068}, {&g_HwAddrDacX3, 0x078}, {&g_HwAddrDacX4, 0x088},
    {&g_HwAddrDacX5, 0x098}, {&g_HwAddrDacX6, 0x0A8},
    {&g_HwAddrDacY1, 0x05C}, {&g_HwAddrDacY2, 0x06C}, {&g_HwAddrDacY3, 0x07C}, {&g_HwAddrDacY4, 0x08C},
    {&g_HwAddrDacY5, 0x09C}, {&g_HwAddrDacY6, 0x0AC},
    {&g_HwAddrDigIn, 0x0B0}, {&g_HwAddrDigInX, 0x0B8}, {&g_HwAddrDigInY, 0x0BC}, {&g_HwAddrDigIn2, 0x0D0},
    {&g_HwAddrDigOut, 0x0C0}, {&g_HwAddrDigOutX, 0x0C8}, {&g_HwAddrDigOutY, 0x0CC}, {&g_HwAddrConfDio, 0x1E0},
    {&g_HwAddrCo4Control, 0x0E0}, {&g_HwAddrCo4Data, 0x0F0}, {&g_HwAddrVr6Clear, 0x004},
    {&g_HwAddrVr6StartStop, 0x014}, {&g_HwAddrVr6Latch, 0x024}, {&g_HwAddrVr6Mode, 0x034},
    {&g_HwAddrVr6Read, 0x044},
    {&g_HwAddrTimer, 0x3F0},
};
// The delay-read registers exist on the 21160 only.
const HwAddress kDelayReads[] = {
    {&g_HwAddrDelayRead1, 0x302}, {&g_HwAddrDelayRead2, 0x304}, {&g_HwAddrDelayRead3, 0x306},
    {&g_HwAddrDelayRead4, 0x308}, {&g_HwAddrDelayRead5, 0x30A}, {&g_HwAddrDelayRead6, 0x30C},
};
// clang-format on

std::string Hex8(uint32_t v) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08X", v);
    return buffer;
}

} // namespace

void SetHardwareAddresses_adsp(int boardMemorySize, int processorCode) {
    (void)boardMemorySize; // the I/O layout does not depend on the memory size
    SetHardwareAddresses_adsp(processorCode);
}

void SetHardwareAddresses_adsp(int processorCode) {
    uint32_t base;
    if (processorCode == 21062)
        base = 0x20400000;
    else if (processorCode == 21160)
        base = 0x20800000;
    else
        return;
    for (const HwAddress& a : kHwAddresses)
        *a.text = Hex8(base + a.offset);
    for (const HwAddress& a : kDelayReads)
        *a.text = processorCode == 21160 ? Hex8(base + a.offset) : std::string();
}

void ResetHardwareAddresses_adsp() {
#define TARVO_HWADDR_RESET(name) g_HwAddr##name.clear();
    TARVO_HWADDR_LIST(TARVO_HWADDR_RESET)
#undef TARVO_HWADDR_RESET
}
