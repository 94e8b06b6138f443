// Checked file calls: each failure throws a FileError naming the file.
#include "records/FileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/Errors.h"
#include "base/SystemErrors.h"

namespace tavlin::fileops {

QString BackupPathOf(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString backupName =
        dot < 0 ? name + QStringLiteral(".~") : name.left(dot) + QStringLiteral(".~") + name.mid(dot + 1);
    return info.dir().filePath(backupName);
}

QString TempPathOf(const QString& path)
{
    return path + QStringLiteral(".new");
}

QString ShownName(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void Fail(const QString& action, const QString& path, const QString& reason)
{
    QString text = QStringLiteral("%1 souboru „%2“ se nezdařilo.").arg(action, ShownName(path));
    if (!reason.isEmpty()) text += QStringLiteral(" (%1)").arg(reason);
    throw FileError(text);
}

void FailMissingRecord(qint64 position, const QString& path)
{
    throw FileError(
        QStringLiteral("Záznam č. %1 v souboru „%2“ neexistuje.").arg(position).arg(ShownName(path)));
}

void FailRename(const QString& from, const QString& to, const QString& reason)
{
    QString text =
        QStringLiteral("Přejmenování souboru „%1“ na „%2“ se nezdařilo.").arg(ShownName(from), ShownName(to));
    if (!reason.isEmpty()) text += QStringLiteral(" (%1)").arg(reason);
    throw FileError(text);
}

void Open(QFile& file, QIODevice::OpenMode mode)
{
    if (!file.open(mode)) Fail(QStringLiteral("Otevření"), file.fileName(), file.errorString());
}

void Seek(QFile& file, qint64 offset)
{
    if (!file.seek(offset)) Fail(QStringLiteral("Nastavení pozice v"), file.fileName(), file.errorString());
}

void ReadExactly(QFile& file, char* into, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(into + done, size - done);
        if (got <= 0)
            Fail(QStringLiteral("Čtení"), file.fileName(),
                 got < 0 ? file.errorString() : QStringLiteral("soubor je kratší, než se čekalo"));
        done += got;
    }
}

qint64 RecordCount(const QString& path, int recordSize)
{
    return safefile::Exists(path) ? safefile::FileSize(path) / recordSize : 0;
}

void ScanRecords(const QString& path, int recordSize,
                 const std::function<bool(const char* record, qint64 position)>& visit)
{
    QFile file(path);
    if (!safefile::Exists(path)) return;
    Open(file, QIODevice::ReadOnly);
    const qint64 total = file.size() / recordSize;
    const qint64 perBlock = std::max<qint64>(1, kBlockBytes / recordSize);
    QByteArray block(perBlock * recordSize, Qt::Uninitialized);
    qint64 position = 0;
    while (position < total) {
        const qint64 n = std::min(perBlock, total - position);
        ReadExactly(file, block.data(), n * recordSize);
        const char* record = block.constData();
        for (qint64 i = 0; i < n; ++i, ++position, record += recordSize)
            if (!visit(record, position)) return;
    }
}

}  // namespace tavlin::fileops

namespace tavlin::safefile {

using fileops::Fail;
using fileops::kBlockBytes;

namespace {

QString Reason(int error)
{
    return SystemErrorText(error);
}

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

}  // namespace

Fd::Fd(const QString& path, int flags, const char* action) : path_(path)
{
    do fd_ = ::open(Native(path).constData(), flags | O_CLOEXEC, 0666);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) Fail(QString::fromUtf8(action), path, Reason(errno));
}

Fd::~Fd()
{
    if (fd_ >= 0) ::close(fd_);
}

void Fd::Close()
{
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) Fail(QStringLiteral("Zavření"), path_, Reason(errno));
}

void Fd::Sync()
{
    if (::fsync(fd_) != 0) Fail(QStringLiteral("Uložení na disk"), path_, Reason(errno));
}

void Fd::WriteAll(const char* bytes, qint64 size, qint64 offset)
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

qint64 Fd::ReadSome(char* into, qint64 size, qint64 offset)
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

void Fd::Truncate(qint64 size)
{
    if (::ftruncate(fd_, size) != 0) Fail(QStringLiteral("Zkrácení"), path_, Reason(errno));
}

qint64 Fd::Size()
{
    struct stat st;
    if (::fstat(fd_, &st) != 0) Fail(QStringLiteral("Zjištění velikosti"), path_, Reason(errno));
    return st.st_size;
}

bool Exists(const QString& path)
{
    struct stat st;
    if (::stat(Native(path).constData(), &st) == 0) return true;
    if (errno == ENOENT) return false;
    Fail(QStringLiteral("Zjištění stavu"), path, Reason(errno));
}

bool IsPlainFile(const QString& path)
{
    struct stat st;
    if (::lstat(Native(path).constData(), &st) == 0) return S_ISREG(st.st_mode);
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
    if (::rename(Native(from).constData(), Native(to).constData()) != 0)
        fileops::FailRename(from, to, Reason(errno));
}

void RemoveFile(const QString& path)
{
    if (::unlink(Native(path).constData()) != 0 && errno != ENOENT)
        Fail(QStringLiteral("Smazání"), path, Reason(errno));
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

void ReadBlocks(const QString& path, const std::function<void(const char* bytes, qint64 size)>& take)
{
    if (!Exists(path)) return;
    Fd in(path, O_RDONLY, "Otevření");
    QByteArray block(kBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.ReadSome(block.data(), block.size());
        if (got > 0) take(block.constData(), got);
        if (got < block.size()) break;
    }
}

void CopyWholeFile(const QString& source, const QString& target)
{
    Fd out(target, O_WRONLY | O_CREAT | O_TRUNC, "Vytvoření");
    ReadBlocks(source, [&](const char* bytes, qint64 size) { out.WriteAll(bytes, size); });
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
        Rename(temp, path);
    } catch (const FileError&) {
        BestEffort([&] { RemoveFile(temp); });
        throw;
    }
    // The new content is safe on disk; a folder that cannot be synced only risks the new name.
    BestEffort([&] { SyncFolder(FolderOf(path)); });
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

}  // namespace tavlin::safefile
