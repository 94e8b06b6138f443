// File primitives shared by the database and the backup commands: checked open, read and write
// that throw FileError naming the file, and block-wise record scanning. Changes to the data files
// go through FileTransaction.
#pragma once

#include <QFile>
#include <QString>
#include <functional>
#include <vector>

namespace tavlin::fileops {

// Files are read and written in blocks of this size, not record by record.
inline constexpr qint64 kBlockBytes = 1 << 20;

// "peda.tvl" -> "peda.~tvl".
QString BackupPathOf(const QString& path);
// The name a new version of a file is written under before it takes the file's name.
QString TempPathOf(const QString& path);
QString ShownName(const QString& path);

[[noreturn]] void Fail(const QString& action, const QString& path, const QString& reason = {});
[[noreturn]] void FailMissingRecord(qint64 position, const QString& path);
[[noreturn]] void FailRename(const QString& from, const QString& to, const QString& reason = {});

void Open(QFile& file, QIODevice::OpenMode mode);
void Seek(QFile& file, qint64 offset);
void ReadExactly(QFile& file, char* into, qint64 size);

// Number of whole records in the file (a trailing partial record is ignored); 0 when missing.
// Only a missing file counts as empty: a file that cannot be looked at throws.
qint64 RecordCount(const QString& path, int recordSize);

// Calls visit(recordBytes, position) for the whole records of the file in order, reading large
// blocks; stops early when visit returns false. A missing file has no records.
void ScanRecords(const QString& path, int recordSize,
                 const std::function<bool(const char* record, qint64 position)>& visit);

}  // namespace tavlin::fileops
