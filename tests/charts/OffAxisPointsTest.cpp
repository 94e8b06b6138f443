// Points outside a chart's axes: an arrow at the edge pointing off the chart, a hint with the true
// value, and the count under the chart, on screen and in print.
#include <gtest/gtest.h>

#include "ChartDrawing.h"
#include "ChartTestData.h"
#include "charts/ChartRenderer.h"
#include "support/RecordingCanvas.h"
#include "support/TestSupport.h"

namespace tavlin {
namespace {

using Op = RecordingCanvas::Op;
using test::Measure;

const NormTables& Norms()
{
    static const NormTables norms = test::LinearNorms();
    return norms;
}

// The black filled triangles of the child's data (the parents' markers are coloured).
std::vector<const RecordingCanvas::Call*> Arrows(const RecordingCanvas& canvas)
{
    std::vector<const RecordingCanvas::Call*> out;
    for (const auto* c : canvas.CallsOf(Op::Polygon))
        if (c->Brush == QColor(Qt::black) && c->Points.size() == 3) out.push_back(c);
    return out;
}

TEST(OffAxisPoints, ArrowAtTheEdgeTrueValueInTheHintAndTheCount)
{
    test::ScopedLocale comma(test::CommaLocale());
    PersonRecord preterm = test::Child(1);
    preterm.GestationWeeks = 30;
    struct Case {
        const char* name;
        PersonRecord child;
        std::vector<MeasurementEntry> measurements;
        int kind;
        QPoint off;  // where the arrow points: (-1, 0) left, (0, 1) down
        const char* hint;
    } cases[] = {
        // Weight to 2 years starts at 2 kg: a first weight of 1,6 kg lies below it.
        {"below",
         test::Child(1),
         {Measure(0.02, 45, 1.6), Measure(0.5, 66, 7.5)},
         WeightTo2,
         {0, 1},
         "Hmotnost: 1,60"},
        // BMI from 10: 8,3 lies below.
        {"bmi", test::Child(0), {Measure(1.0, 80, 5.3), Measure(2.0, 88, 12)}, Bmi, {0, 1}, "BMI: 8,3"},
        // Measured a week after a birth at 30 weeks: before the term date, left of age 0.
        {"before term",
         preterm,
         {Measure(0.02, 40, 2.2), Measure(0.5, 60, 6)},
         WeightTo2,
         {-1, 0},
         "Hmotnost: 2,20"},
    };
    for (ChartMode mode : {ChartMode::Screen, ChartMode::Print}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mode == ChartMode::Screen ? " screen" : " print"));
            const auto d = test::Draw(Norms(), c.child, c.measurements, c.kind, true, mode);
            const CanvasRect& axes = d->geometry.AxesRect;
            EXPECT_EQ(d->geometry.OutsidePoints, 1);
            const auto arrows = Arrows(d->canvas);
            ASSERT_EQ(arrows.size(), 1u);
            const QPoint tip = arrows[0]->Points[0];
            const QPoint placed = d->geometry.PlacedPoints[0];
            // At the edge where the point left the chart, moved in by at most half the arrow's
            // width (4 is the width of "M" at 7 pt on the recording canvas).
            const int shift = 4;
            if (c.off.x() < 0) {
                EXPECT_EQ(tip.x(), axes.Left);
                EXPECT_LE(std::abs(tip.y() - placed.y()), shift);
            } else {
                EXPECT_EQ(tip.y(), axes.Bottom);
                EXPECT_LE(std::abs(tip.x() - placed.x()), shift);
                EXPECT_GT(placed.y(), axes.Bottom);  // the true place lies off the chart
            }
            // The head lies inside the chart, behind the tip.
            for (const QPoint& p : arrows[0]->Points) {
                EXPECT_LE(c.off.x() * p.x(), c.off.x() * tip.x());
                EXPECT_LE(c.off.y() * p.y(), c.off.y() * tip.y());
            }
            // The point inside keeps its square.
            if (mode == ChartMode::Print) {
                EXPECT_EQ(d->canvas.CallsOf(Op::Rectangle).size(), 1u);
            }
            const auto* note = d->canvas.FindText(QStringLiteral("Mimo osy grafu: 1 bod"));
            ASSERT_NE(note, nullptr);
            EXPECT_GT(note->Points[0].y(), axes.Bottom);
            if (mode == ChartMode::Screen) {
                ASSERT_EQ(d->hints.Size(), 2);
                EXPECT_TRUE(d->hints[0].Visible);
                EXPECT_TRUE(d->hints[0].Contains(tip));
                EXPECT_TRUE(d->hints[0].Texts[0].contains(QString::fromUtf8(c.hint)))
                    << d->hints[0].Texts[0].toStdString();
                EXPECT_TRUE(d->hints[0].Texts[0].endsWith(QString::fromUtf8(kOutsideAxesHint)));
                EXPECT_FALSE(d->hints[1].Texts[0].contains(QString::fromUtf8(kOutsideAxesHint)));
            }
        }
    }
}

// A point beyond the age or height axis belongs to another chart: not marked, not counted.
TEST(OffAxisPoints, OtherChartsPointsStayOff)
{
    const PersonRecord child = test::Child(0);
    struct Case {
        const char* name;
        std::vector<MeasurementEntry> measurements;
        int kind;
    } cases[] = {
        {"adult on the 18-year chart", {Measure(5, 110, 20), Measure(30, 180, 80)}, HeightTo18},
        {"older child on the 2-year chart",
         {Measure(1, 75, 10), Measure(3, 95, 14), Measure(5, 110, 19)},
         LengthTo2},
        {"taller child on weight for height to 100 cm",
         {Measure(1, 80, 10), Measure(6, 120, 22)},
         WeightForHeightTo100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = test::Draw(Norms(), child, c.measurements, c.kind);
        EXPECT_EQ(d->geometry.OutsidePoints, 0);
        EXPECT_TRUE(Arrows(d->canvas).empty());
        EXPECT_FALSE(d->hints[d->hints.Size() - 1].Visible);
        for (const auto* text : d->canvas.CallsOf(Op::Text))
            EXPECT_FALSE(text->Text.startsWith(QStringLiteral("Mimo osy")));
    }
}

TEST(OffAxisPoints, CountInCzech)
{
    const std::pair<int, const char*> cases[] = {
        {1, "Mimo osy grafu: 1 bod"},    {2, "Mimo osy grafu: 2 body"},   {4, "Mimo osy grafu: 4 body"},
        {5, "Mimo osy grafu: 5 bodů"},   {12, "Mimo osy grafu: 12 bodů"}, {21, "Mimo osy grafu: 21 bodů"},
        {22, "Mimo osy grafu: 22 bodů"},
    };
    for (const auto& [count, text] : cases) EXPECT_EQ(OutsidePointsText(count), QString::fromUtf8(text));
}

TEST(OffAxisPoints, SeveralBelowAreCountedTogether)
{
    PersonRecord child = test::Child(1);
    const std::vector<MeasurementEntry> m{Measure(0.02, 44, 1.2), Measure(0.05, 45, 1.5),
                                          Measure(0.1, 47, 1.9), Measure(0.5, 64, 7)};
    const auto d = test::Draw(Norms(), child, m, WeightTo2, true, ChartMode::Print);
    EXPECT_EQ(d->geometry.OutsidePoints, 3);
    EXPECT_EQ(Arrows(d->canvas).size(), 3u);
    EXPECT_NE(d->canvas.FindText(QStringLiteral("Mimo osy grafu: 3 body")), nullptr);
}

}  // namespace
}  // namespace tavlin
