// Dated copies of the data file pair under "zálohy".
#include "records/History.h"

#include <QDateTime>
#include <QDir>

#include "norms/Errors.h"
#include "records/FileTransaction.h"
#include "records/Records.h"

namespace tavlin {

namespace {

// Folders being written or deleted carry one of these endings and are not part of the history.
const QString kWriting = QStringLiteral(".new");
const QString kDeleting = QStringLiteral(".del");

const char* const kPair[] = {kPersonFileName, kMeasurementFileName};

void RemoveEntry(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        safefile::RemoveFile(dir.filePath(name));
    safefile::RemoveFolder(folder);
}

void Prune(const QString& programFolder)
{
    const QDir root(HistoryFolder(programFolder));
    const QStringList entries = HistoryEntries(programFolder);
    for (qsizetype i = 0; i + kHistoryKept < entries.size(); ++i) {
        const QString gone = root.filePath(entries[i] + kDeleting);
        safefile::Rename(root.filePath(entries[i]), gone);
        RemoveEntry(gone);
    }
    // Left over from an ended process.
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (name.endsWith(kDeleting)) RemoveEntry(root.filePath(name));
}

}  // namespace

QString HistoryFolder(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("zálohy"));
}

void SaveHistory(const QString& programFolder)
{
    const QDir program(programFolder);
    const QString rootPath = HistoryFolder(programFolder);
    safefile::MakeFolder(rootPath);
    const QDir root(rootPath);
    // Names sort by time; a second copy within the same millisecond gets a number.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss.zzz"));
    QString name = stamp;
    for (int n = 2; safefile::Exists(root.filePath(name)); ++n)
        name = stamp + QStringLiteral("-%1").arg(n, 2, 10, QLatin1Char('0'));
    const QString writing = root.filePath(name + kWriting);
    if (safefile::Exists(writing)) RemoveEntry(writing);
    try {
        safefile::MakeFolder(writing);
        for (const char* file : kPair)
            safefile::CopyWholeFile(program.filePath(QLatin1String(file)),
                                    QDir(writing).filePath(QLatin1String(file)));
        safefile::SyncFolder(writing);
        safefile::Rename(writing, root.filePath(name));
        safefile::SyncFolder(rootPath);
    } catch (const FileError&) {
        try {
            if (safefile::Exists(root.filePath(name))) RemoveEntry(root.filePath(name));
            RemoveEntry(writing);
        } catch (const FileError&) {
        }
        throw;
    }
    try {
        Prune(programFolder);
    } catch (const FileError&) {
        // An old copy too many is no harm.
    }
}

QStringList HistoryEntries(const QString& programFolder)
{
    QStringList entries;
    const QDir root(HistoryFolder(programFolder));
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (!name.endsWith(kWriting) && !name.endsWith(kDeleting)) entries << name;
    return entries;
}

}  // namespace tavlin
