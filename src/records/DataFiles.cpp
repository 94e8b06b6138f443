// Backup to a chosen folder, restore from one, and the return to the automatic backups.
#include "records/DataFiles.h"

#include <QDir>
#include <QFileInfo>

#include "base/Errors.h"
#include "records/Consistency.h"
#include "records/FileOps.h"
#include "records/FileTransaction.h"
#include "records/History.h"
#include "records/Records.h"

namespace tavlin {

using fileops::BackupPathOf;
using fileops::ShownName;

namespace {

const QString kDataFiles[] = {QLatin1String(kPersonFileName), QLatin1String(kMeasurementFileName)};

void RequireFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        throw FileError(QStringLiteral("Složka „%1“ neexistuje.").arg(ShownName(folder)));
}

void RequireFile(const QString& path)
{
    if (!safefile::Exists(path))
        throw FileError(QStringLiteral("Soubor „%1“ nebyl nalezen.").arg(ShownName(path)));
}

// The findings that make a pair unreadable: a size that is not whole records, more persons than
// the person list holds.
QStringList UnreadableFindings(const QString& folder)
{
    QStringList found;
    const QDir dir(folder);
    const int sizes[] = {kPersonRecordSize, kMeasurementRecordSize};
    for (int i = 0; i < 2; ++i) {
        const QString path = dir.filePath(kDataFiles[i]);
        const qint64 size = safefile::Exists(path) ? safefile::FileSize(path) : 0;
        if (size % sizes[i] != 0)
            found << QStringLiteral("%1: neúplný záznam na konci (%2 bajtů)")
                         .arg(kDataFiles[i])
                         .arg(size % sizes[i]);
        if (i == 0 && size / sizes[i] > 65536)
            found << QStringLiteral("peda.tvl: %1 záznamů, více než 65536").arg(size / sizes[i]);
    }
    return found;
}

bool SameFolder(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

}  // namespace

void BackupDataFiles(const QString& programFolder, const QString& targetFolder)
{
    RequireFolder(targetFolder);
    if (SameFolder(targetFolder, programFolder))
        throw FileError(QStringLiteral("Složka „%1“ je složkou programu; zálohu do ní nelze uložit.")
                            .arg(ShownName(targetFolder)));
    const QDir program(programFolder), target(targetFolder);
    // The copies are of a whole pair; the copy's own journal lives in the backup folder.
    safefile::RecoverBeforeChange(programFolder);
    safefile::FileTransaction change(targetFolder);
    for (const QString& name : kDataFiles)
        change.ReplaceWithCopy(target.filePath(name), program.filePath(name), false);
    change.Commit();
}

bool FolderHasDataFiles(const QString& folder)
{
    const QDir dir(folder);
    return QFileInfo(dir.filePath(kDataFiles[0])).isFile() && QFileInfo(dir.filePath(kDataFiles[1])).isFile();
}

void RestoreDataFiles(const QString& sourceFolder, const QString& programFolder)
{
    RequireFolder(sourceFolder);
    if (SameFolder(sourceFolder, programFolder))
        throw FileError(QStringLiteral("Složka „%1“ je složkou programu; data z ní nelze obnovit.")
                            .arg(ShownName(sourceFolder)));
    const QDir source(sourceFolder), program(programFolder);
    // A backup into that folder that did not finish is finished first.
    if (safefile::JournalPending(sourceFolder)) safefile::RecoverBeforeChange(sourceFolder);
    for (const QString& name : kDataFiles) RequireFile(source.filePath(name));
    const QStringList problems = UnreadableFindings(sourceFolder);
    if (!problems.isEmpty())
        throw FileError(
            QStringLiteral("Datové soubory ve složce „%1“ nelze načíst, obnova se neprovedla:\n%2")
                .arg(ShownName(sourceFolder), problems.join(QLatin1Char('\n'))));

    safefile::RecoverBeforeChange(programFolder);
    HistoryCopy history(programFolder);
    safefile::FileTransaction change(programFolder);
    for (const QString& name : kDataFiles)
        change.ReplaceWithCopy(program.filePath(name), source.filePath(name), true);
    change.Commit();
    history.Keep();
}

int ReturnToPreviousData(const QString& programFolder)
{
    safefile::RecoverBeforeChange(programFolder);
    const QDir program(programFolder);
    const QString person = program.filePath(kDataFiles[0]);
    const QString measurement = program.filePath(kDataFiles[1]);
    const bool personBackup = safefile::Exists(BackupPathOf(person));
    if (!personBackup && !safefile::Exists(BackupPathOf(measurement))) return 0;
    HistoryCopy history(programFolder);
    safefile::FileTransaction change(programFolder);
    if (personBackup) change.ReplaceWithCopy(person, BackupPathOf(person), true);
    change.ReplaceWithCopy(measurement, BackupPathOf(measurement), true);
    change.Commit();
    history.Keep();
    return personBackup ? 2 : 1;
}

PairSummary SummarizePair(const QString& programFolder, bool backups)
{
    PairSummary summary;
    const QDir program(programFolder);
    const int sizes[] = {kPersonRecordSize, kMeasurementRecordSize};
    for (int i = 0; i < 2; ++i) {
        const QString data = program.filePath(kDataFiles[i]);
        const QString path = backups ? BackupPathOf(data) : data;
        if (!safefile::Exists(path)) continue;
        const QFileInfo info(path);
        if (i == 0) summary.exists = true;
        (i == 0 ? summary.children : summary.measurements) = int(safefile::FileSize(path) / sizes[i]);
        if (!summary.saved.isValid() || info.lastModified() > summary.saved)
            summary.saved = info.lastModified();
    }
    return summary;
}

RestoreSource InspectRestoreSource(const QString& sourceFolder)
{
    RestoreSource source;
    source.summary = SummarizePair(sourceFolder, false);
    source.unreadable = UnreadableFindings(sourceFolder);
    if (source.unreadable.isEmpty()) source.findings = CheckDataFiles(sourceFolder);
    return source;
}

bool HasPreviousData(const QString& programFolder)
{
    const QDir program(programFolder);
    try {
        return safefile::Exists(BackupPathOf(program.filePath(kDataFiles[0]))) ||
               safefile::Exists(BackupPathOf(program.filePath(kDataFiles[1])));
    } catch (const FileError&) {
        return true;  // the command then says what is wrong
    }
}

}  // namespace tavlin
