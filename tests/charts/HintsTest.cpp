// Hint texts under both decimal separators and the hover hit test.
#include <gtest/gtest.h>

#include <tuple>

#include "ChartTestData.h"
#include "charts/Hints.h"
#include "support/StagedNorms.h"
#include "support/TestSupport.h"

namespace tavlin {
namespace {

// With the linear norms the median of height for age at x is 10 + x, so a value on the median
// has percentile 50 and Z-score 0.
TEST(MeasurementHintTexts, MonthChartShowsMonthsWithOneDecimalAndM)
{
    const NormTables norms = test::LinearNorms();
    for (const auto& [locale, sep] : {std::pair{test::CommaLocale(), ","}, {test::DotLocale(), "."}}) {
        test::ScopedLocale scoped(locale);
        const QString s = QString::fromLatin1(sep);
        const auto texts = MeasurementHintTexts(norms, 0, HintFormats[1], 1.25, 12, 11.25, 1.5, HeightForAge);
        EXPECT_EQ(texts[0], QStringLiteral("Věk: 15%1 M\n\rDélka: 11%2  \n\rPerc: 50 \n\rZ skóre: 0%3")
                                .arg(s + "0", s + "2", s + "00"));
        // The height age is in months too; its percentile at 1.5 years (median 11.5) is below 50.
        EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Výšk.věk: 18%1 M\n\rPerc: ").arg(s + "0")))
            << texts[1].toStdString();
        EXPECT_TRUE(texts[1].contains(QStringLiteral("\n\rZ skóre: -")));
    }
}

TEST(MeasurementHintTexts, YearChartsAndTheLimitOf18Years)
{
    test::ScopedLocale scoped(test::CommaLocale());
    const NormTables norms = test::LinearNorms();
    const auto young = MeasurementHintTexts(norms, 0, HintFormats[0], 2.5, 1, 12.5, 2.5, HeightForAge);
    EXPECT_EQ(young[0], QStringLiteral("Věk: 2,50 \n\rVýška: 12,5  \n\rPerc: 50 \n\rZ skóre: 0,00"));
    EXPECT_EQ(young[1], QStringLiteral("Výšk.věk: 2,50 \n\rPerc: 50 \n\rZ skóre: 0,00 "));

    // Over 18 years: age and value only, the green text as for any other point.
    const auto adult = MeasurementHintTexts(norms, 0, HintFormats[0], 19.0, 1, 29.0, 17.0, HeightForAge);
    EXPECT_EQ(adult[0], QStringLiteral("Věk: 19,00\n\rVýška: 29,0  "));
    EXPECT_TRUE(adult[1].startsWith(QStringLiteral("Výšk.věk: 17,00\n\r")));

    const auto noHeightAge = MeasurementHintTexts(norms, 0, HintFormats[2], 3.0, 1, 23.0, -1, WeightForAge);
    EXPECT_EQ(noHeightAge[1], QStringLiteral("Přepočet na VV\n\rnelze stanovit"));
}

TEST(MeasurementHintTexts, WeightForHeightHasOneTextWithPercentileAtAnyHeight)
{
    test::ScopedLocale scoped(test::DotLocale());
    const NormTables norms = test::LinearNorms();
    // Median of weight for height at 90 cm is 40 + 90 = 130 in the linear table.
    const auto texts = MeasurementHintTexts(norms, 1, HintFormats[5], 90.0, 1, 130.0, -1, WeightForHeight);
    EXPECT_EQ(texts[0], QStringLiteral("Výška: 90.0  \n\rHmotnost: 130.0 \n\rPerc: 50 \n\rZ skóre: 0.00"));
    EXPECT_TRUE(texts[1].isEmpty());
}

TEST(MeasurementHintTexts, WhichWhoTableScoredAndWhereNoneReaches)
{
    test::ScopedLocale scoped(test::DotLocale());
    const auto norms = test::StagedNorms();
    if (!norms || !norms->who.Loaded) GTEST_SKIP() << "no staged norms";
    const QString& format = HintFormats[5];
    // 80 cm at 1.5 years against WHO's length table, at 3 years against its height table.
    const auto length = MeasurementHintTexts(*norms, 0, format, 80.0, 1, 10.5, -1, WeightForHeight, -1, 1.5);
    const auto height = MeasurementHintTexts(*norms, 0, format, 80.0, 1, 10.5, -1, WeightForHeight, -1, 3.0);
    EXPECT_TRUE(length[0].endsWith(QStringLiteral("\n\rTabulka: k délce"))) << length[0].toStdString();
    EXPECT_TRUE(height[0].endsWith(QStringLiteral("\n\rTabulka: k výšce"))) << height[0].toStdString();
    EXPECT_NE(length[0].section(QStringLiteral("\n\r"), 3, 3),
              height[0].section(QStringLiteral("\n\r"), 3, 3));
    // A 140 cm girl of 12 and an arm at one month: no percentile, no Z-score.
    const auto tall = MeasurementHintTexts(*norms, 1, format, 140.0, 1, 33.0, -1, WeightForHeight, -1, 12.0);
    EXPECT_EQ(tall[0], QStringLiteral("Výška: 140.0 \n\rHmotnost: 33.0  \n\rmimo rozsah reference"));
    const auto arm = MeasurementHintTexts(*norms, 1, HintFormats[9], 30 / 365.25, 1, 11.0, 0.1, ArmForAge);
    EXPECT_TRUE(arm[0].endsWith(QStringLiteral("\n\rmimo rozsah reference"))) << arm[0].toStdString();
    EXPECT_FALSE(arm[0].contains(QStringLiteral("Perc")));
}

TEST(FormatHintPattern, FormatsEachConversionInTurn)
{
    test::ScopedLocale scoped(test::CommaLocale());
    EXPECT_EQ(FormatHintPattern(QStringLiteral("a %-3d b %5.1f%%"), {7.5, 2.25}),
              QStringLiteral("a 8   b   2,2%%"));
}

// Percentiles that round to 0 or 100 read as errors: "<1" and ">99", in the hint as in print.
TEST(PercentileText, ExtremesAreShownAsLessThanOneAndAboveNinetyNine)
{
    const std::tuple<double, int, const char*> cases[] = {
        {-2.76, 0, "<1"}, {-2.58, 3, " <1"}, {-2.57, 0, "1"},  {0.0, 0, "50"},  {0.0, 3, " 50"},
        {2.57, 0, "99"},  {2.58, 0, ">99"},  {3.32, 3, ">99"}, {-9.0, 0, "<1"},
    };
    for (const auto& [z, width, text] : cases)
        EXPECT_EQ(PercentileText(z, width), QString::fromLatin1(text)) << z << " " << width;

    // In a hint: the median of height for age at 2.5 is 12.5 in the linear norms, S = 0.1.
    test::ScopedLocale scoped(test::CommaLocale());
    const NormTables norms = test::LinearNorms();
    const auto low = MeasurementHintTexts(norms, 0, HintFormats[0], 2.5, 1, 12.5 * 0.7, 2.5, HeightForAge);
    EXPECT_EQ(low[0], QStringLiteral("Věk: 2,50 \n\rVýška: 8,8   \n\rPerc: <1 \n\rZ skóre: -3,00"));
    EXPECT_EQ(low[1], QStringLiteral("Výšk.věk: 2,50 \n\rPerc: <1 \n\rZ skóre: -3,00"));
    const auto high = MeasurementHintTexts(norms, 0, HintFormats[0], 2.5, 1, 12.5 * 1.35, 2.5, HeightForAge);
    EXPECT_TRUE(high[0].contains(QStringLiteral("\n\rPerc: >99\n\r"))) << high[0].toStdString();
}

TDescriptor Entry(CanvasRect rect, bool visible)
{
    TDescriptor d;
    d.Rect = rect;
    d.Visible = visible;
    return d;
}

TEST(HintList, HitTestTakesTheFirstVisibleEntryContainingThePoint)
{
    HintList hints;
    EXPECT_EQ(hints.HitTest({0, 0}), -1);
    hints.Resize(4);
    hints[0] = Entry({10, 10, 20, 20}, false);  // hidden point under everything
    hints[1] = Entry({10, 10, 20, 20}, true);
    hints[2] = Entry({15, 15, 25, 25}, true);  // overlaps entry 1
    hints[3] = Entry({100, 100, 110, 110}, true);
    struct Case {
        QPoint pt;
        int expected;
    };
    const Case cases[] = {
        {{12, 12}, 1},  {{16, 16}, 1},  // the earlier entry wins the overlap
        {{10, 10}, 1},                  // left and top edges belong to the rectangle
        {{20, 20}, 2},  {{24, 24}, 2},  // right and bottom edges do not
        {{25, 25}, -1}, {{105, 100}, 3}, {{110, 105}, -1}, {{50, 50}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(hints.HitTest(c.pt), c.expected) << c.pt.x() << "," << c.pt.y();

    hints[3].Visible = false;  // a last entry outside the plot area never shows
    EXPECT_EQ(hints.HitTest({105, 105}), -1);
}

TEST(HintList, ShownHintGoesStaleWhenTheListChanges)
{
    HintList hints;
    hints.Resize(1);
    hints[0] = Entry({0, 0, 10, 10}, true);
    const std::uint64_t generation = hints.Generation();
    EXPECT_TRUE(hints.StillShowing(0, generation, {5, 5}));
    EXPECT_FALSE(hints.StillShowing(0, generation, {10, 5}));
    hints.Resize(1);
    hints[0] = Entry({0, 0, 10, 10}, true);
    EXPECT_FALSE(hints.StillShowing(0, generation, {5, 5}));
    hints.Clear();
    EXPECT_FALSE(hints.StillShowing(0, hints.Generation(), {5, 5}));  // never reads past the end
}

}  // namespace
}  // namespace tavlin
