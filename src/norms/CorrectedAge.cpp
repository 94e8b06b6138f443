// Corrected age of infants born preterm.
#include "norms/CorrectedAge.h"

#include <algorithm>

namespace tavlin {

int CorrectionYears(int gestationWeeks)
{
    if (!IsKnownGestation(gestationWeeks) || gestationWeeks >= kTermWeeks) return 0;
    return gestationWeeks < 32 ? 2 : 1;
}

bool IsAgeCorrected(int gestationWeeks, double chronologicalAge)
{
    // The correction ends at the birthday itself: a day later nothing is corrected any more.
    return chronologicalAge < CorrectionYears(gestationWeeks);
}

double AssessmentAge(int gestationWeeks, double chronologicalAge)
{
    if (!IsAgeCorrected(gestationWeeks, chronologicalAge)) return chronologicalAge;
    const double missingYears = (40 - gestationWeeks) * 7 / 365.25;
    return std::max(0.0, chronologicalAge - missingYears);
}

}  // namespace tavlin
