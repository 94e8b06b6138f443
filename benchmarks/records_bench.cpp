// Speed of the child database on the largest files it must handle: 65,536 persons and
// 1,000,000 measurements (68 MB). Reports the peak resident memory of each operation as well.
// The replacing commands are timed on a small pair in a temporary folder: TMPDIR chooses the file
// system (e.g. TMPDIR=/dev/shm for tmpfs), where the syncs of files and folders cost what they do.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "records/ChildDatabase.h"
#include "records/DataFiles.h"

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

// 100 children with 10 measurements each, and their backups: the pair a small practice keeps.
void WriteSmallPair(const QString& folder)
{
    const QDir dir(folder);
    for (const bool backup : {false, true}) {
        QByteArray people, measurements;
        for (int k = 0; k < 100; ++k) {
            PersonRecord p;
            p.Surname = QStringLiteral("Dítě %1").arg(k + (backup ? 1000 : 0));
            p.Id = IdOf(k + (backup ? 1000 : 0));
            p.MeasurementCount = 10;
            people += EncodePersonRecord(p);
            for (int n = 0; n < 10; ++n) {
                MeasurementRecord m;
                m.Id = p.Id;
                m.Date = 40000 + n;
                measurements += EncodeMeasurementRecord(m);
            }
        }
        const QString suffix = backup ? QStringLiteral(".~tvl") : QStringLiteral(".tvl");
        QFile person(dir.filePath(QStringLiteral("peda") + suffix));
        QFile measurement(dir.filePath(QStringLiteral("meda") + suffix));
        if (!person.open(QIODevice::WriteOnly) || person.write(people) != people.size() ||
            !measurement.open(QIODevice::WriteOnly) || measurement.write(measurements) != measurements.size())
            std::abort();
    }
}

// Both data files and their backups change places: a history copy, two replacements with backups
// and their journal (the history fills up to its 30 copies and is pruned from then on).
void BM_ReturnToPreviousData(benchmark::State& state)
{
    QTemporaryDir dir;
    WriteSmallPair(dir.path());
    for (auto _ : state) ReturnToPreviousData(dir.path());
}
BENCHMARK(BM_ReturnToPreviousData)->Unit(benchmark::kMillisecond);

// The pair copied into a backup folder: two replacements without backups.
void BM_BackupDataFiles(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program")),
                  store = dir.filePath(QStringLiteral("store"));
    if (!QDir().mkpath(program) || !QDir().mkpath(store)) std::abort();
    WriteSmallPair(program);
    for (auto _ : state) BackupDataFiles(program, store);
}
BENCHMARK(BM_BackupDataFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
