// Reading a batch input file line by line with each kind of line end (LF, CR LF, lone CR): all
// three should run at about the same speed. The whole evaluation is timed end to end by
// exchange_bench.sh.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <string_view>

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

}  // namespace

BENCHMARK_MAIN();
