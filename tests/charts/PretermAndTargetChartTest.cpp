// Charts of preterm children at corrected age, and the target height bar from the parents.
#include <gtest/gtest.h>

#include <memory>

#include "ChartDrawing.h"
#include "ChartTestData.h"
#include "charts/ChartRenderer.h"
#include "norms/CorrectedAge.h"
#include "support/RecordingCanvas.h"
#include "support/StagedNorms.h"
#include "support/TestSupport.h"

namespace tavlin {
namespace {

using Op = RecordingCanvas::Op;
using test::Draw;
using test::Measure;

bool SameCalls(const RecordingCanvas& a, const RecordingCanvas& b)
{
    if (a.Calls().size() != b.Calls().size()) return false;
    for (std::size_t i = 0; i < a.Calls().size(); ++i) {
        const auto& x = a.Calls()[i];
        const auto& y = b.Calls()[i];
        if (x.Kind != y.Kind || x.Points != y.Points || x.Text != y.Text || x.Angle != y.Angle ||
            !(x.Pen == y.Pen) || x.Brush != y.Brush || !(x.Font == y.Font))
            return false;
    }
    return true;
}

std::vector<const RecordingCanvas::Call*> ThinLines(const RecordingCanvas& canvas)
{
    std::vector<const RecordingCanvas::Call*> out;
    for (const auto* c : canvas.CallsOf(Op::Line))
        if (c->Pen.Width == 1 && c->Pen.Color == QColor(Qt::black)) out.push_back(c);
    return out;
}

TEST(PretermChart, ThirtyWeekInfantAtSixMonthsSitsAtCorrectedAge)
{
    test::ScopedLocale comma(test::CommaLocale());
    const NormTables norms = test::LinearNorms();
    PersonRecord child = test::Child(0);
    child.GestationWeeks = 30;
    const std::vector<MeasurementEntry> measurements = {Measure(0.5, 64, 6.5)};
    const auto d = Draw(norms, child, measurements, WeightTo2);

    // 183 days old, ten weeks early: 113 days of corrected age, in months on this chart.
    const double chronological = 183 / 365.25;
    const double corrected = (183 - 70) / 365.25;
    const QPoint at{ValueToX(d->geometry, 12 * corrected), ValueToY(d->geometry, 6.5)};
    const QPoint real{ValueToX(d->geometry, 12 * chronological), at.y()};
    ASSERT_EQ(d->geometry.PlacedPoints.size(), 1u);
    EXPECT_EQ(d->geometry.PlacedPoints[0], at);

    // A thin line back to the chronological age, ending in a small upright mark there.
    const auto thin = ThinLines(d->canvas);
    const auto back = std::find_if(thin.begin(), thin.end(), [&](const auto* c) {
        return c->Points == std::vector<QPoint>{at, real};
    });
    ASSERT_NE(back, thin.end());
    ASSERT_NE(back + 1, thin.end());
    const auto& mark = (*(back + 1))->Points;
    EXPECT_EQ(mark[0].x(), real.x());
    EXPECT_EQ(mark[1].x(), real.x());
    EXPECT_LT(mark[0].y(), real.y());
    EXPECT_GT(mark[1].y(), real.y());

    // The hint gives both ages; percentile and Z-score belong to the corrected age.
    ASSERT_EQ(d->hints.Size(), 1);
    const QString hint = d->hints[0].Texts[0];
    EXPECT_TRUE(hint.startsWith(QStringLiteral("Věk: 6,0  M\n\rKorig. věk: 3,7  M\n\rHmotnost: 6,50")))
        << hint.toStdString();
    const double z = (6.5 / (20 + corrected) - 1) / 0.1;  // linear norms: M = 20 + age, S = 0.1
    EXPECT_TRUE(hint.contains(QStringLiteral("Z skóre: ") + FormatNumber("%-4.2f", z))) << hint.toStdString();
}

TEST(PretermChart, NothingChangesWhereTheCorrectionDoesNotApply)
{
    const NormTables norms = test::LinearNorms();
    PersonRecord child = test::Child(1);
    child.Parents[1].Height = 166;
    child.LifeEvents[0] = {test::DayAtAge(0.3), QStringLiteral("Očkování")};
    // Before, at and after the end of the correction for 30 weeks (two years).
    const std::vector<MeasurementEntry> measurements = {Measure(1.0, 74, 9), Measure(731 / 365.25, 86, 12),
                                                        Measure(5, 110, 19)};
    const auto unknown = Draw(norms, child, measurements, HeightTo18);
    for (const int weeks : {0, 37, 40, 21, 45}) {
        SCOPED_TRACE(weeks);
        child.GestationWeeks = std::uint8_t(weeks);
        EXPECT_TRUE(SameCalls(Draw(norms, child, measurements, HeightTo18)->canvas, unknown->canvas));
    }
    // Turned off by the setting, a preterm child draws as if born at term.
    child.GestationWeeks = 30;
    const auto off = Draw(norms, child, measurements, HeightTo18, false);
    EXPECT_TRUE(SameCalls(off->canvas, unknown->canvas));
    EXPECT_EQ(off->hints[0].Texts, unknown->hints[0].Texts);

    // Turned on, only the first point (one year old) moves: two years and a day is too late.
    const auto on = Draw(norms, child, measurements, HeightTo18);
    EXPECT_NE(on->geometry.PlacedPoints[0], unknown->geometry.PlacedPoints[0]);
    EXPECT_EQ(on->geometry.PlacedPoints[1], unknown->geometry.PlacedPoints[1]);
    EXPECT_EQ(on->geometry.PlacedPoints[2], unknown->geometry.PlacedPoints[2]);
    EXPECT_FALSE(on->hints[1].Texts[0].contains(QStringLiteral("Korig.")));
    EXPECT_TRUE(on->hints[0].Texts[0].contains(QStringLiteral("Korig.")));
}

class TargetHeightChart : public ::testing::Test {
protected:
    void SetUp() override
    {
        norms = test::StagedNorms();
        if (!norms) GTEST_SKIP() << "no staged normy.bin";
        child.Parents[0].Height = 178;
        child.Parents[1].Height = 165;
    }
    std::unique_ptr<NormTables> norms;
    PersonRecord child = test::Child(0);
    std::vector<MeasurementEntry> measurements = {Measure(8, 130, 26), Measure(10, 141, 32)};
};

// Worked out by hand for a boy of a 178 cm father and a 165 cm mother: 177.60 cm (165.65-189.55).
TEST_F(TargetHeightChart, BarBoxLineAndHint)
{
    test::ScopedLocale comma(test::CommaLocale());
    const auto d = Draw(*norms, child, measurements, HeightTo18);
    const auto* line = d->canvas.FindText(QStringLiteral("Cílová výška: 177,6 cm (165,6–189,6)"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Points[0], QPoint(60 + 33, 40 + 2 * 14 + 35));  // the third line of the box

    // Its own strip: "M" at 9 pt is 6 wide, the parents' markers keep the outer one.
    EXPECT_EQ(d->geometry.AxesRect.Right, d->geometry.PlotRect.Right - 12);
    std::vector<const RecordingCanvas::Call*> bars;
    for (const auto* c : d->canvas.CallsOf(Op::Rectangle))
        if (c->Brush == TargetHeightColor) bars.push_back(c);
    ASSERT_EQ(bars.size(), 3u);  // legend, range, target
    const int left = d->geometry.AxesRect.Right;
    EXPECT_EQ(bars[1]->Points, (std::vector<QPoint>{{left + 2, ValueToY(d->geometry, 189.5549)},
                                                    {left + 4, ValueToY(d->geometry, 165.6499)}}));
    const int y = ValueToY(d->geometry, 177.6024);
    EXPECT_EQ(bars[2]->Points, (std::vector<QPoint>{{left + 1, y - 1}, {left + 5, y + 1}}));

    // The hint is the last entry: target, range, and the latest height's SDS beside the target's.
    ASSERT_EQ(d->hints.Size(), 3);  // two points, then the bar
    const TDescriptor& hint = d->hints[2];
    EXPECT_TRUE(hint.Visible);
    EXPECT_TRUE(hint.Contains({left + 3, y}));
    const double latestSds =
        ZScore(*norms, 0, HeightForAge, 141, AgeInYears(test::BirthDay(), test::DayAtAge(10)));
    EXPECT_EQ(hint.Texts[0], QStringLiteral("Cílová výška: 177,6 cm\n\rRozmezí: 165,6–189,6 cm\n\r"
                                            "SDS cílové výšky: 0,20\n\rSDS poslední výšky: ") +
                                 FormatNumber("%.2f", latestSds) + QStringLiteral(" (") +
                                 DateToText(test::DayAtAge(10)) + QStringLiteral(")"));
}

TEST_F(TargetHeightChart, OnlyWithBothParentsHeightsAndOnlyOnTheHeightChart)
{
    const auto both = Draw(*norms, child, measurements, HeightTo18);
    EXPECT_NE(both->canvas.FindText(QStringLiteral("Otec: 178 cm")), nullptr);
    for (const int parent : {0, 1}) {
        PersonRecord one = child;
        one.Parents[parent].Height = 0;
        const auto d = Draw(*norms, one, measurements, HeightTo18);
        for (const auto& call : d->canvas.Calls()) {
            EXPECT_NE(call.Brush, TargetHeightColor);
            EXPECT_FALSE(call.Text.startsWith(QStringLiteral("Cílová")));
        }
        EXPECT_EQ(d->hints.Size(), 2);
        EXPECT_EQ(d->geometry.AxesRect.Right, d->geometry.PlotRect.Right - 6);
    }
    for (const int kind : {LengthTo2, WeightTo18, Bmi}) {
        const auto d = Draw(*norms, child, measurements, kind);
        for (const auto& call : d->canvas.Calls()) EXPECT_NE(call.Brush, TargetHeightColor) << kind;
    }
    // Printed charts carry the bar and the line too, but no hint.
    const auto printed = Draw(*norms, child, measurements, HeightTo18, true, ChartMode::Print);
    EXPECT_NE(
        printed->canvas.FindText(QStringLiteral("Cílová výška: ") + FormatNumber("%.1f", 177.6024) +
                                 QStringLiteral(" cm (") + FormatNumber("%.1f", 165.6499) +
                                 QStringLiteral("–") + FormatNumber("%.1f", 189.5549) + QStringLiteral(")")),
        nullptr);
}

}  // namespace
}  // namespace tavlin
