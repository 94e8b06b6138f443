// Hover targets of the chart on screen: the rectangles of the child's points and life-event
// markers with the texts shown in the hint windows, and the pure hit test of the mouse handler.
// The window code owns the hint windows; it only asks HitTest and StillShowing.
#pragma once

#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "charts/Canvas.h"
#include "norms/Norms.h"

namespace tavlin {

struct TDescriptor {
    CanvasRect Rect;               // contains its left and top edges, not its right and bottom edges
    std::array<QString, 2> Texts;  // [0] main hint, [1] height-age hint (empty: none)
    bool Visible = false;          // the marker was drawn inside the plot area

    bool Contains(QPoint pt) const
    {
        return Rect.Left <= pt.x() && pt.x() < Rect.Right && Rect.Top <= pt.y() && pt.y() < Rect.Bottom;
    }
};

// One entry per placed child point (in measurement order), then one per dated life event.
class HintList {
public:
    // Both bump Generation(): a hint shown for an older generation must be hidden.
    void Clear();
    void Resize(int count);

    int Size() const { return static_cast<int>(entries_.size()); }
    bool Empty() const { return entries_.empty(); }
    TDescriptor& operator[](int i) { return entries_[i]; }
    const TDescriptor& operator[](int i) const { return entries_[i]; }
    const std::vector<TDescriptor>& Entries() const { return entries_; }
    std::uint64_t Generation() const { return generation_; }

    // The entry whose hint to show for the pointer at pt: the first visible entry containing pt
    // among 0 ... last-1, else the last one if it is visible and contains pt; -1 for none.
    int HitTest(QPoint pt) const;
    // Whether a hint shown for entry `index` of list generation `generation` may stay up with
    // the pointer at pt. False once the list was emptied or rebuilt.
    bool StillShowing(int index, std::uint64_t generation, QPoint pt) const;

private:
    std::vector<TDescriptor> entries_;
    std::uint64_t generation_ = 0;
};

// First two lines of the main hint, by chart kind (abscissa, value); "\n\r" ends a line.
extern const std::array<QString, 12> HintFormats;

// Formats a pattern holding several printf conversions ("%-5.2f", "%-3d") with the locale's
// decimal separator; values are taken in order ("d" conversions round halves to even).
QString FormatHintPattern(const QString& pattern, const std::vector<double>& values);

// A percentile as the screen and the prints show it: the rounded percentile, or "<1" and ">99"
// where it would round to 0 or 100 (which read as errors), right-aligned in `width` characters.
// Exports keep the numbers.
QString PercentileText(double z, int width = 0);

// Texts of a measurement point. x is the age in years (body height in cm on weight for height),
// factor the chart's XFactor (1 on weight for height), heightAge -1 when unknown. A graph
// missing from the norm tables gives age and value only. A chronologicalAge >= 0 marks x as a
// corrected age: the first line then shows the chronological age, a second the corrected one.
// On weight for height `ageYears` (the age the point is assessed at, NaN unknown) chooses WHO's
// length or height table, and the hint names the one used. Where the reference does not reach
// the hint says so (kOutsideReferenceText) instead of a percentile and Z-score.
std::array<QString, 2> MeasurementHintTexts(const NormTables& norms, int sex, const QString& format, double x,
                                            int factor, double value, double heightAge, int graph,
                                            double chronologicalAge = -1,
                                            double ageYears = std::numeric_limits<double>::quiet_NaN());

}  // namespace tavlin
