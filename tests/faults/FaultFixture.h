// The small database the fault-injection suite starts every run from, and the records its
// operations write. Shared by the driver and the suite, so both agree on every byte.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <initializer_list>

#include "records/History.h"
#include "records/Records.h"

namespace tavlin::faults {

inline PersonRecord Child(const QString& surname, int measurements, double birthDate = 40000)
{
    PersonRecord p;
    p.Surname = surname;
    p.FirstName = QStringLiteral("Jan");
    p.BirthDate = birthDate;
    p.MeasurementCount = static_cast<std::uint16_t>(measurements);
    p.Id = MakePersonId(surname);
    return p;
}

inline MeasurementRecord Measurement(const QString& surname, double date, float height)
{
    MeasurementRecord m;
    m.Id = MakePersonId(surname);
    m.Date = date;
    m.SetValue(MeasureHeight, height);
    m.SetValue(MeasureWeight, height / 8);
    return m;
}

// The records the operations add.
inline PersonRecord NewChild(int n = 0)
{
    return Child(QStringLiteral("Nový%1").arg(n), 0, 41000);
}
inline MeasurementRecord NewMeasurement(const PersonId& id)
{
    MeasurementRecord m = Measurement(QString(), 40400, 90);
    m.Id = id;
    return m;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray Persons(std::initializer_list<PersonRecord> records)
{
    QByteArray bytes;
    for (const PersonRecord& r : records) bytes += EncodePersonRecord(r);
    return bytes;
}

inline QByteArray Measurements(std::initializer_list<MeasurementRecord> records)
{
    QByteArray bytes;
    for (const MeasurementRecord& r : records) bytes += EncodeMeasurementRecord(r);
    return bytes;
}

// root/prog: three children with their measurements, an older backup pair and settings;
// root/store: an older copy of the pair (the backup target); root/src: another pair to restore.
inline bool WriteSeed(const QString& root)
{
    const QDir dir(root);
    if (!dir.mkpath(QStringLiteral("prog")) || !dir.mkpath(QStringLiteral("store")) ||
        !dir.mkpath(QStringLiteral("src")))
        return false;
    const QString a = QStringLiteral("Adam"), b = QStringLiteral("Bárta"), c = QStringLiteral("Cíl");
    return WriteBytes(dir.filePath("prog/peda.tvl"), Persons({Child(a, 2), Child(b, 1), Child(c, 0)})) &&
           WriteBytes(dir.filePath("prog/meda.tvl"),
                      Measurements({Measurement(a, 40100, 60), Measurement(b, 40200, 70),
                                    Measurement(a, 40300, 75)})) &&
           WriteBytes(dir.filePath("prog/peda.~tvl"), Persons({Child(a, 1), Child(b, 1)})) &&
           WriteBytes(dir.filePath("prog/meda.~tvl"),
                      Measurements({Measurement(a, 40100, 60), Measurement(b, 40200, 70)})) &&
           WriteBytes(dir.filePath("prog/tavlin.ini"), "[Basic]\r\nLines=1\r\n") &&
           WriteBytes(dir.filePath("store/peda.tvl"), Persons({Child(a, 1)})) &&
           WriteBytes(dir.filePath("store/meda.tvl"), Measurements({Measurement(a, 40100, 60)})) &&
           WriteBytes(dir.filePath("src/peda.tvl"), Persons({Child(QStringLiteral("Xaver"), 1)})) &&
           WriteBytes(dir.filePath("src/meda.tvl"),
                      Measurements({Measurement(QStringLiteral("Xaver"), 40500, 95)}));
}

// `count` dated copies of the program folder's older pair (its automatic backups) in its history.
inline bool FillHistory(const QString& programFolder, int count)
{
    const QDir prog(programFolder);
    for (int i = 0; i < count; ++i) {
        const QString entry = HistoryFolder(prog.path()) +
                              QStringLiteral("/2000-01-01 00.00.%1.000").arg(i, 2, 10, QLatin1Char('0'));
        if (!QDir().mkpath(entry) || !QFile::copy(prog.filePath("peda.~tvl"), entry + "/peda.tvl") ||
            !QFile::copy(prog.filePath("meda.~tvl"), entry + "/meda.tvl"))
            return false;
    }
    return true;
}

}  // namespace tavlin::faults
