// The chart of a child's gains between visits against WHO's velocity standards: per table a
// panel whose x axis is the age in months at which an interval starts; each table row is a column
// with short bars at its 3rd, 15th, 50th, 85th and 97th centile; the child's increments, scaled to
// the row's length, are points in the column of the row they were scored against. An increment
// without a score is drawn hollow at its start and unscaled. Weight has two panels (1 and 2 months).
#pragma once

#include <array>
#include <vector>

#include "charts/ChartRenderer.h"
#include "norms/Velocity.h"

namespace tavlin {

inline constexpr std::array<double, 5> IncrementCentiles{0.03, 0.15, 0.50, 0.85, 0.97};

// The chart kinds whose button leads to the increment chart of their quantity (length and weight
// to 2 years, head to 3 years), or -1.
int IncrementChartMeasure(int kind);

struct IncrementChartGeometry {
    std::vector<int> tables;            // VelocityTableId per panel, top to bottom
    std::vector<ChartGeometry> panels;  // ValueToX / ValueToY map months and g or cm in each
    std::vector<QPoint> points;         // the child's increments, in the order of their hints
};

// Draws on any Canvas; Screen mode clears the area and rebuilds *hints (one per point).
IncrementChartGeometry DrawIncrementChart(Canvas& canvas, const ChartInput& input, const CanvasRect& area,
                                          int sex, ChartMode mode, VelocityMeasure measure, HintList* hints);

}  // namespace tavlin
