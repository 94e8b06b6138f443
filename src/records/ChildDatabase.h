// The child database of one program folder: the person index, the selected child and its
// measurements, and every read and write of "peda.tvl" and "meda.tvl". Files are opened for one
// operation and closed at its end. Failures throw FileError; nothing reports success after one.
#pragma once

#include <QString>
#include <vector>

#include "records/Records.h"

namespace tavlin {

class ChildDatabase {
public:
    explicit ChildDatabase(QString folder);

    const QString& Folder() const { return folder_; }
    QString PersonFilePath() const;
    QString MeasurementFilePath() const;

    // Creates an empty person file when there is none. Rebuilds PersonList, sets PersonCount.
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

    // Rewrites the person file without the given positions, and the measurement file without
    // the records of those persons. The new file is written completely before it takes the
    // data file's name; the previous state stays in the backup.
    void RemovePersons(const std::vector<int>& positions);
    // Rewrites the measurement file without the records at the given positions.
    void RemoveMeasurements(const std::vector<int>& positions);

    std::vector<TPersIdent> PersonList;
    int PersonCount = 0;
    PersonRecord SelectedChild;
    int SelectedChildPosition = -1;
    bool ChildSelected = false;
    std::vector<MeasurementEntry> Measurements;

private:
    QString folder_;
};

}  // namespace tavlin
