// Speed of the statistics core: the Z-score and percentile shown for every point of a chart,
// table and export, and the loading of the reference files at start-up.
// Run: TAVLIN_STAGE_DIR=<stage folder> norms_bench
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <cstdlib>
#include <memory>

#include "norms/Breastfed.h"
#include "norms/DerivedMeasures.h"
#include "norms/Norms.h"

namespace {

QString StageDir()
{
    return QString::fromLocal8Bit(qgetenv("TAVLIN_STAGE_DIR"));
}

// Real tables when a staged file is there, otherwise a plausible synthetic graph.
std::unique_ptr<tavlin::NormTables> Tables()
{
    auto norms = std::make_unique<tavlin::NormTables>();
    const QString stage = StageDir();
    if (!stage.isEmpty() && tavlin::LoadNorms(*norms, stage)) return norms;
    for (int i = 0; i < tavlin::kNormPoints; ++i)
        norms->tables[0][tavlin::WeightForAge][i] = {i / 10.0f, 0.35f - i / 1000.0f, 3.3f + i / 3.0f, 0.14f};
    norms->availability[0] = 0x02;
    return norms;
}

void BM_ZScoreAndPercentile(benchmark::State& state)
{
    const auto norms = Tables();
    double age = 0.0;
    double weight = 3.0;
    for (auto _ : state) {
        const double z = tavlin::ZScore(*norms, 0, tavlin::WeightForAge, weight, age);
        const int p = tavlin::Percentile(*norms, 0, tavlin::WeightForAge, weight, age);
        benchmark::DoNotOptimize(z);
        benchmark::DoNotOptimize(p);
        // Walk the whole age range with values around the median.
        age += 0.0137;
        if (age > 18.0) age -= 18.0;
        weight = 3.3 + age * 3.0 * (0.9 + 0.2 * (age - static_cast<int>(age)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZScoreAndPercentile);

void BM_LoadReferenceFiles(benchmark::State& state)
{
    const QString stage = StageDir();
    if (stage.isEmpty()) {
        state.SkipWithError("TAVLIN_STAGE_DIR is not set");
        return;
    }
    for (auto _ : state) {
        auto norms = std::make_unique<tavlin::NormTables>();
        tavlin::BreastfedTables breastfed;
        if (!tavlin::LoadNorms(*norms, stage)) {
            state.SkipWithError("no normy.bin in TAVLIN_STAGE_DIR");
            return;
        }
        tavlin::LoadBreastfedTables(breastfed, stage, tavlin::DefaultBreastfedPassPhrase());
        benchmark::DoNotOptimize(norms->medianHeights[0][100]);
        benchmark::DoNotOptimize(breastfed[0][0].size());
    }
}
BENCHMARK(BM_LoadReferenceFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
