// The twelve growth charts: their static tables, which of the selected child's measurements
// belong on each, and the enabled/down state of every chart command that follows from them.
// All functions are pure; the main window applies ChartCommandState to its widgets.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "norms/Norms.h"
#include "records/ChildDatabase.h"
#include "records/Records.h"

namespace tavlin {

enum ChartKind : int {
    HeightTo18 = 0,
    LengthTo2 = 1,
    WeightTo18 = 2,
    WeightTo2 = 3,
    Bmi = 4,
    WeightForHeightTo100 = 5,
    WeightForHeightOver100 = 6,
    HeadTo3 = 7,
    HeadTo18 = 8,
    Arm = 9,
    Abdomen = 10,
    Hip = 11,
};
constexpr int kChartKindCount = 12;

// The settings every chart follows (kept in the settings file, workspace/Settings.h).
struct ChartSettings {
    bool joinPoints = false;       // "Spojnice bodů"
    bool breastfedCurves = false;  // "Růst kojených"
    bool correctAge = true;        // "Corrected age": preterm children at corrected age

    friend bool operator==(const ChartSettings&, const ChartSettings&) = default;
};

struct TGraphBase {
    std::uint8_t Graph;  // NormGraph
    const char* Title;
    std::int32_t XFactor;                 // axis units per data unit: 12 shows ages in months
    std::int32_t CurveStep;               // the curves join every CurveStep-th reference point
    std::array<const char*, 2> Captions;  // x, y
};
extern const std::array<TGraphBase, kChartKindCount> GraphBase;

struct ChartRangeRow {
    std::int32_t XMin, XMax, YMin, YMax;
};
// [sex][kind], in axis units.
extern const std::array<std::array<ChartRangeRow, kChartKindCount>, 2> ChartRange;

// Captions of the chart buttons SB0...SB11 and of the print and reference menu items.
extern const std::array<const char*, kChartKindCount> ChartButtonCaptions;
extern const std::array<const char*, kChartKindCount> ChartMenuCaptions;

struct ReferenceMenuItem {
    const char* Name;  // "RGB0", "RGB1", ..., "RGB_7", ..., "RGG12"
    int Tag;           // NormGraph + 1 of the graph the item prints; 0: no graph needed
};
extern const std::array<ReferenceMenuItem, 26> ReferenceMenuItems;

// The chart value of a measurement (height, weight, BMI, circumference), 0 when missing.
double ChartValue(const MeasurementRecord& m, int kind);

bool IsPlottable(const PersonRecord& child, const std::vector<MeasurementEntry>& measurements, int index,
                 int kind, bool ignoreAge);
int CountPlottable(const PersonRecord& child, const std::vector<MeasurementEntry>& measurements, int kind,
                   bool ignoreAge);
double MaxChartValue(const PersonRecord& child, const std::vector<MeasurementEntry>& measurements, int kind);
bool HasLateMeasurement(const PersonRecord& child, const std::vector<MeasurementEntry>& measurements,
                        int kind, double fromAge, double toAge);

struct ChartCommandInput {
    bool ChildSelected = false;
    int PersonCount = 0;
    const PersonRecord* Child = nullptr;  // the selected child (may be null when none)
    const std::vector<MeasurementEntry>* Measurements = nullptr;
    std::array<std::uint8_t, 2> NormAvailability{};  // bit g: graph g present, per sex
    bool PrinterAvailable = false;
    int DownButton = -1;  // the chart button that is down, -1 for none
};

struct ChartCommandState {
    bool ChildSelect = false;
    bool EditRecord = false;
    bool DeletePersRecord = false;
    bool NewMeasurement = false;
    bool NewMeasSeries = false;
    bool EditMeasurement = false;
    bool DeleteMeasurement = false;
    bool Exportdat = false;

    std::array<bool, kChartKindCount> ChartButtonEnabled{};  // SB0...SB11
    int DownButton = -1;              // after the update: -1 when none (or when released)
    bool DownButtonReleased = false;  // the shown chart lost its last point: clear it, no drawing

    bool SpeedButton5 = false;                                           // "Tabulka dat"
    std::array<bool, ReferenceMenuItems.size()> ReferenceItemEnabled{};  // as ReferenceMenuItems
    std::array<bool, kChartKindCount + 1> PrintItemEnabled{};            // ChG0...ChG12
    bool TotalDocumentation = false;
    bool DataTable = false;

    // By item name, e.g. "RGB_7"; false for an unknown name.
    bool ReferenceItem(const QString& name) const;
    // The blank reference chart of a ChartKind for a sex (0 boys, 1 girls) can be printed.
    bool ReferenceChart(int sex, int kind) const;
};

ChartCommandState ComputeChartCommands(const ChartCommandInput& input);

// "Tisk grafu" after a chart button click: enabled while a chart is shown and a printer exists.
inline bool PrintChartButtonEnabled(bool buttonDown, bool printerAvailable)
{
    return buttonDown && printerAvailable;
}

}  // namespace tavlin
