// Recording, correcting and deleting the selected child's measurements, and keeping the child's
// measurement count in its person record.
#include <algorithm>
#include <set>

#include "workspace/Workspace.h"

namespace tavlin {

void Workspace::AddMeasurement(MeasurementRecord record)
{
    RequireSelection();
    record.Id = database_.SelectedChild.Id;
    // The record and the child's new count land together or not at all.
    Guarded(
        [&] {
            PersonRecord child = database_.SelectedChild;
            database_.AddMeasurement(record, child, database_.SelectedChildPosition);
            database_.SelectedChild = child;
        },
        [&] { database_.LoadMeasurements(database_.SelectedChild); });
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
    // The removal stores the child's new count itself.
    Guarded([&] { database_.RemoveMeasurements(std::vector<int>(positions.begin(), positions.end())); },
            [&] {
                database_.SelectChildAt(database_.SelectedChildPosition);
                database_.LoadMeasurements(database_.SelectedChild);
            });
}

}  // namespace tavlin
