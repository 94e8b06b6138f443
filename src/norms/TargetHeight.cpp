// Conditional target height from the parents' heights.
#include "norms/TargetHeight.h"

#include "norms/DerivedMeasures.h"

namespace tavlin {

std::optional<TargetHeight> ComputeTargetHeight(const NormTables& norms, int childSex, int fatherCm,
                                                int motherCm)
{
    const int sex = childSex == 1 ? 1 : 0;
    if (fatherCm <= 0 || motherCm <= 0) return std::nullopt;
    if (!norms.IsAvailable(0, HeightForAge) || !norms.IsAvailable(1, HeightForAge)) return std::nullopt;
    // The adult reference is the last point of the height-for-age graph (18 years and over).
    constexpr double kAdultAge = 18.0;
    TargetHeight t;
    t.FatherSds = ZScore(norms, 0, HeightForAge, fatherCm, kAdultAge);
    t.MotherSds = ZScore(norms, 1, HeightForAge, motherCm, kAdultAge);
    t.MidParentalSds = (t.FatherSds + t.MotherSds) / 2;
    t.TargetSds = kTargetRegression * t.MidParentalSds;
    const NormRecord& child = norms.Graph(sex, HeightForAge)[kNormPoints - 1];
    t.TargetCm = LmsValue(child, t.TargetSds);
    t.LowerCm = LmsValue(child, t.TargetSds - kTargetRangeSds);
    t.UpperCm = LmsValue(child, t.TargetSds + kTargetRangeSds);
    return t;
}

}  // namespace tavlin
