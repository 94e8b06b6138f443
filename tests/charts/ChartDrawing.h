// Drawing a child's chart on the recording canvas for the chart tests: the canvas, the hint
// list and the geometry of one drawing.
#pragma once

#include <memory>
#include <vector>

#include "charts/ChartRenderer.h"
#include "support/RecordingCanvas.h"

namespace tavlin::test {

inline const CanvasRect kArea{0, 0, 600, 480};

struct Drawing {
    RecordingCanvas canvas;
    HintList hints;
    ChartGeometry geometry;
};

inline std::unique_ptr<Drawing> Draw(const NormTables& norms, const PersonRecord& child,
                                     const std::vector<MeasurementEntry>& measurements, int kind,
                                     bool correctAge = true, ChartMode mode = ChartMode::Screen)
{
    auto d = std::make_unique<Drawing>();
    ChartInput in;
    in.norms = &norms;
    in.child = &child;
    in.measurements = &measurements;
    in.joinPoints = true;
    in.correctAge = correctAge;
    in.buttonFace = QColor(200, 200, 200);
    d->geometry = DrawChart(d->canvas, in, kArea, child.Sex, mode, kind, &d->hints);
    return d;
}

}  // namespace tavlin::test
