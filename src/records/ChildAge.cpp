// The age at which a child's measurement is assessed.
#include "records/ChildAge.h"

#include <QDate>
#include <algorithm>

#include "base/TextConvert.h"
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

QString YearsAndMonths(double birth, double date)
{
    const QDate from = DateOfDayNumber(birth);
    const QDate to = DateOfDayNumber(date);
    int months = (to.year() - from.year()) * 12 + to.month() - from.month() - (to.day() < from.day() ? 1 : 0);
    months = std::max(0, months);
    return QStringLiteral("%1 r %2 m").arg(months / 12).arg(months % 12);
}

QString AssessmentYearsAndMonths(const PersonRecord& child, double date, bool correctAge)
{
    if (!IsAgeCorrectedOn(child, date, correctAge)) return YearsAndMonths(child.BirthDate, date);
    return YearsAndMonths(child.BirthDate, date - 7.0 * (40 - CorrectionWeeks(child, correctAge)));
}

}  // namespace tavlin
