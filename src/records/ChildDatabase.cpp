// The person file, the person index and the selected child.
#include "records/ChildDatabase.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cstring>
#include <set>

#include "base/Errors.h"
#include "base/TextConvert.h"
#include "records/FileOps.h"
#include "records/FileTransaction.h"
#include "records/History.h"

namespace tavlin {

using namespace fileops;

namespace {

constexpr qint64 kMaxPersons = 65536;  // Position is 16 bits wide

}  // namespace

ChildDatabase::ChildDatabase(QString folder) : folder_(std::move(folder)) {}

QString ChildDatabase::PersonFilePath() const
{
    return QDir(folder_).filePath(QLatin1String(kPersonFileName));
}

QString ChildDatabase::MeasurementFilePath() const
{
    return QDir(folder_).filePath(QLatin1String(kMeasurementFileName));
}

int ChildDatabase::LoadPersonList()
{
    const QString path = PersonFilePath();
    personList_.clear();
    personCount_ = 0;
    personList_.reserve(static_cast<size_t>(std::min(RecordCount(path, kPersonRecordSize), kMaxPersons)));
    ScanRecords(path, kPersonRecordSize, [this](const char* record, qint64 position) {
        if (position >= kMaxPersons) return false;
        // Straight from the bytes: loading the list must not decode every child's life events.
        TPersIdent ident = DecodePersIdent(record);
        ident.Position = static_cast<std::uint16_t>(position);
        personList_.push_back(std::move(ident));
        return true;
    });
    personCount_ = static_cast<int>(personList_.size());
    return personCount_;
}

PersonRecord ChildDatabase::ReadPersonRecord(int position) const
{
    const QString path = PersonFilePath();
    QFile file(path);
    Open(file, QIODevice::ReadOnly);
    if (position < 0 || position >= file.size() / kPersonRecordSize) FailMissingRecord(position, path);
    Seek(file, qint64(position) * kPersonRecordSize);
    char bytes[kPersonRecordSize];
    ReadExactly(file, bytes, kPersonRecordSize);
    file.close();
    PersonRecord record = DecodePersonRecord(bytes);
    record.MeasurementCount = static_cast<std::uint16_t>(std::min(CountMeasurements(record.Id), 65535));
    return record;
}

void ChildDatabase::SelectChildAt(int position)
{
    selectedChild_ = ReadPersonRecord(position);
    selectedChildPosition_ = position;
    LoadMeasurements(selectedChild_);
    childSelected_ = true;
}

void ChildDatabase::ClearSelection()
{
    childSelected_ = false;
    measurements_.clear();
}

void ChildDatabase::WriteSelectedChild(const PersonRecord& record)
{
    WritePersonRecord(record, selectedChildPosition_);
    selectedChild_ = record;
}

void ChildDatabase::WritePersonRecord(const PersonRecord& record, int position)
{
    const QString path = PersonFilePath();
    safefile::FileTransaction change(folder_);
    change.Write(path, PersonOffset(path, position), EncodePersonRecord(record));
    change.Commit();
    ReloadAfterChange();
}

void ChildDatabase::ReloadAfterChange()
{
    try {
        personCount_ = LoadPersonList();
    } catch (const FileError& e) {
        throw ChangeSavedError(QStringLiteral("Změna je uložena, ale soubor se nepodařilo znovu načíst: ") +
                               e.message());
    }
}

qint64 ChildDatabase::PersonOffset(const QString& path, int position) const
{
    const qint64 count = RecordCount(path, kPersonRecordSize);
    const qint64 target = position < 0 ? count : position;
    if (target > count) FailMissingRecord(position, path);
    if (target >= kMaxPersons)
        throw FileError(QStringLiteral("Do souboru „%1“ nelze přidat další dítě: obsahuje již největší možný "
                                       "počet %2 záznamů.")
                            .arg(ShownName(path))
                            .arg(kMaxPersons));
    return target * kPersonRecordSize;
}

int ChildDatabase::FindPerson(const QString& name, double birthDate) const
{
    const QLocale locale;
    const QString wanted = locale.toUpper(name);
    for (size_t i = 0; i < personList_.size(); ++i)
        if (personList_[i].BirthDate == birthDate && locale.toUpper(personList_[i].Name) == wanted)
            return static_cast<int>(i);
    return -1;
}

QString ChildDatabase::PersonIdText(const PersonRecord& record) const
{
    const QString space = QStringLiteral(" ");
    return MakePersIdent(record).Name + space + DateToText(record.BirthDate) + space +
           QString::number(personCount_) + space + DateToText(DayNumber(QDate::currentDate())) + space +
           QLocale().toString(QTime::currentTime(), QLocale::LongFormat);
}

bool ChildDatabase::RemoveRecords(
    const QString& path, qint64 recordSize, const std::vector<int>& positions,
    const std::function<void(const std::set<int>& dropped, safefile::FileTransaction& change)>& rewrite)
{
    const std::set<int> dropped(positions.begin(), positions.end());
    if (dropped.empty()) return false;
    safefile::RecoverBeforeChange(folder_);
    const qint64 count = RecordCount(path, recordSize);
    if (*dropped.begin() < 0 || *dropped.rbegin() >= count)
        FailMissingRecord(*dropped.begin() < 0 ? *dropped.begin() : *dropped.rbegin(), path);

    HistoryCopy history(folder_);
    safefile::FileTransaction change(folder_);
    rewrite(dropped, change);
    change.Commit();
    history.Keep();
    return true;
}

void ChildDatabase::RemovePersons(const std::vector<int>& positions)
{
    const QString personPath = PersonFilePath();
    const bool removed = RemoveRecords(
        personPath, kPersonRecordSize, positions,
        [&](const std::set<int>& dropped, safefile::FileTransaction& change) {
            std::set<PersonId> droppedIds;
            safefile::FileTransaction::NewVersion& persons = change.Replace(personPath, true);
            ScanRecords(personPath, kPersonRecordSize, [&](const char* record, qint64 position) {
                if (dropped.count(static_cast<int>(position))) {
                    droppedIds.insert(PersonIdOfPersonRecord(record));
                } else {
                    persons.Append(record, kPersonRecordSize);
                }
                return true;
            });
            safefile::FileTransaction::NewVersion& measurements = change.Replace(MeasurementFilePath(), true);
            ScanRecords(MeasurementFilePath(), kMeasurementRecordSize, [&](const char* record, qint64) {
                if (!droppedIds.count(PersonIdOfMeasurementRecord(record)))
                    measurements.Append(record, kMeasurementRecordSize);
                return true;
            });
        });
    if (removed) ReloadAfterChange();
}

}  // namespace tavlin
