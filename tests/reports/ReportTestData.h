// Children and norm tables for the report tests. The norms are straight lines with L = 1 and
// S = 0.1, so every percentile and Z-score in the expected documents can be worked out by hand:
// z = 10 * (v / M - 1) with M = base + slope * x, and the height age is (height - 40) / 10.
#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QProcess>
#include <QString>
#include <vector>

#include "base/TextConvert.h"
#include "norms/Norms.h"
#include "records/ChildDatabase.h"
#include "records/Records.h"

namespace tavlin::test {

// A literal in UTF-8; with L, "~" stands for the locale's decimal separator.
inline QString U(const char* text)
{
    return QString::fromUtf8(text);
}
inline QString L(const char* text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('~'), DecimalSeparator());
}

// The text of a PDF as pdftotext lays it out.
inline QString PdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(120000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline NormTables StraightNorms()
{
    struct Line {
        double base, slope;
    };
    // By NormGraph; weight for height (3) is M = 0.2 * height - 5.
    const Line lines[kNormGraphCount] = {{50, 10}, {3, 2},  {16, 0.25}, {-5, 0.2},
                                         {35, 2},  {50, 2}, {55, 2},    {15, 0.5}};
    NormTables n;
    n.availability = {0xFF, 0xFF};
    for (int sex = 0; sex < 2; ++sex) {
        for (int g = 0; g < kNormGraphCount; ++g)
            for (int i = 0; i < kNormPoints; ++i) {
                const float x = g == WeightForHeight ? float(45 + i * 0.5) : float(i / 10.0);
                n.tables[sex][g][i] = {x, 1.0f, float(lines[g].base + lines[g].slope * x), 0.1f};
            }
        for (int i = 0; i < kNormPoints; ++i) n.medianHeights[sex][i] = 40 + i;
    }
    return n;
}

inline double Birth()
{
    return DayNumber(QDate(2000, 1, 1));
}

// Whole multiples of four years are exact ages (1461 days each).
inline MeasurementEntry At(int days, double height, double weight, double head = 0, double arm = 0,
                           double abdomen = 0, double hip = 0)
{
    MeasurementEntry e;
    e.Record.Date = Birth() + days;
    e.Record.SetValue(MeasureHeight, float(height));
    e.Record.SetValue(MeasureWeight, float(weight));
    e.Record.SetValue(MeasureHead, float(head));
    e.Record.SetValue(MeasureArm, float(arm));
    e.Record.SetValue(MeasureAbdomen, float(abdomen));
    e.Record.SetValue(MeasureHip, float(hip));
    return e;
}

// A boy with parents, events and height, weight, BMI, head and arm groups (abdomen and hip
// dropped); one row without height and one whose height lies below the height-age table.
inline void FullChild(PersonRecord& child, std::vector<MeasurementEntry>& m)
{
    child = {};
    child.Surname = QStringLiteral("Novák");
    child.FirstName = QStringLiteral("Jan");
    child.Sex = 0;
    child.BirthDate = Birth();
    child.BirthLength = 505;
    child.BirthWeight = 3.4f;
    child.Parents[0] = {1970, 180, 80.0f};
    child.Parents[1] = {1975, 0, 0.0f};
    child.LifeEvents[0] = {Birth() + 730, QStringLiteral("Nový\\par{x}")};
    child.LifeEvents[1] = {0, QStringLiteral("bez data")};
    child.LifeEvents[2] = {Birth() + 1461, QStringLiteral("Škola")};
    m = {At(1461, 99, 12.1, 50), At(2922, 0, 20), At(4383, 35, 30, 0, 20)};
}

// FullChild's boy measured `count` times, every 20 days from his first month: a long table.
inline void OftenMeasuredChild(PersonRecord& child, std::vector<MeasurementEntry>& m, int count)
{
    FullChild(child, m);
    m.clear();
    for (int i = 0; i < count; ++i) m.push_back(At(30 + 20 * i, 52 + 0.6 * i, 3.6 + 0.15 * i));
}

// A girl without height data, birth values, parents or events: weight moves beside the age
// columns and the head group to the second block.
inline void WeightOnlyChild(PersonRecord& child, std::vector<MeasurementEntry>& m)
{
    child = {};
    child.Surname = QStringLiteral("Svobodová");
    child.FirstName = QStringLiteral("Eva");
    child.Sex = 1;
    child.BirthDate = Birth();
    m = {At(1461, 0, 15), At(2922, 0, 25, 52)};
}

}  // namespace tavlin::test
