// tavlin-db: looks into the child database of a program folder without changing it.
//   tavlin-db list DIR                   one line per person
//   tavlin-db measurements DIR POSITION  the child's measurements, sorted as the program shows them
//   tavlin-db check DIR                  inconsistencies between and inside the two files
// Output is UTF-8. Exit status: 0 fine, 1 inconsistencies found (check), 2 bad arguments or error.
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <map>
#include <vector>

#include "base/Errors.h"
#include "base/TextConvert.h"
#include "records/ChildDatabase.h"
#include "records/Consistency.h"
#include "records/FileOps.h"

using namespace tavlin;

namespace {

void Out(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
}
void Err(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

int Usage()
{
    Err(QStringLiteral("použití: tavlin-db list SLOŽKA | measurements SLOŽKA POZICE | check SLOŽKA"));
    return 2;
}

// The person file as it is, without creating it (a missing file has no persons).
std::vector<PersonRecord> ReadPersons(const ChildDatabase& db)
{
    std::vector<PersonRecord> persons;
    fileops::ScanRecords(db.PersonFilePath(), kPersonRecordSize, [&](const char* bytes, qint64) {
        persons.push_back(DecodePersonRecord(bytes));
        return true;
    });
    return persons;
}

std::map<PersonId, int> CountAllMeasurements(const ChildDatabase& db)
{
    std::map<PersonId, int> counts;
    fileops::ScanRecords(db.MeasurementFilePath(), kMeasurementRecordSize, [&](const char* bytes, qint64) {
        ++counts[DecodeMeasurementRecord(bytes).Id];
        return true;
    });
    return counts;
}

int List(const ChildDatabase& db)
{
    const std::map<PersonId, int> counts = CountAllMeasurements(db);
    const std::vector<PersonRecord> persons = ReadPersons(db);
    for (size_t i = 0; i < persons.size(); ++i) {
        const PersonRecord& p = persons[i];
        const auto found = counts.find(p.Id);
        Out(QStringLiteral("%1;%2;%3;%4;%5;%6;%7")
                .arg(i)
                .arg(p.DisplayName(), DateToText(p.BirthDate))
                .arg(p.Sex)
                .arg(p.MeasurementCount)
                .arg(found == counts.end() ? 0 : found->second)
                .arg(PersonIdToHex(p.Id)));
    }
    return 0;
}

int Measurements(ChildDatabase& db, const QString& positionText)
{
    bool ok = false;
    const int position = positionText.toInt(&ok);
    if (!ok || position < 0) {
        Err(QStringLiteral("neplatná pozice: %1").arg(positionText));
        return 2;
    }
    PersonRecord child = db.ReadPersonRecord(position);
    db.LoadMeasurements(child);
    for (const MeasurementEntry& e : db.Measurements()) {
        QString line = QStringLiteral("%1;%2").arg(e.Position).arg(DateToText(e.Record.Date));
        for (int kind = 0; kind < kMeasureKindCount; ++kind) {
            const float v = e.Record.Value(kind);
            line += QLatin1Char(';');
            if (v > 0) line += QString::asprintf("%g", static_cast<double>(v));  // always '.'
        }
        Out(line);
    }
    return 0;
}

int Check(const ChildDatabase& db)
{
    const QStringList found = CheckDataFiles(db.Folder());
    for (const QString& line : found) Out(line);
    return found.isEmpty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    if (args.size() < 2) return Usage();
    const QString& command = args[0];
    const bool withPosition = command == QLatin1String("measurements");
    if (args.size() != (withPosition ? 3 : 2) ||
        (!withPosition && command != QLatin1String("list") && command != QLatin1String("check")))
        return Usage();
    if (!QFileInfo(args[1]).isDir()) {
        Err(QStringLiteral("složka neexistuje: %1").arg(args[1]));
        return 2;
    }
    ChildDatabase db(args[1]);
    try {
        if (command == QLatin1String("list")) return List(db);
        if (withPosition) return Measurements(db, args[2]);
        return Check(db);
    } catch (const TavlinError& e) {
        Err(e.message());
        return 2;
    }
}
