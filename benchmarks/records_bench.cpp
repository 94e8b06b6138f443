// Speed of the child database on the largest files it must handle: 65,536 persons and
// 1,000,000 measurements (68 MB). Reports the peak resident memory of each operation as well.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <string>

#include "records/ChildDatabase.h"

using namespace tavlin;

namespace {

constexpr int kPersons = 65536;
constexpr int kMeasurements = 1000000;
constexpr int kChildrenMeasured = 10000;  // each has 100 records spread over the whole file

PersonId IdOf(int child)
{
    PersonId id{};
    for (int i = 0; i < 4; ++i) id[i] = static_cast<std::uint8_t>(child >> (8 * i));
    id[15] = 0x5A;
    return id;
}

// One folder with both files, written once in blocks so the build itself stays small.
class Database {
public:
    static Database& Get()
    {
        static Database db;
        return db;
    }
    QString Folder() const { return dir_.path(); }

private:
    Database()
    {
        QFile people(QDir(dir_.path()).filePath(kPersonFileName));
        people.open(QIODevice::WriteOnly);
        PersonRecord p;
        p.FirstName = QStringLiteral("Šárka");
        p.LifeEvents[0] = {40500, QStringLiteral("Nástup do mateřské školy")};
        for (int k = 0; k < kPersons; ++k) {
            p.Surname = QStringLiteral("Nováková %1").arg(k);
            p.BirthDate = 40000 + k % 5000;
            p.Id = IdOf(k);
            people.write(EncodePersonRecord(p));
        }
        QFile measurements(QDir(dir_.path()).filePath(kMeasurementFileName));
        measurements.open(QIODevice::WriteOnly);
        MeasurementRecord m;
        m.Values = {100, 15, 50, 52, 55, 17};
        QByteArray block;
        for (int n = 0; n < kMeasurements; ++n) {
            m.Id = IdOf(n % kChildrenMeasured);
            m.Date = 45000 - n / kChildrenMeasured;  // newest first, so the sort has work to do
            block += EncodeMeasurementRecord(m);
            if (block.size() >= (1 << 20) || n + 1 == kMeasurements) {
                measurements.write(block);
                block.clear();
            }
        }
    }
    QTemporaryDir dir_;
};

// Peak resident memory since the last reset, in MB (Linux; 0 elsewhere).
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
double PeakMemoryMb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    double kb = 0;
    while (status >> key)
        if (key == "VmHWM:" && status >> kb) break;
    return kb / 1024;
}

void BM_LoadPersonList(benchmark::State& state)
{
    ChildDatabase db(Database::Get().Folder());
    ResetPeakMemory();
    for (auto _ : state) benchmark::DoNotOptimize(db.LoadPersonList());
    state.counters["persons"] = db.PersonCount();
    state.counters["peak_rss_MB"] = PeakMemoryMb();
}
BENCHMARK(BM_LoadPersonList)->Unit(benchmark::kMillisecond);

void BM_LoadMeasurementsOfOneChild(benchmark::State& state)
{
    ChildDatabase db(Database::Get().Folder());
    PersonRecord child;
    child.Id = IdOf(kChildrenMeasured - 1);  // its last record is the file's last
    ResetPeakMemory();
    for (auto _ : state) {
        child.MeasurementCount = 1;
        db.LoadMeasurements(child);
    }
    state.counters["measurements"] = static_cast<double>(db.Measurements().size());
    state.counters["peak_rss_MB"] = PeakMemoryMb();
}
BENCHMARK(BM_LoadMeasurementsOfOneChild)->Unit(benchmark::kMillisecond);

void BM_CountMeasurements(benchmark::State& state)
{
    ChildDatabase db(Database::Get().Folder());
    for (auto _ : state) benchmark::DoNotOptimize(db.CountMeasurements(IdOf(7)));
}
BENCHMARK(BM_CountMeasurements)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
