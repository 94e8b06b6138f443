// Opening files with the desktop, asking first whether anything is there to open them.
#include "app/DesktopOpen.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "app/MessageBox.h"

namespace tavlin {

namespace {

// The desktop entry of the type's default application, "" when there is none; nothing when the
// desktop cannot be asked.
std::optional<QString> DefaultApplication(const QString& type)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty()) return std::nullopt;
    QProcess query;
    query.start(program, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished();
        return std::nullopt;
    }
    if (query.exitStatus() != QProcess::NormalExit) return std::nullopt;
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

}  // namespace

bool DesktopCanOpen(const QUrl& url)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QStringList types;
    if (url.isLocalFile()) {
        const QString type = QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name();
        types << type;
        // xdg-open hands any text to the text editor.
        if (type.startsWith(QLatin1String("text/")) && type != QLatin1String("text/plain"))
            types << QStringLiteral("text/plain");
    } else {
        types << QStringLiteral("x-scheme-handler/") + url.scheme();
    }
    for (const QString& type : types) {
        const std::optional<QString> application = DefaultApplication(type);
        if (!application || !application->isEmpty()) return true;
    }
    return false;
#else
    Q_UNUSED(url);
    return true;
#endif
}

bool OpenWithDesktop(const QUrl& url)
{
    return DesktopCanOpen(url) && QDesktopServices::openUrl(url);
}

void OpenSavedFile(QWidget* parent, const QString& path, const QString& what)
{
    if (!OpenWithDesktop(QUrl::fromLocalFile(path))) ShowSavedNotOpened(parent, path, what);
}

void ShowSavedNotOpened(QWidget* parent, const QString& path, const QString& what)
{
    MessageBox::information(parent,
                            QStringLiteral("%1 „%2“. Program, který by jej otevřel, není nastaven.")
                                .arg(what, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}

}  // namespace tavlin
