// Speed of a screen chart: one full drawing into a 1920x1080 image for a child with 200
// measurements and 5 life events (target under 5 ms), and the hover hit test over 205 entries
// (target under 5 microseconds).
#include <benchmark/benchmark.h>

#include <QDate>
#include <QGuiApplication>
#include <QPainter>
#include <cmath>

#include "BenchNorms.h"
#include "base/TextConvert.h"
#include "charts/ChartRenderer.h"

using namespace tavlin;

namespace {

struct BenchChild {
    NormTables norms = bench::BenchNorms();
    PersonRecord child;
    std::vector<MeasurementEntry> measurements;

    BenchChild()
    {
        child.BirthDate = DayNumber(QDate(2000, 1, 1));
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
            measurements.push_back(m);
        }
    }
};

void BM_DrawChartScreen(benchmark::State& state)
{
    BenchChild data;
    ChartInput in;
    in.norms = &data.norms;
    in.child = &data.child;
    in.measurements = &data.measurements;
    in.joinPoints = true;
    in.buttonFace = QColor(240, 240, 240);
    QImage image(1920, 1080, QImage::Format_RGB32);
    HintList hints;
    for (auto _ : state) {
        QPainter painter(&image);
        QPainterCanvas canvas(painter);
        DrawChart(canvas, in, {0, 0, 1920, 1080}, 0, ChartMode::Screen, HeightTo18, &hints);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    // 200 points, 5 events and the target height bar of the parents' heights.
    if (hints.Size() != 206) state.SkipWithError("expected 206 hint entries");
}
BENCHMARK(BM_DrawChartScreen)->Unit(benchmark::kMillisecond);

void BM_HintHitTest(benchmark::State& state)
{
    HintList hints;
    hints.Resize(205);
    for (int i = 0; i < 205; ++i) {
        hints[i].Rect = {100 + 8 * i, 500 - i, 106 + 8 * i, 506 - i};
        hints[i].Visible = true;
    }
    const QPoint miss(5, 5);  // the worst case: every entry is tested
    for (auto _ : state) benchmark::DoNotOptimize(hints.HitTest(miss));
}
BENCHMARK(BM_HintHitTest)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
