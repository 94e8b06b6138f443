// The journal of one transaction ("tavlin.jnl"): its text format, and the checks that decide whether
// a journal found in a folder describes that folder's files.
//
// Format (ASCII, one record a line, fields separated by one space):
//
//   tavlin-journal 2 redo                       or  tavlin-journal 2 undo
//   R KEEP OLD NEW BACKUP NAME                  a replaced file (redo journals only)
//   F NAME BEFORE AFTER                         a file changed in place (undo journals only)
//   P NAME OFFSET OLDHEX NEWHEX                 one write into the F file NAME above it
//   end SHA1                                    SHA-1 (hex) of every byte before "end"
//
// A digest (OLD, NEW, BACKUP, BEFORE, AFTER) is two fields, "SIZE SHA1" of the whole file, or
// "-1 -" for a file that does not exist. KEEP is 1 when the old file becomes its ".~" backup;
// BACKUP is then the backup before the change ("-1 -" otherwise). OLDHEX is the file's bytes
// under the write before it ("-" when the write lies beyond the old end), NEWHEX the bytes written.
//
// Invariants a journal must meet to be acted upon (anything else is foreign and is only set aside):
//   - NAME is a bare name from the fixed set the program writes: the data pair, its backups and
//     the settings file. The journal changes only files of the folder that holds it: NAME, its
//     backup, "NAME.new" (the new version) and "NAME.old" (what steps aside until the end).
//     No two entries share any of these files.
//   - Writes into one file do not overlap.
//   - The whole text is at most kMaxJournalBytes; the "end" line seals it.
//   - Every file it names holds a state the journal describes: for a replaced file, the old or
//     the new version at the places a step of the change can leave them; for a file changed in
//     place, its old content with some of the writes (whole or in part) made, up to the new size.
//     A stale journal, or one from another folder, fails this check.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace tavlin::safefile {

// The journal's name in the folder it belongs to.
inline constexpr const char* kJournalName = "tavlin.jnl";
// No journal the program writes is longer: a few entries of whole records.
inline constexpr qint64 kMaxJournalBytes = 256 * 1024;

// Whether `name` is one the program writes and a journal may name.
bool IsJournalName(const QString& name);

struct Digest {
    bool exists = false;
    qint64 size = 0;
    QByteArray sha1;  // hex
    bool operator==(const Digest&) const = default;
};
Digest DigestOf(const QString& path);

// A file replaced by a complete new version.
struct Target {
    QString name;
    bool keepBackup = false;
    Digest old;        // the file before
    Digest updated;    // the new version
    Digest oldBackup;  // its backup before (only with keepBackup)

    QString Path(const QString& folder) const;
    QString NewPath(const QString& folder) const;
    QString BackupPath(const QString& folder) const;
    // Where the old backup (or, without a backup, the old file) waits until the end.
    QString AsidePath(const QString& folder) const;
};

// One write into a file changed in place.
struct WriteEntry {
    qint64 offset = 0;
    QByteArray oldBytes;  // what it overwrites (shorter when it reaches past the old end)
    QByteArray newBytes;
};

struct InPlaceFile {
    QString name;
    Digest before, after;
    std::vector<WriteEntry> writes;
    QString Path(const QString& folder) const;
};

struct Journal {
    bool redo = true;
    std::vector<Target> targets;     // redo
    std::vector<InPlaceFile> files;  // undo
    bool Empty() const { return targets.empty() && files.empty(); }
};

QByteArray EncodeJournal(const Journal& journal);

// False, with the reason in Czech, for a text that is not a whole journal meeting the format's
// invariants; `folder` only serves the reason (a path it names outside the folder).
bool DecodeJournal(const QByteArray& text, const QString& folder, Journal& journal, QString& why);

// Whether every file the journal names holds a state it describes, and the files can be brought
// to one whole state: `forward` says which. False, with the reason, otherwise. Reads the files.
bool DescribesFiles(const QString& folder, const Journal& journal, bool& forward, QString& why);

// Whether a replaced file's new version is whole (at ".new", or already in place).
bool NewVersionWhole(const QString& folder, const Target& target);

// The SHA-1 of a file changed in place as it reads with `useNew` (the new bytes) or the old bytes
// laid over it, cut or zero-filled to `size`. `plain`, when given, receives the digest of the
// file as it is, from the same reading.
QByteArray DigestWithWrites(const QString& path, const InPlaceFile& file, qint64 size, bool useNew,
                            Digest* plain = nullptr);

}  // namespace tavlin::safefile
