/*
 * Designs a digital low-pass as plain coefficient arrays and evaluates it one sample at a time.
 * The design places poles on the unit circle of the s-plane, maps them with bilinear and expands
 * their product into the denominator, while the numerator follows from binomial numbers and one
 * gain. Filtering is separate: the caller owns the coefficients, both delay buffers and the
 * toggle, and must keep them together between calls.
 */
#include "butterworth.h"

#include <cmath>
#include <numbers>

namespace fenrik {

namespace {

Komplex mul(Komplex a, Komplex b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

Komplex add(Komplex a, Komplex b) {
    return {a.real() + b.real(), a.imag() + b.imag()};
}

// The factor c - s of a pole.
Komplex build_Komplex(double c, Komplex s) {
    return {c - s.real(), -s.imag()};
}

// n! in 32-bit products (orders up to 9 stay far inside the range).
int32_t factor(int32_t n) {
    return n <= 0 ? 1 : n * factor(n - 1);
}

double fct(int32_t n, int32_t k) {
    return double(factor(n)) / double(factor(n - k) * factor(k));
}

// Sum of all products of k distinct poles, index sets in lexicographic order,
// each product multiplied from left to right.
Komplex summ_products(const std::vector<Komplex>& z, int k) {
    // Needs 1 <= k <= n, because index[0] is read at once. For n = 4 and k = 2 the sets run 01,
    // 02, 03, 12, 13, 23.
    const int n = int(z.size());
    std::vector<int> index(k);
    for (int i = 0; i < k; ++i)
        index[i] = i;
    std::vector<Komplex> list; // TVect of this degree
    for (;;) {
        Komplex p = z[index[0]];
        for (int i = 1; i < k; ++i)
            p = mul(p, z[index[i]]);
        list.push_back(p);
        int i = k - 1;
        // An index at n - k + i has no room left to grow, so the search moves left to one that
        // has; none left means all sets are done.
        while (i >= 0 && index[i] == n - k + i)
            --i;
        if (i < 0) break;
        ++index[i];
        for (int j = i + 1; j < k; ++j)
            index[j] = index[j - 1] + 1;
    }
    Komplex sum{0, 0};
    for (const Komplex& v : list)
        sum = add(sum, v);
    return sum;
}

} // namespace

void bilinear(Komplex Pole, Komplex& Result, double C) {
    const double a = Pole.real(), b = Pole.imag();
    const double d = (C - a) * (C - a) + b * b;
    Result = {(C * C - a * a - b * b) / d, 2 * C * b / d};
}

bool FilterDesignable(double Fc, double Fs) {
    return Fs > 0 && Fc > 0 && Fc < Fs / 2;
}

int32_t coeff(int32_t Order, TDoubleArray& A, TDoubleArray& B, double Fc, double Fs, int32_t Capacity) {
    const int n = Order;
    if (n < 1 || n > 9 || Capacity < n + 1 || A.size() < size_t(n) + 1 || B.size() < size_t(n) + 1) return -1;
    const double pi = std::numbers::pi;
    const double t = std::tan(pi * Fc / Fs);
    const double Fa = (Fs / pi) * t;
    // The pre-warping cancels to c = 1 / t, which puts the cut-off of the digital filter exactly
    // at Fc.
    const double c = Fs / (pi * Fa);
    std::vector<Komplex> z(n);
    Komplex gain{1, 0};
    for (int i = 0; i < n; ++i) {
        // These angles lie in the left half-plane: order 2 gives 135 and 225 degrees.
        const double theta = pi * double(n + 2 * i + 1) / double(2 * n);
        const Komplex s{std::cos(theta), std::sin(theta)};
        bilinear(s, z[i], c);
        gain = mul(gain, build_Komplex(c, s));
    }
    // The poles come in conjugate pairs, or are real, so the imaginary part is only rounding
    // residue.
    const double G = gain.real();
    A[0] = 1;
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += z[i].real();
    A[1] = -sum;
    for (int k = 2; k <= n; ++k) {
        const double e = summ_products(z, k).real();
        A[k] = (k % 2 == 0) ? e : -e;
    }
    for (int k = 0; k <= n; ++k)
        B[k] = fct(n, k) / G;
    return 0;
}

double FilterButterworth(CoeffRow Coeff, int32_t Taps, double* BufA, double* BufB, double X, bool& Toggle) {
    const int m = Taps;
    double* in = Toggle ? BufB : BufA;
    double* out = Toggle ? BufA : BufB;
    in[m] = X;
    // The shifted copy goes to the other buffer, which becomes the input once Toggle flips. Its
    // entry m is filled by the next X.
    for (int j = 1; j < m; ++j)
        out[j] = in[j + 1];
    double r = 0;
    for (int j = 1; j <= m; ++j)
        r += Coeff[m + 1 - j] * in[j];
    Toggle = !Toggle;
    return r;
}

} // namespace fenrik
