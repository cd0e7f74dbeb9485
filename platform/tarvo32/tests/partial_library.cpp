// A device library of an older generation: the first entries only.
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) int32_t Tarvoboot(const char*, uint16_t, int32_t, uint8_t) {
    return 0;
}
__attribute__((visibility("default"))) int16_t Orvelload(const char*, uint16_t, uint8_t) {
    return 0;
}
__attribute__((visibility("default"))) int16_t TarvoTest_Version(uint16_t, uint8_t) {
    return 0;
}
}
