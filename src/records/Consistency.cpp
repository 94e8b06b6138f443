// Consistency rules of the data file pair.
#include "records/Consistency.h"

#include <QDir>
#include <QLocale>
#include <map>
#include <vector>

#include "base/TextConvert.h"
#include "records/FileOps.h"
#include "records/FileTransaction.h"
#include "records/Records.h"

namespace tavlin {

QStringList CheckDataFiles(const QString& folder)
{
    QStringList found;
    const QDir dir(folder);
    const QString personPath = dir.filePath(QLatin1String(kPersonFileName));
    const QString measurementPath = dir.filePath(QLatin1String(kMeasurementFileName));
    const struct {
        QString path;
        int size;
    } files[] = {{personPath, kPersonRecordSize}, {measurementPath, kMeasurementRecordSize}};
    for (const auto& f : files) {
        const qint64 rest = safefile::Exists(f.path) ? safefile::FileSize(f.path) % f.size : 0;
        if (rest != 0)
            found << QStringLiteral("%1: neúplný záznam na konci (%2 bajtů)")
                         .arg(QFileInfo(f.path).fileName())
                         .arg(rest);
    }

    std::vector<PersonRecord> persons;
    fileops::ScanRecords(personPath, kPersonRecordSize, [&](const char* bytes, qint64) {
        persons.push_back(DecodePersonRecord(bytes));
        return true;
    });
    if (persons.size() > 65536)
        found << QStringLiteral("peda.tvl: %1 záznamů, více než 65536").arg(persons.size());
    std::map<PersonId, int> counts;
    fileops::ScanRecords(measurementPath, kMeasurementRecordSize, [&](const char* bytes, qint64) {
        ++counts[DecodeMeasurementRecord(bytes).Id];
        return true;
    });
    std::map<PersonId, int> personOf;
    std::map<std::pair<QString, double>, size_t> firstWithKey;
    const QLocale locale;
    for (size_t i = 0; i < persons.size(); ++i) {
        const PersonRecord& p = persons[i];
        personOf.emplace(p.Id, static_cast<int>(i));
        const auto c = counts.find(p.Id);
        const int actual = c == counts.end() ? 0 : c->second;
        if (actual != p.MeasurementCount)
            found << QStringLiteral("osoba %1 (%2): uložený počet měření %3, v meda.tvl %4")
                         .arg(i)
                         .arg(p.DisplayName())
                         .arg(p.MeasurementCount)
                         .arg(actual);
        const auto [it, fresh] =
            firstWithKey.emplace(std::pair{locale.toUpper(p.DisplayName()), p.BirthDate}, i);
        if (!fresh)
            found << QStringLiteral("osoby %1 a %2: stejné jméno a datum narození (%3, %4)")
                         .arg(it->second)
                         .arg(i)
                         .arg(p.DisplayName(), DateToText(p.BirthDate));
    }
    fileops::ScanRecords(measurementPath, kMeasurementRecordSize, [&](const char* bytes, qint64 position) {
        const PersonId id = DecodeMeasurementRecord(bytes).Id;
        if (!personOf.count(id))
            found << QStringLiteral("měření %1: PersonId %2 nepatří žádné osobě")
                         .arg(position)
                         .arg(PersonIdToHex(id));
        return true;
    });
    return found;
}

}  // namespace tavlin
