// Backup and restore of the two data files and their swap with the automatic backups.
#include "records/DataFiles.h"

#include "norms/Errors.h"
#include "records/FileOps.h"
#include "records/Records.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace tavlin {

using namespace fileops;

namespace {

const QString kDataFiles[] = {QLatin1String(kPersonFileName), QLatin1String(kMeasurementFileName)};

void RequireFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        throw FileError(QStringLiteral("Složka „%1“ neexistuje.").arg(ShownName(folder)));
}

void RequireFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw FileError(QStringLiteral("Soubor „%1“ nebyl nalezen.").arg(ShownName(path)));
}

// Copies in blocks to whatever `write` does with them.
template <typename Write>
void CopyBlocks(const QString& source, Write write)
{
    QFile in(source);
    Open(in, QIODevice::ReadOnly);
    QByteArray block(kBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(block.data(), block.size());
        if (got < 0)
            Fail(QStringLiteral("Čtení"), source, in.errorString());
        if (got == 0)
            break;
        write(block.constData(), got);
    }
}

// Written under a temporary name in the target's folder, then renamed over the target.
void CopyReplacing(const QString& source, const QString& target)
{
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("Vytvoření"), target, out.errorString());
    if (!source.isEmpty())
        CopyBlocks(source, [&](const char* bytes, qint64 size) {
            if (out.write(bytes, size) != size)
                Fail(QStringLiteral("Zápis do"), target, out.errorString());
        });
    if (!out.commit())
        Fail(QStringLiteral("Uložení"), target, out.errorString());
}

QString SwapPathOf(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".xxx"));
}

// One data file changes places with its backup; on failure the renames done are put back.
bool SwapWithBackup(const QString& data)
{
    const QString backup = BackupPathOf(data);
    if (!QFile::exists(backup))
        return false;
    const QString swap = SwapPathOf(data);
    if (QFile::exists(swap))
        throw FileError(
            QStringLiteral("Pomocný soubor „%1“ již existuje; přesuňte jej jinam a akci zopakujte.")
                .arg(ShownName(swap)));
    Rename(backup, swap);
    const bool hadData = QFile::exists(data);
    if (hadData) {
        try {
            Rename(data, backup);
        } catch (const FileError&) {
            QFile::rename(swap, backup);
            throw;
        }
    }
    try {
        Rename(swap, data);
    } catch (const FileError&) {
        if (hadData)
            QFile::rename(backup, data);
        QFile::rename(swap, backup);
        throw;
    }
    return true;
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
    const QDir program(programFolder), target(targetFolder);
    RequireFile(program.filePath(kDataFiles[0]));
    for (const QString& name : kDataFiles) {
        const QString source = program.filePath(name);
        // No measurement file yet: an empty one stands for "no measurements".
        CopyReplacing(QFile::exists(source) ? source : QString(), target.filePath(name));
    }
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
    for (const QString& name : kDataFiles)
        RequireFile(source.filePath(name));

    std::vector<std::unique_ptr<TempFile>> copies;
    std::vector<TempFile*> replaced;
    for (const QString& name : kDataFiles) {
        copies.push_back(std::make_unique<TempFile>(program.filePath(name)));
        TempFile* copy = copies.back().get();
        CopyBlocks(source.filePath(name),
                   [copy](const char* bytes, qint64 size) { copy->Write(bytes, size); });
        copy->Finish();
        replaced.push_back(copy);
    }
    ReplaceFiles(replaced);
}

int ReturnToPreviousData(const QString& programFolder)
{
    const QDir program(programFolder);
    const QString person = program.filePath(kDataFiles[0]);
    const bool personSwapped = SwapWithBackup(person);
    bool measurementSwapped = false;
    try {
        measurementSwapped = SwapWithBackup(program.filePath(kDataFiles[1]));
    } catch (const FileError&) {
        // The pair belongs together: swap the person file back too.
        if (personSwapped) {
            try {
                SwapWithBackup(person);
            } catch (const FileError&) {
                // The first error is the one to report.
            }
        }
        throw;
    }
    return int(personSwapped) + int(measurementSwapped);
}

bool HasPreviousData(const QString& programFolder)
{
    const QDir program(programFolder);
    return QFile::exists(BackupPathOf(program.filePath(kDataFiles[0]))) ||
           QFile::exists(BackupPathOf(program.filePath(kDataFiles[1])));
}

}  // namespace tavlin
