// Reading a batch input file line by line with each kind of line end (LF, CR LF, lone CR): all
// three should run at about the same speed. The evaluation of a million lines of a survey on one
// and two threads, with and without the survey's summary (real time, and the CPU time of both
// threads: on a busy machine the CPU time tells more). The whole program is timed end to end by
// exchange_bench.sh.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <string_view>

#include "BenchNorms.h"
#include "exchange/CsvTable.h"
#include "exchange/ExternalData.h"
#include "exchange/SurveySummary.h"
#include "exchange/TextInput.h"

using namespace tavlin;

namespace {

// 200,000 measurement lines (about 9 MB) with the given line end.
QString WriteInput(const QTemporaryDir& dir, const char* ending)
{
    const QString path = dir.filePath(QStringLiteral("in.csv"));
    QByteArray bytes = QByteArray("Ident;Jmeno;Sex;Datnar;Datmer;Vyska;Hmot") + ending;
    for (int i = 0; i < 200000; ++i)
        bytes += QByteArray::number(i) + ";Novak Jan;1;1.2.2015;3.4.2020;110,5;18.2" + ending;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
}

void BM_ReadLines(benchmark::State& state, const char* ending)
{
    QTemporaryDir dir;
    const QString path = WriteInput(dir, ending);
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the input");
        return;
    }
    qint64 lines = 0;
    for (auto _ : state) {
        LineReader reader(path);
        std::string_view line;
        lines = 0;
        while (reader.Next(line)) ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK_CAPTURE(BM_ReadLines, lf, "\n")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadLines, crlf, "\r\n")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadLines, cr, "\r")->Unit(benchmark::kMillisecond);

// A million children of a survey (0 to 71 months, 60 clusters in 6 strata), every line with its
// design, written once for all runs.
QString SurveyInput(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("survey.csv"));
    QByteArray bytes = "Ident;Jmeno;Sex;Datnar;Datmer;Vyska;Hmot;OHL;OP;OBR;OBK;vaha;klastr;vrstva\r\n";
    bytes.reserve(80 * 1000000);
    for (int i = 0; i < 1000000; ++i) {
        const int months = i % 72;
        bytes += QByteArray::number(i) + ";Novak Jan;" + QByteArray::number(1 + i % 2) + ";" +
                 QByteArray::number(1 + i % 28) + "." + QByteArray::number(1 + months % 12) + "." +
                 QByteArray::number(2023 - months / 12) + ";28.12.2023;" +
                 QByteArray::number(55 + months * 0.7, 'f', 1) + ";" +
                 QByteArray::number(4 + months * 0.2, 'f', 1) + ";;;;;" +
                 QByteArray::number(1 + i % 7 * 0.5) + ";k" + QByteArray::number(i % 60) + ";v" +
                 QByteArray::number(i % 6) + "\r\n";
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
}

void BM_Evaluate(benchmark::State& state)
{
    static const QTemporaryDir dir;
    static const QString path = SurveyInput(dir);
    static const NormTables norms = bench::BenchNorms();
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the input");
        return;
    }
    const int threads = static_cast<int>(state.range(0));
    const bool summary = state.range(1) != 0;
    const ExternalFileCheck check = CheckExternalFile(path);
    for (auto _ : state) {
        CsvTable out(dir.filePath(QStringLiteral("out.csv")));
        SurveySummary survey(check.design);
        EvaluateExternalFile(path, check, norms, out, {}, false, summary ? &survey : nullptr, threads);
        out.Finish();
        if (summary) benchmark::DoNotOptimize(survey.Rows());
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(check.dataLines * state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Evaluate)
    ->ArgNames({"threads", "summary"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
