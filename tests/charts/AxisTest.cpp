// Axis fitting, tick and label placement, captions and grid on the recording canvas.
#include <gtest/gtest.h>

#include "charts/Axis.h"
#include "support/RecordingCanvas.h"
#include "support/TestSupport.h"

namespace tavlin {
namespace {

struct FitCase {
    double min, max;
    int wanted;
    double step;
    int intervals;
    int minor;  // -1: not checked
    double fittedMin, fittedMax;
};

TEST(FitAxis, ChoosesTheFinestStepWithinTheWantedIntervals)
{
    const FitCase cases[] = {
        {0, 18, 20, 1, 18, 2, 0, 18},         {40, 210, 20, 10, 17, 2, 40, 210},
        {0, 24, 20, 2, 12, 4, 0, 24},         {45, 100, 20, 5, 11, 5, 45, 100},
        {0, 22, 20, 2, 11, 4, 0, 22},         {0, 20, 20, 1, 20, 2, 0, 20},
        {40, 211, 20, 10, 18, 2, 40, 220},    {0, 100, 20, 5, 20, 5, 0, 100},
        {2, 18, 20, 1, 16, 2, 2, 18},         {0, 1000, 20, 50, 20, 5, 0, 1000},
        {0, 5000, 20, 500, 10, -1, 0, 5000},  {0, 0.3, 20, 0.02, 15, 4, 0, 0.3},
        {0.7, 9.2, 20, 0.5, 18, 5, 0.5, 9.5},  // ends rounded outwards to whole steps
        {0, 18, 1, 10, 2, 2, 0, 20},           // empty finer counts do not stop the search
        {0, 100, 1, 50, 2, 5, 0, 100},         // even the coarsest step gives too many
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " ... " << c.max);
        AxisScale a;
        a.Min = c.min;
        a.Max = c.max;
        a.Intervals = c.wanted;
        FitAxis(a);
        EXPECT_DOUBLE_EQ(a.Step, c.step);
        EXPECT_EQ(a.Intervals, c.intervals);
        if (c.minor >= 0) {
            EXPECT_EQ(a.MinorDivisions, c.minor);
        }
        EXPECT_DOUBLE_EQ(a.Min, c.fittedMin);
        EXPECT_DOUBLE_EQ(a.Max, c.fittedMax);
    }
}

TEST(FitAxis, KeepsMinorDivisionsGivenOnInput)
{
    AxisScale a;
    a.Max = 24;
    a.MinorDivisions = 0;
    FitAxis(a);
    EXPECT_EQ(a.MinorDivisions, 0);
}

TEST(AxisTickOffset, TruncatesTowardsZero)
{
    EXPECT_EQ(AxisTickOffset(400, 1, 3), 133);
    EXPECT_EQ(AxisTickOffset(-400, 1, 3), -133);
    EXPECT_EQ(AxisTickOffset(-400, 2, 3), -266);
    EXPECT_EQ(AxisTickOffset(-400, 3, 3), -400);
}

std::vector<RecordingCanvas::Call> Lines(const RecordingCanvas& canvas)
{
    std::vector<RecordingCanvas::Call> out;
    for (const auto& c : canvas.Calls())
        if (c.Kind == RecordingCanvas::Op::Line) out.push_back(c);
    return out;
}

TEST(DrawAxis, HorizontalTicksLabelsAndCaption)
{
    test::ScopedLocale dot(test::DotLocale());
    RecordingCanvas canvas;
    canvas.SetFont("Arial", 10, true);  // DrawAxis resets the style itself
    AxisScale a;                        // 0 ... 18, step 1, 2 minor divisions
    FitAxis(a);
    const CanvasRect rect{100, 50, 500, 450};
    DrawAxis(canvas, rect, 6, a, QStringLiteral("Věk [roky]"));
    EXPECT_DOUBLE_EQ(a.PixelsPerUnit, 400.0 / 18);

    const auto lines = Lines(canvas);
    ASSERT_EQ(lines.size(), 1u + 37u + 19u);  // axis line, minor ticks 0..36, major ticks 0..18
    EXPECT_EQ(lines[0].Points, (std::vector<QPoint>{{100, 450}, {500, 450}}));
    // Minor tick 1 of 36: trunc(400/36) = 11, two thirds of the tick length, downwards.
    EXPECT_EQ(lines[2].Points, (std::vector<QPoint>{{111, 450}, {111, 454}}));
    // Major tick 17 of 18: trunc(6800/18) = 377.
    EXPECT_EQ(lines[1 + 37 + 17].Points, (std::vector<QPoint>{{477, 450}, {477, 456}}));

    // "17" is 14 wide at 10 pt: centred below its tick, top 1.5 tick lengths below the axis.
    const auto* label = canvas.FindText("17");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Points[0], QPoint(477 - 7, 459));
    EXPECT_FALSE(label->Font.Bold);

    // Bold caption, right-aligned one space short of the end, 1.5 letter heights below.
    const auto* caption = canvas.FindText(QStringLiteral("Věk [roky]"));
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->Font.Bold);
    const int cw = 11 * 7 + 11;  // caption plus a space, bold
    EXPECT_EQ(caption->Points[0], QPoint(500 - cw, 450 + 24));
    EXPECT_TRUE(canvas.Font().Bold);
}

TEST(DrawAxis, VerticalAxisScalesNegativelyAndWritesTheCaptionUpwards)
{
    test::ScopedLocale dot(test::DotLocale());
    RecordingCanvas canvas;
    AxisScale a;
    a.Max = 20;
    a.Orientation = 1;
    FitAxis(a);
    const CanvasRect rect{100, 50, 500, 450};
    DrawAxis(canvas, rect, 6, a, QStringLiteral("Výška [cm]"));
    EXPECT_DOUBLE_EQ(a.PixelsPerUnit, -20.0);

    const auto lines = Lines(canvas);
    EXPECT_EQ(lines[0].Points, (std::vector<QPoint>{{100, 450}, {100, 50}}));
    // Tick label "10" (14 wide, 16 high) ends 1.5 tick lengths left of the axis, centred on y 250.
    const auto* label = canvas.FindText("10");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Points[0], QPoint(100 - 9 - 14, 250 - 8));

    const auto* caption = canvas.FindText(QStringLiteral("Výška [cm]"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Kind, RecordingCanvas::Op::RotatedText);
    EXPECT_EQ(caption->Angle, 90);
    EXPECT_EQ(caption->Points[0], QPoint(100 - (7 * 16) / 2, 50 + 11 * 8));
}

TEST(DrawAxis, LabelsUseTheLocaleDecimalSeparator)
{
    for (const auto& [locale, expected] :
         {std::pair{test::CommaLocale(), "0,5"}, {test::DotLocale(), "0.5"}}) {
        test::ScopedLocale scoped(locale);
        RecordingCanvas canvas;
        AxisScale a;
        a.Max = 5;
        a.Intervals = 10;
        FitAxis(a);
        ASSERT_DOUBLE_EQ(a.Step, 0.5);
        DrawAxis(canvas, {0, 0, 400, 400}, 6, a, {});
        EXPECT_NE(canvas.FindText(QString::fromLatin1(expected)), nullptr) << expected;
        EXPECT_NE(canvas.FindText("4"), nullptr);  // whole values without trailing zeros
        EXPECT_EQ(canvas.CallsOf(RecordingCanvas::Op::RotatedText).size(), 0u);
    }
}

TEST(DrawGrid, ClosesThePlotAreaIntoAFrame)
{
    RecordingCanvas canvas;
    AxisScale x;
    x.Max = 4;
    x.Intervals = 4;
    FitAxis(x);
    AxisScale y = x;
    y.Orientation = 1;
    const CanvasRect rect{10, 20, 110, 220};
    DrawGrid(canvas, rect, x);
    DrawGrid(canvas, rect, y);
    const auto lines = Lines(canvas);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].Points, (std::vector<QPoint>{{35, 220}, {35, 20}}));
    EXPECT_EQ(lines[3].Points, (std::vector<QPoint>{{110, 220}, {110, 20}}));  // right edge
    EXPECT_EQ(lines[4].Points, (std::vector<QPoint>{{10, 170}, {110, 170}}));
    EXPECT_EQ(lines[7].Points, (std::vector<QPoint>{{10, 20}, {110, 20}}));  // top edge
}

TEST(TextOutRotated, KeepsTheFontAndReplacesTheStockName)
{
    RecordingCanvas canvas;
    canvas.SetFont("default", 10, true);
    TextOutRotated(canvas, "A", 5, 6, 90);
    EXPECT_EQ(canvas.Calls().back().Font.Face, "MS Sans Serif");
    EXPECT_EQ(canvas.Font(), (CanvasFont{"default", 10, true}));
}

}  // namespace
}  // namespace tavlin
