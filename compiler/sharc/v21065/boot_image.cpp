// The 21065L boot image: a kernel that loads the process words, then the
// words. Our kernel keeps the fixed parts (zero instructions 0..3 and
// 94..255, the count load at instruction 82) and holds NOPs elsewhere: the
// simulated device checks the image but runs no loader.
#include "sharc/v21065/v21065.h"

namespace {

constexpr int kCountInstruction = 82;

void AppendValue(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

} // namespace

std::array<uint16_t, kBootKernelValues_21065> FreshBootKernel_21065() {
    std::array<uint16_t, kBootKernelValues_21065> kernel{};
    // Instruction 82: R0 = <count>; a universal-register load of 32 bits (0F
    // and the code of R0 in the top half, the value below).
    kernel[3 * kCountInstruction + 2] = 0x0F00;
    return kernel;
}

std::vector<uint8_t> BootImageBytes_21065(const std::vector<uint8_t>& code) {
    const size_t words = code.size() / 6;
    g_BootKernel_21065[kBootKernelCountEntry_21065] = static_cast<uint16_t>(words + 2);
    std::vector<uint8_t> out;
    out.reserve(2 * kBootKernelValues_21065 + code.size());
    if (words > 255)
        for (uint16_t value : g_BootKernel_21065)
            AppendValue(out, value);
    out.insert(out.end(), code.begin(), code.begin() + static_cast<std::ptrdiff_t>(6 * words));
    return out;
}
