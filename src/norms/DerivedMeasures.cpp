// Age, body-mass index, Z-score and percentile of a measurement.
#include "norms/DerivedMeasures.h"

#include <cmath>

#include "base/Errors.h"
#include "norms/Scoring.h"
#include "norms/Stat.h"

namespace tavlin {

double AgeInYears(double birthDate, double measurementDate)
{
    return (measurementDate - birthDate) / 365.25;
}

double BodyMassIndex(double heightCm, double weightKg)
{
    if (!(heightCm > 0) || !(weightKg > 0)) return 0.0;
    const double heightM = heightCm / 100.0;
    return weightKg / (heightM * heightM);
}

double ZScore(const NormTables& norms, int sex, int graph, double value, double x)
{
    return ScoreOf(norms, sex, graph, value, x).Z;
}

int PercentileFromZ(double z)
{
    if (std::isnan(z))
        throw ArithmeticError(QStringLiteral("Percentil nelze vypočítat: Z-skóre není číslo."));
    // The library's normal distribution agrees with the tabulated sum to about 1e-13 percent, so
    // it decides the rounding unless the value lies near a half, where the sum decides as always.
    const double quick = 50.0 * std::erfc(-z / std::sqrt(2.0));
    const double quickWhole = std::floor(quick);
    const double quickFraction = quick - quickWhole;
    if (std::fabs(quickFraction - 0.5) > 1e-7 && quickWhole >= 0 && quickWhole <= 100)
        return static_cast<int>(quickWhole) + (quickFraction > 0.5 ? 1 : 0);
    return ExactPercentileFromZ(z);
}

int ExactPercentileFromZ(double z)
{
    // The product in extended precision, so that 2.4998... and 97.5000... round as they always did.
    const long double scaled = 100.0L * static_cast<long double>(NormalDistribution(z));
    // 0 ... 100, so the integer part fits an int.
    int whole = static_cast<int>(scaled);
    const long double fraction = scaled - whole;
    if (fraction > 0.5L || (fraction == 0.5L && (whole & 1))) ++whole;
    return whole;
}

int Percentile(const NormTables& norms, int sex, int graph, double value, double x)
{
    return PercentileFromZ(ZScore(norms, sex, graph, value, x));
}

}  // namespace tavlin
