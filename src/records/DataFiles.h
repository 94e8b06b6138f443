// Copies of the two data files in a folder the user chooses, and the swap of each data file
// with its automatic backup. Widget-free: the main window asks for the folders and confirmations,
// shows the FileError these throw, and beeps and reloads the data on success. Every change goes
// through one FileTransaction, so both files change together or neither does.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tavlin {

// Copies "peda.tvl" and "meda.tvl" from the program folder to the target folder, replacing older
// copies: both are written completely under temporary names and then renamed, as a pair. A data
// file that does not exist yet (nothing saved so far) gives an empty copy: an older copy there
// would not belong to the new pair. Throws FileError naming the file.
void BackupDataFiles(const QString& programFolder, const QString& targetFolder);

// True when the folder holds both "peda.tvl" and "meda.tvl".
bool FolderHasDataFiles(const QString& folder);

// Replaces the program folder's data files with the copies in the source folder. The pair there
// must be readable: whole records only (the FileError lists what is wrong). The current pair goes
// into the history and becomes the automatic backups, so ReturnToPreviousData undoes the restore.
// Refuses the program folder itself and a folder missing either file.
void RestoreDataFiles(const QString& sourceFolder, const QString& programFolder);

// The data files and their automatic backups change places, both together, after the current pair
// went into the history. A missing "meda.~tvl" beside "peda.~tvl" stands for an empty measurement
// file; with only "meda.~tvl" (left by older versions) that file alone is swapped. Returns the
// number of files swapped (0 when there is no backup). Throws FileError, changing nothing.
int ReturnToPreviousData(const QString& programFolder);

// What a pair of data files holds: when it was last saved and how many records it has.
struct PairSummary {
    bool exists = false;  // the person file (or its backup) exists
    QDateTime saved;      // the later change of the two files
    int children = 0;
    int measurements = 0;
};
// The data files of the program folder, or with `backups` their automatic backups. Throws FileError.
PairSummary SummarizePair(const QString& programFolder, bool backups);

// What a restore from a folder would bring, for its confirmation: the pair's save time and
// counts; what cannot be read (a partial record at a file's end: the restore refuses it); and the
// other findings of the consistency check (stored counts off, two children of one name and
// birth date), which the program lives with, as it does at start-up, so the user decides.
struct RestoreSource {
    PairSummary summary;
    QStringList unreadable;
    QStringList findings;
};
// Throws FileError when a file cannot be read at all.
RestoreSource InspectRestoreSource(const QString& sourceFolder);

// True when "peda.~tvl" or "meda.~tvl" exists in the program folder (or cannot be looked at).
bool HasPreviousData(const QString& programFolder);

}  // namespace tavlin
