// Recording, correcting and deleting the selected child's measurements, and keeping the child's
// measurement count in its person record.
#include <algorithm>
#include <set>

#include "workspace/Workspace.h"

namespace tavlin {

void Workspace::AddMeasurement(MeasurementRecord record)
{
    RequireSelection();
    record.Id = database_.SelectedChild().Id;
    // The record and the child's new count land together or not at all.
    Guarded([&] { database_.AddMeasurementToSelectedChild(record); },
            [&] { database_.LoadSelectedMeasurements(); });
}

void Workspace::CorrectMeasurement(int index, MeasurementRecord record)
{
    RequireMeasurementIndex(index);
    record.Id = database_.SelectedChild().Id;
    Guarded([&] { database_.CorrectMeasurement(index, record); });
}

void Workspace::DeleteMeasurements(const std::vector<int>& indices)
{
    if (indices.empty()) return;
    std::set<int> positions;
    for (int index : indices) {
        RequireMeasurementIndex(index);
        positions.insert(database_.Measurements()[size_t(index)].Position);
    }
    // The removal stores the child's new count itself.
    Guarded([&] { database_.RemoveMeasurements(std::vector<int>(positions.begin(), positions.end())); },
            [&] { database_.SelectChildAt(database_.SelectedChildPosition()); });
}

}  // namespace tavlin
