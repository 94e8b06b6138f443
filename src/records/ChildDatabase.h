// The child database of one program folder: the person index, the selected child and its
// measurements, and every read and write of "peda.tvl" and "meda.tvl". Files are opened for one
// operation and closed at its end. Every change is one FileTransaction: it lands whole or not at
// all, and failures throw FileError; nothing reports success after one.
#pragma once

#include <QString>
#include <vector>

#include "norms/Errors.h"
#include "records/Records.h"

namespace tavlin {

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

    // Rebuilds PersonList and sets PersonCount. Reads only: a missing person file has no persons
    // (the first new child creates it).
    int LoadPersonList();
    PersonRecord ReadPersonRecord(int position) const;
    void SelectChildAt(int position);
    // position < 0 appends. Writes the whole record and flushes, then reloads the person list.
    void WritePersonRecord(const PersonRecord& record, int position);
    int FindPerson(const QString& name, double birthDate) const;
    // The text hashed into a new child's PersonId (name, birth date, person count, today, time).
    QString PersonIdText(const PersonRecord& record) const;

    int CountMeasurements(const PersonId& id) const;
    // Fills Measurements for the record's child and refreshes its MeasurementCount.
    void LoadMeasurements(PersonRecord& record);
    void SortMeasurements();
    // position < 0 appends; creates the file when there is none.
    void WriteMeasurementRecord(const MeasurementRecord& record, int position);
    // Appends the measurement of the child at `childPosition` and stores the child's new
    // MeasurementCount in its person record, both in one transaction; `child` gets the new count.
    void AddMeasurement(const MeasurementRecord& record, PersonRecord& child, int childPosition);

    // The removals first copy the current pair into the history ("zálohy"), then replace both
    // files in one transaction; the previous pair becomes the automatic backups.
    // Rewrites the person file without the given positions, and the measurement file without
    // the records of those persons.
    void RemovePersons(const std::vector<int>& positions);
    // Rewrites the measurement file without the records at the given positions, and stores the
    // new MeasurementCount of each child concerned.
    void RemoveMeasurements(const std::vector<int>& positions);

    std::vector<TPersIdent> PersonList;
    int PersonCount = 0;
    PersonRecord SelectedChild;
    int SelectedChildPosition = -1;
    bool ChildSelected = false;
    std::vector<MeasurementEntry> Measurements;

private:
    // Byte offset of a person record to write (negative position: appended); checks the limits.
    qint64 PersonOffset(const QString& path, int position) const;
    // LoadPersonList after a change has landed; a failure throws ChangeSavedError.
    void ReloadAfterChange();
    qint64 MeasurementOffset(int position) const;
    // The child's measurements so far; throws when it cannot have another one.
    int CountForNewMeasurement(const PersonId& id) const;

    QString folder_;
};

}  // namespace tavlin
