// The read-only opening of a program folder; see FolderOpening.h.
#include "cli/FolderOpening.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "base/Errors.h"
#include "base/SystemErrors.h"

namespace tavlin {

namespace {

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

}  // namespace

void PrintCommandError(const QString& message)
{
    std::fprintf(stderr, "tavlin: %s\n", WithCzechSystemErrors(message).toLocal8Bit().constData());
}

FolderOpening::FolderOpening(const ProgramFolders& folders) : folders_(folders), work_(folders.data)
{
    work_.SetReferenceFolder(folders.reference);
}

bool FolderOpening::Lock()
{
    if (!QFileInfo(folders_.data).isDir()) return true;  // the command says what is missing
    QString note;
    try {
        if (!lock_.TakeForReading(folders_.data, note)) {
            PrintCommandError(FolderLock::InUseMessage(folders_.data));
            return false;
        }
    } catch (const TavlinError& error) {
        PrintCommandError(error.message());
        return false;
    }
    if (!note.isEmpty()) PrintCommandError(note);
    return true;
}

void FolderOpening::LoadNorms()
{
    const QString& folder = work_.ReferenceFolder();
    if (!QFileInfo(folder).isDir())
        throw FileError(QStringLiteral("Soubor růstových norem „%1“ nelze najít: složka „%2“ neexistuje.")
                            .arg(QLatin1String(kNormFileName), Native(folder)));
    work_.LoadNormTables([&folder]() -> QString {
        throw FileError(QStringLiteral("Ve složce „%1“ chybí soubor růstových norem „%2“.")
                            .arg(Native(folder), QLatin1String(kNormFileName)));
    });
}

void FolderOpening::Open(const FolderNeeds& needs)
{
    const QString& folder = folders_.data;
    if (needs.settings) {
        if (!QFileInfo(folder).isDir())
            throw FileError(QStringLiteral("Složka programu „%1“ neexistuje.").arg(Native(folder)));
        LoadNorms();
        // The same settings and pass phrase the window uses.
        settings_ = LoadSettings(SettingsFilePath(folder));
        work_.LoadBreastfed(settings_.BreastfedPassPhrase());
    } else {
        LoadNorms();
    }
    if (needs.child < 0 && !needs.children) return;
    // Reading only: the person file is never created here.
    if (!QFileInfo::exists(work_.Database().PersonFilePath()))
        throw FileError(QStringLiteral("Ve složce „%1“ není soubor dětí „%2“.")
                            .arg(Native(folder), QLatin1String(kPersonFileName)));
    if (needs.children) work_.Reload();
    if (needs.child >= 0) work_.SelectChild(needs.child);
}

}  // namespace tavlin
