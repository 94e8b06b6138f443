// Recording, correcting and deleting the selected child's measurements, and keeping the child's
// measurement count in its person record.
#include <algorithm>
#include <set>

#include "workspace/InputChecks.h"
#include "workspace/Workspace.h"

namespace tavlin {

void Workspace::AddMeasurement(MeasurementRecord record, const Questions& questions)
{
    RequireSelection();
    JudgeMeasurement(record, database_.SelectedChild(), database_.Measurements(), norms_, nullptr,
                     questions.correctAge, TodayDayNumber())
        .Enforce(questions.confirmed);
    record.Id = database_.SelectedChild().Id;
    // The record and the child's new count land together or not at all.
    Guarded([&] { database_.AddMeasurementToSelectedChild(record); },
            [&] { database_.LoadSelectedMeasurements(); });
}

void Workspace::CorrectMeasurement(int index, MeasurementRecord record, const Questions& questions)
{
    RequireMeasurementIndex(index);
    JudgeMeasurement(record, database_.SelectedChild(), database_.Measurements(), norms_,
                     &database_.Measurements()[size_t(index)].Record, questions.correctAge, TodayDayNumber())
        .Enforce(questions.confirmed);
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
