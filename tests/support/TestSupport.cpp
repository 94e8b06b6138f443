// Helpers shared by the GoogleTest binaries.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace tavlin::test {

QString SourceDir()
{
    return QString::fromLocal8Bit(qgetenv("TAVLIN_SOURCE_DIR"));
}
QString StageDir()
{
    return QString::fromLocal8Bit(qgetenv("TAVLIN_STAGE_DIR"));
}

QString StagedFile(const QString& name)
{
    const QString stage = StageDir();
    if (stage.isEmpty()) return {};
    const QString path = QDir(stage).filePath(name);
    if (QFile::exists(path)) return path;
    ADD_FAILURE() << "the staged program folder lacks " << path.toStdString();
    return {};
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace tavlin::test
