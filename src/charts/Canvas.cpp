// QPainter and recording implementations of the chart canvas.
#include "charts/Canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <cmath>

namespace tavlin {

void Canvas::LineTo(int x, int y)
{
    DrawLine(penPos_, {x, y});
    penPos_ = {x, y};
}

// ---------------------------------------------------------------------------------------------

QPainterCanvas::QPainterCanvas(QPainter& painter)
    : painter_(painter), dpiY_(painter.device() ? painter.device()->logicalDpiY() : 96)
{
    if (dpiY_ <= 0) dpiY_ = 96;
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

void QPainterCanvas::ApplyPen()
{
    if (penApplied_ && appliedPen_ == Pen()) return;
    const CanvasPen& p = Pen();
    QPen pen(p.Color);
    const int width = std::max(1, p.Width);
    if (printer_)
        pen.setWidthF(width * penScale_);
    else
        pen.setWidth(width);
    // Styled pens wider than one dot are drawn solid, as the GDI does. On paper a dotted or
    // dashed pen has flat ends: square ones grow every dot by half its width on each side and
    // close the gaps, so the dotted grid would print nearly solid.
    const Qt::PenCapStyle styledCap = printer_ ? Qt::FlatCap : Qt::SquareCap;
    if (p.Width <= 1 && p.Style == PenStyle::Dash) {
        pen.setStyle(Qt::DashLine);
        pen.setCapStyle(styledCap);
    } else if (p.Width <= 1 && p.Style == PenStyle::Dot) {
        pen.setStyle(Qt::DotLine);
        pen.setCapStyle(styledCap);
    } else {
        pen.setStyle(Qt::SolidLine);
        pen.setCapStyle(p.Width > 1 ? Qt::RoundCap : Qt::SquareCap);
    }
    pen.setJoinStyle(Qt::RoundJoin);
    painter_.setPen(pen);
    appliedPen_ = p;
    penApplied_ = true;
}

void QPainterCanvas::ApplyFont()
{
    if (fontApplied_ && appliedFont_ == Font()) return;
    const CanvasFont& f = Font();
    QFont font(f.Face);
    const int pixels = static_cast<int>(std::lround(f.SizePt * dpiY_ / 72.0));
    font.setPixelSize(std::max(1, pixels));
    font.setBold(f.Bold);
    painter_.setFont(font);
    appliedFont_ = f;
    fontApplied_ = true;
}

void QPainterCanvas::DrawLine(QPoint from, QPoint to)
{
    ApplyPen();
    painter_.drawLine(from, to);
}

void QPainterCanvas::Polygon(const std::vector<QPoint>& points)
{
    if (points.empty()) return;
    ApplyPen();
    painter_.setBrush(BrushColor());
    painter_.drawPolygon(points.data(), static_cast<int>(points.size()));
    painter_.setBrush(Qt::NoBrush);
}

void QPainterCanvas::Rectangle(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top) return;
    ApplyPen();
    painter_.fillRect(QRect(left, top, right - left, bottom - top), BrushColor());
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void QPainterCanvas::FillRect(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top) return;
    painter_.fillRect(QRect(left, top, right - left, bottom - top), BrushColor());
}

void QPainterCanvas::TextOut(int x, int y, const QString& text)
{
    ApplyFont();
    const QFontMetrics metrics = painter_.fontMetrics();
    painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), BrushColor());
    painter_.setPen(QColor(Qt::black));  // text is always black; the next line restores the pen
    penApplied_ = false;
    painter_.drawText(QPoint(x, y + metrics.ascent()), text);
}

void QPainterCanvas::TextOutRotated(int x, int y, const QString& text, int angleDeg)
{
    painter_.save();
    painter_.translate(x, y);
    painter_.rotate(-angleDeg);
    TextOut(0, 0, text);
    painter_.restore();
    penApplied_ = false;
    fontApplied_ = false;
}

int QPainterCanvas::TextWidth(const QString& text)
{
    ApplyFont();
    return painter_.fontMetrics().horizontalAdvance(text);
}

int QPainterCanvas::TextHeight(const QString& text)
{
    Q_UNUSED(text);
    ApplyFont();
    return painter_.fontMetrics().height();
}

}  // namespace tavlin
