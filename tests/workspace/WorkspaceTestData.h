// Dates and a child shared by the workspace tests.
#pragma once

#include <QDate>

#include "base/TextConvert.h"
#include "records/Records.h"

namespace tavlin::test {

constexpr double kBirth = 40179;  // 1.1.2010

inline double Day(int y, int m, int d)
{
    return DayNumber(QDate(y, m, d));
}

inline PersonRecord Boy()
{
    PersonRecord child;
    child.Surname = QStringLiteral("Novák");
    child.BirthDate = kBirth;
    return child;
}

}  // namespace tavlin::test
