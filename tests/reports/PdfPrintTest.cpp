// One command's jobs as one PDF: every chart and the summary table as pages with their text kept
// as text, and a target that cannot be written leaves nothing behind.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include "ReportTestData.h"
#include "base/Errors.h"
#include "base/TextConvert.h"
#include "charts/ChartCatalogue.h"
#include "reports/DataTable.h"
#include "reports/ReportCommands.h"

namespace tavlin {
namespace {
using test::U;
using test::PdfText;


TEST(PdfPrintJobs, AllChartsAndTheTableBecomeOneFile)
{
    const NormTables norms = test::StraightNorms();
    PersonRecord child;
    std::vector<MeasurementEntry> m;
    test::FullChild(child, m);
    ChartInput input;
    input.norms = &norms;
    input.child = &child;
    input.measurements = &m;
    std::array<bool, kChartKindCount> enabled{};
    enabled[HeightTo18] = enabled[WeightTo18] = true;

    QTemporaryDir dir;
    const QString path = dir.filePath(SuggestedPdfName(ChildPdfSubject(child), QDate(2026, 12, 14)));
    EXPECT_TRUE(path.endsWith(U("Tavlin Novák Jan 2026-12-14.pdf")));
    {
        PdfPrintJobs jobs(path, QPageSize(QPageSize::A4));
        PrintChildCharts(jobs, input, enabled, DayNumber(QDate(2026, 12, 14)));
        PrintSummaryTable(jobs, BuildDataTable(child, m, norms));
        EXPECT_FALSE(QFile::exists(path));  // nothing under the name before it is complete
        jobs.Finish();
        EXPECT_EQ(jobs.PageCount(), 3);
    }
    ASSERT_TRUE(QFile::exists(path));
    const QString text = PdfText(path);
    EXPECT_EQ(text.count(U("Strana: 1/1")), 2);  // the layout text joins the two spaces
    EXPECT_EQ(text.count(U("NOVÁK Jan *1.1.2000")), 2);
    EXPECT_TRUE(text.contains(U("Tabulka dat:")));
    EXPECT_TRUE(text.contains(U("Souhrnná tabulka antropometrických dat")));
    EXPECT_TRUE(text.contains(U("Nový\\par{x}")));
    EXPECT_EQ(text.count(QChar('\f')), 3);                         // one form feed per page
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);  // no temporary file left
}

// A preterm child's printed chart says under the header that its ages are corrected, on the
// first page and on the continuation page of a long table.
TEST(PdfPrintJobs, PretermPagesSayTheAgesAreCorrected)
{
    const NormTables norms = test::StraightNorms();
    PersonRecord child;
    std::vector<MeasurementEntry> m;
    test::FullChild(child, m);
    child.GestationWeeks = 30;
    m.clear();
    for (int i = 0; i < 40; ++i) m.push_back(test::At(30 + 15 * i, 50 + 0.8 * i, 3.5 + 0.2 * i));
    ChartInput input;
    input.norms = &norms;
    input.child = &child;
    input.measurements = &m;
    input.correctAge = true;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preterm.pdf"));
    PdfPrintJobs jobs(path, QPageSize(QPageSize::A4));
    PrintChildChart(jobs, input, LengthTo2, DayNumber(QDate(2026, 12, 14)));
    jobs.Finish();
    ASSERT_EQ(jobs.PageCount(), 2);
    const QStringList pages = PdfText(path).split(QChar('\f'));
    for (int page = 0; page < 2; ++page) {
        const qsizetype header = pages[page].indexOf(U("NOVÁK Jan *1.1.2000"));
        const qsizetype note = pages[page].indexOf(U("Věk korigován: gestační týden 30, do 2 let"));
        EXPECT_GE(header, 0) << page;
        EXPECT_GT(note, header) << pages[page].toStdString();
    }
}

// A printed summary table that runs to more pages starts each later page with the child's name
// and the column headings.
TEST(PdfPrintJobs, LongSummaryTableRepeatsNameAndHeadings)
{
    const NormTables norms = test::StraightNorms();
    PersonRecord child;
    std::vector<MeasurementEntry> m;
    test::OftenMeasuredChild(child, m, 150);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.pdf"));
    PdfPrintJobs jobs(path, QPageSize(QPageSize::A4));
    PrintSummaryTable(jobs, BuildDataTable(child, m, norms));
    jobs.Finish();
    ASSERT_GE(jobs.PageCount(), 2);
    const QStringList pages = PdfText(path).split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), jobs.PageCount());
    for (int page = 1; page < pages.size(); ++page) {
        SCOPED_TRACE(page);
        const QStringList lines = pages[page].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The text reader also finds the clipped line at the foot of the page before.
        qsizetype name = 0;
        while (name < std::min<qsizetype>(2, lines.size()) &&
               !lines[name].contains(U("Příjmení a jméno: NOVÁK Jan")))
            ++name;
        ASSERT_LT(name + 3, lines.size()) << pages[page].toStdString();
        EXPECT_TRUE(lines[name].contains(U("Příjmení a jméno: NOVÁK Jan"))) << pages[page].toStdString();
        EXPECT_TRUE(lines[name + 1].contains(U("Věk")) && lines[name + 1].contains(U("Z skóre")));
        EXPECT_TRUE(lines[name + 3].contains(U("[roky]"))) << lines[name + 3].toStdString();
    }
}

// The printer pens on a page: widths in dots of a 600 dpi printer, scaled to the device, and a
// dotted grid whose dots stay apart (a dot, then a gap twice as long) instead of running together.
TEST(PrinterPens, DotsOfA600DpiPrinterAndAnOpenDottedGrid)
{
    const struct {
        int dpi;
        int axisRows;  // rows the 2-dot axis pen covers
        int gridRows;
    } cases[] = {{600, 2, 1}, {1200, 4, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        QImage image(600, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            QPainterCanvas canvas(painter);
            canvas.SetPrinterPage(c.dpi);
            SetPen(canvas, GridPens[1]);
            canvas.MoveTo(0, 15);
            canvas.LineTo(600, 15);
            SetPen(canvas, AxisPens[1]);
            canvas.MoveTo(0, 45);
            canvas.LineTo(600, 45);
        }
        const auto darkRows = [&](int from, int to) {
            int rows = 0;
            for (int y = from; y < to; ++y) {
                bool dark = false;
                for (int x = 0; x < 600 && !dark; ++x) dark = qGray(image.pixel(x, y)) < 128;
                rows += dark;
            }
            return rows;
        };
        EXPECT_EQ(darkRows(30, 60), c.axisRows);
        EXPECT_EQ(darkRows(0, 30), c.gridRows);
        int dark = 0;
        for (int x = 0; x < 600; ++x) dark += qGray(image.pixel(x, 15)) < 128;
        EXPECT_NEAR(dark, 200, 20);  // a third of the line is ink
    }
}

// The same chart in PDFs of 300, 600 and 1200 dpi carries the same ink, as its pens are dots of
// a 600 dpi printer whatever the file's resolution.
TEST(PdfPrintJobs, PenWidthsDoNotDependOnTheResolution)
{
    const NormTables norms = test::StraightNorms();
    QTemporaryDir dir;
    std::vector<double> ink;
    for (const int dpi : {300, 600, 1200}) {
        const QString path = dir.filePath(QStringLiteral("chart%1.pdf").arg(dpi));
        PdfPrintJobs jobs(path, QPageSize(QPageSize::A4), dpi);
        ChartInput input;
        input.norms = &norms;
        PrintReferenceChart(jobs, input, 0, HeightTo18);
        jobs.Finish();
        QProcess raster;
        // A piece of the plot, grid and curves, at the resolution of the pens' dots.
        raster.start(
            QStringLiteral("pdftoppm"),
            {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-x"),
             QStringLiteral("1500"), QStringLiteral("-y"), QStringLiteral("2000"), QStringLiteral("-W"),
             QStringLiteral("800"), QStringLiteral("-H"), QStringLiteral("800"), path,
             dir.filePath(QStringLiteral("page%1").arg(dpi))});
        if (!raster.waitForFinished(60000) || raster.exitCode() != 0)
            GTEST_SKIP() << "pdftoppm is not installed";
        const QImage page(dir.filePath(QStringLiteral("page%1-1.pgm").arg(dpi)));
        ASSERT_FALSE(page.isNull());
        double sum = 0;
        for (int y = 0; y < page.height(); ++y) {
            const uchar* line = page.constScanLine(y);
            for (int x = 0; x < page.width(); ++x) sum += 255 - line[x];
        }
        ink.push_back(sum);
    }
    EXPECT_NEAR(ink[0] / ink[1], 1.0, 0.1);
    EXPECT_NEAR(ink[2] / ink[1], 1.0, 0.1);
}

TEST(PdfPrintJobs, UnwritableOrUnfinishedTargetLeavesNothing)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(U("chybí/report.pdf"));
    try {
        PdfPrintJobs jobs(missing, QPageSize(QPageSize::A4));
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_TRUE(error.message().contains(QDir::toNativeSeparators(missing)))
            << error.message().toStdString();
    }

    // An older file keeps its contents when a print fails before it is finished.
    const QString path = dir.filePath(U("report.pdf"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    {
        PdfPrintJobs jobs(path, QPageSize(QPageSize::A4));
        const NormTables norms = test::StraightNorms();
        ChartInput input;
        input.norms = &norms;
        PrintReferenceChart(jobs, input, 0, HeightTo18);
        // ... and the command ends with an error here: no Finish().
    }
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

}  // namespace
}  // namespace tavlin
