#include "support/TestSupport.h"

#include <QFile>

namespace tavlin::test {

QString SourceDir() { return QString::fromLocal8Bit(qgetenv("TAVLIN_SOURCE_DIR")); }
QString StageDir() { return QString::fromLocal8Bit(qgetenv("TAVLIN_STAGE_DIR")); }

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
