// The age at which a child's measurement is assessed.
#include "records/ChildAge.h"

#include "norms/CorrectedAge.h"
#include "norms/DerivedMeasures.h"

namespace tavlin {

int CorrectionWeeks(const PersonRecord& child, bool correctAge)
{
    return correctAge && IsKnownGestation(child.GestationWeeks) ? child.GestationWeeks : 0;
}

double AssessmentAgeOf(const PersonRecord& child, double date, bool correctAge)
{
    return AssessmentAge(CorrectionWeeks(child, correctAge), AgeInYears(child.BirthDate, date));
}

bool IsAgeCorrectedOn(const PersonRecord& child, double date, bool correctAge)
{
    return IsAgeCorrected(CorrectionWeeks(child, correctAge), AgeInYears(child.BirthDate, date));
}

}  // namespace tavlin
