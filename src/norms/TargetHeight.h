// Conditional target height from the parents' heights (Hermanussen and Cole).
#pragma once

#include <optional>

#include "norms/Norms.h"

namespace tavlin {

// Correlation-weighted regression of the child on the mid-parental SDS, and the half-width of
// the target range in SDS.
constexpr double kTargetRegression = 0.72;
constexpr double kTargetRangeSds = 1.6;

struct TargetHeight {
    double FatherSds = 0;       // against the boys' height reference at its last point
    double MotherSds = 0;       // against the girls'
    double MidParentalSds = 0;  // their mean
    double TargetSds = 0;       // 0.72 x mid-parental SDS
    double TargetCm = 0;        // target SDS in the child's reference at its last point
    double LowerCm = 0;         // target SDS - 1.6
    double UpperCm = 0;         // target SDS + 1.6
};

// Empty when either height is missing (0) or a height reference needed is not available.
std::optional<TargetHeight> ComputeTargetHeight(const NormTables& norms, int childSex, int fatherCm,
                                                int motherCm);

}  // namespace tavlin
