// Copies of the two data files in a folder the user chooses, and the swap of each data file
// with its automatic backup. Widget-free: the main window asks for the folders and confirmations,
// shows the FileError these throw, and beeps and reloads the data on success.
#pragma once

#include <QString>

namespace tavlin {

// Copies "peda.tvl" and "meda.tvl" from the program folder to the target folder, replacing older
// copies. Each copy is written completely under a temporary name in the target folder and only
// then takes the file's name, so an older copy survives a failed one. When the program folder
// holds no "meda.tvl" yet (no measurement saved so far), the target gets an empty "meda.tvl":
// an older copy there would not belong to the new person file. Throws FileError naming the file.
void BackupDataFiles(const QString& programFolder, const QString& targetFolder);

// True when the folder holds both "peda.tvl" and "meda.tvl".
bool FolderHasDataFiles(const QString& folder);

// Replaces the program folder's data files with the copies in the source folder. The current
// files become the automatic backups ("peda.~tvl", "meda.~tvl"), so ReturnToPreviousData undoes
// the restore. Both copies are written completely before either replaces a data file; when the
// second replacement fails, the first is put back. Refuses the program folder itself and a folder
// missing either file. Throws FileError naming the file.
void RestoreDataFiles(const QString& sourceFolder, const QString& programFolder);

// For "peda.tvl", then "meda.tvl": when the backup exists, the data file and the backup change
// places (a missing data file: the backup just becomes the data file). Returns the number of files
// swapped. A failed rename throws FileError naming the files, after putting back the renames
// already done, so both files stay as they were.
int ReturnToPreviousData(const QString& programFolder);

// True when "peda.~tvl" or "meda.~tvl" exists in the program folder.
bool HasPreviousData(const QString& programFolder);

}  // namespace tavlin
