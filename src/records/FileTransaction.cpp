// Journalled replacement and in-place change of data files; see FileTransaction.h.
#include "records/FileTransaction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "norms/Errors.h"
#include "norms/SystemErrors.h"
#include "records/FileOps.h"
#include "records/Records.h"

namespace tavlin::safefile {

using fileops::Fail;
using fileops::FailRename;

namespace {

using fileops::kBlockBytes;
const QByteArray kMagic = "tavlin-journal 1";

QString Reason(int error)
{
    return SystemErrorText(error);
}

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// A POSIX descriptor that is closed when it goes; Close() reports a failed close.
class Fd {
public:
    Fd(const QString& path, int flags, const char* action) : path_(path)
    {
        do fd_ = ::open(Native(path).constData(), flags | O_CLOEXEC, 0666);
        while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) Fail(QString::fromUtf8(action), path, Reason(errno));
    }
    ~Fd()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    void Close()
    {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) Fail(QStringLiteral("Zavření"), path_, Reason(errno));
    }
    void Sync()
    {
        if (::fsync(fd_) != 0) Fail(QStringLiteral("Uložení na disk"), path_, Reason(errno));
    }
    // All bytes, at `offset` (or at the current position when negative).
    void WriteAll(const char* bytes, qint64 size, qint64 offset = -1)
    {
        while (size > 0) {
            const ssize_t done =
                offset < 0 ? ::write(fd_, bytes, size_t(size)) : ::pwrite(fd_, bytes, size_t(size), offset);
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) Fail(QStringLiteral("Zápis do"), path_, Reason(done < 0 ? errno : ENOSPC));
            bytes += done;
            size -= done;
            if (offset >= 0) offset += done;
        }
    }
    // Up to `size` bytes; fewer only at the end of the file.
    qint64 ReadSome(char* into, qint64 size, qint64 offset = -1)
    {
        qint64 total = 0;
        while (total < size) {
            const ssize_t got = offset < 0 ? ::read(fd_, into + total, size_t(size - total))
                                           : ::pread(fd_, into + total, size_t(size - total), offset + total);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) Fail(QStringLiteral("Čtení"), path_, Reason(errno));
            if (got == 0) break;
            total += got;
        }
        return total;
    }
    void Truncate(qint64 size)
    {
        if (::ftruncate(fd_, size) != 0) Fail(QStringLiteral("Zkrácení"), path_, Reason(errno));
    }
    qint64 Size()
    {
        struct stat st;
        if (::fstat(fd_, &st) != 0) Fail(QStringLiteral("Zjištění velikosti"), path_, Reason(errno));
        return st.st_size;
    }

private:
    QString path_;
    int fd_ = -1;
};

void RenameOver(const QString& from, const QString& to)
{
    if (::rename(Native(from).constData(), Native(to).constData()) != 0) FailRename(from, to, Reason(errno));
}

void RemoveIfThere(const QString& path)
{
    if (::unlink(Native(path).constData()) != 0 && errno != ENOENT)
        Fail(QStringLiteral("Smazání"), path, Reason(errno));
}

void BestEffort(const std::function<void()>& step)
{
    try {
        step();
    } catch (const FileError&) {
    }
}

QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

struct Digest {
    bool exists = false;
    qint64 size = 0;
    QByteArray sha1;  // hex
    bool operator==(const Digest&) const = default;
};

Digest DigestOf(const QString& path)
{
    Digest d;
    if (!Exists(path)) return d;
    d.exists = true;
    Fd fd(path, O_RDONLY, "Otevření");
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray block(kBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = fd.ReadSome(block.data(), block.size());
        hash.addData(QByteArrayView(block.constData(), got));
        d.size += got;
        if (got < block.size()) break;
    }
    d.sha1 = hash.result().toHex();
    return d;
}

// --- The journal ---

struct Target {
    QString path;
    bool keepBackup = false;
    Digest old;      // the target before
    Digest updated;  // the new version

    QString NewPath() const { return fileops::TempPathOf(path); }
    QString BackupPath() const { return fileops::BackupPathOf(path); }
    // Where the old backup (or, without a backup, the old target) waits until the end.
    QString AsidePath() const { return (keepBackup ? BackupPath() : path) + QStringLiteral(".old"); }
};

struct Undo {
    QString path;
    qint64 offset = 0;
    qint64 oldSize = -1;  // -1: the file did not exist
    QByteArray oldBytes;
};

struct Journal {
    bool redo = true;
    std::vector<Target> targets;
    std::vector<Undo> undos;
};

QByteArray EncodePath(const QString& folder, const QString& path)
{
    return QUrl::toPercentEncoding(QDir(folder).relativeFilePath(path), "/");
}

QString DecodePath(const QString& folder, const QByteArray& text)
{
    return QDir::cleanPath(QDir(folder).absoluteFilePath(QUrl::fromPercentEncoding(text)));
}

QByteArray EncodeDigest(const Digest& d)
{
    return d.exists ? QByteArray::number(d.size) + ' ' + d.sha1 : QByteArray("-1 -");
}

QByteArray EncodeJournal(const QString& folder, const Journal& j)
{
    QByteArray out = kMagic + (j.redo ? " redo\n" : " undo\n");
    for (const Target& t : j.targets)
        out += "R " + QByteArray::number(int(t.keepBackup)) + ' ' + EncodeDigest(t.old) + ' ' +
               EncodeDigest(t.updated) + ' ' + EncodePath(folder, t.path) + '\n';
    for (const Undo& u : j.undos)
        out += "P " + QByteArray::number(u.offset) + ' ' + QByteArray::number(u.oldSize) + ' ' +
               (u.oldBytes.isEmpty() ? QByteArray("-") : u.oldBytes.toHex()) + ' ' +
               EncodePath(folder, u.path) + '\n';
    out += "end " + QCryptographicHash::hash(out, QCryptographicHash::Sha1).toHex() + '\n';
    return out;
}

bool DecodeDigest(const QByteArray& size, const QByteArray& sha, Digest& d)
{
    bool ok = false;
    d.size = size.toLongLong(&ok);
    if (!ok) return false;
    d.exists = d.size >= 0;
    d.sha1 = d.exists ? sha : QByteArray();
    if (!d.exists) d.size = 0;
    return true;
}

// False for an empty, torn or foreign journal.
bool DecodeJournal(const QString& folder, const QByteArray& text, Journal& j)
{
    const qsizetype endAt = text.lastIndexOf("end ");
    if (!text.startsWith(kMagic) || endAt < 0 || !text.endsWith('\n')) return false;
    const QByteArray body = text.left(endAt);
    if (text.mid(endAt + 4).trimmed() != QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex())
        return false;
    const QList<QByteArray> lines = body.split('\n');
    j.redo = lines[0].endsWith(" redo");
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split(' ');
        bool ok = true;
        if (f[0] == "R" && f.size() == 7) {
            Target t;
            t.keepBackup = f[1] == "1";
            ok = DecodeDigest(f[2], f[3], t.old) && DecodeDigest(f[4], f[5], t.updated);
            t.path = DecodePath(folder, f[6]);
            j.targets.push_back(t);
        } else if (f[0] == "P" && f.size() == 5) {
            Undo u;
            bool ok2 = false;
            u.offset = f[1].toLongLong(&ok);
            u.oldSize = f[2].toLongLong(&ok2);
            ok = ok && ok2;
            if (f[3] != "-") u.oldBytes = QByteArray::fromHex(f[3]);
            u.path = DecodePath(folder, f[4]);
            j.undos.push_back(u);
        } else if (!lines[i].isEmpty()) {
            ok = false;
        }
        if (!ok) return false;
    }
    return true;
}

void WriteJournal(const QString& folder, const Journal& j)
{
    const QString path = JournalPath(folder);
    const QByteArray bytes = EncodeJournal(folder, j);
    Fd fd(path, O_WRONLY | O_CREAT | O_TRUNC, "Vytvoření");
    fd.WriteAll(bytes.constData(), bytes.size());
    fd.Sync();
    fd.Close();
}

// The end of a transaction: an empty journal asks for nothing.
void EmptyJournal(const QString& folder)
{
    Fd fd(JournalPath(folder), O_WRONLY, "Otevření");
    fd.Truncate(0);
    fd.Sync();
    fd.Close();
}

std::set<QString> FoldersOf(const QString& programFolder, const Journal& j)
{
    std::set<QString> folders{QDir(programFolder).absolutePath()};
    for (const Target& t : j.targets) folders.insert(FolderOf(t.path));
    for (const Undo& u : j.undos) folders.insert(FolderOf(u.path));
    return folders;
}

// --- Rolling a redo journal forward or back; every step can be repeated ---

bool Holds(const QString& path, const Digest& d)
{
    return DigestOf(path) == d;
}

bool NewVersionWhole(const Target& t)
{
    if (Exists(t.NewPath())) return Holds(t.NewPath(), t.updated);
    return Holds(t.path, t.updated) && (!t.keepBackup || Holds(t.BackupPath(), t.old));
}

void Forward(const Target& t)
{
    if (!Exists(t.NewPath())) return;
    const bool hasTarget = Exists(t.path);
    if (t.keepBackup) {
        if (Exists(t.BackupPath()) && (hasTarget || !t.old.exists)) RenameOver(t.BackupPath(), t.AsidePath());
        if (hasTarget) RenameOver(t.path, t.BackupPath());
    } else if (hasTarget) {
        RenameOver(t.path, t.AsidePath());
    }
    RenameOver(t.NewPath(), t.path);
}

void Back(const Target& t)
{
    // Deleting the new version first settles the direction for a recovery that follows.
    RemoveIfThere(t.NewPath());
    if (!Holds(t.path, t.old)) {
        const QString oldAt = t.keepBackup ? t.BackupPath() : t.AsidePath();
        if (t.old.exists)
            RenameOver(oldAt, t.path);
        else
            RemoveIfThere(t.path);
    }
    if (t.keepBackup && Exists(t.AsidePath())) RenameOver(t.AsidePath(), t.BackupPath());
}

// --- Undoing in-place writes ---

void UndoWrites(const std::vector<Undo>& undos)
{
    for (auto it = undos.rbegin(); it != undos.rend(); ++it) {
        if (it->oldSize < 0) {
            RemoveIfThere(it->path);
            continue;
        }
        Fd fd(it->path, O_WRONLY, "Otevření");
        fd.WriteAll(it->oldBytes.constData(), it->oldBytes.size(), it->offset);
        fd.Truncate(it->oldSize);
        fd.Sync();
        fd.Close();
    }
}

void SyncFolders(const std::set<QString>& folders)
{
    for (const QString& folder : folders) SyncFolder(folder);
}

// Brings the files of a decided journal to one state; returns whether it went forward.
bool Finish(const QString& programFolder, const Journal& j)
{
    bool forward = false;
    if (j.redo) {
        forward = true;
        for (const Target& t : j.targets) forward = forward && NewVersionWhole(t);
        for (const Target& t : j.targets) forward ? Forward(t) : Back(t);
    } else {
        UndoWrites(j.undos);
    }
    SyncFolders(FoldersOf(programFolder, j));
    EmptyJournal(programFolder);
    return forward;
}

void Tidy(const QString& programFolder, const Journal& j)
{
    for (const Target& t : j.targets) BestEffort([&] { RemoveIfThere(t.AsidePath()); });
    BestEffort([&] { RemoveIfThere(JournalPath(programFolder)); });
    BestEffort([&] { SyncFolder(programFolder); });
}

}  // namespace

QString JournalPath(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("tavlin.jnl"));
}

bool Exists(const QString& path)
{
    struct stat st;
    if (::stat(Native(path).constData(), &st) == 0) return true;
    if (errno == ENOENT) return false;
    Fail(QStringLiteral("Zjištění stavu"), path, Reason(errno));
}

qint64 FileSize(const QString& path)
{
    struct stat st;
    if (::stat(Native(path).constData(), &st) != 0)
        Fail(QStringLiteral("Zjištění velikosti"), path, Reason(errno));
    return st.st_size;
}

void SyncFolder(const QString& folder)
{
    Fd fd(folder, O_RDONLY | O_DIRECTORY, "Otevření složky");
    // Some file systems cannot sync a folder; they say so with EINVAL.
    if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP)
        Fail(QStringLiteral("Uložení na disk složky"), folder, Reason(errno));
    fd.Close();
}

void Rename(const QString& from, const QString& to)
{
    RenameOver(from, to);
}

void RemoveFile(const QString& path)
{
    RemoveIfThere(path);
}

void MakeFolder(const QString& path)
{
    if (::mkdir(Native(path).constData(), 0777) != 0 && errno != EEXIST)
        Fail(QStringLiteral("Vytvoření složky"), path, Reason(errno));
}

void RemoveFolder(const QString& path)
{
    if (::rmdir(Native(path).constData()) != 0 && errno != ENOENT)
        Fail(QStringLiteral("Smazání složky"), path, Reason(errno));
}

void CopyWholeFile(const QString& source, const QString& target)
{
    Fd out(target, O_WRONLY | O_CREAT | O_TRUNC, "Vytvoření");
    if (Exists(source)) {
        Fd in(source, O_RDONLY, "Otevření");
        QByteArray block(kBlockBytes, Qt::Uninitialized);
        for (;;) {
            const qint64 got = in.ReadSome(block.data(), block.size());
            out.WriteAll(block.constData(), got);
            if (got < block.size()) break;
        }
    }
    out.Sync();
    out.Close();
}

void WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    const QString temp = fileops::TempPathOf(path);
    try {
        Fd fd(temp, O_WRONLY | O_CREAT | O_TRUNC, "Vytvoření");
        fd.WriteAll(bytes.constData(), bytes.size());
        fd.Sync();
        fd.Close();
        RenameOver(temp, path);
    } catch (const FileError&) {
        BestEffort([&] { RemoveIfThere(temp); });
        throw;
    }
    // The new content is safe on disk; a folder that cannot be synced only risks the new name.
    BestEffort([&] { SyncFolder(FolderOf(path)); });
}

bool Recover(const QString& programFolder)
{
    const QString path = JournalPath(programFolder);
    if (!Exists(path)) return false;
    QByteArray text;
    {
        Fd fd(path, O_RDONLY, "Otevření");
        text.resize(fd.Size());
        text.resize(fd.ReadSome(text.data(), text.size()));
    }
    Journal j;
    if (DecodeJournal(programFolder, text, j)) {
        Finish(programFolder, j);
    } else {
        // Nothing acted on a journal that never became whole; its new versions are of no use.
        const QDir dir(programFolder);
        for (const char* name : {kPersonFileName, kMeasurementFileName})
            RemoveIfThere(fileops::TempPathOf(dir.filePath(QLatin1String(name))));
    }
    Tidy(programFolder, j);
    return true;
}

// --- FileTransaction ---

struct FileTransaction::NewVersion::State {
    Target target;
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

FileTransaction::FileTransaction(QString programFolder) : folder_(std::move(programFolder))
{
    Recover(folder_);
}

FileTransaction::~FileTransaction()
{
    if (committed_) return;
    for (auto& v : versions_) {
        v->state_->fd.reset();
        BestEffort([&] { RemoveIfThere(v->state_->target.NewPath()); });
    }
}

void FileTransaction::Write(const QString& path, qint64 offset, const QByteArray& bytes)
{
    patches_.push_back({path, offset, bytes});
}

FileTransaction::NewVersion& FileTransaction::Replace(const QString& target, bool keepBackup)
{
    auto state = std::make_unique<NewVersion::State>();
    state->target.path = QFileInfo(target).absoluteFilePath();
    state->target.keepBackup = keepBackup;
    state->fd = std::make_unique<Fd>(state->target.NewPath(), O_WRONLY | O_CREAT | O_TRUNC, "Vytvoření");
    versions_.push_back(std::unique_ptr<NewVersion>(new NewVersion(std::move(state))));
    return *versions_.back();
}

void FileTransaction::ReplaceWithCopy(const QString& target, const QString& source, bool keepBackup)
{
    NewVersion& copy = Replace(target, keepBackup);
    if (!Exists(source)) return;
    Fd in(source, O_RDONLY, "Otevření");
    QByteArray block(kBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.ReadSome(block.data(), block.size());
        copy.Append(block.constData(), got);
        if (got < block.size()) break;
    }
}

void FileTransaction::Commit()
{
    if (!patches_.empty() && !versions_.empty())
        throw FileError(QStringLiteral("Změna souborů na místě a jejich nahrazení nelze spojit."));
    Journal j;
    j.redo = !versions_.empty();
    if (j.redo) {
        for (auto& v : versions_) {
            NewVersion::State& s = *v->state_;
            s.Flush();
            s.fd->Sync();
            s.fd->Close();
            s.target.updated.exists = true;
            s.target.updated.sha1 = s.hash.result().toHex();
            s.target.old = DigestOf(s.target.path);
            // An absent file that stays empty, without a backup to drop, is no change.
            if (s.target.keepBackup && !s.target.old.exists && s.target.updated.size == 0 &&
                !Exists(s.target.BackupPath())) {
                RemoveIfThere(s.target.NewPath());
                continue;
            }
            // A leftover from an earlier transaction would be taken for this one's.
            RemoveIfThere(s.target.AsidePath());
            j.targets.push_back(s.target);
        }
    } else {
        std::map<QString, qint64> sizes;
        for (const Patch& p : patches_) {
            Undo u{QFileInfo(p.path).absoluteFilePath(), p.offset, -1, {}};
            if (!sizes.count(u.path)) sizes[u.path] = Exists(u.path) ? FileSize(u.path) : -1;
            u.oldSize = sizes[u.path];
            if (u.oldSize > p.offset) {
                Fd fd(u.path, O_RDONLY, "Otevření");
                u.oldBytes.resize(std::min<qint64>(p.bytes.size(), u.oldSize - p.offset));
                u.oldBytes.resize(fd.ReadSome(u.oldBytes.data(), u.oldBytes.size(), p.offset));
            }
            j.undos.push_back(u);
        }
    }
    if (j.targets.empty() && j.undos.empty()) {
        committed_ = true;
        return;
    }

    const std::set<QString> folders = FoldersOf(folder_, j);
    try {
        WriteJournal(folder_, j);
        SyncFolders(folders);
    } catch (const FileError&) {
        // Not decided yet: without the new versions a recovery can only go back.
        for (const Target& t : j.targets) BestEffort([&] { RemoveIfThere(t.NewPath()); });
        BestEffort([&] { RemoveIfThere(JournalPath(folder_)); });
        committed_ = true;
        throw;
    }
    committed_ = true;
    try {
        if (j.redo) {
            for (const Target& t : j.targets) Forward(t);
        } else {
            for (const Patch& p : patches_) {
                Fd fd(p.path, O_WRONLY | O_CREAT, "Otevření");
                fd.WriteAll(p.bytes.constData(), p.bytes.size(), p.offset);
                fd.Sync();
                fd.Close();
            }
        }
        SyncFolders(folders);
        EmptyJournal(folder_);
    } catch (const FileError&) {
        try {
            if (j.redo)
                for (const Target& t : j.targets) Back(t);
            else
                UndoWrites(j.undos);
            SyncFolders(folders);
            EmptyJournal(folder_);
            BestEffort([&] { RemoveIfThere(JournalPath(folder_)); });
        } catch (const FileError&) {
            // The journal stays; the next transaction or start finishes it.
        }
        throw;
    }
    Tidy(folder_, j);
}

}  // namespace tavlin::safefile
