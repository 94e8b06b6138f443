// The growth report: its rows (dates, calendar ages, corrected ages, grams under two years, the
// scores of the norms library), the charts it picks, and the two PDF pages as pdftotext reads them.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "RecordingPrintJobs.h"
#include "ReportTestData.h"
#include "base/TextConvert.h"
#include "charts/ChartCatalogue.h"
#include "norms/DerivedMeasures.h"
#include "reports/GrowthReport.h"
#include "support/HandVelocity.h"

namespace tavlin {
namespace {
using test::L;
using test::PdfText;


// '~' stands for the decimal separator of the running locale.
struct ReportFixture {
    NormTables norms = test::StraightNorms();
    PersonRecord child;
    std::vector<MeasurementEntry> m;
    ChartInput Input(bool correctAge = true) const
    {
        ChartInput input;
        input.norms = &norms;
        input.child = &child;
        input.measurements = &m;
        input.correctAge = correctAge;
        return input;
    }
};

TEST(GrowthReport, RowsHoldDatesAgesValuesAndScores)
{
    ReportFixture f;
    test::FullChild(f.child, f.m);
    // Half a year (grams), four years exactly (every score 0, a height just below the median
    // that must not show "-0~00"), and a weight without height (no BMI).
    f.m = {test::At(183, 67, 7.8, 43), test::At(1461, 89.99, 11), test::At(1827, 0, 14.5)};
    const std::vector<GrowthReportRow> rows = GrowthReportRows(f.Input());
    ASSERT_EQ(rows.size(), 3u);

    EXPECT_EQ(rows[0].date, QStringLiteral("2.7.2000"));
    EXPECT_EQ(rows[0].age, QStringLiteral("0 r 6 m"));
    EXPECT_EQ(rows[0].correctedAge, QString());
    const double x0 = 183 / 365.25;
    EXPECT_EQ(rows[0].values[0][0], L("67~0"));
    EXPECT_EQ(rows[0].values[0][1], QString::number(Percentile(f.norms, 0, HeightForAge, 67, x0)));
    EXPECT_EQ(rows[0].values[0][2], FormatNumber("%.2f", ZScore(f.norms, 0, HeightForAge, 67, x0)));
    EXPECT_EQ(rows[0].values[1][0], QStringLiteral("7800 g"));
    EXPECT_EQ(rows[0].values[2][0], L("43~0"));
    EXPECT_EQ(rows[0].values[3][0], FormatNumber("%.1f", BodyMassIndex(67, 7.8)));

    EXPECT_EQ(rows[1].age, QStringLiteral("4 r 0 m"));
    EXPECT_EQ(rows[1].values[0][2], L("0~00"));
    EXPECT_EQ(rows[1].values[1], (std::array<QString, 3>{L("11~0 kg"), QStringLiteral("50"), L("0~00")}));
    EXPECT_TRUE(rows[1].values[2][0].isEmpty());

    EXPECT_EQ(rows[2].age, QStringLiteral("5 r 0 m"));
    EXPECT_TRUE(rows[2].values[0][0].isEmpty());
    EXPECT_TRUE(rows[2].values[3][0].isEmpty());
    EXPECT_EQ(rows[2].values[1][0], L("14~5 kg"));
}

TEST(GrowthReport, CorrectedAgeWhileTheCorrectionLasts)
{
    ReportFixture f;
    test::FullChild(f.child, f.m);
    f.child.GestationWeeks = 30;
    f.m = {test::At(183, 60, 6.0), test::At(1461, 90, 11)};
    for (const bool correct : {true, false}) {
        SCOPED_TRACE(correct);
        const std::vector<GrowthReportRow> rows = GrowthReportRows(f.Input(correct));
        // 183 days less ten weeks: 113 days, 23.4.2000.
        EXPECT_EQ(rows[0].correctedAge, correct ? QStringLiteral("0 r 3 m") : QString());
        const double x = correct ? 113 / 365.25 : 183 / 365.25;
        EXPECT_EQ(rows[0].values[0][2], FormatNumber("%.2f", ZScore(f.norms, 0, HeightForAge, 60, x)));
        EXPECT_EQ(rows[1].correctedAge, QString());  // past two years
        EXPECT_EQ(GrowthReportReferences(f.Input(correct)).filter(L("Korigovaný věk")).size(),
                  correct ? 1 : 0);
    }
}

TEST(GrowthReport, IncrementsOfTheRowsUnderTwoYears)
{
    ReportFixture f;
    test::FullChild(f.child, f.m);
    test::SetHandVelocity(f.norms.velocity);
    // Weight 61-91 (1 month, 84th centile) and 91-122 (50th), length 61-122 (2 months, 84th); the
    // last row is past two years.
    f.m = {test::At(61, 58, 5.0), test::At(91, 0, 6.1), test::At(122, 63.5, 6.5), test::At(800, 85, 12)};
    const std::vector<GrowthReportRow> rows = GrowthReportRows(f.Input());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].increments, QString());
    EXPECT_EQ(rows[1].increments, L("Přírůstky: hmotnost +1100 g za 30 dní, P 84"));
    EXPECT_EQ(rows[2].increments,
              L("Přírůstky: délka +5~5 cm za 61 dní, P 84; hmotnost +400 g za 31 dní, P 50"));
    EXPECT_EQ(rows[3].increments, QString());

    // Each such row takes a second line: a long infancy lists fewer rows and still ends above the
    // footer.
    f.m.clear();
    for (int day = 10; day < 720; day += 4) f.m.push_back(test::At(day, 50 + day / 20.0, 3 + day / 100.0));
    RecordingPrintJobs jobs;
    PrintGrowthReport(jobs, f.Input(), DayNumber(QDate(2026, 12, 14)));
    const RecordingCanvas& page = jobs.Pages().front()->Drawing;
    const QStringList texts = jobs.Texts(0);
    const int listed = static_cast<int>(texts.filter(QStringLiteral("Přírůstky: ")).size());
    const QStringList legend = texts.filter(QStringLiteral("uvedeno posledních"));
    ASSERT_EQ(legend.size(), 1);
    EXPECT_TRUE(legend[0].contains(QStringLiteral("posledních %1 z %2 ").arg(listed).arg(f.m.size())))
        << legend[0].toStdString();
    const RecordingCanvas::Call* footer = nullptr;
    for (const QString& t : texts)
        if (t.startsWith(QStringLiteral("Zpráva o růstu: "))) footer = page.FindText(t);
    ASSERT_NE(footer, nullptr);
    EXPECT_LT(page.FindText(legend[0])->Points[0].y(), footer->Points[0].y() - 20);
}

TEST(GrowthReport, ChartsFollowTheAgeAndTheMeasuredValues)
{
    ReportFixture f;
    test::FullChild(f.child, f.m);
    EXPECT_EQ(GrowthReportCharts(f.Input()), (std::vector<int>{HeightTo18, WeightTo18}));
    f.m = {test::At(100, 60, 6), test::At(300, 70, 8.5)};
    EXPECT_EQ(GrowthReportCharts(f.Input()), (std::vector<int>{LengthTo2, WeightTo2}));
    f.m = {test::At(300, 0, 8.5)};
    EXPECT_EQ(GrowthReportCharts(f.Input()), (std::vector<int>{WeightTo2}));
    f.m.clear();
    EXPECT_TRUE(GrowthReportCharts(f.Input()).empty());
}

// A child of 2 to 5 years gets the 18-year charts with the ages to 5; a baby keeps the charts
// to 24 months, an older child the whole 18 years.
TEST(GrowthReport, PreschoolChildsChartsShowTheAgesToFive)
{
    ReportFixture f;
    test::FullChild(f.child, f.m);
    const auto monthly = [](int toDays) {
        std::vector<MeasurementEntry> m;
        for (int day = 30; day <= toDays; day += 30)
            m.push_back(test::At(day, 50 + day / 20.0, 3.5 + day / 150.0));
        return m;
    };
    struct Case {
        const char* name;
        std::vector<MeasurementEntry> m;
        std::vector<int> kinds;
        bool toFive;
    } cases[] = {
        {"one year", monthly(365), {LengthTo2, WeightTo2}, false},
        {"three years", monthly(1096), {HeightTo18, WeightTo18}, true},
        {"a day before five", monthly(1800), {HeightTo18, WeightTo18}, true},
        {"five", {test::At(1000, 95, 14), test::At(1827, 110, 18)}, {HeightTo18, WeightTo18}, false},
        {"twelve", {}, {HeightTo18, WeightTo18}, false},
    };
    cases[4].m = f.m;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.m = c.m;
        EXPECT_EQ(GrowthReportCharts(f.Input()), c.kinds);
        for (const int kind : c.kinds) {
            const ChartRangeRow* axes = GrowthReportAxes(f.Input(), kind);
            ASSERT_EQ(axes != nullptr, c.toFive) << kind;
            if (!axes) continue;
            EXPECT_EQ(axes->XMin, 0);
            EXPECT_EQ(axes->XMax, 5);
            // Every percentile curve to 5 years fits (WHO: P97 of height about 120 cm, weight 25 kg).
            EXPECT_LE(axes->YMin, kind == HeightTo18 ? 45 : 2);
            EXPECT_GE(axes->YMax, kind == HeightTo18 ? 125 : 26);
        }
    }

    // Drawn in the report: the age axis ends at 5 years, so its labels go in halves of a year.
    f.m = monthly(1096);
    RecordingPrintJobs jobs;
    PrintGrowthReport(jobs, f.Input(), DayNumber(QDate(2026, 12, 14)));
    const QStringList second = jobs.Texts(1);
    EXPECT_TRUE(second.contains(L("4~5")));
    EXPECT_FALSE(second.contains(QStringLiteral("17")));
}

TEST(GrowthReport, ExtremePercentilesReadLessThanOneAndAboveNinetyNine)
{
    ReportFixture f;
    test::FullChild(f.child, f.m);
    // Height at 4 years: M = 90, S = 0.1; 60 cm is Z -3,33, 125 cm Z 3,89.
    f.m = {test::At(1461, 60, 11), test::At(1462, 125, 11)};
    const std::vector<GrowthReportRow> rows = GrowthReportRows(f.Input());
    EXPECT_EQ(rows[0].values[0][1], QStringLiteral("<1"));
    EXPECT_EQ(rows[1].values[0][1], QStringLiteral(">99"));
    EXPECT_EQ(rows[0].values[1][1], QStringLiteral("50"));
}

TEST(GrowthReport, TwoPagesWithEverythingANurseHandsOver)
{
    ReportFixture f;
    test::FullChild(f.child, f.m);
    // Events stored out of date order come out in date order.
    std::swap(f.child.LifeEvents[0], f.child.LifeEvents[2]);
    f.m.clear();
    for (int i = 0; i < 60; ++i)
        f.m.push_back(test::At(30 + 60 * i, 52 + 1.5 * i, 3.6 + 0.4 * i, 36 + 0.2 * i));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    PdfPrintJobs jobs(path, QPageSize(QPageSize::A4));
    PrintGrowthReport(jobs, f.Input(), DayNumber(QDate(2026, 12, 14)));
    jobs.Finish();
    ASSERT_EQ(jobs.PageCount(), 2);

    const QStringList pages = PdfText(path).split(QChar('\f'));
    ASSERT_GE(pages.size(), 2);
    const QString& first = pages[0];
    for (const QString& text :
         {QString::fromUtf8("Zpráva o růstu"), QString::fromUtf8("Vystaveno: 14.12.2026"),
          QString::fromUtf8("NOVÁK Jan"), QString::fromUtf8("Datum narození:"), QString::fromUtf8("1.1.2000"),
          QString::fromUtf8("chlapec"), QString::fromUtf8("Výška otce:"), QString::fromUtf8("180 cm"),
          QString::fromUtf8("Měření"), QString::fromUtf8("Výška/délka [cm]"),
          QString::fromUtf8("BMI [kg/m²]"), QString::fromUtf8("Životní události"),
          QString::fromUtf8("Strana 1/2")})
        EXPECT_TRUE(first.contains(text)) << text.toStdString();
    // The page keeps the latest measurements and says how many; the first ones are left out.
    const QString latest = DateToText(test::Birth() + 30 + 60 * 59);
    EXPECT_TRUE(first.contains(latest));
    EXPECT_FALSE(first.contains(DateToText(test::Birth() + 30) + QLatin1Char(' ')));
    EXPECT_TRUE(first.contains(QStringLiteral(" z 60 měření"))) << first.toStdString();
    EXPECT_LT(first.indexOf(QString::fromUtf8("Nový\\par{x}")), first.indexOf(QString::fromUtf8("Škola")));

    const QString& second = pages[1];
    for (const QString& text :
         {QString::fromUtf8("Tělesná výška, chlapci"), QString::fromUtf8("Hmotnost, chlapci"),
          QString::fromUtf8("Použité reference"), QString::fromUtf8("Pracoviště:"),
          QString::fromUtf8("Razítko a podpis:"), QString::fromUtf8("Strana 2/2")})
        EXPECT_TRUE(second.contains(text)) << text.toStdString();
}

}  // namespace
}  // namespace tavlin
