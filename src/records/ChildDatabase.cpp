// The person file, the person index and the selected child.
#include "records/ChildDatabase.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cstring>
#include <set>

#include "norms/Errors.h"
#include "norms/TextConvert.h"
#include "records/FileOps.h"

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
    PersonList.clear();
    PersonCount = 0;
    if (!QFile::exists(path)) {
        QFile file(path);
        Open(file, QIODevice::WriteOnly);
        FlushAndClose(file);
        return 0;
    }
    PersonList.reserve(static_cast<size_t>(std::min(RecordCount(path, kPersonRecordSize), kMaxPersons)));
    ScanRecords(path, kPersonRecordSize, [this](const char* record, qint64 position) {
        if (position >= kMaxPersons)
            return false;
        // Straight from the bytes: loading the list must not decode every child's life events.
        TPersIdent ident = DecodePersIdent(record);
        ident.Position = static_cast<std::uint16_t>(position);
        PersonList.push_back(std::move(ident));
        return true;
    });
    PersonCount = static_cast<int>(PersonList.size());
    return PersonCount;
}

PersonRecord ChildDatabase::ReadPersonRecord(int position) const
{
    const QString path = PersonFilePath();
    QFile file(path);
    Open(file, QIODevice::ReadOnly);
    if (position < 0 || position >= file.size() / kPersonRecordSize)
        FailMissingRecord(position, path);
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
    SelectedChild = ReadPersonRecord(position);
    SelectedChildPosition = position;
}

void ChildDatabase::WritePersonRecord(const PersonRecord& record, int position)
{
    const QString path = PersonFilePath();
    WriteRecordAt(path, EncodePersonRecord(record), position, kMaxPersons,
                  QStringLiteral("Do souboru „%1“ nelze přidat další dítě: obsahuje již největší možný "
                                 "počet %2 záznamů.")
                      .arg(ShownName(path))
                      .arg(kMaxPersons));
    PersonCount = LoadPersonList();
}

int ChildDatabase::FindPerson(const QString& name, double birthDate) const
{
    const QLocale locale;
    const QString wanted = locale.toUpper(name);
    for (size_t i = 0; i < PersonList.size(); ++i)
        if (PersonList[i].BirthDate == birthDate && locale.toUpper(PersonList[i].Name) == wanted)
            return static_cast<int>(i);
    return -1;
}

QString ChildDatabase::PersonIdText(const PersonRecord& record) const
{
    const QString space = QStringLiteral(" ");
    return MakePersIdent(record).Name + space + DateToText(record.BirthDate) + space +
           QString::number(PersonCount) + space + DateToText(DayNumber(QDate::currentDate())) + space +
           QLocale().toString(QTime::currentTime(), QLocale::LongFormat);
}

void ChildDatabase::RemovePersons(const std::vector<int>& positions)
{
    const QString personPath = PersonFilePath();
    const qint64 count = RecordCount(personPath, kPersonRecordSize);
    const std::set<int> dropped(positions.begin(), positions.end());
    if (dropped.empty())
        return;
    if (*dropped.begin() < 0 || *dropped.rbegin() >= count)
        FailMissingRecord(*dropped.begin() < 0 ? *dropped.begin() : *dropped.rbegin(), personPath);

    // Both new files are written completely before either takes its data file's name.
    std::set<PersonId> droppedIds;
    TempFile persons(personPath);
    ScanRecords(personPath, kPersonRecordSize, [&](const char* record, qint64 position) {
        if (dropped.count(static_cast<int>(position))) {
            droppedIds.insert(PersonIdOfPersonRecord(record));
        } else {
            persons.Write(record, kPersonRecordSize);
        }
        return true;
    });
    persons.Finish();
    std::vector<TempFile*> replaced{&persons};

    const QString measurementPath = MeasurementFilePath();
    std::unique_ptr<TempFile> measurements;
    if (QFile::exists(measurementPath)) {
        measurements = std::make_unique<TempFile>(measurementPath);
        ScanRecords(measurementPath, kMeasurementRecordSize, [&](const char* record, qint64) {
            if (!droppedIds.count(PersonIdOfMeasurementRecord(record)))
                measurements->Write(record, kMeasurementRecordSize);
            return true;
        });
        measurements->Finish();
        replaced.push_back(measurements.get());
    }
    ReplaceFiles(replaced);
    PersonCount = LoadPersonList();
}

}  // namespace tavlin
