// The normal distribution and its inverse are pinned to the last digit: every stored percentile
// and every percentile curve depends on them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "norms/Stat.h"

namespace tavlin {
namespace {

TEST(NormalDistribution, KnownValues)
{
    EXPECT_EQ(NormalDistribution(0), 0.5);
    // Values the program has always shown, each agreeing with the exact Phi to about 1e-15.
    const struct {
        double z, expected;
    } cases[] = {
        {1.0, 0.841344746068543},
        {-1.96, 0.0249978951482203},
        {2.0, 0.977249868051821},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(NormalDistribution(c.z), c.expected, 1e-15) << "z = " << c.z;
        EXPECT_NEAR(NormalDistribution(c.z), 0.5 * std::erfc(-c.z / std::sqrt(2.0)), 2e-15) << "z = " << c.z;
    }
}

TEST(NormalDistribution, IsSymmetric)
{
    for (double z : {0.1, 0.5, 0.70710678118654757, 1.0, 1.96, 2.5, 3.3, 5.0, 8.0})
        EXPECT_NEAR(NormalDistribution(-z), 1.0 - NormalDistribution(z), 2e-16) << "z = " << z;
}

TEST(NormalDistribution, TailsAndClamp)
{
    // 2t = 12.5 rounds to 12 and is still integrated; the clamp makes it exactly 1.
    EXPECT_EQ(NormalDistribution(8.838834764831844), 1.0);
    EXPECT_EQ(NormalDistribution(-8.838834764831844), 0.0);
    for (double z : {9.0, 40.0, 1e9, 1e12, 1e300, double(INFINITY)}) {
        EXPECT_EQ(NormalDistribution(z), 1.0) << z;
        EXPECT_EQ(NormalDistribution(-z), 0.0) << z;
    }
    EXPECT_TRUE(std::isnan(NormalDistribution(NAN)));
}

TEST(NormalDistribution, HalfwayPointsIntegrateFromEvenNeighbour)
{
    // 2t = 0.5 starts at t0 = 0, 2t = 1.5 at t0 = 1: the integration from the far side of
    // the interval must still land on erf(t) to the accuracy of the rule.
    for (double twiceT : {0.5, 1.5, 2.5, 3.5}) {
        const double z = twiceT / 2.0 * std::sqrt(2.0);
        EXPECT_NEAR(NormalDistribution(z), 0.5 * std::erfc(-z / std::sqrt(2.0)), 1e-14) << "2t = " << twiceT;
    }
    // Continuity across the switch between tabulated points.
    for (double twiceT : {0.5, 1.5, 2.5, 7.5}) {
        const double z = twiceT / 2.0 * std::sqrt(2.0);
        EXPECT_NEAR(NormalDistribution(std::nextafter(z, 0.0)), NormalDistribution(std::nextafter(z, 10.0)),
                    1e-14);
    }
}

TEST(NormalDistribution, AgreesWithErfAcrossTheRange)
{
    for (double z = -9.0; z <= 9.0; z += 0.037)
        EXPECT_NEAR(NormalDistribution(z), 0.5 * std::erfc(-z / std::sqrt(2.0)), 5e-15) << "z = " << z;
}

TEST(NormalQuantile, PinnedValues)
{
    const struct {
        double p, expected;
    } cases[] = {
        {0.97, 1.8808028232403735},   {0.03, -1.8808028232403737}, {0.9, 1.2815496469443626},
        {0.1, -1.2815496469443626},   {0.75, 0.6744928046562639},  {0.25, -0.6744928046562639},
        {0.5, -1.179871535410423e-5},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalQuantile(c.p), c.expected) << "p = " << c.p;
}

TEST(NormalQuantile, InvertsTheDistribution)
{
    for (double p = 0.01; p < 0.995; p += 0.01)
        EXPECT_NEAR(NormalDistribution(NormalQuantile(p)), p, 1e-4) << "p = " << p;
}

TEST(EvalPolynomial, AscendingPowers)
{
    const std::array<double, 1> constant = {5};
    for (double x : {-3.0, 0.0, 2.5, 1e300}) EXPECT_EQ(EvalPolynomial(constant, x), 5.0);
    const std::array<double, 4> cubic = {1, -2, 0.5, 3};
    EXPECT_EQ(EvalPolynomial(cubic, 2.0), 1 - 4 + 2 + 24);
    EXPECT_EQ(EvalPolynomial(cubic, -1.0), 1 + 2 + 0.5 - 3);
    EXPECT_EQ(EvalPolynomial(cubic, 0.0), 1.0);
}

TEST(LinearInterpolate, LineThroughTwoPoints)
{
    const struct {
        double xa, ya, xb, yb, x, expected;
    } cases[] = {
        {0, 0, 10, 100, 5, 50},   {0, 0, 10, 100, 0, 0},
        {0, 0, 10, 100, 10, 100}, {10, 100, 0, 0, 2.5, 25},  // either order of the points
        {1, 1, 2, 2, 3, 3},                                  // extrapolates beyond the second point
        {1, 1, 2, 2, -1, -1},                                // and before the first
        {2, 10, 2, 20, 5, 15},  // equal abscissae: mean of the ordinates, whatever x is
        {2, 10, 2, 20, -100, 15},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(LinearInterpolate(c.xa, c.ya, c.xb, c.yb, c.x), c.expected)
            << c.xa << "," << c.ya << " " << c.xb << "," << c.yb << " at " << c.x;
}

}  // namespace
}  // namespace tavlin
