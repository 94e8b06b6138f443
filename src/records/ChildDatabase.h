// The child database of one program folder: the person index, the selected child and its
// measurements, and every read and write of "peda.tvl" and "meda.tvl". Files are opened for one
// operation and closed at its end. Every change is one FileTransaction: it lands whole or not at
// all, and failures throw FileError; nothing reports success after one.
#pragma once

#include <QString>
#include <functional>
#include <set>
#include <vector>

#include "base/Errors.h"
#include "records/Records.h"

namespace tavlin {

namespace safefile {
class FileTransaction;
}

// A change that is in the files, after which reading them back failed: the in-memory lists may be
// stale, but the change must not be made again.
class ChangeSavedError : public FileError {
public:
    using FileError::FileError;
};

class ChildDatabase {
public:
    explicit ChildDatabase(QString folder);

    const QString& Folder() const { return folder_; }
    QString PersonFilePath() const;
    QString MeasurementFilePath() const;

    // The person index (one entry per record of the person file) and its size.
    const std::vector<TPersIdent>& PersonList() const { return personList_; }
    int PersonCount() const { return personCount_; }
    // The selected child, its position in the person file and its measurements sorted by date;
    // meaningful while ChildSelected().
    bool ChildSelected() const { return childSelected_; }
    const PersonRecord& SelectedChild() const { return selectedChild_; }
    int SelectedChildPosition() const { return selectedChildPosition_; }
    const std::vector<MeasurementEntry>& Measurements() const { return measurements_; }

    // Rebuilds PersonList and sets PersonCount. Reads only: a missing person file has no persons
    // (the first new child creates it).
    int LoadPersonList();
    PersonRecord ReadPersonRecord(int position) const;
    // Reads the child at `position` with its measurements and makes it the selected child. A
    // failure leaves ChildSelected() as it was.
    void SelectChildAt(int position);
    // No child selected, no measurements.
    void ClearSelection();
    // position < 0 appends. Writes the whole record and flushes, then reloads the person list.
    void WritePersonRecord(const PersonRecord& record, int position);
    int FindPerson(const QString& name, double birthDate) const;
    // The text hashed into a new child's PersonId (name, birth date, person count, today, time).
    QString PersonIdText(const PersonRecord& record) const;

    int CountMeasurements(const PersonId& id) const;
    // Fills Measurements for the record's child and refreshes its MeasurementCount.
    void LoadMeasurements(PersonRecord& record);
    // position < 0 appends; creates the file when there is none.
    void WriteMeasurementRecord(const MeasurementRecord& record, int position);
    // Appends the measurement of the child at `childPosition` and stores the child's new
    // MeasurementCount in its person record, both in one transaction; `child` gets the new count.
    void AddMeasurement(const MeasurementRecord& record, PersonRecord& child, int childPosition);

    // The same changes for the selected child, which follows them.
    // Writes the changed record at the selected child's position.
    void WriteSelectedChild(const PersonRecord& record);
    // AddMeasurement for the selected child (its Measurements are not read again).
    void AddMeasurementToSelectedChild(const MeasurementRecord& record);
    // LoadMeasurements for the selected child.
    void LoadSelectedMeasurements();
    // Overwrites entry `index` of Measurements() in its record and sorts the list again.
    void CorrectMeasurement(int index, const MeasurementRecord& record);

    // The removals first copy the current pair into the history ("zálohy"), then replace both
    // files in one transaction; the previous pair becomes the automatic backups.
    // Rewrites the person file without the given positions, and the measurement file without
    // the records of those persons.
    void RemovePersons(const std::vector<int>& positions);
    // Rewrites the measurement file without the records at the given positions, and stores the
    // new MeasurementCount of each child concerned.
    void RemoveMeasurements(const std::vector<int>& positions);

private:
    // The frame of both removals: settles a change left pending, checks the positions against the
    // file at `path` (records of `recordSize` bytes), copies the pair into the history, lets
    // `rewrite` replace the files in one transaction and commits it. Changes nothing and returns
    // false for no positions.
    bool RemoveRecords(
        const QString& path, qint64 recordSize, const std::vector<int>& positions,
        const std::function<void(const std::set<int>& dropped, safefile::FileTransaction& change)>& rewrite);
    // Byte offset of a person record to write (negative position: appended); checks the limits.
    qint64 PersonOffset(const QString& path, int position) const;
    // LoadPersonList after a change has landed; a failure throws ChangeSavedError.
    void ReloadAfterChange();
    qint64 MeasurementOffset(int position) const;
    // The child's measurements so far; throws when it cannot have another one.
    int CountForNewMeasurement(const PersonId& id) const;

    QString folder_;
    std::vector<TPersIdent> personList_;
    int personCount_ = 0;
    PersonRecord selectedChild_;
    int selectedChildPosition_ = -1;
    bool childSelected_ = false;
    std::vector<MeasurementEntry> measurements_;
};

// Sorts a child's measurements by date, as the lists and reports show them.
void SortMeasurements(std::vector<MeasurementEntry>& measurements);

}  // namespace tavlin
