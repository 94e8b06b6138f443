// Backup and restore of the data files and the return to their automatic backups.
#include <QDir>

#include "records/DataFiles.h"
#include "records/History.h"
#include "workspace/Workspace.h"

namespace tavlin {

void Workspace::BackupTo(const QString& folder)
{
    // The folder is the user's last choice even when the copy fails.
    backupFolder_ = folder;
    SettlePendingChange();
    BackupDataFiles(ProgramFolder(), folder);
}

bool Workspace::CanRestoreFrom(const QString& folder)
{
    return FolderHasDataFiles(folder);
}

void Workspace::RestoreFrom(const QString& folder)
{
    // A copy in the history is no place for the next backup.
    if (!QDir::cleanPath(folder).startsWith(QDir::cleanPath(HistoryFolder(ProgramFolder())) +
                                            QLatin1Char('/')))
        backupFolder_ = folder;
    Guarded([&] { RestoreDataFiles(folder, ProgramFolder()); }, [&] { Reload(); });
}

int Workspace::ReturnToPreviousFiles()
{
    int swapped = 0;
    Guarded([&] { swapped = ReturnToPreviousData(ProgramFolder()); }, [&] { Reload(); });
    return swapped;
}

}  // namespace tavlin
