// The one read-only opening of a program folder for the commands that write a file and end
// (--png, --table, --print, --export, --evaluate): the folder taken shared after a change left
// unfinished is settled, then the norms, the settings, the breastfed tables and the children
// read through a Workspace. Nothing here writes a data file.
#pragma once

#include "cli/ProgramFolders.h"
#include "records/FolderLock.h"
#include "workspace/Settings.h"
#include "workspace/Workspace.h"

namespace tavlin {

// What a command reads beyond the norms.
struct FolderNeeds {
    // The data folder must exist; its settings and the breastfed tables they open (charts, reports).
    bool settings = false;
    int child = -1;         // the child at this position of the person file is selected (-1: none)
    bool children = false;  // the list of children (the export)
};

class FolderOpening {
public:
    explicit FolderOpening(const ProgramFolders& folders);

    // Takes the data folder shared, after a change an ended run left unfinished was completed or
    // undone; says why on the standard error and returns false when that is not possible (a
    // window holds the folder). A folder that does not exist is left to Open to report.
    bool Lock();
    // Reads what the command needs; throws FileError (or ConversionError for a damaged file).
    void Open(const FolderNeeds& needs);

    const ProgramFolders& Folders() const { return folders_; }
    const Workspace& Work() const { return work_; }
    // The settings file's values; the defaults until Open read them (FolderNeeds::settings).
    const Settings& Configuration() const { return settings_; }

private:
    void LoadNorms();

    ProgramFolders folders_;
    FolderLock lock_;
    Workspace work_;
    Settings settings_;
};

// "tavlin: MESSAGE" on the standard error, the system's reasons in Czech.
void PrintCommandError(const QString& message);

}  // namespace tavlin
