// Increments between visits and their scores against WHO's velocity standards.
//
// The rule: a pair of visits (first on age day a0, the second d days later) is scored against the
// 1-month weight table when d is within kOneMonthSpacingTolerance days of the interval's nominal
// length, against a 2-month table when within kTwoMonthSpacingTolerance days of it. a0 may lie
// anywhere from the first row's first day to kOneMonth/TwoMonthSpacingTolerance days past the last
// row's. The increment is scaled to the nominal length (x * nominal / d) and scored against the
// row starting on a0; between two rows the Z-score is interpolated linearly, by a0, between the
// Z-scores against both (each with the increment scaled to its own row's length). Beyond +-3 SD
// the plain Box-Cox formula goes on; an increment at or below -Delta (after scaling) lies below
// what the model describes and gets no score, nor does any pair outside the rule.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "norms/VelocityNorms.h"

namespace tavlin {

enum VelocityMeasure : int { VelocityWeight = 0, VelocityLength = 1, VelocityHead = 2 };
constexpr int kVelocityMeasureCount = 3;

constexpr int kOneMonthSpacingTolerance = 5;   // days
constexpr int kTwoMonthSpacingTolerance = 10;  // days

// The length of the interval the score belongs to: 0 none, 1 or 2 months.
struct IncrementScore {
    int months = 0;
    bool scored = false;
    double z = 0;
};

// The score of `amount` (g of weight, cm of length or head) gained from age day `fromDay` to
// `toDay`. Without loaded tables, nothing fits.
IncrementScore ScoreIncrement(const VelocityNorms& norms, int sex, VelocityMeasure measure, int fromDay,
                              int toDay, double amount);

// One dated measurement of a child; a value of 0 is not measured.
struct DatedMeasurement {
    double day = 0;  // date (day number)
    double weightKg = 0;
    double lengthCm = 0;
    double headCm = 0;

    double Value(VelocityMeasure measure) const
    {
        return measure == VelocityWeight ? weightKg : measure == VelocityLength ? lengthCm : headCm;
    }
};

// The gain of one quantity since the previous measurement of it: g for weight, cm otherwise.
struct Increment {
    bool present = false;  // false for the first measurement of the quantity
    double amount = 0;
    int days = 0;
    IncrementScore score;
};
using MeasurementIncrements = std::array<Increment, kVelocityMeasureCount>;

// The increment of `measure` from `lastValue` measured on `lastDay` to `value` on `day` (dates as
// day numbers; weight in kg, its increment in g).
Increment IncrementSince(const VelocityNorms& norms, int sex, double birthDay, VelocityMeasure measure,
                         double lastDay, double lastValue, double day, double value);

// The last measurement of each quantity seen so far, for measurements taken in date order.
class IncrementTrack {
public:
    // The increments of `m`, then `m` becomes the previous measurement of what it holds.
    MeasurementIncrements Next(const VelocityNorms& norms, int sex, double birthDay,
                               const DatedMeasurement& m);
    void Reset() { last_ = {}; }

private:
    struct Last {
        bool seen = false;
        double day = 0;
        double value = 0;
    };
    std::array<Last, kVelocityMeasureCount> last_{};
};

// For each of a child's measurements, in the given order, the increments since the previous
// measurement of each quantity by date (of two on one day, the one given first is earlier).
std::vector<MeasurementIncrements> Increments(const VelocityNorms& norms, int sex, double birthDay,
                                              std::span<const DatedMeasurement> measurements);

}  // namespace tavlin
