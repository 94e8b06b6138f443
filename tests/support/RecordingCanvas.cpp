// The recording canvas of the tests.
#include "support/RecordingCanvas.h"

namespace tavlin {

RecordingCanvas::Call RecordingCanvas::Make(Op kind, std::vector<QPoint> points, const QString& text,
                                            int angle) const
{
    return Call{kind, std::move(points), text, angle, Pen(), BrushColor(), Font()};
}

void RecordingCanvas::DrawLine(QPoint from, QPoint to)
{
    calls_.push_back(Make(Op::Line, {from, to}));
}

void RecordingCanvas::Polygon(const std::vector<QPoint>& points)
{
    calls_.push_back(Make(Op::Polygon, points));
}

void RecordingCanvas::Rectangle(int left, int top, int right, int bottom)
{
    calls_.push_back(Make(Op::Rectangle, {{left, top}, {right, bottom}}));
}

void RecordingCanvas::FillRect(int left, int top, int right, int bottom)
{
    calls_.push_back(Make(Op::FillRect, {{left, top}, {right, bottom}}));
}

void RecordingCanvas::TextOut(int x, int y, const QString& text)
{
    calls_.push_back(Make(Op::Text, {{x, y}}, text));
}

void RecordingCanvas::TextOutRotated(int x, int y, const QString& text, int angleDeg)
{
    calls_.push_back(Make(Op::RotatedText, {{x, y}}, text, angleDeg));
}

int RecordingCanvas::TextWidth(const QString& text)
{
    const int n = static_cast<int>(text.size());
    return n * 7 * Font().SizePt / 10 + (Font().Bold ? n : 0);
}

int RecordingCanvas::TextHeight(const QString& text)
{
    Q_UNUSED(text);
    return Font().SizePt * 16 / 10;
}

const RecordingCanvas::Call* RecordingCanvas::FindText(const QString& text) const
{
    for (const Call& call : calls_)
        if ((call.Kind == Op::Text || call.Kind == Op::RotatedText) && call.Text == text) return &call;
    return nullptr;
}

std::vector<const RecordingCanvas::Call*> RecordingCanvas::CallsOf(Op kind) const
{
    std::vector<const Call*> result;
    for (const Call& call : calls_)
        if (call.Kind == kind) result.push_back(&call);
    return result;
}

}  // namespace tavlin
