// Normal distribution and its inverse. The operation order below is part of the results:
// percentiles shown by older versions of the program must come out the same, so every
// step is spelled out rather than left to the compiler (the library is built without
// floating-point contraction).
#include "norms/Stat.h"

#include <array>
#include <cmath>
#include <limits>

#include "base/TextConvert.h"

namespace tavlin {
namespace {

// erf(k/2), k = 0 ... 13, as the program has always stored them.
constexpr std::array<double, 14> kErfTable = {
    0.0,
    0.520499877813047,
    0.842700792949715,
    0.966105146475311,
    0.995322265018953,
    0.999593047982555,
    0.999977909503001,
    0.999999256901628,
    0.999999984582742,
    0.999999999803384,
    0.9999999999984626,
    0.9999999999999927,
    1.0,
    1.0,
};

// Abramowitz-Stegun 26.2.23 and the correction applied to its result; lowest power first.
constexpr std::array<double, 3> kQuantileNumerator = {2.515517, 0.802853, 0.010328};
constexpr std::array<double, 4> kQuantileDenominator = {1.0, 1.432788, 0.189269, 0.001308};
constexpr std::array<double, 6> kQuantileCorrection = {1.19e-05,  0.002752,  -0.005567,
                                                       0.0039275, -0.001249, 0.0001527};

// Seven-point closed Newton-Cotes weights; their divisor is 140.
constexpr std::array<double, 7> kNewtonCotes = {41, 216, 27, 272, 27, 216, 41};

double Gauss(double u)
{
    return std::exp(-(u * u));
}

}  // namespace

double NormalDistribution(double z)
{
    if (std::isnan(z)) return z;
    double t = z / std::sqrt(2.0);
    double sign = 1.0;
    if (t < 0) {
        sign = -1.0;
        t = -t;
    }
    double e = 1.0;
    // Beyond the 32-bit range erf is 1 to every digit anyway; no integer conversion there.
    const double twiceT = 2.0 * t;
    if (twiceT <= static_cast<double>(std::numeric_limits<int>::max())) {
        const int n = RoundHalfEven(twiceT);
        if (n < 13) {
            const double t0 = n / 2.0;
            const double h = (t - t0) / 18.0;
            double sum = 0.0;
            for (int panel = 0; panel < 3; ++panel) {
                const double u0 = t0 + (6 * panel) * h;
                double panelSum = kNewtonCotes[0] * Gauss(u0);
                for (int k = 1; k < 7; ++k) panelSum = panelSum + kNewtonCotes[k] * Gauss(u0 + k * h);
                sum = sum + panelSum;
            }
            const double twoOverSqrtPi = std::sqrt(1.0 / std::atan(1.0));
            e = kErfTable[n] + twoOverSqrtPi * (sum * h / 140.0);
        }
    }
    if (e > 1.0) e = 1.0;
    return 0.5 * sign * e + 0.5;
}

double NormalQuantile(double p)
{
    double sign = -1.0;
    double y = p;
    if (p > 0.5) {
        sign = 1.0;
        y = 1.0 - p;
    }
    const double t = std::sqrt(-2.0 * std::log(y));
    const double x = t - EvalPolynomial(kQuantileNumerator, t) / EvalPolynomial(kQuantileDenominator, t);
    return sign * (x + EvalPolynomial(kQuantileCorrection, x));
}

double EvalPolynomial(std::span<const double> coefficients, double x)
{
    if (coefficients.empty()) return 0.0;
    double result = coefficients[0];
    double power = 1.0;
    for (std::size_t i = 1; i < coefficients.size(); ++i) {
        power = power * x;
        result = result + coefficients[i] * power;
    }
    return result;
}

double LinearInterpolate(double xa, double ya, double xb, double yb, double x)
{
    if (xa == xb) return (ya + yb) / 2.0;
    const double k = (ya - yb) / (xa - xb);
    return k * x + yb - k * xb;
}

}  // namespace tavlin
