// Index and thresholds behind the batch Z-scores and percentiles; built once per run.
#include "norms/NormLookup.h"

#include <algorithm>
#include <cmath>

#include "base/Errors.h"
#include "norms/DerivedMeasures.h"
#include "norms/Stat.h"

namespace tavlin {

namespace {

// A Z-score this close to a threshold is decided by the exact computation. The integration
// behind the percentiles is smooth far below this scale.
constexpr double kNearThreshold = 1e-9;

}  // namespace

NormLookup::NormLookup(const NormTables& norms) : norms_(norms)
{
    for (int sex = 0; sex < 2; ++sex) {
        const auto& points = norms.Graph(sex, WeightForHeight);
        const int last = LastUsedPoint(points);
        lastPoint_[sex] = last;
        // For a height in bucket b every point above the start found for the end of bucket b + 1
        // lies above the height, so the search may begin there and ends where the full one does.
        auto& start = scanStart_[sex];
        start.resize(kHeightBuckets);
        for (int b = 0; b < kHeightBuckets; ++b)
            start[b] = static_cast<short>(ScanDown(points, last, (b + 2) / 10.0));
    }

    for (int k = 0; k < 100; ++k) {
        double low = -40;  // percentile 0
        double high = 40;  // percentile 100
        while (true) {
            const double middle = low + (high - low) / 2;
            if (middle == low || middle == high) break;
            (ExactPercentileFromZ(middle) >= k + 1 ? high : low) = middle;
        }
        thresholds_[k] = high;
    }
}

LmsParameters NormLookup::ParametersAt(int sex, int graph, double x) const
{
    if (graph != WeightForHeight || !(x >= 0 && x < kHeightBuckets / 10.0 - 0.2))
        return NormParametersAt(norms_, sex, graph, x);
    return WeightForHeightParametersAt(norms_.Graph(sex, graph), lastPoint_[sex],
                                       scanStart_[sex][static_cast<int>(x * 10)], x);
}

double NormLookup::ZScore(int sex, int graph, double value, double x) const
{
    return ScoreOf(sex, graph, value, x).Z;
}

Score NormLookup::ScoreOf(int sex, int graph, double value, double x, double ageYears) const
{
    const auto parametersAt = [this](int s, int g, double at) { return ParametersAt(s, g, at); };
    return tavlin::ScoreOf(norms_, parametersAt, sex, graph, value, x, ageYears);
}

int NormLookup::PercentileOfZ(double z) const
{
    if (std::isnan(z)) return PercentileFromZ(z);  // throws
    const auto above = std::upper_bound(thresholds_.begin(), thresholds_.end(), z);
    const int candidate = static_cast<int>(above - thresholds_.begin());
    if ((above != thresholds_.end() && *above - z < kNearThreshold) ||
        (above != thresholds_.begin() && z - *(above - 1) < kNearThreshold))
        return ExactPercentileFromZ(z);
    return candidate;
}

}  // namespace tavlin
