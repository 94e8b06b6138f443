// Printed growth charts: the chart on the upper part of a portrait page, followed for a child by
// the table of the measurements it shows and the child's life events, continued on further
// pages (each a print job of its own) with the child's header and "Strana: n/m".
#pragma once

#include <QString>
#include <array>
#include <vector>

#include "charts/ChartRenderer.h"
#include "reports/PrintJobs.h"

namespace tavlin {

// One row of a printed table: seven cells.
using TDataLine = std::array<QString, 7>;

constexpr double kPrintWidthFactor = 0.95;
constexpr double kChildHeightFactor = 0.75;
constexpr double kReferenceHeightFactor = 0.85;

// "Růstový graf " and the chart kind number.
QString ChartJobTitle(int chart);
inline const char* const kDataTableJobTitle = "Souhrnna tabulka dat";

// Heading and units rows of the table of a chart.
TDataLine HeadingRow(int chart);
TDataLine UnitsRow(int chart);

// Columns 1 to 6 (and 0 for weight for height) of the row of measurement `index`; heightAge
// and age in years.
void FillDataLine(const ChartInput& input, int index, int chart, TDataLine& row, double heightAge,
                  double age);

// "Věk korigován: gestační týden 30, do 2 let" under the child's header when the child's ages
// are corrected; empty otherwise.
QString CorrectedAgeNote(const PersonRecord& child, bool correctAge);

// The life events with a date.
int CountLifeEvents(const PersonRecord& child);

// Prints one chart: in ChartMode::Reference the chart alone, in ChartMode::Print the child's
// chart (input.child and input.measurements) with its table and events. `today` is the day
// number printed on the pages.
void PrintChart(PrintJobs& jobs, const ChartInput& input, ChartMode mode, int chart, double widthFactor,
                double heightFactor, int sex, double today);

}  // namespace tavlin
