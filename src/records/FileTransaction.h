// The one way the program changes its data files: small journalled transactions that leave every
// file either wholly as it was or wholly as intended, whatever fails or however the process ends.
//
// A transaction is one of two kinds.
//
// Replacement ("redo"): each target gets a complete new version.
//   1. Every new version is written beside its target ("<target>.new"), checked and fsynced.
//   2. The journal ("tavlin.jnl" in the program folder) names every target with the size and
//      SHA-1 of its old and new contents; it is fsynced, and so are the folders involved.
//      From here on the transaction is decided: it will be completed.
//   3. For a target with a backup ("peda.tvl" -> "peda.~tvl"): the old backup steps aside
//      ("peda.~tvl.old"), the target becomes the backup, the new version becomes the target.
//      Without a backup (copies in a backup folder) the old target steps aside instead.
//   4. The folders are fsynced, the journal is emptied and fsynced (the end of the transaction),
//      then the journal and the files stepped aside are deleted.
//   So the backups of all targets of one transaction always come from one earlier state.
//
// In place ("undo"): whole records are written into existing files (or a new file).
//   1. The journal holds the old bytes under each write and each file's old size; it and the
//      program folder are fsynced.
//   2. The records are written and each file is fsynced.
//   3. The journal is emptied and fsynced (the end of the transaction), then deleted.
//
// Failures. A failure before the end puts every file back as it was and throws FileError naming
// the file, so an error is reported exactly when the change did not happen. A failure after the
// end (deleting the journal or the stepped-aside files) is not an error: the change is complete.
//
// Recovery (Recover, called at start and by every new transaction): a journal left behind by an
// ended process is finished. An undo journal is rolled back. A redo journal is rolled forward
// when every target's new version is still whole (as a ".new" file or already in place, with
// its old content as the backup), and back otherwise. An empty or torn journal was never acted
// upon: the new versions it may have left are deleted. Every step can be repeated, so a process
// ended during recovery is recovered by the next start.
//
// Only ENOENT means that a file is absent; any other failure to look at a file is an error.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace tavlin::safefile {

// The journal's name in the program folder.
QString JournalPath(const QString& programFolder);

// Whether the path exists. Throws FileError for every failure other than "no such file".
bool Exists(const QString& path);
// Size of an existing file; throws FileError when it cannot be looked at.
qint64 FileSize(const QString& path);
// Fsyncs a folder, so the names created, renamed or deleted in it last.
void SyncFolder(const QString& folder);

// Checked building blocks for files outside a transaction. Rename replaces an existing target;
// removing something absent is no error.
void Rename(const QString& from, const QString& to);
void RemoveFile(const QString& path);
void MakeFolder(const QString& path);
void RemoveFolder(const QString& path);
// A new file `target` with the content of `source` (an absent source gives an empty file), fsynced.
void CopyWholeFile(const QString& source, const QString& target);

// The whole file, or nothing (throws FileError): written beside the target, checked, fsynced and
// renamed over it. For files outside the data pair, such as the settings file.
void WriteWholeFile(const QString& path, const QByteArray& bytes);

// Rolls a journal left in the program folder forward or back (see above). Returns true when
// there was one. Throws FileError when the files cannot be brought to either state.
bool Recover(const QString& programFolder);

// One transaction. Collect the changes, then Commit. Destroying an uncommitted transaction
// deletes the new versions written so far and changes nothing else.
class FileTransaction {
public:
    // Finishes any journal left behind first.
    explicit FileTransaction(QString programFolder);
    ~FileTransaction();
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;

    // In place: `bytes` at `offset` of `path` (created when it does not exist).
    void Write(const QString& path, qint64 offset, const QByteArray& bytes);

    // Replacement: a new version of `target`, written through the returned writer. With
    // `keepBackup` the current target becomes its ".~" backup. A target that does not exist
    // leaves no backup: its old backup is dropped and none takes its place. With `keepBackup`, an
    // empty new version of a target that does not exist, with no backup to drop, changes nothing.
    class NewVersion {
    public:
        void Append(const char* bytes, qint64 size);
        void Append(const QByteArray& bytes) { Append(bytes.constData(), bytes.size()); }

    private:
        friend class FileTransaction;
        struct State;
        explicit NewVersion(std::unique_ptr<State> state);
        std::unique_ptr<State> state_;

    public:
        ~NewVersion();
    };
    NewVersion& Replace(const QString& target, bool keepBackup);
    // The new version of `target` is a copy of `source` (which may be absent: then it is empty).
    void ReplaceWithCopy(const QString& target, const QString& source, bool keepBackup);

    // Carries the change out; throws FileError after putting everything back.
    void Commit();

private:
    struct Patch {
        QString path;
        qint64 offset;
        QByteArray bytes;
    };
    QString folder_;
    std::vector<Patch> patches_;
    std::vector<std::unique_ptr<NewVersion>> versions_;
    bool committed_ = false;
};

}  // namespace tavlin::safefile
