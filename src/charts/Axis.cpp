// Axis fitting and drawing.
#include "charts/Axis.h"

#include <cmath>
#include <cstdint>

#include "base/TextConvert.h"

namespace tavlin {

void FitAxis(AxisScale& axis)
{
    // The range scaled into (10, 100] by powers of ten; extended precision keeps the counts
    // stable for ranges such as 0.3.
    long double r = static_cast<long double>(axis.Max) - static_cast<long double>(axis.Min);
    int e = 0;
    if (r > 0) {
        while (r < 100) {
            r *= 10;
            ++e;
        }
        while (r > 100) {
            r /= 10;
            --e;
        }
    }
    std::array<long long, AxisStepTable.size()> count{};
    for (int k = 6; k >= 1; --k)
        count[k] = static_cast<long long>(std::trunc(r / AxisStepTable[k].Multiplier));
    count[0] = 0;

    int k = 6;
    while (k > 1 && count[k - 1] >= count[k] && count[k - 1] <= axis.Intervals) --k;

    axis.Step = std::pow(10.0, -e) * AxisStepTable[k].Multiplier;
    if (axis.MinorDivisions < 0) axis.MinorDivisions = AxisStepTable[k].DefaultMinorDivisions;

    double q = axis.Min / axis.Step;
    double n = std::nearbyint(q);  // default rounding: halves to even
    if (q - n < -1e-5) n -= 1;
    axis.Min = n * axis.Step;

    q = axis.Max / axis.Step;
    n = std::nearbyint(q);
    if (q - n > 1e-5) n += 1;
    axis.Max = n * axis.Step;

    axis.Intervals = static_cast<std::int32_t>(std::nearbyint((axis.Max - axis.Min) / axis.Step));
}

int AxisTickOffset(int length, int j, int n)
{
    const std::int64_t product = static_cast<std::int64_t>(length) * j;
    return static_cast<int>(std::trunc(static_cast<double>(product) / n));
}

namespace {

int SignedLength(const CanvasRect& rect, const AxisScale& axis)
{
    return axis.Orientation == 1 ? rect.Top - rect.Bottom : rect.Right - rect.Left;
}

QPoint AxisPoint(const CanvasRect& rect, const AxisScale& axis, int offset)
{
    return axis.Orientation == 1 ? QPoint(rect.Left, rect.Bottom + offset)
                                 : QPoint(rect.Left + offset, rect.Bottom);
}

}  // namespace

void DrawAxis(Canvas& canvas, const CanvasRect& rect, int t, AxisScale& axis, const QString& caption)
{
    const int v = axis.Orientation == 1 ? 1 : 0;
    const int hz = 1 - v;
    const int length = SignedLength(rect, axis);
    axis.PixelsPerUnit = length / (axis.Max - axis.Min);

    canvas.SetFontBold(false);

    canvas.MoveTo(rect.Left, rect.Bottom);
    canvas.LineTo(rect.Left + (rect.Right - rect.Left) * hz, rect.Bottom + (rect.Top - rect.Bottom) * v);

    if (axis.MinorDivisions > 0 && axis.Intervals > 0) {
        const int n = axis.MinorDivisions * axis.Intervals;
        const int minor = (2 * t) / 3;
        for (int j = 0; j <= n; ++j) {
            const QPoint p = AxisPoint(rect, axis, AxisTickOffset(length, j, n));
            canvas.MoveTo(p.x(), p.y());
            canvas.LineTo(p.x() - v * minor, p.y() + hz * minor);
        }
    }

    for (int j = 0; j <= axis.Intervals && axis.Intervals > 0; ++j) {
        const QPoint p = AxisPoint(rect, axis, AxisTickOffset(length, j, axis.Intervals));
        canvas.MoveTo(p.x(), p.y());
        canvas.LineTo(p.x() - v * t, p.y() + hz * t);
        const QString label = FormatGeneral(j * axis.Step + axis.Min, 15);
        const int w = canvas.TextWidth(label);
        const int h = canvas.TextHeight(label);
        canvas.TextOut(p.x() - v * ((3 * t) / 2 + w) - hz * (w / 2), p.y() + hz * ((3 * t) / 2) - v * (h / 2),
                       label);
    }

    if (caption.isEmpty()) return;
    canvas.SetFontBold(true);
    const int cw = canvas.TextWidth(caption + QLatin1Char(' '));
    const int mh = canvas.TextHeight(QStringLiteral("M"));
    if (v == 1)
        TextOutRotated(canvas, caption, rect.Left - (7 * mh) / 2, rect.Top + cw, 90);
    else
        canvas.TextOut(rect.Right - cw, rect.Bottom + (3 * mh) / 2, caption);
}

void DrawGrid(Canvas& canvas, const CanvasRect& rect, const AxisScale& axis)
{
    const int length = SignedLength(rect, axis);
    for (int j = 1; j <= axis.Intervals; ++j) {
        const int p = AxisTickOffset(length, j, axis.Intervals);
        if (axis.Orientation == 1) {
            canvas.MoveTo(rect.Left, rect.Bottom + p);
            canvas.LineTo(rect.Right, rect.Bottom + p);
        } else {
            canvas.MoveTo(rect.Left + p, rect.Bottom);
            canvas.LineTo(rect.Left + p, rect.Top);
        }
    }
}

void TextOutRotated(Canvas& canvas, const QString& text, int x, int y, int angleDeg)
{
    // The rotated font is a copy of the current one; the stock name "Default" has no outline
    // face that can rotate, so it becomes a real one.
    const CanvasFont saved = canvas.Font();
    if (saved.Face.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0)
        canvas.SetFontFace(QStringLiteral("MS Sans Serif"));
    canvas.TextOutRotated(x, y, text, angleDeg);
    canvas.SetFont(saved.Face, saved.SizePt, saved.Bold);
}

}  // namespace tavlin
