// Backup and restore of the data files and the return to their automatic backups.
#include "records/DataFiles.h"
#include "workspace/Workspace.h"

namespace tavlin {

void Workspace::BackupTo(const QString& folder)
{
    // The folder is the user's last choice even when the copy fails.
    backupFolder_ = folder;
    BackupDataFiles(ProgramFolder(), folder);
}

bool Workspace::CanRestoreFrom(const QString& folder)
{
    return FolderHasDataFiles(folder);
}

void Workspace::RestoreFrom(const QString& folder)
{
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
