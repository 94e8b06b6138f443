// Speed of the reports for a child with 200 measurements of every quantity and 5 life events:
// building the summary table document (target under 2 ms) and printing "Všechny grafy a
// tabulka" to one PDF file (target under 1 s on one core), and reading a long RTF paragraph back.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cmath>

#include "BenchNorms.h"
#include "base/TextConvert.h"
#include "charts/ChartCatalogue.h"
#include "reports/DataTable.h"
#include "reports/ReportCommands.h"
#include "reports/RtfReader.h"

using namespace tavlin;

namespace {

struct BenchChild {
    NormTables norms = bench::BenchNorms();
    PersonRecord child;
    std::vector<MeasurementEntry> measurements;

    BenchChild()
    {
        child.Surname = QStringLiteral("Novák");
        child.FirstName = QStringLiteral("Jan");
        child.BirthDate = DayNumber(QDate(2000, 1, 1));
        child.BirthLength = 505;
        child.BirthWeight = 3.4f;
        child.Parents[0] = {1970, 182, 84.5f};
        child.Parents[1] = {1972, 166, 61.0f};
        for (int e = 0; e < kLifeEventCount; ++e)
            child.LifeEvents[e] = {child.BirthDate + 700 * (e + 1), QStringLiteral("Událost %1").arg(e + 1)};
        for (int i = 0; i < 200; ++i) {
            const double age = 18.0 * i / 200;
            MeasurementEntry m;
            m.Record.Date = std::round(child.BirthDate + age * 365.25);
            m.Record.SetValue(MeasureHeight, float(51 + 7 * age + std::sin(i)));
            m.Record.SetValue(MeasureWeight, float(3.5 + 3.5 * age));
            m.Record.SetValue(MeasureHead, float(35 + age));
            m.Record.SetValue(MeasureArm, float(12 + 0.5 * age));
            m.Record.SetValue(MeasureAbdomen, float(40 + 2 * age));
            m.Record.SetValue(MeasureHip, float(45 + 2 * age));
            measurements.push_back(m);
        }
    }
};

void BM_BuildDataTable(benchmark::State& state)
{
    const BenchChild data;
    for (auto _ : state) benchmark::DoNotOptimize(BuildDataTable(data.child, data.measurements, data.norms));
}
BENCHMARK(BM_BuildDataTable)->Unit(benchmark::kMillisecond);

void BM_TotalDocumentationPdf(benchmark::State& state)
{
    const BenchChild data;
    ChartCommandInput commands;
    commands.ChildSelected = true;
    commands.PersonCount = 1;
    commands.Child = &data.child;
    commands.Measurements = &data.measurements;
    commands.NormAvailability = data.norms.availability;
    commands.PrinterAvailable = true;
    const ChartCommandState enabled = ComputeChartCommands(commands);
    ChartInput input;
    input.norms = &data.norms;
    input.child = &data.child;
    input.measurements = &data.measurements;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    const double today = DayNumber(QDate(2026, 12, 14));
    int pages = 0;
    for (auto _ : state) {
        PdfPrintJobs jobs(path, QPageSize(QPageSize::A4));
        PrintChildCharts(jobs, input, enabled.ChartButtonEnabled, today);
        PrintSummaryTable(jobs, BuildDataTable(data.child, data.measurements, data.norms));
        jobs.Finish();
        pages = jobs.PageCount();
    }
    state.counters["pages"] = pages;
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}
BENCHMARK(BM_TotalDocumentationPdf)->Unit(benchmark::kMillisecond);

// The summary table viewer's reader on one paragraph of many format changes (bold, italic,
// font and size every few characters), from 64 KB to 4 MB: linear time, so each step is about
// twice the one before.
void BM_ReadRtfFormatChanges(benchmark::State& state)
{
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\froman Times New Roman CE;}"
        "{\\f1\\fswiss Arial CE;}}\\f0\\fs20 ";
    for (int i = 0; rtf.size() < state.range(0); ++i)
        rtf += "\\b " + QByteArray::number(i) + "\\b0\\i  x\\i0\\f1 y\\f0\\fs" +
               QByteArray::number(16 + i % 8 * 2) + " z\\fs20 ";
    rtf += "\\par}";
    for (auto _ : state) {
        QTextDocument document;
        benchmark::DoNotOptimize(ReadRtf(rtf, document));
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
    state.SetComplexityN(rtf.size());
}
BENCHMARK(BM_ReadRtfFormatChanges)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 4 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
