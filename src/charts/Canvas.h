// The small 2-D canvas every chart is drawn through. QPainterCanvas serves the screen, the
// printer, PDF and images; the tests draw on a recording canvas of their own.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;

namespace tavlin {

enum class PenStyle { Solid, Dash, Dot };

// Left, Top, Right, Bottom as plain coordinates (not QRect's inclusive right()/bottom()).
struct CanvasRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const CanvasRect&) const = default;
};

struct CanvasPen {
    QColor Color = Qt::black;
    int Width = 1;
    PenStyle Style = PenStyle::Solid;
    bool operator==(const CanvasPen&) const = default;
};

struct CanvasFont {
    QString Face = QStringLiteral("Arial");
    int SizePt = 10;
    bool Bold = false;
    bool operator==(const CanvasFont&) const = default;
};

// Integer coordinates, origin at the top-left corner, y growing downwards. The state (pen,
// brush, font, pen position) lives here; the subclasses only draw and measure.
class Canvas {
public:
    virtual ~Canvas() = default;

    void SetPen(const QColor& color, int width, PenStyle style) { pen_ = {color, width, style}; }
    void SetPenColor(const QColor& color) { pen_.Color = color; }
    void SetPenWidth(int width) { pen_.Width = width; }
    void SetPenStyle(PenStyle style) { pen_.Style = style; }
    const CanvasPen& Pen() const { return pen_; }

    void SetBrushColor(const QColor& color) { brush_ = color; }
    const QColor& BrushColor() const { return brush_; }

    void SetFont(const QString& face, int sizePt, bool bold) { font_ = {face, sizePt, bold}; }
    void SetFontFace(const QString& face) { font_.Face = face; }
    void SetFontSize(int sizePt) { font_.SizePt = sizePt; }
    void SetFontBold(bool bold) { font_.Bold = bold; }
    const CanvasFont& Font() const { return font_; }

    void MoveTo(int x, int y) { penPos_ = {x, y}; }
    void LineTo(int x, int y);
    QPoint PenPos() const { return penPos_; }

    // Filled with the brush, outlined with the pen.
    virtual void Polygon(const std::vector<QPoint>& points) = 0;
    // Covers left..right-1 and top..bottom-1: filled with the brush, outlined with the pen.
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    // Brush only, no outline (clearing). Same extent as Rectangle.
    virtual void FillRect(int left, int top, int right, int bottom) = 0;
    // (x, y) is the top-left corner of the text; its background is filled with the brush.
    virtual void TextOut(int x, int y, const QString& text) = 0;
    // Counter-clockwise by angleDeg; (x, y) is the top-left corner of the unrotated text.
    virtual void TextOutRotated(int x, int y, const QString& text, int angleDeg) = 0;
    virtual int TextWidth(const QString& text) = 0;
    virtual int TextHeight(const QString& text) = 0;

protected:
    virtual void DrawLine(QPoint from, QPoint to) = 0;

private:
    CanvasPen pen_;
    QColor brush_ = Qt::white;
    CanvasFont font_;
    QPoint penPos_;
};

// Draws on any QPaintDevice (widget, QPrinter, PDF writer, QImage) through a painter that the
// caller has begun. Font sizes become pixel heights the way Windows computes them,
// round(points * logical dpi / 72), so 10 pt is 13 px on a 96-dpi screen and printing at the
// printer's resolution scales with it. "Arial" is left to fontconfig (Liberation Sans).
class QPainterCanvas : public Canvas {
public:
    explicit QPainterCanvas(QPainter& painter);

    // A printer's page: pen widths are dots of a 600 dpi printer, so a device of `dpi` scales
    // them, and dotted and dashed pens keep their gaps open (see ApplyPen).
    void SetPrinterPage(int dpi)
    {
        penScale_ = dpi > 0 ? dpi / 600.0 : 1;
        printer_ = true;
        penApplied_ = false;
    }

    void Polygon(const std::vector<QPoint>& points) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void FillRect(int left, int top, int right, int bottom) override;
    void TextOut(int x, int y, const QString& text) override;
    void TextOutRotated(int x, int y, const QString& text, int angleDeg) override;
    int TextWidth(const QString& text) override;
    int TextHeight(const QString& text) override;

protected:
    void DrawLine(QPoint from, QPoint to) override;

private:
    void ApplyPen();
    void ApplyFont();

    QPainter& painter_;
    int dpiY_;
    double penScale_ = 1;
    bool printer_ = false;
    CanvasPen appliedPen_;
    bool penApplied_ = false;
    CanvasFont appliedFont_;
    bool fontApplied_ = false;
};

}  // namespace tavlin
