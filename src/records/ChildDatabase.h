// The child database of one program folder: the person index, the selected child and its
// measurements, and every read and write of "peda.tvl" and "meda.tvl". Files are opened for one
// operation and closed at its end. Failures throw FileError; nothing reports success after one.
#pragma once

#include "records/Records.h"

#include <QString>

#include <functional>
#include <vector>

namespace tavlin {

struct TPersIdent {
    QString Name;  // DisplayName
    double BirthDate = 0;
    std::uint8_t Sex = 0;
    std::uint16_t Position = 0;
    PersonId Id{};
};

struct MeasurementEntry {
    std::int32_t Position = -1;  // record position in "meda.tvl" when loaded
    MeasurementRecord Record;
};

TPersIdent MakePersIdent(const PersonRecord& record);

class ChildDatabase {
public:
    explicit ChildDatabase(QString folder);

    const QString& Folder() const { return folder_; }
    QString PersonFilePath() const;
    QString MeasurementFilePath() const;

    // Called whenever BackupFile has made a backup (the main window enables
    // "Návrat k předchozím datovým souborům").
    std::function<void()> onBackupMade;

    // Creates an empty person file when there is none. Rebuilds PersonList, sets PersonCount.
    int LoadPersonList();
    PersonRecord ReadPersonRecord(int position) const;
    void SelectChildAt(int position);
    // position < 0 appends. Writes the whole record and flushes, then reloads the person list.
    void WritePersonRecord(const PersonRecord& record, int position);
    int FindPerson(const QString& name, double birthDate) const;
    // The text hashed into a new child's PersonId (name, birth date, person count, today, time).
    QString PersonIdText(const PersonRecord& record) const;

    // "peda.tvl" -> "peda.~tvl": deletes the old backup, renames the file, returns the backup path.
    QString BackupFile(const QString& path);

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
