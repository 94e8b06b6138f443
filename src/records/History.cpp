// Dated copies of the data file pair under "zálohy".
#include "records/History.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <utility>

#include "base/Errors.h"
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

namespace {

// Entries to delete first lose their name, durably, so that an entry cut short by a power cut or
// an ended process never keeps a complete or pending name; what remains goes at the next settling.
void Discard(const QDir& root, const QStringList& names)
{
    if (names.isEmpty()) return;
    QStringList gone;
    for (const QString& name : names) {
        gone << root.filePath(name + kDeleting);
        safefile::Rename(root.filePath(name), gone.last());
    }
    safefile::SyncFolder(root.path());
    for (const QString& path : gone) RemoveEntry(path);
}

void Prune(const QString& programFolder)
{
    const QStringList entries = HistoryEntries(programFolder);
    Discard(QDir(HistoryFolder(programFolder)),
            entries.mid(0, std::max<qsizetype>(0, entries.size() - kHistoryKept)));
}

}  // namespace

QStringList ResolvePendingHistory(const QString& programFolder)
{
    const QDir root(HistoryFolder(programFolder));
    if (!root.exists()) return {};
    QStringList kept, discarded;
    bool renamed = false;
    std::optional<bool> whole;  // whether the program folder holds a whole state; asked once
    for (const QString& name : EntriesEndingWith(root, kPending)) {
        const QString complete = root.filePath(name.chopped(kPending.size()));
        if (!HoldsPair(root.filePath(name), programFolder, true)) {
            if (!whole) whole = safefile::HoldsWholeState(programFolder);
            if (*whole) {
                discarded << name;
                continue;
            }
            // The change neither landed nor was undone: the copy may hold the only whole pair.
            kept << complete;
        }
        safefile::Rename(root.filePath(name), complete);
        renamed = true;
    }
    if (renamed) safefile::SyncFolder(root.path());
    Discard(root, discarded);
    for (const QString& ending : {kWriting, kDeleting})
        for (const QString& name : EntriesEndingWith(root, ending)) RemoveEntry(root.filePath(name));
    return kept;
}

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
            if (safefile::Exists(pending)) Discard(root, {QFileInfo(pending).fileName()});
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
        Discard(QDir(HistoryFolder(folder_)), {QFileInfo(pending_).fileName()});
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
