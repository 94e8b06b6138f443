// "Zpráva o růstu": one child's growth on two pages to hand to a family or attach to a referral.
// The first page holds the personal data, the measurements with their dates, ages, values,
// percentiles and Z-scores, and the life events; the second the height and weight charts, the
// references used, and lines for the clinic and a signature.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "charts/ChartRenderer.h"
#include "reports/PrintJobs.h"

namespace tavlin {

inline const char* const kGrowthReportTitle = "Zpráva o růstu";

// One measurement as the report lists it; empty texts where nothing was measured.
struct GrowthReportRow {
    QString date;
    QString age;           // "2 r 6 m"
    QString correctedAge;  // empty when the age is not corrected on that date
    // Height, weight, head circumference and BMI: value, percentile and Z-score each.
    std::array<std::array<QString, 3>, 4> values;
    // Under 2 years, the gains since the previous measurements: "Přírůstky: délka +3,1 cm za
    // 61 dní, P 45; hmotnost +820 g za 31 dní, P 45"; empty when there is none.
    QString increments;
};

// The rows of the report, in date order. Weights under 2 years are in grams.
std::vector<GrowthReportRow> GrowthReportRows(const ChartInput& input);

// The charts of the report for the child's age: length and weight to 2 years while the latest
// measurement is under 2 years, else height and weight to 18 years; only those with points.
std::vector<int> GrowthReportCharts(const ChartInput& input);
// The axes the report draws chart `kind` with: for a child whose measurements all lie before
// 5 years the 18-year charts show the ages to 5 (their points would crowd a sixth of the width);
// null for the catalogue's axes.
const ChartRangeRow* GrowthReportAxes(const ChartInput& input, int kind);

// The references of the report, one line each.
QStringList GrowthReportReferences(const ChartInput& input);

// Prints the report as one job of at most two pages. `today` is the day number it is dated.
void PrintGrowthReport(PrintJobs& jobs, const ChartInput& input, double today);

}  // namespace tavlin
