// The measurement file and the selected child's Measurements.
#include <QFile>
#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "base/Errors.h"
#include "records/ChildDatabase.h"
#include "records/FileOps.h"
#include "records/FileTransaction.h"

namespace tavlin {

using namespace fileops;

namespace {

constexpr int kMaxMeasurementsPerChild = 65535;  // MeasurementCount is 16 bits wide

bool HasId(const char* record, const PersonId& id)
{
    return std::memcmp(record, id.data(), id.size()) == 0;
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
    measurements_.clear();
    const QString path = MeasurementFilePath();
    if (!safefile::Exists(path)) return;
    if (record.MeasurementCount == 0) return;
    const int n = CountMeasurements(record.Id);
    record.MeasurementCount = static_cast<std::uint16_t>(std::min(n, kMaxMeasurementsPerChild));
    measurements_.reserve(static_cast<size_t>(n));
    // Stops reading once the counted records are all found.
    ScanRecords(path, kMeasurementRecordSize, [&](const char* bytes, qint64 position) {
        if (static_cast<int>(measurements_.size()) >= n) return false;
        if (HasId(bytes, record.Id))
            measurements_.push_back({static_cast<std::int32_t>(position), DecodeMeasurementRecord(bytes)});
        return static_cast<int>(measurements_.size()) < n;
    });
    SortMeasurements(measurements_);
}

void ChildDatabase::LoadSelectedMeasurements()
{
    LoadMeasurements(selectedChild_);
}

void SortMeasurements(std::vector<MeasurementEntry>& measurements)
{
    // Exchange sort as it always was: the order of equal dates that results is part of what
    // the lists and reports show.
    const size_t k = measurements.size();
    // In date order already (records are mostly appended that way): the exchange sort would
    // swap nothing, so skip its n² comparisons.
    if (std::is_sorted(measurements.begin(), measurements.end(),
                       [](const MeasurementEntry& a, const MeasurementEntry& b) {
                           return a.Record.Date < b.Record.Date;
                       }))
        return;
    for (size_t i = 0; i + 1 < k; ++i)
        for (size_t j = i + 1; j < k; ++j)
            if (measurements[i].Record.Date > measurements[j].Record.Date)
                std::swap(measurements[i], measurements[j]);
}

qint64 ChildDatabase::MeasurementOffset(int position) const
{
    const QString path = MeasurementFilePath();
    const qint64 count = RecordCount(path, kMeasurementRecordSize);
    // The first record creates the file; the position is then not used.
    if (count == 0 && !safefile::Exists(path)) return 0;
    const qint64 target = position < 0 ? count : position;
    if (target > count) FailMissingRecord(position, path);
    // Positions are 32-bit in memory; the file itself has no other limit.
    if (target >= std::numeric_limits<std::int32_t>::max())
        throw FileError(QStringLiteral("Soubor „%1“ nemůže obsahovat další měření.").arg(ShownName(path)));
    return target * kMeasurementRecordSize;
}

int ChildDatabase::CountForNewMeasurement(const PersonId& id) const
{
    const int count = CountMeasurements(id);
    if (count >= kMaxMeasurementsPerChild)
        throw FileError(QStringLiteral("Dítě již má největší možný počet %1 měření; další měření nelze "
                                       "uložit do souboru „%2“.")
                            .arg(kMaxMeasurementsPerChild)
                            .arg(ShownName(MeasurementFilePath())));
    return count;
}

void ChildDatabase::WriteMeasurementRecord(const MeasurementRecord& record, int position)
{
    safefile::FileTransaction change(folder_);
    if (position < 0) CountForNewMeasurement(record.Id);
    change.Write(MeasurementFilePath(), MeasurementOffset(position), EncodeMeasurementRecord(record));
    change.Commit();
}

void ChildDatabase::AddMeasurement(const MeasurementRecord& record, PersonRecord& child, int childPosition)
{
    safefile::FileTransaction change(folder_);
    PersonRecord counted = child;
    counted.MeasurementCount = static_cast<std::uint16_t>(CountForNewMeasurement(record.Id) + 1);
    const QString personPath = PersonFilePath();
    if (childPosition < 0 || childPosition >= RecordCount(personPath, kPersonRecordSize))
        FailMissingRecord(childPosition, personPath);
    change.Write(MeasurementFilePath(), MeasurementOffset(-1), EncodeMeasurementRecord(record));
    change.Write(personPath, PersonOffset(personPath, childPosition), EncodePersonRecord(counted));
    change.Commit();
    child = counted;
}

void ChildDatabase::AddMeasurementToSelectedChild(const MeasurementRecord& record)
{
    AddMeasurement(record, selectedChild_, selectedChildPosition_);
}

void ChildDatabase::CorrectMeasurement(int index, const MeasurementRecord& record)
{
    MeasurementEntry& entry = measurements_.at(size_t(index));
    WriteMeasurementRecord(record, entry.Position);
    entry.Record = record;
    // The date may have changed.
    SortMeasurements(measurements_);
}

void ChildDatabase::RemoveMeasurements(const std::vector<int>& positions)
{
    const QString path = MeasurementFilePath();
    RemoveRecords(path, kMeasurementRecordSize, positions,
                  [&](const std::set<int>& dropped, safefile::FileTransaction& change) {
                      // The children concerned get the number of records they keep.
                      std::map<PersonId, int> kept;
                      safefile::FileTransaction::NewVersion& measurements = change.Replace(path, true);
                      ScanRecords(path, kMeasurementRecordSize, [&](const char* record, qint64 position) {
                          const PersonId id = PersonIdOfMeasurementRecord(record);
                          if (dropped.count(static_cast<int>(position)))
                              kept.emplace(id, 0);
                          else
                              measurements.Append(record, kMeasurementRecordSize);
                          return true;
                      });
                      ScanRecords(path, kMeasurementRecordSize, [&](const char* record, qint64 position) {
                          const auto it = kept.find(PersonIdOfMeasurementRecord(record));
                          if (it != kept.end() && !dropped.count(static_cast<int>(position))) ++it->second;
                          return true;
                      });
                      const QString personPath = PersonFilePath();
                      safefile::FileTransaction::NewVersion& persons = change.Replace(personPath, true);
                      ScanRecords(personPath, kPersonRecordSize, [&](const char* record, qint64) {
                          const auto it = kept.find(PersonIdOfPersonRecord(record));
                          if (it == kept.end()) {
                              persons.Append(record, kPersonRecordSize);
                          } else {
                              // Only the count changes; every other byte stays as it was.
                              QByteArray changed(record, kPersonRecordSize);
                              PutStoredMeasurementCount(
                                  changed.data(),
                                  static_cast<std::uint16_t>(std::min(it->second, kMaxMeasurementsPerChild)));
                              persons.Append(changed);
                          }
                          return true;
                      });
                  });
}

}  // namespace tavlin
