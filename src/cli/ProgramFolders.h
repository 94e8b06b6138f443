// Where the program keeps its files: the data folder (children, measurements, settings) and the
// reference folder (norms, breastfed tables, methodology pages, manuals). A portable folder holds
// both; an installed copy reads its references from the installation and keeps the user's data
// in the user's XDG data folder.
#pragma once

#include <QString>

namespace tavlin {

struct ProgramFolders {
    QString data;
    QString reference;
};

// The reference files of an installed copy, relative to the executable's folder.
inline constexpr const char* kInstalledReferenceFolder = "../share/tavlin";

// `dirOption` is the folder given with --dir (empty: none): data in it, references from it, or
// from the installation when it has no norm file. Otherwise a folder with the norm file beside
// the executable is portable (data there too, or in `userDataFolder` when it is not writable),
// and an installed copy uses `userDataFolder`.
ProgramFolders ResolveProgramFolders(const QString& dirOption, const QString& executableFolder,
                                     const QString& userDataFolder);

// ~/.local/share/tavlin (XDG_DATA_HOME/tavlin).
QString UserDataFolder();

}  // namespace tavlin
