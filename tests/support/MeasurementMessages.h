// What the measurement dialog says, and the plausible band of a reference point worked out apart
// from the program's rule: shared by the rule tables and the window tests.
#pragma once

#include <QString>
#include <cmath>
#include <utility>

#include "norms/Norms.h"

namespace tavlin::test {

inline const QString kSameDate = QStringLiteral("Měření ve stejný nebo sousední den již existuje!");
inline const QString kBeforeBirth = QStringLiteral("Chybné datum měření: je před datem narození!");
inline const QString kBadDate = QStringLiteral("Chybně zadané nebo neplatné datum!\nOpakujte zadání!");
inline const QString kBadValue = QStringLiteral("Chybně zadaný údaj!");
inline const QString kDateOrAge =
    QStringLiteral("Musí být vyplněné buď datum měření, \nnebo věk ditěte v okamžiku měření!");

// The question on an implausible value: `subject` names the field, the value and the unit
// ("Hmotnost 150 kg"), `age` the age it is judged at ("věk 5 r 0 m"); height and weight are
// feminine, the circumferences masculine.
inline QString Implausible(const QString& subject, const QString& age, bool feminine = true)
{
    const QString ending = feminine ? QStringLiteral("á") : QStringLiteral("ý");
    return subject + QStringLiteral(" je pro ") + age + QStringLiteral(" nepravděpodobn") + ending +
           QStringLiteral(".\nJe skutečně platn") + ending + QLatin1Char('?');
}

// The plausible range of a quantity at reference point `index`, computed from the LMS record.
inline std::pair<double, double> PlausibleRange(const NormTables& norms, int sex, int graph, int index)
{
    const NormRecord& r = norms.tables[sex][graph][index];
    auto at = [&r](double z) { return r.M * std::pow(1 + r.L * r.S * z, 1 / r.L); };
    const double median = r.M;
    const double p97 = at(1.880793608);  // the 97th percentile's z
    const double p3 = at(-1.880793608);
    return {2 * p3 - median, 2 * p97 - median};
}

}  // namespace tavlin::test
