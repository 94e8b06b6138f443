// Dated copies of the data file pair under "zálohy".
#include "records/History.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <utility>

#include "norms/Errors.h"
#include "records/FileOps.h"
#include "records/FileTransaction.h"
#include "records/Records.h"

namespace tavlin {

namespace {

// Folders being written, waiting for their change, or being deleted carry one of these endings.
const QString kWriting = QStringLiteral(".new");
const QString kPending = QStringLiteral(".pending");
const QString kDeleting = QStringLiteral(".del");

const char* const kPair[] = {kPersonFileName, kMeasurementFileName};

QByteArray ReadAll(const QString& path)
{
    if (!safefile::Exists(path)) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fileops::Fail(QStringLiteral("Otevření"), path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fileops::Fail(QStringLiteral("Čtení"), path, file.errorString());
    return bytes;
}

// Whether the folder holds this pair (missing files count as empty); `backups` looks at the
// automatic backups of a program folder instead.
bool HoldsPair(const QString& folder, const QString& other, bool backups = false)
{
    for (const char* name : kPair) {
        const QString a = QDir(folder).filePath(QLatin1String(name));
        const QString inOther = QDir(other).filePath(QLatin1String(name));
        const QString b = backups ? fileops::BackupPathOf(inOther) : inOther;
        const qint64 sa = safefile::Exists(a) ? safefile::FileSize(a) : 0;
        const qint64 sb = safefile::Exists(b) ? safefile::FileSize(b) : 0;
        if (sa != sb || ReadAll(a) != ReadAll(b)) return false;
    }
    return true;
}

void RemoveEntry(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        safefile::RemoveFile(dir.filePath(name));
    safefile::RemoveFolder(folder);
}

QStringList EntriesEndingWith(const QDir& root, const QString& ending)
{
    QStringList found;
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (name.endsWith(ending)) found << name;
    return found;
}

}  // namespace

void ResolvePendingHistory(const QString& programFolder)
{
    const QDir root(HistoryFolder(programFolder));
    if (!root.exists()) return;
    for (const QString& name : EntriesEndingWith(root, kPending)) {
        const QString path = root.filePath(name);
        if (HoldsPair(path, programFolder, true))
            safefile::Rename(path, root.filePath(name.chopped(kPending.size())));
        else
            RemoveEntry(path);
    }
    for (const QString& ending : {kWriting, kDeleting})
        for (const QString& name : EntriesEndingWith(root, ending)) RemoveEntry(root.filePath(name));
}

namespace {

void Prune(const QString& programFolder)
{
    const QDir root(HistoryFolder(programFolder));
    const QStringList entries = HistoryEntries(programFolder);
    for (qsizetype i = 0; i + kHistoryKept < entries.size(); ++i) {
        const QString gone = root.filePath(entries[i] + kDeleting);
        safefile::Rename(root.filePath(entries[i]), gone);
        RemoveEntry(gone);
    }
}

}  // namespace

QString HistoryFolder(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("zálohy"));
}

HistoryCopy::HistoryCopy(QString programFolder) : folder_(std::move(programFolder))
{
    const QDir program(folder_);
    const QString rootPath = HistoryFolder(folder_);
    safefile::MakeFolder(rootPath);
    const QDir root(rootPath);
    ResolvePendingHistory(folder_);
    const QStringList entries = HistoryEntries(folder_);
    if (!entries.isEmpty() && HoldsPair(root.filePath(entries.last()), folder_)) return;

    // Names sort by time; a second copy within the same millisecond gets a number.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss.zzz"));
    QString name = stamp;
    for (int n = 2; safefile::Exists(root.filePath(name)) || safefile::Exists(root.filePath(name + kPending));
         ++n)
        name = stamp + QStringLiteral("-%1").arg(n, 2, 10, QLatin1Char('0'));
    const QString writing = root.filePath(name + kWriting);
    const QString pending = root.filePath(name + kPending);
    try {
        safefile::MakeFolder(writing);
        for (const char* file : kPair)
            safefile::CopyWholeFile(program.filePath(QLatin1String(file)),
                                    QDir(writing).filePath(QLatin1String(file)));
        safefile::SyncFolder(writing);
        safefile::Rename(writing, pending);
        safefile::SyncFolder(rootPath);
    } catch (const FileError&) {
        try {
            if (safefile::Exists(pending)) RemoveEntry(pending);
            RemoveEntry(writing);
        } catch (const FileError&) {
        }
        throw;
    }
    pending_ = pending;
}

HistoryCopy::~HistoryCopy()
{
    if (pending_.isEmpty()) return;
    try {
        // A change that could be neither completed nor undone may still land at the next start,
        // which then keeps or deletes the copy.
        if (safefile::JournalPending(folder_)) return;
        RemoveEntry(pending_);
    } catch (const FileError&) {
        // The next copy sorts it out.
    }
}

void HistoryCopy::Keep()
{
    try {
        const QString pending = std::exchange(pending_, QString());
        if (!pending.isEmpty()) {
            safefile::Rename(pending, pending.chopped(kPending.size()));
            safefile::SyncFolder(HistoryFolder(folder_));
        }
        Prune(folder_);
    } catch (const FileError&) {
        // The change has landed; an unconfirmed copy is confirmed by the next one.
    }
}

QStringList HistoryEntries(const QString& programFolder)
{
    QStringList entries;
    const QDir root(HistoryFolder(programFolder));
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (!name.endsWith(kWriting) && !name.endsWith(kDeleting) && !name.endsWith(kPending))
            entries << name;
    return entries;
}

}  // namespace tavlin
