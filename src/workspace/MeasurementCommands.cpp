// Recording, correcting and deleting the selected child's measurements, and keeping the child's
// measurement count in its person record.
#include <QFile>
#include <algorithm>
#include <set>

#include "records/FileOps.h"
#include "workspace/Workspace.h"

namespace tavlin {

namespace {

// Takes an appended record back: the file returns to its former size (or goes, when the append
// created it).
void UndoAppend(const QString& path, bool existed, qint64 size)
{
    if (existed)
        QFile::resize(path, size);
    else
        QFile::remove(path);
}

}  // namespace

void Workspace::AddMeasurement(MeasurementRecord record)
{
    RequireSelection();
    record.Id = database_.SelectedChild.Id;
    const QString path = database_.MeasurementFilePath();
    Guarded([&] {
        const bool existed = QFile::exists(path);
        const qint64 size = existed ? QFile(path).size() : 0;
        database_.WriteMeasurementRecord(record, -1);
        PersonRecord child = database_.SelectedChild;
        ++child.MeasurementCount;
        try {
            database_.WritePersonRecord(child, database_.SelectedChildPosition);
        } catch (...) {
            UndoAppend(path, existed, size);
            throw;
        }
        database_.SelectedChild = child;
        database_.LoadMeasurements(database_.SelectedChild);
    });
}

void Workspace::CorrectMeasurement(int index, MeasurementRecord record)
{
    RequireMeasurementIndex(index);
    record.Id = database_.SelectedChild.Id;
    MeasurementEntry& entry = database_.Measurements[size_t(index)];
    Guarded([&] {
        database_.WriteMeasurementRecord(record, entry.Position);
        entry.Record = record;
        // The date may have changed.
        database_.SortMeasurements();
    });
}

void Workspace::DeleteMeasurements(const std::vector<int>& indices)
{
    if (indices.empty()) return;
    std::set<int> positions;
    for (int index : indices) {
        RequireMeasurementIndex(index);
        positions.insert(database_.Measurements[size_t(index)].Position);
    }
    Guarded([&] {
        database_.RemoveMeasurements(std::vector<int>(positions.begin(), positions.end()));
        PersonRecord child = database_.SelectedChild;
        const int dropped = static_cast<int>(positions.size());
        child.MeasurementCount = static_cast<std::uint16_t>(std::max(0, child.MeasurementCount - dropped));
        // The count is a cache recounted on every read: a failure here leaves it stale, never
        // the measurements wrong.
        database_.WritePersonRecord(child, database_.SelectedChildPosition);
        database_.SelectedChild = child;
        database_.LoadMeasurements(database_.SelectedChild);
    });
}

}  // namespace tavlin
