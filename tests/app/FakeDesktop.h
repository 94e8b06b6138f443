// A stand-in for the desktop's xdg-mime, first on PATH for the rest of the test binary: it names
// a default application only for the MIME types (or "x-scheme-handler/SCHEME") registered here.
#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

namespace tavlin::apptest {

class FakeXdgMime {
public:
    FakeXdgMime()
    {
        QFile script(dir_.filePath(QStringLiteral("xdg-mime")));
        if (!script.open(QIODevice::WriteOnly)) return;
        script.write(
            "#!/bin/sh\n"
            "[ \"$1\" = query ] && [ \"$2\" = default ] || exit 1\n"
            "for type in $TAVLIN_TEST_XDG_TYPES; do\n"
            "    [ \"$type\" = \"$3\" ] && echo viewer.desktop\n"
            "done\n"
            "exit 0\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        qputenv("PATH", QDir::toNativeSeparators(dir_.path()).toLocal8Bit() + ':' + qgetenv("PATH"));
    }
    static void Register(const QStringList& types)
    {
        qputenv("TAVLIN_TEST_XDG_TYPES", types.join(QLatin1Char(' ')).toLocal8Bit());
    }

private:
    QTemporaryDir dir_;
};

// Receives what the program asks the desktop to open (QDesktopServices::setUrlHandler).
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

}  // namespace tavlin::apptest
