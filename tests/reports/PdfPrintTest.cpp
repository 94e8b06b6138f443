// One command's jobs as one PDF: every chart and the summary table as pages with their text kept
// as text, and a target that cannot be written leaves nothing behind.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "ReportTestData.h"
#include "norms/Errors.h"
#include "norms/TextConvert.h"
#include "reports/DataTable.h"
#include "reports/ReportCommands.h"

namespace tavlin {
namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

QString PdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(30000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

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
