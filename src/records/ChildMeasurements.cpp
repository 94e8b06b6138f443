// The measurement file and the selected child's Measurements.
#include "records/ChildDatabase.h"

#include "norms/Errors.h"
#include "records/FileOps.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <utility>

namespace tavlin {

using namespace fileops;

namespace {

constexpr int kMaxMeasurementsPerChild = 65535;  // MeasurementCount is 16 bits wide

bool HasId(const char* record, const PersonId& id)
{
    return PersonIdOfMeasurementRecord(record) == id;
}

}  // namespace

int ChildDatabase::CountMeasurements(const PersonId& id) const
{
    int count = 0;
    ScanRecords(MeasurementFilePath(), kMeasurementRecordSize, [&](const char* record, qint64) {
        count += HasId(record, id);
        return true;
    });
    return count;
}

void ChildDatabase::LoadMeasurements(PersonRecord& record)
{
    Measurements.clear();
    const QString path = MeasurementFilePath();
    if (!QFile::exists(path))
        return;
    if (record.MeasurementCount == 0)
        return;
    const int n = CountMeasurements(record.Id);
    record.MeasurementCount = static_cast<std::uint16_t>(std::min(n, kMaxMeasurementsPerChild));
    Measurements.reserve(static_cast<size_t>(n));
    // Stops reading once the counted records are all found.
    ScanRecords(path, kMeasurementRecordSize, [&](const char* bytes, qint64 position) {
        if (static_cast<int>(Measurements.size()) >= n)
            return false;
        if (HasId(bytes, record.Id))
            Measurements.push_back({static_cast<std::int32_t>(position), DecodeMeasurementRecord(bytes)});
        return static_cast<int>(Measurements.size()) < n;
    });
    SortMeasurements();
}

void ChildDatabase::SortMeasurements()
{
    // Exchange sort as it always was: the order of equal dates that results is part of what
    // the lists and reports show.
    const size_t k = Measurements.size();
    // In date order already (records are mostly appended that way): the exchange sort would
    // swap nothing, so skip its n² comparisons.
    if (std::is_sorted(Measurements.begin(), Measurements.end(),
                       [](const MeasurementEntry& a, const MeasurementEntry& b) {
                           return a.Record.Date < b.Record.Date;
                       }))
        return;
    for (size_t i = 0; i + 1 < k; ++i)
        for (size_t j = i + 1; j < k; ++j)
            if (Measurements[i].Record.Date > Measurements[j].Record.Date)
                std::swap(Measurements[i], Measurements[j]);
}

void ChildDatabase::WriteMeasurementRecord(const MeasurementRecord& record, int position)
{
    const QString path = MeasurementFilePath();
    const QByteArray bytes = EncodeMeasurementRecord(record);
    if (!QFile::exists(path)) {
        QFile file(path);
        Open(file, QIODevice::WriteOnly | QIODevice::NewOnly);
        WriteAll(file, bytes.constData(), bytes.size());
        FlushAndClose(file);
        return;
    }
    if (position < 0 && CountMeasurements(record.Id) >= kMaxMeasurementsPerChild)
        throw FileError(QStringLiteral("Dítě již má největší možný počet %1 měření; další měření nelze "
                                       "uložit do souboru „%2“.")
                            .arg(kMaxMeasurementsPerChild)
                            .arg(ShownName(path)));
    // Positions are 32-bit in memory; the file itself has no other limit.
    WriteRecordAt(path, bytes, position, std::numeric_limits<std::int32_t>::max(),
                  QStringLiteral("Soubor „%1“ nemůže obsahovat další měření.").arg(ShownName(path)));
}

void ChildDatabase::RemoveMeasurements(const std::vector<int>& positions)
{
    const QString path = MeasurementFilePath();
    const std::set<int> dropped(positions.begin(), positions.end());
    if (dropped.empty())
        return;
    const qint64 count = RecordCount(path, kMeasurementRecordSize);
    if (*dropped.begin() < 0 || *dropped.rbegin() >= count)
        FailMissingRecord(*dropped.begin() < 0 ? *dropped.begin() : *dropped.rbegin(), path);
    TempFile kept(path);
    ScanRecords(path, kMeasurementRecordSize, [&](const char* record, qint64 position) {
        if (!dropped.count(static_cast<int>(position)))
            kept.Write(record, kMeasurementRecordSize);
        return true;
    });
    kept.Finish();
    ReplaceFiles({&kept});
}

}  // namespace tavlin
