// Statistical primitives behind every percentile and Z-score: the normal distribution by
// seven-point Newton-Cotes integration of erf, and its inverse (Abramowitz-Stegun 26.2.23
// with a correction polynomial). Pure functions; results are pinned to the last digit.
#pragma once

#include <span>

namespace tavlin {

double NormalDistribution(double z);
double NormalQuantile(double p);
// c0 + c1*x + ... with the powers built by repeated multiplication (not Horner).
double EvalPolynomial(std::span<const double> coefficients, double x);
double LinearInterpolate(double xa, double ya, double xb, double yb, double x);

}  // namespace tavlin
