// Printed charts on recorded pages: page texts of continued tables, events moving to a new page,
// the four-column weight-for-height table, ages in months, and the bare reference chart.
#include <gtest/gtest.h>

#include <QDate>

#include "RecordingPrintJobs.h"
#include "ReportTestData.h"
#include "base/TextConvert.h"
#include "norms/Velocity.h"
#include "reports/ChartPrint.h"
#include "reports/ReportCommands.h"
#include "support/HandVelocity.h"

namespace tavlin {
namespace {
using test::U;


// A page of 1000 x 600 pixels: the chart takes 950 x 450, the table starts at y = 461 with
// rows every 10 pixels (recorded metrics: "M" is 7 wide and 16 high at 10 pt), ten rows fit
// on the first page and 55 on a continuation page.
struct PrintFixture {
    NormTables norms = test::StraightNorms();
    PersonRecord child;
    std::vector<MeasurementEntry> measurements;
    RecordingPrintJobs jobs{{0, 0, 1000, 600}};
    double today = DayNumber(QDate(2026, 12, 14));

    PrintFixture(int rows, int events)
    {
        test::FullChild(child, measurements);
        for (LifeEvent& e : child.LifeEvents) e = {};
        for (int i = 0; i < events; ++i)
            child.LifeEvents[i] = {test::Birth() + 400 * (i + 1), U("Událost ") + QString::number(i)};
        measurements.clear();
        for (int i = 0; i < rows; ++i)
            measurements.push_back(test::At(800 + 60 * i, 80 + 0.5 * i, 11 + 0.1 * i));
    }
    void Print(int chart, ChartMode mode = ChartMode::Print)
    {
        ChartInput input;
        input.norms = &norms;
        input.child = &child;
        input.measurements = &measurements;
        PrintChart(jobs, input, mode, chart, kPrintWidthFactor,
                   mode == ChartMode::Print ? kChildHeightFactor : kReferenceHeightFactor, child.Sex, today);
    }
    QStringList Texts(int page) const { return jobs.Texts(page); }
};

QString PageText(int page, int count)
{
    return QStringLiteral("Datum: 14.12.2026  Strana: %1/%2").arg(page).arg(count);
}

TEST(PrintChart, ContinuedTableNumbersItsPagesAsItGoes)
{
    PrintFixture f(70, 2);  // 10 + 55 + 5 rows
    f.Print(HeightTo18);
    ASSERT_EQ(f.jobs.Pages().size(), 3u);
    EXPECT_EQ(f.jobs.JobCount(), 3);  // every continuation page is a job of its own
    EXPECT_FALSE(f.jobs.JobRunning());
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(f.jobs.Pages()[page]->Title, U("Růstový graf 0"));
        const QStringList texts = f.Texts(page);
        EXPECT_EQ(texts.count(U("NOVÁK Jan")), 1) << page;
        EXPECT_TRUE(texts.contains(U(" *1.1.2000"))) << page;
        EXPECT_EQ(texts.count(U("Percentil")), 1) << page;
    }
    EXPECT_TRUE(f.Texts(0).contains(PageText(1, 2)));
    EXPECT_TRUE(f.Texts(1).contains(PageText(2, 3)));
    EXPECT_TRUE(f.Texts(2).contains(PageText(3, 3)));
    EXPECT_TRUE(f.Texts(0).contains(U("Tabulka dat:")));
    EXPECT_FALSE(f.Texts(1).contains(U("Tabulka dat:")));
    // The events follow the last rows on the last page.
    EXPECT_TRUE(f.Texts(2).contains(U("Věk [roky]")));
    EXPECT_TRUE(f.Texts(2).contains(U("Událost 1")));

    // Row 11 is the first of page 2, below the header line and the headings: 10 + 9 * 7 / 2.
    const RecordingCanvas& second = f.jobs.Pages()[1]->Drawing;
    const QString age = FormatNumber("%4.1f", (800 + 60 * 10) / 365.25);
    const RecordingCanvas::Call* first = second.FindText(age);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Points[0].y(), 10 + 9 * 7 / 2);
}

TEST(PrintChart, EventsThatDoNotFitGoToANewPageWithTheHeader)
{
    PrintFixture fits(5, 2);
    fits.Print(HeightTo18);
    ASSERT_EQ(fits.jobs.Pages().size(), 1u);
    EXPECT_TRUE(fits.Texts(0).contains(PageText(1, 1)));
    EXPECT_TRUE(fits.Texts(0).contains(U("Událost 1")));

    PrintFixture full(10, 2);  // the first page is full of rows
    full.Print(HeightTo18);
    ASSERT_EQ(full.jobs.Pages().size(), 2u);
    EXPECT_TRUE(full.Texts(0).contains(PageText(1, 2)));
    const QStringList second = full.Texts(1);
    EXPECT_TRUE(second.contains(PageText(2, 2)));
    EXPECT_EQ(second.count(U("NOVÁK Jan")), 1);
    EXPECT_TRUE(second.contains(U("Věk [roky]")));
    EXPECT_TRUE(second.contains(U("Událost 0")));
    EXPECT_FALSE(second.contains(U("Percentil")));  // no table headings
    // The event list starts one line pitch below the header line: 10 + 10.
    EXPECT_EQ(full.jobs.Pages()[1]->Drawing.FindText(U("Věk [roky]"))->Points[0].y(), 20);
}

TEST(PrintChart, WeightForHeightPrintsFourColumnsSelectedByHeightAndNoEvents)
{
    PrintFixture f(0, 2);
    // Heights 44 (below the chart), 80 and 99.5 (on it) and 101 (on the next chart).
    f.measurements = {test::At(100, 44, 3), test::At(1000, 80, 10), test::At(1400, 99.5, 14),
                      test::At(1500, 101, 15)};
    f.Print(WeightForHeightTo100);
    ASSERT_EQ(f.jobs.Pages().size(), 1u);
    const QStringList texts = f.Texts(0);
    for (const char* heading : {"Těl. výška", "Hmotnost", "Percentil", "Z skóre", "[cm]", "[kg]"})
        EXPECT_TRUE(texts.contains(U(heading))) << heading;
    for (const char* absent :
         {"Výškový věk", "Perc. na VV", "Z skóre na VV", "Věk [roky]", "Událost 0", "---"})
        EXPECT_FALSE(texts.contains(U(absent))) << absent;
    const QString d = DecimalSeparator();
    EXPECT_TRUE(texts.contains(U(" 80") + d + U("0")));
    EXPECT_TRUE(texts.contains(U(" 99") + d + U("5")));
    EXPECT_FALSE(texts.contains(U(" 44") + d + U("0")));
    EXPECT_FALSE(texts.contains(U("101") + d + U("0")));
    // Weight at 2.74 years (1000 days) with one decimal, at 80 cm: M = 0.2 * 80 - 5 = 11, z = -0.91.
    EXPECT_TRUE(texts.contains(U(" 10") + d + U("0")));
    EXPECT_TRUE(texts.contains(U("-0") + d + U("91")));
}

TEST(PrintChart, ChartsInMonthsShowMonthsButEventsInYears)
{
    PrintFixture f(0, 1);
    f.measurements = {test::At(1461 / 4, 60, 6)};  // 365 days: 11.99 months
    f.Print(LengthTo2);
    const QStringList texts = f.Texts(0);
    const QString d = DecimalSeparator();
    EXPECT_EQ(texts.count(U("[měsíce]")), 2);
    EXPECT_TRUE(texts.contains(U("12") + d + U("0")));  // age in months
    // Height age (60 - 40) / 10 = 2 years = 24 months.
    EXPECT_TRUE(texts.contains(U(" 24") + d + U("0")));
    EXPECT_TRUE(texts.contains(U(" 1") + d + U("1")));  // the event at 400 days, in years
}

TEST(PrintChart, NegativeHeightAgeShowsDashes)
{
    PrintFixture f(0, 0);
    f.measurements = {test::At(1461, 35, 12)};  // height 35 lies below the height-age table
    ChartInput input;
    input.norms = &f.norms;
    input.child = &f.child;
    input.measurements = &f.measurements;
    TDataLine row;
    FillDataLine(input, 0, WeightTo18, row, HeightAge(f.norms, 0, 35), 4.0);
    const QString d = DecimalSeparator();
    EXPECT_EQ(row[1], U(" 12") + d + U("0"));
    EXPECT_EQ(row[2], U(" 82"));  // z = 10 * (12 / 11 - 1) = 0.91
    EXPECT_EQ(row[3], U(" 0") + d + U("91"));
    EXPECT_EQ((std::array<QString, 3>{row[4], row[5], row[6]}),
              (std::array<QString, 3>{U("---"), U("---"), U("---")}));
    FillDataLine(input, 0, WeightTo2, row, 5.9, 4.0);
    EXPECT_EQ(row[1], U(" 12") + d + U("00"));
    EXPECT_EQ(row[4], U(" 70") + d + U("8"));  // 5.9 years in months
}

// A weight below the chart's axis is still in the table with its true value and "<1", and the
// page says that a point lies outside the axes; one far above the median reads ">99".
TEST(PrintChart, PointsOffTheAxisAndExtremePercentiles)
{
    PrintFixture f(0, 0);
    // Weight to 2 years starts at 2 kg. At 100 days M = 3.55: 1,6 kg is Z -5,5; 6 kg at 200 days Z 4,9.
    // Heights at the median of their ages: the height age is the age, and so are its scores.
    f.measurements = {test::At(100, 42.7, 1.6), test::At(200, 45.5, 6), test::At(300, 48.2, 4.6)};
    f.Print(WeightTo2);
    const QStringList texts = f.Texts(0);
    const QString d = DecimalSeparator();
    EXPECT_TRUE(texts.contains(U("  1") + d + U("60"))) << texts.join(U("|")).toStdString();
    EXPECT_EQ(texts.count(U(" <1")), 2);
    EXPECT_EQ(texts.count(U(">99")), 2);
    EXPECT_TRUE(texts.contains(U("Mimo osy grafu: 1 bod")));
}

TEST(PrintChart, ReferenceChartIsTheChartAlone)
{
    PrintFixture f(20, 3);
    f.Print(Bmi, ChartMode::Reference);
    ASSERT_EQ(f.jobs.Pages().size(), 1u);
    EXPECT_EQ(f.jobs.Pages()[0]->Title, U("Růstový graf 4"));
    const QStringList texts = f.Texts(0);
    EXPECT_FALSE(texts.join(QChar('|')).contains(U("Strana")));
    EXPECT_FALSE(texts.contains(U("Tabulka dat:")));
    EXPECT_FALSE(texts.contains(U("NOVÁK Jan")));
    EXPECT_FALSE(texts.isEmpty());  // the chart's own captions
}

// "Tisk grafu" with the increment chart shown prints that chart, with printer pens, and names the
// child under it.
TEST(PrintChart, IncrementChartOnOnePageNamingTheChild)
{
    PrintFixture f(0, 0);
    test::SetHandVelocity(f.norms.velocity);
    f.measurements = {test::At(61, 58, 5.0), test::At(91, 0, 6.0)};
    ChartInput input;
    input.norms = &f.norms;
    input.child = &f.child;
    input.measurements = &f.measurements;
    PrintIncrementChart(f.jobs, input, VelocityWeight);
    ASSERT_EQ(f.jobs.JobCount(), 1);
    ASSERT_EQ(f.jobs.Pages().size(), 1u);
    const QStringList texts = f.jobs.Texts(0);
    EXPECT_TRUE(texts.contains(U("Přírůstky hmotnosti, chlapci (WHO)"))) << texts.join(U("|")).toStdString();
    EXPECT_TRUE(texts.contains(f.child.DisplayName() + U(" *1.1.2000")));
    const auto lines = f.jobs.Pages()[0]->Drawing.CallsOf(RecordingCanvas::Op::Line);
    // The median bars in the printer's width of the median curve.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const RecordingCanvas::Call* c) {
        return c->Pen == CanvasPen{QColor(0, 0, 255), CurvePens[1][0][3].Width, CurvePens[1][0][3].Style};
    }));
    const auto filled = f.jobs.Pages()[0]->Drawing.CallsOf(RecordingCanvas::Op::Rectangle);
    EXPECT_EQ(std::count_if(filled.begin(), filled.end(),
                            [](const RecordingCanvas::Call* c) { return c->Brush == QColor(Qt::black); }),
              1);
}

}  // namespace
}  // namespace tavlin
