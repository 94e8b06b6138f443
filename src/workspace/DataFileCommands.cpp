// Backup and restore of the data files and the return to their automatic backups.
#include <QDir>
#include <algorithm>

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
    const bool wasSelected = ChildSelected();
    const PersonId selectedId = SelectedChild().Id;
    Guarded([&] { RestoreDataFiles(folder, ProgramFolder()); },
            [&] {
                Reload();
                // The user goes on with the child worked with, or at least with a child: a window
                // with every chart command off reads as if the data were gone.
                const std::vector<TPersIdent>& list = PersonList();
                if (list.empty()) return;
                auto chosen = std::find_if(list.begin(), list.end(), [&](const TPersIdent& p) {
                    return wasSelected && IdsEqual(p.Id, selectedId);
                });
                database_.SelectChildAt((chosen != list.end() ? chosen : list.begin())->Position);
            });
}

int Workspace::ReturnToPreviousFiles()
{
    int swapped = 0;
    Guarded([&] { swapped = ReturnToPreviousData(ProgramFolder()); }, [&] { Reload(); });
    return swapped;
}

}  // namespace tavlin
