// Little-endian 32-bit words as the board, the images and the USB blocks
// hold them, whatever the host's byte order.
#pragma once

#include <concepts>
#include <cstdint>

namespace port {

// The low 32 bits of `value` into p[0..3], lowest byte first.
template <std::integral Int> void PutLE32(uint8_t* p, Int value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The low 32 bits of `value` appended to a byte vector or a string, lowest
// byte first.
template <class Bytes, std::integral Int> void AppendLE32(Bytes& out, Int value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<typename Bytes::value_type>(v >> (8 * i) & 0xFF));
}

} // namespace port
