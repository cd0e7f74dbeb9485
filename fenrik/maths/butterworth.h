// Run-time design of the Butterworth low-pass (bilinear transform with
// pre-warping) and the delay-line step that evaluates one tap sum.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <vector>

namespace fenrik {

using Komplex = std::complex<double>;
using TDoubleArray = std::vector<double>;
using CoeffRow = std::array<double, 12>;

// The z-plane image (C + s) / (C - s) of the s-plane pole s.
void bilinear(Komplex Pole, Komplex& Result, double C);

// Denominator A[0..Order] (A[0] = 1) and numerator B[0..Order] for a cut-off
// Fc at the sample rate Fs (Hz). 0 when written; -1 when Capacity < Order + 1,
// when an array is shorter than Order + 1 or the order is outside 1..9 (the
// arrays are then untouched).
int32_t coeff(int32_t Order, TDoubleArray& A, TDoubleArray& B, double Fc, double Fs, int32_t Capacity);

// True when a cut-off gives a stable design at the sample rate (0 < Fc < Fs/2).
bool FilterDesignable(double Fc, double Fs);

// Pushes X into the delay line (entries 1..Taps of BufA / BufB) and returns
// the sum of Coeff[k] times the input k - 1 steps back, k = 1..Taps.
double FilterButterworth(CoeffRow Coeff, int32_t Taps, double* BufA, double* BufB, double X, bool& Toggle);

} // namespace fenrik
