// Checked file primitives of the data files: each failure throws a FileError naming the file.
#include "records/FileOps.h"

#include "norms/Errors.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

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
    if (!reason.isEmpty())
        text += QStringLiteral(" (%1)").arg(reason);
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
    if (!reason.isEmpty())
        text += QStringLiteral(" (%1)").arg(reason);
    throw FileError(text);
}

void Open(QFile& file, QIODevice::OpenMode mode)
{
    if (!file.open(mode))
        Fail(QStringLiteral("Otevření"), file.fileName(), file.errorString());
}

void Seek(QFile& file, qint64 offset)
{
    if (!file.seek(offset))
        Fail(QStringLiteral("Nastavení pozice v"), file.fileName(), file.errorString());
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

void WriteAll(QFile& file, const char* bytes, qint64 size)
{
    if (file.write(bytes, size) != size)
        Fail(QStringLiteral("Zápis do"), file.fileName(), file.errorString());
}

void FlushAndClose(QFile& file)
{
    if (!file.flush())
        Fail(QStringLiteral("Zápis do"), file.fileName(), file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        Fail(QStringLiteral("Zavření"), file.fileName(), file.errorString());
}

void Rename(const QString& from, const QString& to)
{
    QFile file(from);
    if (!file.rename(to))
        FailRename(from, to, file.errorString());
}

void WriteRecordAt(const QString& path, const QByteArray& record, qint64 position, qint64 maxRecords,
                   const QString& tooMany)
{
    QFile file(path);
    Open(file, QIODevice::ReadWrite | QIODevice::ExistingOnly);
    const qint64 count = file.size() / record.size();
    const qint64 target = position < 0 ? count : position;
    if (target > count) FailMissingRecord(position, path);
    if (target >= maxRecords) throw FileError(tooMany);
    Seek(file, target * record.size());
    WriteAll(file, record.constData(), record.size());
    FlushAndClose(file);
}

qint64 RecordCount(const QString& path, int recordSize)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() / recordSize : 0;
}

void ScanRecords(const QString& path, int recordSize,
                 const std::function<bool(const char* record, qint64 position)>& visit)
{
    QFile file(path);
    if (!file.exists())
        return;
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
            if (!visit(record, position))
                return;
    }
}

TempFile::TempFile(const QString& dataPath) : dataPath_(dataPath), file_(TempPathOf(dataPath))
{
    Open(file_, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

TempFile::~TempFile()
{
    if (!released_) {
        file_.close();
        QFile::remove(file_.fileName());
    }
}

void TempFile::Write(const char* bytes, qint64 size)
{
    pending_.append(bytes, size);
    if (pending_.size() >= kBlockBytes) {
        WriteAll(file_, pending_.constData(), pending_.size());
        pending_.resize(0);
    }
}

void TempFile::Finish()
{
    WriteAll(file_, pending_.constData(), pending_.size());
    pending_.clear();
    FlushAndClose(file_);
}

void ReplaceFiles(const std::vector<TempFile*>& files)
{
    struct Done {
        QString dataPath;
        bool movedToBackup;
    };
    std::vector<Done> done;
    // Puts back what was replaced so far; best effort, the error being reported matters most.
    auto rollBack = [&done] {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            QFile::remove(it->dataPath);
            if (it->movedToBackup)
                QFile::rename(BackupPathOf(it->dataPath), it->dataPath);
        }
    };
    for (TempFile* temp : files) {
        const QString data = temp->DataPath();
        const QString backup = BackupPathOf(data);
        bool moved = false;
        try {
            if (QFile::exists(data)) {
                QFile old(backup);
                if (old.exists() && !old.remove())
                    Fail(QStringLiteral("Smazání"), backup, old.errorString());
                Rename(data, backup);
                moved = true;
            }
            Rename(temp->Path(), data);
            temp->Release();
        } catch (const FileError&) {
            if (moved)
                QFile::rename(backup, data);
            rollBack();
            throw;
        }
        done.push_back({data, moved});
    }
}

}  // namespace tavlin::fileops
