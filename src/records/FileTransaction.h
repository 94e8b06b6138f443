// The one way the program changes its data files: small journalled transactions that leave every
// file either wholly as it was or wholly as intended, whatever fails or however the process ends.
// All files of one transaction lie in one folder, and so does its journal ("tavlin.jnl", format
// and invariants in Journal.h): the program folder's own changes, or a backup folder's copies.
//
// A transaction is one of two kinds.
//
// Replacement ("redo"): each target gets a complete new version.
//   1. Every new version is written beside its target ("<target>.new"), checked and fsynced.
//   2. The journal names every target with the size and SHA-1 of its old and new contents (and of
//      its old backup); it is written as "tavlin.jnl.new", fsynced and renamed into place, and the
//      folder is fsynced. From here on the transaction is decided: it will be completed.
//   3. For a target with a backup ("peda.tvl" -> "peda.~tvl"): the old backup steps aside
//      ("peda.~tvl.old"), the target becomes the backup, the new version becomes the target.
//      Without a backup (copies in a backup folder) the old target steps aside instead.
//   4. The folder is fsynced, the journal is emptied and fsynced (the end of the transaction),
//      then the journal and the files stepped aside are deleted.
//   So the backups of all targets of one transaction always come from one earlier state.
//
// In place ("undo"): whole records are written into existing files (or a new file).
//   1. The journal holds each file's digest before and after, and the old and new bytes of every
//      write; it is put in place as above.
//   2. The records are written and each file is fsynced.
//   3. The journal is emptied and fsynced (the end of the transaction), then deleted.
//
// Failures. A failure before the end puts every file back as it was and throws FileError naming
// the file, so an error is reported exactly when the change did not happen. When putting back
// fails too, the journal stays (it is emptied only once the files hold one whole state) and
// ChangePendingError says that the change was not completed and will be finished or undone by
// the next recovery. A failure after the end (syncing the emptied journal, deleting it or the
// stepped-aside files) is not an error: the change is complete.
//
// Recovery (Recover, at start, before every transaction and before reading for a command): a
// journal left behind is finished only when it is this folder's own (see Journal.h): an undo
// journal is rolled back; a redo journal is rolled forward when every target's new version is
// whole, and back otherwise. Every step can be repeated, so a process ended during recovery is
// recovered by the next start. A foreign, stale or damaged journal changes nothing: it is renamed
// aside ("tavlin.jnl.odlozeno-<time>") and the result says so. Without a journal, the leftovers of
// ended transactions ("*.new", "*.old" of the names a journal may hold) are deleted only when the
// folder holds a whole state (HoldsWholeState); otherwise they may be the only copy of a file, and
// stay, and the result names them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "base/Errors.h"
#include "records/FileOps.h"

namespace tavlin::safefile {

// A change that failed and could not be put back either: its journal stays, and the next
// recovery finishes or undoes it.
class ChangePendingError : public FileError {
public:
    using FileError::FileError;
};

// The journal's path in a folder.
QString JournalPath(const QString& folder);

// Whether the folder holds a journal that is not empty (a change is pending).
bool JournalPending(const QString& folder);

// Whether a journal was set aside in the folder ("tavlin.jnl.odlozeno-…").
bool JournalSetAside(const QString& folder);

// Whether the folder holds one whole state that copies of its files may duplicate: no journal
// pending or set aside, and data files that pass the consistency check. Throws FileError.
bool HoldsWholeState(const QString& folder);

struct Recovery {
    enum class Outcome {
        Nothing,   // no pending journal
        Finished,  // this folder's journal was rolled forward or back
        SetAside,  // a journal that is not this folder's was renamed aside; nothing else changed
    };
    Outcome outcome = Outcome::Nothing;
    bool forward = false;  // Finished: the change was completed rather than undone
    QString message;       // SetAside: what was found and where it went (Czech, names both)
    QStringList kept;      // leftovers that stay, as the folder does not hold a whole state
};

// Recovers the pending journal of `folder` (the program folder or a backup folder), as described
// above. Throws FileError when the folder cannot be looked at, or when its own journal cannot be
// finished (the journal then stays for the next attempt).
Recovery Recover(const QString& folder);

// Recover before a change: a journal set aside is reported as a FileError (the change is not
// made), so the user hears of it.
void RecoverBeforeChange(const QString& folder);

// One transaction. Collect the changes, then Commit. Destroying an uncommitted transaction
// deletes the new versions written so far and changes nothing else.
class FileTransaction {
public:
    // Recovers the folder first (RecoverBeforeChange).
    explicit FileTransaction(QString folder);
    ~FileTransaction();
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;

    // In place: `bytes` at `offset` of `path` (created when it does not exist). Writes into one
    // file must not overlap.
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
    // Every path names a file of the transaction's folder by one of the names a journal may hold.
    NewVersion& Replace(const QString& target, bool keepBackup);
    // The new version of `target` is a copy of `source` (which may be absent: then it is empty).
    void ReplaceWithCopy(const QString& target, const QString& source, bool keepBackup);

    // Carries the change out; throws FileError after putting everything back, or
    // ChangePendingError when that failed too.
    void Commit();

private:
    struct Patch {
        QString name;
        qint64 offset;
        QByteArray bytes;
    };
    QString NameIn(const QString& path) const;
    void CommitReplacements();
    void CommitPatches();

    QString folder_;
    std::vector<Patch> patches_;
    std::vector<std::unique_ptr<NewVersion>> versions_;
    bool committed_ = false;
};

}  // namespace tavlin::safefile
