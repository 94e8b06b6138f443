// Draws one growth chart (axes, grid, percentile curves, breastfed-infant curves, the child's
// points, life events and parents' values) on any Canvas, in the three modes the program needs:
// on screen (rebuilding the hover targets), for printing a child's chart, and as a blank
// reference chart for hand entry. The same code draws on every target.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <array>
#include <vector>

#include "charts/Axis.h"
#include "charts/Canvas.h"
#include "charts/ChartCatalogue.h"
#include "charts/Hints.h"
#include "norms/Breastfed.h"
#include "norms/Norms.h"
#include "records/ChildDatabase.h"
#include "records/Records.h"

namespace tavlin {

enum class ChartMode : int { Reference = 0, Screen = 1, Print = 2 };

struct PenSpec {
    int Width;
    QColor Color;
    PenStyle Style;
};

// The light grey of inactive window borders (grid on screen, parents' box).
QColor InactiveBorderColor();
// The button-face colour of the platform palette (a neutral grey without a GUI application).
QColor ButtonFaceColor();

// [isPrinter][sex][curve]: blue for boys, red for girls; curves 3rd...97th percentile.
extern const std::array<std::array<std::array<PenSpec, 7>, 2>, 2> CurvePens;
// Same widths and styles in green; only curves 0, 3 and 6 are used.
extern const std::array<std::array<std::array<PenSpec, 7>, 2>, 2> BreastfedPens;
extern const std::array<PenSpec, 2> AxisPens;  // [isPrinter]
extern const std::array<PenSpec, 2> GridPens;  // [isPrinter]

inline constexpr std::array<double, 7> PercentileQuantiles{0.03, 0.10, 0.25, 0.50, 0.75, 0.90, 0.97};

struct TPercentil {
    int Curve;
    const char* Label;
};
// Label order: the median first, then downwards, then upwards.
inline constexpr std::array<TPercentil, 7> TPercentils{
    {{3, "50"}, {2, "25"}, {1, "10"}, {0, "3"}, {4, "75"}, {5, "90"}, {6, "97"}}};

extern const std::array<const char*, 2> SexWords;  // "chlapci", "dívky"
extern const std::array<QColor, 2> ParentColors;   // father blue, mother red
extern const QColor TargetHeightColor;             // the target height bar and its legend

// Everything DrawChart reads besides the canvas. Null pointers mean "not available": no norm
// tables draw no curves, no child draws no points.
struct ChartInput {
    const NormTables* norms = nullptr;
    const BreastfedTables* breastfed = nullptr;
    const PersonRecord* child = nullptr;
    const std::vector<MeasurementEntry>* measurements = nullptr;
    bool joinPoints = false;       // "Spojnice bodů"
    bool breastfedCurves = false;  // "Růst kojených"
    bool isPrinter = false;        // printer pens, long ticks, wide connecting lines
    bool correctAge = true;        // preterm children's points at corrected age ("Corrected age")
    QColor buttonFace;             // invalid: ButtonFaceColor()
    // The axes' ranges in place of the catalogue's (a narrower age axis for a young child).
    const ChartRangeRow* axisRange = nullptr;
};

// The input of every chart the program draws or prints: the references, the selected child of
// `database` with its measurements (none without a selection, as the reference charts have) and
// the settings. `buttonFace` is the screen's background; printing needs none.
ChartInput MakeChartInput(const NormTables& norms, const BreastfedTables& breastfed,
                          const ChildDatabase& database, const ChartSettings& settings, bool isPrinter,
                          const QColor& buttonFace = QColor());

// What a drawing leaves behind for its caller (printing lays its table out from PlotRect).
struct ChartGeometry {
    CanvasRect PlotRect;
    CanvasRect AxesRect;
    AxisScale X;
    AxisScale Y;
    std::vector<QPoint> PlacedPoints;  // the child's points, in placement order
    int OutsidePoints = 0;             // of them, drawn as arrows at an edge
};

// The note under a chart with points outside its axes: "Mimo osy grafu: 2 body".
QString OutsidePointsText(int count);
// The last line of the hint of such a point.
inline constexpr const char* kOutsideAxesHint = "Bod leží mimo osy grafu";

enum class EdgeArrow { None, Left, Up, Down };
// An arrow with its tip at `tip` pointing off the chart, head and shaft `size` long each, with
// the current pen and brush. Returns the rectangle it covers (its hover target).
CanvasRect DrawEdgeArrow(Canvas& canvas, QPoint tip, EdgeArrow direction, int size);

// mx = W div 10, my = H div 12; the white plot area (mx, my, W - mx div 2, H - my).
CanvasRect PlotRect(int width, int height);
// PlotRect narrowed by the strip of the parents' markers.
CanvasRect AxesRect(const CanvasRect& plotRect, int strip);

void SetPen(Canvas& canvas, const PenSpec& pen);

// Bounds inclusive on all four sides.
bool PointInRect(QPoint pt, const CanvasRect& rect);
QPoint ClipEndpoint(QPoint p, QPoint q, const CanvasRect& rect);
// Draws the part of A-B inside rect; a segment that becomes vertical while clipped is dropped.
void DrawClippedSegment(Canvas& canvas, QPoint a, QPoint b, const CanvasRect& rect);
// Triangle of a parent's value; nothing at or above the top margin (y <= topMargin).
void DrawParentMarker(Canvas& canvas, int x, int y, int size, bool toLeft, bool up, int topMargin);

// Axis units to canvas units (rounding halves to even), as fitted by the last drawing.
int ValueToX(const ChartGeometry& geometry, double value);
int ValueToY(const ChartGeometry& geometry, double value);

// Draws chart `kind` for `sex` into the area (only its width and height count, and, in
// Reference mode, its bottom edge). Screen mode empties and rebuilds *hints (when given) and
// clears the area first; Print and Reference never touch hints.
ChartGeometry DrawChart(Canvas& canvas, const ChartInput& input, const CanvasRect& area, int sex,
                        ChartMode mode, int kind, HintList* hints);

// Fills (0, 0, width, height) with the button face and empties the hint list (which makes any
// hint shown for it stale: see HintList::StillShowing).
void ClearChart(Canvas& canvas, int width, int height, const QColor& buttonFace, HintList* hints);

// The chart drawn through a QPainterCanvas on a new image of `size` (needs a QGuiApplication).
QImage RenderChartImage(const ChartInput& input, int sex, ChartMode mode, int kind, QSize size,
                        HintList* hints);

}  // namespace tavlin
