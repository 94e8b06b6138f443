// Z-scores and percentiles for many values at once: the same numbers as ZScore and Percentile,
// with the weight-for-height point found through an index and the percentile read from the
// Z-scores at which it changes, instead of integrating the normal distribution every time.
#pragma once

#include <array>
#include <vector>

#include "norms/Norms.h"
#include "norms/Scoring.h"

namespace tavlin {

class NormLookup {
public:
    explicit NormLookup(const NormTables& norms);

    // Equal to NormParametersAt, ZScore and Percentile of the norms library.
    LmsParameters ParametersAt(int sex, int graph, double x) const;
    double ZScore(int sex, int graph, double value, double x) const;
    // Equal to ScoreOf of the norms library.
    Score ScoreOf(int sex, int graph, double value, double x, double ageYears = kUnknownAge) const;
    // Equal to ExactPercentileFromZ; throws ArithmeticError for NaN.
    int PercentileOfZ(double z) const;

private:
    // Weight for height is indexed by tenths of a centimetre up to this height.
    static constexpr int kHeightBuckets = 4000;

    const NormTables& norms_;
    std::array<int, 2> lastPoint_{};  // last used weight-for-height point per sex
    std::array<std::vector<short>, 2> scanStart_;
    std::array<double, 100> thresholds_{};  // z from which the percentile is at least k + 1
};

}  // namespace tavlin
