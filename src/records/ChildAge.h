// The age at which a child's measurement is assessed: corrected for a preterm birth or not.
#pragma once

#include <QString>

#include "records/Records.h"

namespace tavlin {

// The child's gestational weeks when age correction is wanted, else 0 (unknown: no correction).
int CorrectionWeeks(const PersonRecord& child, bool correctAge);

// Age in years on `date` at which the child's values are assessed: the corrected age while the
// correction lasts for a preterm child (and `correctAge` is set), else the chronological age.
double AssessmentAgeOf(const PersonRecord& child, double date, bool correctAge);

// Whether the value on `date` is assessed at a corrected age.
bool IsAgeCorrectedOn(const PersonRecord& child, double date, bool correctAge);

// "2 r 6 m": the whole calendar months from `birth` to `date` (day numbers); "0 r 0 m" before birth.
QString YearsAndMonths(double birth, double date);
// The age of AssessmentAgeOf in years and months: counted from the due date while the
// correction lasts.
QString AssessmentYearsAndMonths(const PersonRecord& child, double date, bool correctAge);

}  // namespace tavlin
