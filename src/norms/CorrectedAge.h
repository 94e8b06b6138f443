// Corrected age of infants born preterm: the age at which their measurements are assessed.
#pragma once

namespace tavlin {

// Gestational age at birth in completed weeks; anything outside this range counts as unknown.
constexpr int kMinGestationWeeks = 22;
constexpr int kMaxGestationWeeks = 44;
// Born before this many completed weeks counts as preterm.
constexpr int kTermWeeks = 37;

inline bool IsKnownGestation(int weeks)
{
    return weeks >= kMinGestationWeeks && weeks <= kMaxGestationWeeks;
}

// Chronological age in years up to which the age is corrected: 2 for birth before 32 weeks,
// 1 for 32 to 36 weeks, 0 (never) at term or when the gestation is unknown.
int CorrectionYears(int gestationWeeks);

// Whether a measurement at this chronological age (years) is assessed at corrected age.
bool IsAgeCorrected(int gestationWeeks, double chronologicalAge);

// The age at which a measurement is assessed: chronological age - (40 - weeks) weeks while the
// correction lasts, else the chronological age itself. Before the term date the corrected age
// would be negative; the references start at term, so it is held at 0 there.
double AssessmentAge(int gestationWeeks, double chronologicalAge);

}  // namespace tavlin
