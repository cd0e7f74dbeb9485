// Eight rows of eight words turned over in registers: the recorder turns
// channel rows into scans and the converter scans into channel rows.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace fenrik {

// Word j of from[k] goes to rows[j * n + k], for j, k < 8.
[[gnu::target("avx2"), gnu::always_inline]] inline void TurnEight(const uint32_t* const* from, uint32_t* rows,
                                                                  size_t n) {
    __m256i r[8], t[8], u[8];
    for (int j = 0; j < 8; ++j)
        r[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from[j]));
    for (int j = 0; j < 8; j += 2) {
        t[j] = _mm256_unpacklo_epi32(r[j], r[j + 1]);
        t[j + 1] = _mm256_unpackhi_epi32(r[j], r[j + 1]);
    }
    for (int j = 0; j < 8; j += 4) {
        u[j] = _mm256_unpacklo_epi64(t[j], t[j + 2]);
        u[j + 1] = _mm256_unpackhi_epi64(t[j], t[j + 2]);
        u[j + 2] = _mm256_unpacklo_epi64(t[j + 1], t[j + 3]);
        u[j + 3] = _mm256_unpackhi_epi64(t[j + 1], t[j + 3]);
    }
    for (int j = 0; j < 4; ++j) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows + size_t(j) * n),
                            _mm256_permute2x128_si256(u[j], u[j + 4], 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows + size_t(j + 4) * n),
                            _mm256_permute2x128_si256(u[j], u[j + 4], 0x31));
    }
}

} // namespace fenrik
#endif
