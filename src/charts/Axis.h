// The two axes of a growth chart: a readable tick step with the ends rounded to whole steps,
// the axis line with minor and major ticks, tick labels and a bold caption, the grid, and
// rotated text. Knows nothing of growth data.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "charts/Canvas.h"

namespace tavlin {

// Starts as the renderer's default for both axes; the renderer then sets Min and Max.
struct AxisScale {
    double Min = 0;
    double Max = 18;
    double PixelsPerUnit = 1.0;  // negative on the vertical axis; set by DrawAxis
    double Step = 0;
    std::int32_t Intervals = 20;       // in: most major intervals wanted; out: intervals Min..Max
    std::int32_t MinorDivisions = -1;  // < 0 on input: the default of the chosen step; 0: none
    std::uint8_t Orientation = 0;      // 0 horizontal, 1 vertical
};

struct AxisStep {
    int Multiplier;
    int DefaultMinorDivisions;
};
// Index 0 is a sentinel that is never chosen.
inline constexpr std::array<AxisStep, 7> AxisStepTable{
    {{0, 0}, {1, 2}, {2, 4}, {5, 5}, {10, 2}, {20, 4}, {50, 5}}};

// Needs Min < Max and Intervals >= 1; sets Step, Intervals, Min, Max and a negative MinorDivisions.
void FitAxis(AxisScale& axis);

// Canvas offset of tick j of n along an axis of signed length `length` (trunc(length*j/n)).
int AxisTickOffset(int length, int j, int n);

// Sets PixelsPerUnit and draws the axis along the bottom (horizontal) or left (vertical) edge
// of `rect` with the current pen, font face and size. Leaves the font bold when a caption was drawn.
void DrawAxis(Canvas& canvas, const CanvasRect& rect, int tickLength, AxisScale& axis,
              const QString& caption);

// Grid lines of one axis across `rect` with the current pen; the last one closes the frame.
void DrawGrid(Canvas& canvas, const CanvasRect& rect, const AxisScale& axis);

// Text rotated counter-clockwise; (x, y) is the top-left corner of the unrotated text.
void TextOutRotated(Canvas& canvas, const QString& text, int x, int y, int angleDeg);

}  // namespace tavlin
