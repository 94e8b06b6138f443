// Helpers shared by the tests: temporary folders, locale switching, the source tree.
#pragma once

#include <QLocale>
#include <QString>
#include <QTemporaryDir>

namespace tavlin::test {

// Sets the default locale for the lifetime of the object and restores the previous one.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale) : previous_(QLocale()) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(previous_); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale previous_;
};

inline QLocale CommaLocale()
{
    return QLocale(QLocale::Czech, QLocale::Czechia);
}
inline QLocale DotLocale()
{
    return QLocale::c();
}

// The repository root (for data/reference) and the staged program folder.
QString SourceDir();
QString StageDir();
// The path of a file of the staged program folder; "" when the build staged no folder (no
// TAVLIN_STAGE_DIR), and the test may then skip. When the folder is given but the file is
// missing, the running test fails: a broken build stage must not pass silently.
QString StagedFile(const QString& name);

// Writes bytes to a file; returns false on failure.
bool WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

}  // namespace tavlin::test
