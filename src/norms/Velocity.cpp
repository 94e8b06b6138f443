// Increments between visits. Why the rule is as it is (the README has it in full): real visits are
// rarely on the tabulated days; scaling to the nominal length removes the first-order effect of a
// longer or shorter spacing (a 35-day weight gain read against a 30-day table would otherwise read
// about half an SD high), while the tolerance of about a sixth of the interval bounds what scaling
// cannot mend. Interpolating by the first visit's age follows the steep fall of gain with age in
// the first months without the jump of nearly one SD a nearest-row choice makes.
#include "norms/Velocity.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tavlin {
namespace {

struct Kind {
    int months;
    int tolerance;
};

int TableOf(VelocityMeasure measure, int months)
{
    if (measure == VelocityWeight) return months == 1 ? VelocityWeightOneMonth : VelocityWeightTwoMonths;
    if (months != 2) return -1;
    return measure == VelocityLength ? VelocityLengthTwoMonths : VelocityHeadTwoMonths;
}

// The Z-score of `amount` over `days` against one row, the increment scaled to the row's length.
bool RowZ(const VelocityRow& row, double amount, int days, double& z)
{
    return VelocityZScore(row, amount * row.Days() / days, z);
}

// The score against one table, or months 0 when the pair does not fit it.
IncrementScore ScoreAgainst(const VelocityTable& table, const Kind& kind, int fromDay, int days,
                            double amount)
{
    const std::vector<VelocityRow>& rows = table.Rows;
    if (rows.empty() || fromDay < rows.front().FromDay || fromDay > rows.back().FromDay + kind.tolerance)
        return {};
    // The last row starting on or before fromDay, and the weight of the next one.
    const auto next = std::upper_bound(rows.begin(), rows.end(), fromDay,
                                       [](int day, const VelocityRow& r) { return day < r.FromDay; });
    const VelocityRow& a = *(next - 1);
    const double w = next == rows.end() ? 0.0 : double(fromDay - a.FromDay) / (next->FromDay - a.FromDay);
    const double nominal = w == 0 ? a.Days() : (1 - w) * a.Days() + w * next->Days();
    if (std::fabs(days - nominal) > kind.tolerance) return {};
    IncrementScore score;
    score.months = kind.months;
    double za = 0;
    if (!RowZ(a, amount, days, za)) return score;
    double zb = 0;
    if (w > 0 && !RowZ(*next, amount, days, zb)) return score;
    score.scored = true;
    score.z = w > 0 ? (1 - w) * za + w * zb : za;
    return score;
}

}  // namespace

IncrementScore ScoreIncrement(const VelocityNorms& norms, int sex, VelocityMeasure measure, int fromDay,
                              int toDay, double amount)
{
    if (!norms.Loaded || sex < 0 || sex > 1 || toDay <= fromDay || !std::isfinite(amount)) return {};
    for (const Kind kind : {Kind{1, kOneMonthSpacingTolerance}, Kind{2, kTwoMonthSpacingTolerance}}) {
        const int table = TableOf(measure, kind.months);
        if (table < 0) continue;
        const IncrementScore score =
            ScoreAgainst(norms.Table(sex, table), kind, fromDay, toDay - fromDay, amount);
        if (score.months != 0) return score;
    }
    return {};
}

Increment IncrementSince(const VelocityNorms& norms, int sex, double birthDay, VelocityMeasure measure,
                         double lastDay, double lastValue, double day, double value)
{
    Increment inc;
    inc.present = true;
    // Weight is kept in kg, its increments are in g.
    inc.amount = (value - lastValue) * (measure == VelocityWeight ? 1000.0 : 1.0);
    inc.days = static_cast<int>(std::lround(day - lastDay));
    inc.score = ScoreIncrement(norms, sex, measure, static_cast<int>(std::lround(lastDay - birthDay)),
                               static_cast<int>(std::lround(day - birthDay)), inc.amount);
    return inc;
}

MeasurementIncrements IncrementTrack::Next(const VelocityNorms& norms, int sex, double birthDay,
                                           const DatedMeasurement& m)
{
    MeasurementIncrements increments;
    for (int q = 0; q < kVelocityMeasureCount; ++q) {
        const auto measure = static_cast<VelocityMeasure>(q);
        const double value = m.Value(measure);
        if (!(value > 0)) continue;
        Last& last = last_[static_cast<std::size_t>(q)];
        if (last.seen)
            increments[static_cast<std::size_t>(q)] =
                IncrementSince(norms, sex, birthDay, measure, last.day, last.value, m.day, value);
        last = {true, m.day, value};
    }
    return increments;
}

std::vector<MeasurementIncrements> Increments(const VelocityNorms& norms, int sex, double birthDay,
                                              std::span<const DatedMeasurement> measurements)
{
    std::vector<std::size_t> order(measurements.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // By date, of one date in the given order (std::sort needs no buffer, unlike std::stable_sort).
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return measurements[a].day < measurements[b].day ||
               (measurements[a].day == measurements[b].day && a < b);
    });
    std::vector<MeasurementIncrements> result(measurements.size());
    IncrementTrack track;
    for (const std::size_t i : order) result[i] = track.Next(norms, sex, birthDay, measurements[i]);
    return result;
}

}  // namespace tavlin
