#include "app/ProgramEntry.h"

#include <QDir>
#include <QFileInfo>

#include "app/ErrorReport.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"

namespace tavlin {

QString ProgramFolderFromArguments(const QStringList& arguments, const QString& executableFolder)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--dir"));
    if (at >= 0 && at + 1 < arguments.size())
        return QDir::cleanPath(QFileInfo(arguments.at(at + 1)).absoluteFilePath());
    return executableFolder;
}

int RunProgram(int argc, char** argv)
{
    TavlinApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavlin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavlin"));

    const QString folder =
        ProgramFolderFromArguments(QApplication::arguments(), QApplication::applicationDirPath());
    if (!QFileInfo(folder).isDir()) {
        ReportError(QStringLiteral("Složka programu \"%1\" neexistuje.").arg(folder));
        return 2;
    }

    SingleInstance instance(folder);
    if (instance.AskRunningInstance()) return 0;

    TTavlin_Main window(folder);
    instance.Listen([&window] { window.BringToFront(); });
    window.show();
    return app.exec();
}

}  // namespace tavlin
