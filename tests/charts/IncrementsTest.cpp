// The gains between visits on the charts: the hint of a point under 2 years and the increment
// chart's centile bars and points, on hand-made velocity tables (support/HandVelocity.h).
#include <gtest/gtest.h>

#include <algorithm>

#include "ChartDrawing.h"
#include "ChartTestData.h"
#include "charts/ChildIncrements.h"
#include "charts/IncrementChart.h"
#include "norms/Stat.h"
#include "support/HandVelocity.h"
#include "support/TestSupport.h"

namespace tavlin {
namespace {

NormTables NormsWithVelocity()
{
    NormTables norms = test::LinearNorms();
    test::SetHandVelocity(norms.velocity);
    return norms;
}

// A measurement on an age day holding one quantity of a chart kind.
MeasurementEntry OnDay(int day, int kind, double value)
{
    MeasurementEntry e;
    e.Record.Date = test::BirthDay() + day;
    const int measure = IncrementMeasureOfChart(kind);
    e.Record.SetValue(measure == VelocityWeight   ? MeasureWeight
                      : measure == VelocityLength ? MeasureHeight
                                                  : MeasureHead,
                      float(value));
    return e;
}

TEST(IncrementHint, PointUnderTwoYearsAddsTheGainSinceThePreviousMeasurement)
{
    test::ScopedLocale scoped(test::CommaLocale());
    const NormTables norms = NormsWithVelocity();
    struct Case {
        const char* what;
        int kind;
        int gestationWeeks;
        bool correctAge;
        int days[2];
        double values[2];
        const char* expected;  // the hint's last line at the second point; "" for none
    };
    const Case cases[] = {
        {"scored, 1 month",
         WeightTo2,
         0,
         true,
         {61, 91},
         {5.0, 6.1},
         "Přírůstek: +1100 g za 30 dní, percentil 84 (WHO, 1 měsíc)"},
        {"spacing fits no interval",
         WeightTo2,
         0,
         true,
         {61, 106},
         {5.0, 6.1},
         "Přírůstek: +1100 g za 45 dní"},
        {"loss beyond the shift",
         WeightTo2,
         0,
         true,
         {91, 122},
         {6.0, 5.5},
         "Přírůstek: -500 g za 31 dní, pod rozsahem WHO (1 měsíc)"},
        {"length, 2 months",
         LengthTo2,
         0,
         true,
         {61, 122},
         {58.0, 63.5},
         "Přírůstek: +5,5 cm za 61 dní, percentil 84 (WHO, 2 měsíce)"},
        {"length on the chart to 18 years",
         HeightTo18,
         0,
         true,
         {61, 122},
         {58.0, 63.5},
         "Přírůstek: +5,5 cm za 61 dní, percentil 84 (WHO, 2 měsíce)"},
        {"head",
         HeadTo3,
         0,
         true,
         {61, 122},
         {40.0, 42.0},
         "Přírůstek: +2,0 cm za 61 dní, percentil 50 (WHO, 2 měsíce)"},
        {"over 2 years", WeightTo18, 0, true, {700, 761}, {12.0, 12.5}, ""},
        // Born at 30 weeks: days 131 and 161 are 61 and 91 after the term date.
        {"preterm at corrected age",
         WeightTo2,
         30,
         true,
         {131, 161},
         {5.0, 6.0},
         "Přírůstek: +1000 g za 30 dní, percentil 50 (WHO, 1 měsíc)"},
        {"preterm, correction off",
         WeightTo2,
         30,
         false,
         {131, 161},
         {5.0, 6.0},
         "Přírůstek: +1000 g za 30 dní"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PersonRecord child = test::Child(0);
        child.GestationWeeks = std::uint8_t(c.gestationWeeks);
        const std::vector<MeasurementEntry> measurements{OnDay(c.days[0], c.kind, c.values[0]),
                                                         OnDay(c.days[1], c.kind, c.values[1])};
        const auto d = test::Draw(norms, child, measurements, c.kind, c.correctAge);
        ASSERT_GE(d->hints.Size(), 2);
        // The first measurement of a quantity has no gain.
        EXPECT_FALSE(d->hints[0].Texts[0].contains(QStringLiteral("Přírůstek"))) << d->hints[0].Texts[0].toStdString();
        const QString& second = d->hints[1].Texts[0];
        if (*c.expected)
            EXPECT_TRUE(second.endsWith(QStringLiteral("\n\r") + QString::fromUtf8(c.expected))) << second.toStdString();
        else
            EXPECT_FALSE(second.contains(QStringLiteral("Přírůstek"))) << second.toStdString();
    }
}

TEST(IncrementHint, AmountsAndDaysReadAsCzech)
{
    test::ScopedLocale scoped(test::CommaLocale());
    EXPECT_EQ(IncrementAmountText(-0.04, VelocityLength), QStringLiteral("0,0 cm"));  // no "-0,0"
    EXPECT_EQ(IncrementAmountText(2.06, VelocityHead), QStringLiteral("+2,1 cm"));
    EXPECT_EQ(IncrementAmountText(0.4, VelocityWeight), QStringLiteral("0 g"));
    const std::pair<int, const char*> days[] = {
        {1, "1 den"}, {2, "2 dny"}, {4, "4 dny"}, {5, "5 dní"}, {0, "0 dní"}};
    for (const auto& [n, text] : days) EXPECT_EQ(DaysText(n), QString::fromUtf8(text));
}

TEST(IncrementChart, CentileBarsPerRowAndTheChildsScaledIncrements)
{
    test::ScopedLocale scoped(test::CommaLocale());
    const NormTables norms = NormsWithVelocity();
    const PersonRecord child = test::Child(0);
    // 61-91: 1 month, scored; 91-126: 35 days against the 31-day row, scaled; 126-187: 2 months,
    // scored; 187-232: 45 days, no interval.
    const std::vector<MeasurementEntry> measurements{OnDay(61, WeightTo2, 5.0), OnDay(91, WeightTo2, 6.0),
                                                     OnDay(126, WeightTo2, 6.75), OnDay(187, WeightTo2, 7.75),
                                                     OnDay(232, WeightTo2, 8.25)};
    ChartInput in;
    in.norms = &norms;
    in.child = &child;
    in.measurements = &measurements;
    in.buttonFace = QColor(200, 200, 200);
    RecordingCanvas canvas;
    HintList hints;
    const IncrementChartGeometry g =
        DrawIncrementChart(canvas, in, test::kArea, 0, ChartMode::Screen, VelocityWeight, &hints);
    ASSERT_EQ(g.tables, (std::vector<int>{VelocityWeightOneMonth, VelocityWeightTwoMonths}));
    ASSERT_EQ(g.panels.size(), 2u);

    const auto lines = canvas.CallsOf(RecordingCanvas::Op::Line);
    for (std::size_t p = 0; p < 2; ++p) {
        const std::vector<VelocityRow>& rows = norms.velocity.Table(0, g.tables[p]).Rows;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const int left = ValueToX(g.panels[p], rows[r].FromDay / kDaysPerMonth);
            const int right = r + 1 < rows.size()
                                  ? ValueToX(g.panels[p], rows[r + 1].FromDay / kDaysPerMonth)
                                  : ValueToX(g.panels[p], rows[r].FromDay / kDaysPerMonth + 1);
            for (const double q : IncrementCentiles) {
                const int y = ValueToY(g.panels[p], VelocityValue(rows[r], NormalQuantile(q)));
                // A horizontal bar within the row's column, in the boys' blue.
                const bool drawn =
                    std::any_of(lines.begin(), lines.end(), [&](const RecordingCanvas::Call* c) {
                        return c->Points[0].y() == y && c->Points[1].y() == y && c->Points[0].x() > left &&
                               c->Points[1].x() < right &&
                               c->Points[1].x() - c->Points[0].x() > (right - left) / 2 &&
                               c->Pen.Color == QColor(0, 0, 255);
                    });
                EXPECT_TRUE(drawn) << "panel " << p << " row " << r << " centile " << q;
            }
        }
    }

    struct Expected {
        int panel;
        int fromDay;
        double y;
        bool filled;
    };
    const Expected expected[] = {
        {0, 61, 1000, true}, {0, 91, 750.0 * 31 / 35, true}, {1, 126, 1000, true}, {0, 187, 500, false}};
    ASSERT_EQ(g.points.size(), std::size(expected));
    ASSERT_EQ(hints.Size(), int(std::size(expected)));
    const auto rectangles = canvas.CallsOf(RecordingCanvas::Op::Rectangle);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const ChartGeometry& panel = g.panels[size_t(e.panel)];
        const QPoint at{ValueToX(panel, e.fromDay / kDaysPerMonth + 0.5), ValueToY(panel, e.y)};
        EXPECT_EQ(g.points[i], at) << i;
        const auto square =
            std::find_if(rectangles.begin(), rectangles.end(), [&](const RecordingCanvas::Call* c) {
                return c->Points[0].x() < at.x() && at.x() < c->Points[1].x() && c->Points[0].y() <= at.y() &&
                       at.y() < c->Points[1].y();
            });
        ASSERT_NE(square, rectangles.end()) << i;
        EXPECT_EQ((*square)->Brush, e.filled ? QColor(Qt::black) : QColor(Qt::white)) << i;
        EXPECT_TRUE(hints[int(i)].Contains(at)) << i;
    }
    EXPECT_EQ(hints[0].Texts[0],
              QStringLiteral("Přírůstek: +1000 g za 30 dní, percentil 50 (WHO, 1 měsíc)\n\r"
                             "2.3.2000 – 1.4.2000"));
    EXPECT_TRUE(hints[3].Texts[0].endsWith(
        QStringLiteral("\n\rBez percentilu: rozestup návštěv neodpovídá intervalu WHO")))
        << hints[3].Texts[0].toStdString();
}

}  // namespace
}  // namespace tavlin
