// Checked file primitives of the data files: each failure throws a FileError naming the file.
#include "records/FileOps.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "norms/Errors.h"
#include "records/FileTransaction.h"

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
