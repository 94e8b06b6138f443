// Children and norm tables for the chart tests: a realistic child whose values follow the
// reference at fixed Z-scores, and a hand-made linear norm table that needs no files.
#pragma once

#include <QDate>
#include <ostream>
#include <vector>

#include "base/TextConvert.h"
#include "norms/DerivedMeasures.h"
#include "norms/Norms.h"
#include "records/ChildDatabase.h"
#include "records/Records.h"

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tavlin::test {

inline double BirthDay()
{
    return DayNumber(QDate(2000, 1, 1));
}
// The day number of an age in years counted from BirthDay().
inline double DayAtAge(double years)
{
    return BirthDay() + std::round(years * 365.25);
}

inline MeasurementEntry Measure(double ageYears, double height, double weight, double head = 0,
                                double arm = 0, double abdomen = 0, double hip = 0)
{
    MeasurementEntry e;
    e.Record.Date = DayAtAge(ageYears);
    e.Record.SetValue(MeasureHeight, float(height));
    e.Record.SetValue(MeasureWeight, float(weight));
    e.Record.SetValue(MeasureHead, float(head));
    e.Record.SetValue(MeasureArm, float(arm));
    e.Record.SetValue(MeasureAbdomen, float(abdomen));
    e.Record.SetValue(MeasureHip, float(hip));
    return e;
}

inline PersonRecord Child(int sex)
{
    PersonRecord p;
    p.Surname = QStringLiteral("Nováková");
    p.FirstName = QStringLiteral("Eva");
    p.Sex = std::uint8_t(sex);
    p.BirthDate = BirthDay();
    return p;
}

// Every graph available for both sexes; M grows linearly with x, L = 1, S = 0.1, so the curves
// are straight lines and the median of graph g at x is 10 * (g + 1) + x.
inline NormTables LinearNorms()
{
    NormTables n;
    n.availability = {0xFF, 0xFF};
    for (int sex = 0; sex < 2; ++sex)
        for (int g = 0; g < kNormGraphCount; ++g)
            for (int i = 0; i < kNormPoints; ++i) {
                const float x = g == WeightForHeight ? float(40 + i * 0.5) : float(i / 10.0);
                n.tables[sex][g][i] = {x, 1.0f, float(10 * (g + 1) + x), 0.1f};
            }
    for (int sex = 0; sex < 2; ++sex)
        for (int i = 0; i < kNormPoints; ++i) n.medianHeights[sex][i] = LmsValue(n.tables[sex][0][i], 0);
    return n;
}

// The value of graph g at x for Z-score z, from real norm tables.
inline double ReferenceValue(const NormTables& norms, int sex, int graph, double x, double z)
{
    const LmsParameters p = NormParametersAt(norms, sex, graph, x);
    return LmsValue(NormRecord{float(x), p.L, p.M, p.S}, z);
}

// A child measured from birth to 18 years along fixed Z-scores, with parents and three events.
inline void RealisticChild(const NormTables& norms, int sex, PersonRecord& child,
                           std::vector<MeasurementEntry>& measurements)
{
    child = Child(sex);
    child.Parents[0] = {1970, 182, 84.5f};
    child.Parents[1] = {1972, 166, 61.0f};
    child.LifeEvents[0] = {DayAtAge(0.5), QStringLiteral("Ukončení kojení")};
    child.LifeEvents[1] = {DayAtAge(6.7), QStringLiteral("Nástup do školy")};
    child.LifeEvents[2] = {DayAtAge(12.3), QStringLiteral("Zlomenina nohy")};
    measurements.clear();
    const double ages[] = {0.02, 0.1,  0.25, 0.4,  0.6,  0.8,  1.0,  1.25, 1.5,  1.75, 2.0, 2.5,
                           3.0,  3.5,  4.0,  4.5,  5.0,  5.5,  6.0,  6.5,  7.0,  8.0,  9.0, 10.0,
                           11.0, 12.0, 13.0, 14.0, 15.0, 15.5, 16.0, 16.5, 17.0, 17.5, 18.0};
    for (double a : ages) {
        const double z = 0.6 + 0.3 * std::sin(a);
        const double h = ReferenceValue(norms, sex, HeightForAge, a, z);
        const double w = ReferenceValue(norms, sex, WeightForAge, a, z - 0.2);
        const double head = ReferenceValue(norms, sex, HeadForAge, a, 0.2);
        const bool older = a >= 6.0;
        measurements.push_back(Measure(a, std::round(h * 10) / 10, std::round(w * 10) / 10,
                                       std::round(head * 10) / 10,
                                       older ? ReferenceValue(norms, sex, ArmForAge, a, 0.4) : 0,
                                       older ? ReferenceValue(norms, sex, AbdomenForAge, a, 0.5) : 0,
                                       older ? ReferenceValue(norms, sex, HipForAge, a, 0.1) : 0));
    }
}

}  // namespace tavlin::test
