// Choosing, creating, editing and deleting children.
#include "base/Errors.h"
#include "workspace/Workspace.h"

namespace tavlin {

namespace {

void RefuseUnless(const PersonVerdict& verdict)
{
    if (!verdict.Accepted()) throw RecordRefused(verdict.Message);
}

}  // namespace

void Workspace::SelectChild(int position)
{
    SettlePendingChange();  // nothing is read from half-changed files
    ClearSelection();
    try {
        database_.SelectChildAt(position);
    } catch (...) {
        // A half-read child is no selection.
        ClearSelection();
        throw;
    }
}

bool Workspace::CreateChild(PersonRecord record)
{
    record.MeasurementCount = 0;
    RefuseUnless(JudgePerson(record));
    if (database_.FindPerson(record.DisplayName(), record.BirthDate) >= 0) return false;
    Guarded([&] { database_.WritePersonRecord(record, -1); },
            [&] {
                ClearSelection();
                database_.SelectChildAt(database_.PersonList().back().Position);
            });
    return true;
}

void Workspace::EditChild(const PersonRecord& changed)
{
    RequireSelection();
    PersonRecord record = changed;
    record.Id = database_.SelectedChild().Id;
    record.MeasurementCount = database_.SelectedChild().MeasurementCount;
    RefuseUnless(JudgePerson(record));
    Guarded([&] { database_.WriteSelectedChild(record); });
}

void Workspace::DeleteChildren(const std::vector<int>& positions)
{
    // The positions of the children left have moved; the selection follows its PersonId.
    Guarded(
        [&] {
            if (!positions.empty()) database_.RemovePersons(positions);
        },
        [&] { Resync(); });
}

}  // namespace tavlin
