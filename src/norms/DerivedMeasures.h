// Everything the program computes about a measurement besides the measured values.
#pragma once

#include "norms/Norms.h"

namespace tavlin {

double AgeInYears(double birthDate, double measurementDate);
// A measurement dated before the child's birth, which no dialog, command or evaluation takes.
inline bool MeasuredBeforeBirth(double birthDate, double measurementDate)
{
    return measurementDate < birthDate;
}
// weight / (height/100)^2, or 0 when either is missing.
double BodyMassIndex(double heightCm, double weightKg);
double ZScore(const NormTables& norms, int sex, int graph, double value, double x);
int Percentile(const NormTables& norms, int sex, int graph, double value, double x);
// 100 * NormalDistribution(z) rounded, halves to even; ArithmeticError for NaN. The exact form
// evaluates the tabulated sum every time; the other one only near a rounding boundary.
int PercentileFromZ(double z);
int ExactPercentileFromZ(double z);

}  // namespace tavlin
