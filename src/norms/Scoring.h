// The Z-score of a measurement as the program assesses it: WHO's daily tables where WHO is the
// graph's reference (with WHO's restricted rule beyond +-3 SD for the weight-based indicators),
// "normy.bin" elsewhere, and whether the graph's reference covers the point at all.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include "norms/Norms.h"

namespace tavlin {

enum class ScoredBy : std::uint8_t {
    Norm,       // "normy.bin"
    WhoAge,     // WHO's table by day of age
    WhoLength,  // WHO's weight-for-length table
    WhoHeight,  // WHO's weight-for-height table
};

struct Score {
    double Z = 0;
    // False where the reference does not reach: the point gets no Z-score and no percentile.
    bool Covered = true;
    ScoredBy Table = ScoredBy::Norm;
};

// What the hint, table and print say instead of a percentile and Z-score outside the reference.
inline constexpr const char* kOutsideReferenceText = "mimo rozsah reference";

inline constexpr double kUnknownAge = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kDaysPerYear = 365.25;

// The Z-score of `value` under the LMS parameters l, m, s.
double LmsZ(double l, double m, double s, double value);

// The WHO part of ScoreOf: true when a WHO table scored the point (then `score` is complete);
// otherwise only score.Covered is set and the caller scores from "normy.bin".
bool WhoScoreOf(const NormTables& norms, int sex, int graph, double value, double x, double ageYears,
                Score& score);

// `x`: age in years, or height in cm for WeightForHeight; then `ageYears` chooses WHO's length table
// (under 2 years) or height table, and when it is unknown (NaN) the height does (below 87 cm length).
// `parametersAt(sex, graph, x)` gives the LMS parameters of "normy.bin" at the point, as
// NormParametersAt does (the batch passes its indexed lookup of the same numbers).
template <typename ParametersAt>
requires std::is_invocable_r_v<LmsParameters, const ParametersAt&, int, int, double> Score
ScoreOf(const NormTables& norms, const ParametersAt& parametersAt, int sex, int graph, double value, double x,
        double ageYears = kUnknownAge)
{
    Score score;
    if (WhoScoreOf(norms, sex, graph, value, x, ageYears, score)) return score;
    const LmsParameters p = parametersAt(sex, graph, x);
    score.Z = LmsZ(p.L, p.M, p.S, value);
    return score;
}

// ScoreOf with NormParametersAt.
Score ScoreOf(const NormTables& norms, int sex, int graph, double value, double x,
              double ageYears = kUnknownAge);

// Weight, BMI, weight for height and arm: WHO continues these beyond +-3 SD with the distance
// between the 2 and 3 SD curves instead of the LMS tail.
bool HasRestrictedTail(int graph);
double RestrictedZ(double l, double m, double s, double value, double z);

// Age in whole days, as WHO's tables are read.
int AgeInDays(double ageYears);

}  // namespace tavlin
