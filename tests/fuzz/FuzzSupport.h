// Shared pieces of the fuzz targets: a scratch folder for the inputs that parsers read from files,
// and a hard stop for a broken promise (libFuzzer and the replay driver both report an abort).
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace tavlin::fuzz {

// One folder for the whole run; on tmpfs when TMPDIR points there, which keeps a campaign fast.
inline const QDir& Scratch()
{
    static QTemporaryDir dir;
    static const QDir folder(dir.path());
    if (!dir.isValid()) {
        std::fprintf(stderr, "no scratch folder\n");
        std::abort();
    }
    return folder;
}

// Empties the scratch folder, so every input starts from the same state.
inline void ClearScratch()
{
    QDir dir = Scratch();
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) dir.remove(name);
}

inline QString WriteScratch(const QString& name, const QByteArray& bytes)
{
    const QString path = Scratch().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

[[noreturn]] inline void Broken(const char* promise)
{
    std::fprintf(stderr, "broken: %s\n", promise);
    std::abort();
}

inline QByteArray Bytes(const unsigned char* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

}  // namespace tavlin::fuzz
