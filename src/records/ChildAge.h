// The age at which a child's measurement is assessed: corrected for a preterm birth or not.
#pragma once

#include "records/Records.h"

namespace tavlin {

// The child's gestational weeks when age correction is wanted, else 0 (unknown: no correction).
int CorrectionWeeks(const PersonRecord& child, bool correctAge);

// Age in years on `date` at which the child's values are assessed: the corrected age while the
// correction lasts for a preterm child (and `correctAge` is set), else the chronological age.
double AssessmentAgeOf(const PersonRecord& child, double date, bool correctAge);

// Whether the value on `date` is assessed at a corrected age.
bool IsAgeCorrectedOn(const PersonRecord& child, double date, bool correctAge);

}  // namespace tavlin
