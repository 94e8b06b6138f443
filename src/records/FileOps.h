// File primitives shared by the database and the backup commands: checked open, read, write
// and rename that throw FileError naming the file, block-wise record scanning, and the
// replacement of data files by completely written new ones with one backup generation.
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
void WriteAll(QFile& file, const char* bytes, qint64 size);
// Flushes and closes; throws when anything went wrong on the way.
void FlushAndClose(QFile& file);
void Rename(const QString& from, const QString& to);

// Writes one whole record at `position` (negative: appended) of an existing file of fixed-size
// records, and flushes it. A trailing partial record is not counted, so an append overwrites it;
// a position past the end, or an append beyond `maxRecords`, throws (`tooMany` is the message).
void WriteRecordAt(const QString& path, const QByteArray& record, qint64 position, qint64 maxRecords,
                   const QString& tooMany);

// Number of whole records in the file (a trailing partial record is ignored); 0 when missing.
qint64 RecordCount(const QString& path, int recordSize);

// Calls visit(recordBytes, position) for the whole records of the file in order, reading large
// blocks; stops early when visit returns false. A missing file has no records.
void ScanRecords(const QString& path, int recordSize,
                 const std::function<bool(const char* record, qint64 position)>& visit);

// A new version of a data file, written under TempPathOf(dataPath). Removed again unless
// handed to ReplaceFiles.
class TempFile {
public:
    explicit TempFile(const QString& dataPath);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void Write(const char* bytes, qint64 size);
    // Flushed, closed and checked; the file stays until ReplaceFiles takes it.
    void Finish();
    const QString& DataPath() const { return dataPath_; }
    QString Path() const { return file_.fileName(); }
    void Release() { released_ = true; }

private:
    QString dataPath_;
    QFile file_;
    QByteArray pending_;  // written in large blocks, not record by record
    bool released_ = false;
};

// For each finished temp file in order: delete the old backup, rename the data file to its
// backup, rename the temp file to the data file. When a step fails, the files already replaced
// are put back (the data file from its backup), the temp files are removed and FileError is
// thrown. A data file that does not exist yet leaves its old backup alone.
void ReplaceFiles(const std::vector<TempFile*>& files);

}  // namespace tavlin::fileops
