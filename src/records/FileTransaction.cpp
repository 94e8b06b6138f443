// Journalled replacement and in-place change of data files; see FileTransaction.h.
#include "records/FileTransaction.h"

#include <fcntl.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <map>

#include "records/Consistency.h"
#include "records/Journal.h"

namespace tavlin::safefile {

using fileops::Fail;
using fileops::ShownName;

namespace {

using fileops::kBlockBytes;

const QString kSetAside = QStringLiteral(".odlozeno-");

QString CleanFolder(const QString& folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// Put in place whole: a torn "tavlin.jnl" is never one of ours.
void WriteJournal(const QString& folder, const Journal& j)
{
    const QByteArray bytes = EncodeJournal(j);
    const QString path = JournalPath(folder);
    if (bytes.size() > kMaxJournalBytes)
        throw FileError(
            QStringLiteral("Změna je příliš rozsáhlá pro deník „%1“; neprovedla se.").arg(ShownName(path)));
    const QString temp = fileops::TempPathOf(path);
    Fd fd(temp, O_WRONLY | O_CREAT | O_TRUNC, "Vytvoření");
    fd.WriteAll(bytes.constData(), bytes.size());
    fd.Sync();
    fd.Close();
    Rename(temp, path);
    SyncFolder(folder);
}

// The end of a transaction: an empty journal asks for nothing. Once it is cut, the files hold the
// whole new state, so a failure to sync or close it is no reason to undo anything.
void EmptyJournal(const QString& folder)
{
    Fd fd(JournalPath(folder), O_WRONLY, "Otevření");
    fd.Truncate(0);
    BestEffort([&] { fd.Sync(); });
    BestEffort([&] { fd.Close(); });
}

// --- Rolling a redo journal forward or back; every step can be repeated ---

// Each step renames a file whose name the next step takes over, so the folder is synced between
// the steps: a power cut may otherwise keep a later rename without the earlier one, and the file the
// earlier one moved aside loses its last name. A step that renamed nothing needs no sync.
void Forward(const QString& folder, const std::vector<Target>& targets)
{
    const auto step = [&](const std::function<bool(const Target&)>& rename) {
        bool renamed = false;
        for (const Target& t : targets)
            if (Exists(t.NewPath(folder))) renamed |= rename(t);
        if (renamed) SyncFolder(folder);
    };
    // The old backup steps aside.
    step([&](const Target& t) {
        if (!t.keepBackup || !Exists(t.BackupPath(folder)) || (!Exists(t.Path(folder)) && t.old.exists))
            return false;
        Rename(t.BackupPath(folder), t.AsidePath(folder));
        return true;
    });
    // The target becomes the backup, or steps aside.
    step([&](const Target& t) {
        if (!Exists(t.Path(folder))) return false;
        Rename(t.Path(folder), t.keepBackup ? t.BackupPath(folder) : t.AsidePath(folder));
        return true;
    });
    // The new version takes the target's name; the end of the transaction syncs the folder.
    for (const Target& t : targets)
        if (Exists(t.NewPath(folder))) Rename(t.NewPath(folder), t.Path(folder));
}

// The same order backwards, each step synced before the next overwrites a name.
void Back(const QString& folder, const std::vector<Target>& targets)
{
    // Deleting the new versions first settles the direction for a recovery that follows.
    for (const Target& t : targets) RemoveFile(t.NewPath(folder));
    SyncFolder(folder);
    for (const Target& t : targets) {
        if (DigestOf(t.Path(folder)) == t.old) continue;
        const QString oldAt = t.keepBackup ? t.BackupPath(folder) : t.AsidePath(folder);
        if (t.old.exists)
            Rename(oldAt, t.Path(folder));
        else
            RemoveFile(t.Path(folder));
    }
    SyncFolder(folder);
    for (const Target& t : targets)
        if (t.keepBackup && Exists(t.AsidePath(folder))) Rename(t.AsidePath(folder), t.BackupPath(folder));
}

void UndoWrites(const QString& folder, const std::vector<InPlaceFile>& files)
{
    for (auto f = files.rbegin(); f != files.rend(); ++f) {
        const QString path = f->Path(folder);
        if (!f->before.exists) {
            RemoveFile(path);
            continue;
        }
        Fd fd(path, O_WRONLY, "Otevření");
        for (auto w = f->writes.rbegin(); w != f->writes.rend(); ++w)
            fd.WriteAll(w->oldBytes.constData(), w->oldBytes.size(), w->offset);
        fd.Truncate(f->before.size);
        fd.Sync();
        fd.Close();
    }
}

// Brings the files of this folder's journal to one state, then ends the journal.
void Finish(const QString& folder, const Journal& j, bool forward)
{
    if (j.redo)
        forward ? Forward(folder, j.targets) : Back(folder, j.targets);
    else
        UndoWrites(folder, j.files);
    SyncFolder(folder);
    EmptyJournal(folder);
}

void Tidy(const QString& folder, const Journal& j)
{
    for (const Target& t : j.targets) BestEffort([&] { RemoveFile(t.AsidePath(folder)); });
    BestEffort([&] { RemoveFile(JournalPath(folder)); });
    BestEffort([&] { SyncFolder(folder); });
}

// Leftovers of ended transactions. They may be the only copy of a file while a journal set aside
// may still need them, or while the data pair is not whole; then they stay, and are returned.
QStringList RemoveLeftovers(const QString& folder)
{
    const QDir dir(folder);
    const QString journal = QLatin1String(kJournalName);
    QStringList leftovers;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const bool leftover = (name.endsWith(QLatin1String(".new")) &&
                               (IsJournalName(name.chopped(4)) || name.chopped(4) == journal)) ||
                              (name.endsWith(QLatin1String(".old")) && IsJournalName(name.chopped(4)));
        if (leftover) leftovers << name;
    }
    if (leftovers.isEmpty()) return {};
    if (!HoldsWholeState(folder)) return leftovers;
    for (const QString& name : leftovers) RemoveFile(dir.filePath(name));
    BestEffort([&] { SyncFolder(folder); });
    return {};
}

Recovery SetAside(const QString& folder, const QString& why)
{
    const QString journal = JournalPath(folder);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString aside = journal + kSetAside + stamp;
    for (int n = 2; Exists(aside); ++n) aside = journal + kSetAside + stamp + QStringLiteral("-%1").arg(n);
    Rename(journal, aside);
    BestEffort([&] { SyncFolder(folder); });
    Recovery r;
    r.outcome = Recovery::Outcome::SetAside;
    r.kept = RemoveLeftovers(folder);  // none goes beside the journal set aside
    r.message = QStringLiteral(
                    "Ve složce „%1“ je deník nedokončené změny „%2“, který k jejím souborům nepatří: %3. "
                    "Podle něj se nic nezměnilo; deník byl odložen jako „%4“.")
                    .arg(ShownName(folder), QLatin1String(kJournalName), why, QFileInfo(aside).fileName());
    return r;
}

}  // namespace

QString JournalPath(const QString& folder)
{
    return QDir(folder).filePath(QLatin1String(kJournalName));
}

bool JournalPending(const QString& folder)
{
    const QString path = JournalPath(folder);
    return Exists(path) && (!IsPlainFile(path) || FileSize(path) > 0);
}

bool JournalSetAside(const QString& folder)
{
    const QString prefix = QLatin1String(kJournalName) + kSetAside;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(prefix)) return true;
    return false;
}

bool HoldsWholeState(const QString& folder)
{
    return !JournalPending(folder) && !JournalSetAside(folder) && CheckDataFiles(folder).isEmpty();
}

Recovery Recover(const QString& programFolder)
{
    const QString folder = CleanFolder(programFolder);
    const QString path = JournalPath(folder);
    if (!Exists(path)) {
        Recovery r;
        if (QFileInfo(folder).isDir()) r.kept = RemoveLeftovers(folder);
        return r;
    }
    if (!IsPlainFile(path)) Fail(QStringLiteral("Čtení"), path, QStringLiteral("není to obyčejný soubor"));
    const qint64 size = FileSize(path);
    if (size == 0) {
        // An ended transaction whose journal was not deleted yet.
        RemoveFile(path);
        BestEffort([&] { SyncFolder(folder); });
        Recovery r;
        r.kept = RemoveLeftovers(folder);
        return r;
    }
    Journal j;
    QString why;
    bool forward = false;
    if (size > kMaxJournalBytes) {
        why = QStringLiteral("je větší než kterýkoli deník programu");
    } else {
        QByteArray text(size + 1, Qt::Uninitialized);
        {
            Fd fd(path, O_RDONLY, "Otevření");
            text.resize(fd.ReadSome(text.data(), text.size()));
            fd.Close();
        }
        if (DecodeJournal(text, folder, j, why)) DescribesFiles(folder, j, forward, why);
    }
    if (!why.isEmpty()) return SetAside(folder, why);
    Finish(folder, j, forward);
    Tidy(folder, j);
    Recovery r;
    r.outcome = Recovery::Outcome::Finished;
    r.forward = forward;
    return r;
}

void RecoverBeforeChange(const QString& folder)
{
    const Recovery r = Recover(folder);
    if (r.outcome == Recovery::Outcome::SetAside)
        throw FileError(r.message + QStringLiteral(" Příkaz se neprovedl; nyní jej lze zopakovat."));
}

// --- FileTransaction ---

struct FileTransaction::NewVersion::State {
    Target target;
    QString newPath;
    std::unique_ptr<Fd> fd;
    QCryptographicHash hash{QCryptographicHash::Sha1};
    QByteArray pending;

    void Flush()
    {
        fd->WriteAll(pending.constData(), pending.size());
        pending.resize(0);
    }
};

FileTransaction::NewVersion::NewVersion(std::unique_ptr<State> state) : state_(std::move(state)) {}

FileTransaction::NewVersion::~NewVersion() = default;

void FileTransaction::NewVersion::Append(const char* bytes, qint64 size)
{
    state_->hash.addData(QByteArrayView(bytes, size));
    state_->target.updated.size += size;
    state_->pending.append(bytes, size);
    if (state_->pending.size() >= kBlockBytes) state_->Flush();
}

FileTransaction::FileTransaction(QString folder) : folder_(CleanFolder(folder))
{
    RecoverBeforeChange(folder_);
}

FileTransaction::~FileTransaction()
{
    if (committed_) return;
    for (auto& v : versions_) {
        v->state_->fd.reset();
        BestEffort([&] { RemoveFile(v->state_->newPath); });
    }
}

QString FileTransaction::NameIn(const QString& path) const
{
    const QFileInfo info(path);
    if (QDir::cleanPath(info.absolutePath()) != folder_ || !IsJournalName(info.fileName()))
        throw FileError(QStringLiteral("Soubor „%1“ nelze měnit se soubory složky „%2“.")
                            .arg(ShownName(path), ShownName(folder_)));
    return info.fileName();
}

void FileTransaction::Write(const QString& path, qint64 offset, const QByteArray& bytes)
{
    patches_.push_back({NameIn(path), offset, bytes});
}

FileTransaction::NewVersion& FileTransaction::Replace(const QString& target, bool keepBackup)
{
    auto state = std::make_unique<NewVersion::State>();
    state->target.name = NameIn(target);
    state->target.keepBackup = keepBackup;
    state->newPath = state->target.NewPath(folder_);
    state->fd = std::make_unique<Fd>(state->newPath, O_WRONLY | O_CREAT | O_TRUNC, "Vytvoření");
    versions_.push_back(std::unique_ptr<NewVersion>(new NewVersion(std::move(state))));
    return *versions_.back();
}

void FileTransaction::ReplaceWithCopy(const QString& target, const QString& source, bool keepBackup)
{
    NewVersion& copy = Replace(target, keepBackup);
    ReadBlocks(source, [&](const char* bytes, qint64 size) { copy.Append(bytes, size); });
}

namespace {

const QString kPendingText = QStringLiteral(
    "Změnu se nepodařilo dokončit ani vrátit zpět. Dokončí se, nebo vrátí při příštím spuštění programu "
    "(nebo před příštím příkazem, který data mění).");

// After a failure: whether the files were put back as they were (and the journal ended).
bool PutBack(const QString& folder, const Journal& j)
{
    try {
        if (!Exists(JournalPath(folder))) {
            // Not decided: the files are untouched, the new versions of no use.
            for (const Target& t : j.targets) BestEffort([&] { RemoveFile(t.NewPath(folder)); });
            BestEffort([&] { RemoveFile(fileops::TempPathOf(JournalPath(folder))); });
            return true;
        }
        Finish(folder, j, false);
    } catch (const FileError&) {
        return false;
    }
    Tidy(folder, j);
    return true;
}

// Journals the change, makes it and empties the journal. A failure puts the old state back or,
// when that fails too, leaves the journal for the next start to finish.
template <class Apply>
void Journalled(const QString& folder, const Journal& j, Apply apply)
{
    try {
        WriteJournal(folder, j);
        apply();
        SyncFolder(folder);
        EmptyJournal(folder);
    } catch (const FileError& e) {
        if (PutBack(folder, j)) throw;
        throw ChangePendingError(e.message() + QLatin1Char('\n') + kPendingText);
    }
    Tidy(folder, j);
}

}  // namespace

void FileTransaction::Commit()
{
    if (!patches_.empty() && !versions_.empty())
        throw FileError(QStringLiteral("Změna souborů na místě a jejich nahrazení nelze spojit."));
    if (versions_.empty())
        CommitPatches();
    else
        CommitReplacements();
}

void FileTransaction::CommitReplacements()
{
    Journal j;
    j.redo = true;
    for (auto& v : versions_) {
        NewVersion::State& s = *v->state_;
        Target& t = s.target;
        s.Flush();
        s.fd->Sync();
        s.fd->Close();
        t.updated.exists = true;
        t.updated.sha1 = s.hash.result().toHex();
        t.old = DigestOf(t.Path(folder_));
        if (t.keepBackup) t.oldBackup = DigestOf(t.BackupPath(folder_));
        // An absent file that stays empty, without a backup to drop, is no change.
        if (t.keepBackup && !t.old.exists && t.updated.size == 0 && !t.oldBackup.exists) {
            RemoveFile(s.newPath);
            continue;
        }
        // A leftover from an earlier transaction would be taken for this one's.
        RemoveFile(t.AsidePath(folder_));
        j.targets.push_back(t);
    }
    committed_ = true;
    if (j.Empty()) return;
    Journalled(folder_, j, [&] { Forward(folder_, j.targets); });
}

void FileTransaction::CommitPatches()
{
    Journal j;
    j.redo = false;
    std::map<QString, size_t> index;
    for (const Patch& p : patches_) {
        auto [at, added] = index.emplace(p.name, j.files.size());
        if (added) {
            InPlaceFile file;
            file.name = p.name;
            // The size now; the digest comes with the new state's, from one reading.
            file.before.exists = Exists(file.Path(folder_));
            file.before.size = file.before.exists ? FileSize(file.Path(folder_)) : 0;
            j.files.push_back(file);
        }
        InPlaceFile& file = j.files[at->second];
        WriteEntry w{p.offset, {}, p.bytes};
        const qint64 end = p.offset + p.bytes.size();
        for (const WriteEntry& other : file.writes)
            if (end > other.offset && other.offset + other.newBytes.size() > p.offset)
                throw FileError(QStringLiteral("Zápisy do souboru „%1“ se překrývají.")
                                    .arg(ShownName(file.Path(folder_))));
        if (p.bytes.isEmpty()) continue;
        const qint64 oldCount = std::clamp<qint64>(file.before.size - p.offset, 0, p.bytes.size());
        if (oldCount > 0) {
            Fd fd(file.Path(folder_), O_RDONLY, "Otevření");
            w.oldBytes.resize(oldCount);
            if (fd.ReadSome(w.oldBytes.data(), oldCount, p.offset) != oldCount)
                Fail(QStringLiteral("Čtení"), file.Path(folder_),
                     QStringLiteral("soubor se mezitím zkrátil"));
            fd.Close();
        }
        file.writes.push_back(w);
    }
    std::erase_if(j.files, [](const InPlaceFile& f) { return f.writes.empty(); });
    for (InPlaceFile& file : j.files) {
        qint64 size = file.before.size;
        for (const WriteEntry& w : file.writes) size = std::max(size, w.offset + w.newBytes.size());
        const qint64 sizeBefore = file.before.size;
        file.after = {true, size, DigestWithWrites(file.Path(folder_), file, size, true, &file.before)};
        if (file.before.size != sizeBefore)
            Fail(QStringLiteral("Čtení"), file.Path(folder_), QStringLiteral("soubor se mezitím změnil"));
    }
    committed_ = true;
    if (j.Empty()) return;
    Journalled(folder_, j, [&] {
        for (const InPlaceFile& file : j.files) {
            Fd fd(file.Path(folder_), O_WRONLY | O_CREAT, "Otevření");
            for (const WriteEntry& w : file.writes)
                fd.WriteAll(w.newBytes.constData(), w.newBytes.size(), w.offset);
            fd.Sync();
            fd.Close();
        }
    });
}

}  // namespace tavlin::safefile
