// Which table scores a point, and WHO's computation where it is WHO's.
#include "norms/Scoring.h"

#include <cmath>

namespace tavlin {
namespace {

// Days up to which WHO is the graph's reference (its tables end at 1826 days, 5 years); weight
// joins UK90 from 4 years.
constexpr int kWhoLastDay = 1826;
constexpr int kWhoWeightLastDay = 1461;
constexpr int kLengthBeforeDay = 731;
// Without the age, the height chooses between the tables, as "normy.bin" does.
constexpr double kLengthBelowCm = 87.0;

int WhoAgeTable(int graph, int day)
{
    switch (graph) {
        case HeightForAge:
            return day <= kWhoLastDay ? WhoLengthForAge : -1;
        case WeightForAge:
            return day <= kWhoWeightLastDay ? WhoWeightForAge : -1;
        case BmiForAge:
            return day <= kWhoLastDay ? WhoBmiForAge : -1;
        case ArmForAge:
            return day <= kWhoLastDay ? WhoArmForAge : -1;
        default:
            return -1;
    }
}

double LmsAt(double l, double m, double s, double z)
{
    return m * LmsPower(1.0 + l * s * z, 1.0 / l);
}

}  // namespace

double LmsZ(double l, double m, double s, double value)
{
    return (LmsPower(value / m, l) - 1.0) / l / s;
}

int AgeInDays(double ageYears)
{
    return static_cast<int>(std::lround(ageYears * kDaysPerYear));
}

bool HasRestrictedTail(int graph)
{
    return graph == WeightForAge || graph == BmiForAge || graph == WeightForHeight || graph == ArmForAge;
}

double RestrictedZ(double l, double m, double s, double value, double z)
{
    if (z > 3) {
        const double sd3 = LmsAt(l, m, s, 3);
        return 3 + (value - sd3) / (sd3 - LmsAt(l, m, s, 2));
    }
    if (z < -3) {
        const double sd3 = LmsAt(l, m, s, -3);
        return -3 + (value - sd3) / (LmsAt(l, m, s, -2) - sd3);
    }
    return z;
}

bool WhoScoreOf(const NormTables& norms, int sex, int graph, double value, double x, double ageYears,
                Score& score)
{
    const WhoDailyNorms& who = norms.who;
    score = Score{};
    if (!who.Loaded) return false;
    int table = -1;
    double at = x;
    if (graph == WeightForHeight) {
        const bool length =
            std::isnan(ageYears) ? x < kLengthBelowCm : AgeInDays(ageYears) < kLengthBeforeDay;
        table = length ? WhoWeightForLength : WhoWeightForHeight;
        score.Table = length ? ScoredBy::WhoLength : ScoredBy::WhoHeight;
    } else if (graph >= 0 && graph < kNormGraphCount) {
        if (!(x >= 0)) {  // also NaN
            score.Covered = false;
            return false;
        }
        const int day = AgeInDays(x);
        const CoveredRange& range = who.Covered[sex][graph];
        score.Covered = day >= range.From && day <= range.To;
        if (!score.Covered) return false;
        table = WhoAgeTable(graph, day);
        at = day;
        score.Table = ScoredBy::WhoAge;
    }
    if (table < 0) {
        score.Table = ScoredBy::Norm;
        return false;
    }
    WhoRow row;
    if (!WhoRowAt(who.Table(sex, table), at, row)) {
        // Weight for length/height off its table: nothing WHO scores. An age off WHO's table
        // (arm before its first day is not covered anyway) belongs to "normy.bin".
        if (graph == WeightForHeight) score.Covered = false;
        score.Table = ScoredBy::Norm;
        return false;
    }
    const double l = row.L;
    const double m = row.M;
    const double s = row.S;
    double z = LmsZ(l, m, s, value);
    if (HasRestrictedTail(graph)) z = RestrictedZ(l, m, s, value, z);
    score.Z = z;
    return true;
}

Score ScoreOf(const NormTables& norms, int sex, int graph, double value, double x, double ageYears)
{
    const auto parametersAt = [&norms](int s, int g, double at) { return NormParametersAt(norms, s, g, at); };
    return ScoreOf(norms, parametersAt, sex, graph, value, x, ageYears);
}

}  // namespace tavlin
