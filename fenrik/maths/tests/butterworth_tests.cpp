/*
 * Checks the filter design against known coefficients and the tap sum against a unit impulse. The
 * refusals of an unusable size or cut-off are covered as well.
 */
#include "butterworth.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fenrik;

TEST(Butterworth, DesignsAtFiveHundredOfTenThousand) {
    struct Case {
        int order;
        std::vector<double> a, b;
    };
    const Case cases[] = {
        {2, {1, -1.5610180758, 0.6413515381}, {0.0200833656, 0.0401667311, 0.0200833656}},
        {4,
         {1, -3.1806385489, 3.8611943490, -2.1121553551, 0.4382651423},
         {0.0004165992, 0.0016663968, 0.0024995952, 0.0016663968, 0.0004165992}},
    };
    for (const Case& c : cases) {
        TDoubleArray A(c.order + 1), B(c.order + 1);
        ASSERT_EQ(coeff(c.order, A, B, 500, 10000, c.order + 1), 0);
        double sumA = 0, sumB = 0;
        for (int k = 0; k <= c.order; ++k) {
            EXPECT_NEAR(A[k], c.a[k], 1e-10) << "order " << c.order << " A" << k;
            EXPECT_NEAR(B[k], c.b[k], 1e-10) << "order " << c.order << " B" << k;
            // The numerator is a row of binomial numbers over one gain, so it reads the same from
            // both ends.
            EXPECT_DOUBLE_EQ(B[k], B[c.order - k]);
            sumA += A[k];
            sumB += B[k];
        }
        // Equal sums mean a gain of 1 for a constant signal.
        EXPECT_NEAR(sumA, sumB, 1e-12);
    }
}

TEST(Butterworth, TooSmallCapacityLeavesArraysUntouched) {
    // Order 4 needs five entries. The arrays are long enough here, so the capacity of 4 alone
    // causes the refusal.
    TDoubleArray A(5, 7.0), B(5, 9.0);
    EXPECT_EQ(coeff(4, A, B, 500, 10000, 4), -1);
    EXPECT_EQ(A, TDoubleArray(5, 7.0));
    EXPECT_EQ(B, TDoubleArray(5, 9.0));
    TDoubleArray shortA(2), shortB(2);
    EXPECT_EQ(coeff(4, shortA, shortB, 500, 10000, 5), -1);
}

TEST(Butterworth, ImpulseReadsTheCoefficientsInOrder) {
    CoeffRow c{};
    c[1] = 1, c[2] = 2, c[3] = 3;
    double a[12] = {}, b[12] = {};
    bool toggle = false;
    std::vector<double> out;
    // A single 1 followed by zeros brings out one coefficient per call, and the fourth call shows
    // that it has left the three taps.
    for (double x : {1.0, 0.0, 0.0, 0.0})
        out.push_back(FilterButterworth(c, 3, a, b, x, toggle));
    EXPECT_EQ(out, (std::vector<double>{1, 2, 3, 0}));
}

TEST(Butterworth, StabilityNeedsACutOffBelowHalfTheRate) {
    EXPECT_TRUE(FilterDesignable(500, 10000));
    // Exactly half the rate is already refused.
    EXPECT_FALSE(FilterDesignable(5000, 10000));
    EXPECT_FALSE(FilterDesignable(6000, 10000));
    EXPECT_FALSE(FilterDesignable(500, 0));
}
