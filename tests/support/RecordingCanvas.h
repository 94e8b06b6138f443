// A canvas that records every drawing call, with fixed font metrics, so tests can check
// coordinates without depending on installed fonts.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <vector>

#include "charts/Canvas.h"

namespace tavlin {

// Keeps every drawing call for inspection. Metrics are fixed and font-independent:
//   TextWidth  = characters * 7 * size / 10 (integer division), bold adds 1 per character,
//   TextHeight = size * 16 / 10 (whatever the text),
// so "M" at 9 pt is 6 wide and 14 high, at 7 pt 4 wide and 11 high, at 10 pt 7 wide and 16 high.
class RecordingCanvas : public Canvas {
public:
    enum class Op { Line, Polygon, Rectangle, FillRect, Text, RotatedText };

    struct Call {
        Op Kind;
        std::vector<QPoint> Points;  // Line: from, to; Polygon: vertices; Rect: top-left, bottom-right;
                                     // Text: the top-left corner
        QString Text;
        int Angle = 0;
        CanvasPen Pen;
        QColor Brush;
        CanvasFont Font;
    };

    void Polygon(const std::vector<QPoint>& points) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void FillRect(int left, int top, int right, int bottom) override;
    void TextOut(int x, int y, const QString& text) override;
    void TextOutRotated(int x, int y, const QString& text, int angleDeg) override;
    int TextWidth(const QString& text) override;
    int TextHeight(const QString& text) override;

    const std::vector<Call>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    // The texts written, in order, and the first call that wrote `text` (nullptr when none).
    const Call* FindText(const QString& text) const;
    std::vector<const Call*> CallsOf(Op kind) const;

protected:
    void DrawLine(QPoint from, QPoint to) override;

private:
    Call Make(Op kind, std::vector<QPoint> points, const QString& text = {}, int angle = 0) const;

    std::vector<Call> calls_;
};

}  // namespace tavlin
