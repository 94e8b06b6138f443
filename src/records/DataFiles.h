// Copies of the two data files in a folder the user chooses, and the swap of each data file
// with its automatic backup. Widget-free: the main window asks for the folders and confirmations,
// shows the FileError these throw, and beeps and reloads the data on success. Every change goes
// through one FileTransaction, so both files change together or neither does.
#pragma once

#include <QString>

namespace tavlin {

// Copies "peda.tvl" and "meda.tvl" from the program folder to the target folder, replacing older
// copies: both are written completely under temporary names and then renamed, as a pair. A data
// file that does not exist yet (nothing saved so far) gives an empty copy: an older copy there
// would not belong to the new pair. Throws FileError naming the file.
void BackupDataFiles(const QString& programFolder, const QString& targetFolder);

// True when the folder holds both "peda.tvl" and "meda.tvl".
bool FolderHasDataFiles(const QString& folder);

// Replaces the program folder's data files with the copies in the source folder. The pair there
// must pass the consistency check first (the FileError lists what is wrong). The current pair goes
// into the history and becomes the automatic backups, so ReturnToPreviousData undoes the restore.
// Refuses the program folder itself and a folder missing either file.
void RestoreDataFiles(const QString& sourceFolder, const QString& programFolder);

// The data files and their automatic backups change places, both together, after the current pair
// went into the history. A missing "meda.~tvl" beside "peda.~tvl" stands for an empty measurement
// file; with only "meda.~tvl" (left by older versions) that file alone is swapped. Returns the
// number of files swapped (0 when there is no backup). Throws FileError, changing nothing.
int ReturnToPreviousData(const QString& programFolder);

// True when "peda.~tvl" or "meda.~tvl" exists in the program folder (or cannot be looked at).
bool HasPreviousData(const QString& programFolder);

}  // namespace tavlin
