// Program start: the command line, the single instance and the main window.
#include "app/ProgramEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <cerrno>
#include <cstdio>
#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "app/DesktopSetup.h"
#include "app/ErrorReport.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "app/SingleInstance.h"
#include "app/WindowPlacement.h"
#include "base/Errors.h"
#include "cli/CommandLine.h"
#include "cli/CommandOptions.h"
#include "cli/Commands.h"
#include "cli/Version.h"
#include "records/FolderLock.h"

namespace tavlin {

namespace {

// Without XDG_RUNTIME_DIR (a shell opened with su, a cron job) Qt warns on every start and falls
// back to a folder of its own. That folder is made here, private to the user, and named, so a
// normal run prints nothing but its own messages. A folder that is not safely the user's is left
// to Qt, which then says why.
void EnsureRuntimeFolder()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    const QByteArray folder =
        QFile::encodeName(QDir::tempPath()) + "/runtime-" + QByteArray::number(qulonglong(::getuid()));
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) return;
    struct stat status {};
    if (::lstat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::getuid() || (status.st_mode & 0777) != 0700)
        return;
    qputenv("XDG_RUNTIME_DIR", folder);
#endif
}

}  // namespace

int RunProgram(int argc, char** argv)
{
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i) rawArguments << QString::fromLocal8Bit(argv[i]);
    // Answered or refused before anything needs a display.
    CommandLineRequest request;
    try {
        request = ParseCommandLine(rawArguments);
    } catch (const CommandLineError& error) {
        std::fputs(error.text().toLocal8Bit().constData(), stderr);
        return error.status();
    }
    switch (request.mode) {
        case CommandMode::Help:
            std::fputs(CommandLineHelp().toLocal8Bit().constData(), stdout);
            return 0;
        case CommandMode::Version:
            std::fputs(QStringLiteral("Tavlin %1\n").arg(ProgramVersion()).toLocal8Bit().constData(), stdout);
            return 0;
        default:
            break;
    }
    EnsureRuntimeFolder();
    // The spreadsheet export and the batch evaluation need no display either.
    if (request.mode == CommandMode::Evaluate || request.mode == CommandMode::Export) {
        QCoreApplication core(argc, argv);
        return RunCommandLine(
            request,
            ResolveProgramFolders(request.folder, QCoreApplication::applicationDirPath(), UserDataFolder()));
    }
    const bool command = request.mode != CommandMode::Window;
    // A picture or a report needs no screen: scripts run them where there is no display.
    if (command && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));

    TavlinApplication app(argc, argv);
    // No display name: the desktop would append it to every caption, which must read as given.
    QApplication::setApplicationName(MessageBox::applicationTitle());
    // Lets the desktop (a Wayland compositor above all) match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("cz.tavlin.Tavlin"));
    const ProgramFolders folders =
        ResolveProgramFolders(request.folder, QApplication::applicationDirPath(), UserDataFolder());
    if (command) return RunCommandLine(request, folders);

    ApplyDesktopSetup(app);
    const QString& folder = folders.data;
    // The user's data folder of an installed copy is made on first start.
    if (folder != folders.reference && !QFileInfo(folder).exists()) QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir()) {
        ReportError(QStringLiteral("Složka programu \"%1\" neexistuje.").arg(folder));
        return 2;
    }

    SingleInstance instance(folder);
    if (instance.AskRunningInstance()) return 0;
    // The window owns the folder; a reading command still at work gets a moment to finish.
    FolderLock lock;
    try {
        if (!lock.TakeExclusive(folder, 3000)) {
            ReportError(FolderLock::InUseMessage(folder));
            return 1;
        }
    } catch (const TavlinError& error) {
        ReportError(error.message());
        return 1;
    }

    TTavlin_Main window(folder);
    window.SetReferenceFolder(folders.reference);
    instance.Listen([&window] { window.BringToFront(); });
    window.show();
    // An icon read from a file name loads every image plugin to learn the file's format: some
    // milliseconds the first paint does not need.
    RunAfterFirstPaint(&window, [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/tavlin.png"))); });
    return app.exec();
}

}  // namespace tavlin
