// Checked file calls: every failure throws a FileError naming the file, and only ENOENT means that
// a file is absent. The data files change only through FileTransaction, which is built on these;
// the QFile helpers below read records.
#pragma once

#include <QByteArray>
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

namespace tavlin::safefile {

// A POSIX descriptor that is closed when it goes; Close() reports a failed close.
class Fd {
public:
    // `action` names the failure: "Otevření", "Vytvoření", ...
    Fd(const QString& path, int flags, const char* action);
    ~Fd();
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    void Close();
    void Sync();
    // All bytes, at `offset` (or at the current position when negative).
    void WriteAll(const char* bytes, qint64 size, qint64 offset = -1);
    // Up to `size` bytes; fewer only at the end of the file.
    qint64 ReadSome(char* into, qint64 size, qint64 offset = -1);
    void Truncate(qint64 size);
    qint64 Size();

private:
    QString path_;
    int fd_ = -1;
};

// Whether the path exists. Throws FileError for every failure other than "no such file".
bool Exists(const QString& path);
// Whether the path is a regular file (not a folder, not a link); false when absent.
bool IsPlainFile(const QString& path);
// Size of an existing file; throws FileError when it cannot be looked at.
qint64 FileSize(const QString& path);
// Fsyncs a folder, so the names created, renamed or deleted in it last.
void SyncFolder(const QString& folder);

// Rename replaces an existing target; removing something absent is no error.
void Rename(const QString& from, const QString& to);
void RemoveFile(const QString& path);
void MakeFolder(const QString& path);
void RemoveFolder(const QString& path);
// A new file `target` with the content of `source` (an absent source gives an empty file), fsynced.
void CopyWholeFile(const QString& source, const QString& target);
// Calls `take` with the file's content block by block; an absent file gives no blocks.
void ReadBlocks(const QString& path, const std::function<void(const char* bytes, qint64 size)>& take);

// The whole file, or nothing (throws FileError): written beside the target, checked, fsynced and
// renamed over it. For files outside the data pair, such as the settings file.
void WriteWholeFile(const QString& path, const QByteArray& bytes);

// Runs a clean-up step whose failure changes nothing that matters.
void BestEffort(const std::function<void()>& step);

QString FolderOf(const QString& path);

}  // namespace tavlin::safefile
