// The choice of folders at start; nothing here creates or changes a data file.
#include "cli/ProgramFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "norms/Norms.h"

namespace tavlin {

namespace {

bool HasNorms(const QString& folder)
{
    return QFileInfo::exists(QDir(folder).filePath(QLatin1String(kNormFileName)));
}

}  // namespace

ProgramFolders ResolveProgramFolders(const QString& dirOption, const QString& executableFolder,
                                     const QString& userDataFolder)
{
    const QString installed =
        QDir::cleanPath(QDir(executableFolder).filePath(QLatin1String(kInstalledReferenceFolder)));
    if (!dirOption.isEmpty()) {
        const QString folder = QDir::cleanPath(QFileInfo(dirOption).absoluteFilePath());
        return {folder, !HasNorms(folder) && HasNorms(installed) ? installed : folder};
    }
    if (HasNorms(executableFolder) || !HasNorms(installed)) {
        const bool writable = QFileInfo(executableFolder).isWritable();
        return {writable ? executableFolder : userDataFolder, executableFolder};
    }
    return {userDataFolder, installed};
}

QString UserDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("tavlin"));
}

}  // namespace tavlin
