// The chart picture, the batch evaluation and the export from the command line, and the one
// start they share.
#include "cli/Commands.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPalette>
#include <QSaveFile>

#include "base/Errors.h"
#include "charts/ChartRenderer.h"
#include "exchange/ExchangeJobs.h"

namespace tavlin {

namespace {

QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

}  // namespace

void WriteChartImage(const CommandLineRequest& request, FolderOpening& folder)
{
    folder.Open({.settings = true, .child = request.position});
    const Workspace& work = folder.Work();
    // The folder opening selected the child at the position given, or none for a reference chart.
    const ChartInput input =
        MakeChartInput(work.Norms(), work.Breastfed(), work.Database(), folder.Configuration().chart, false,
                       QGuiApplication::palette().color(QPalette::Button));

    int sex = request.referenceSex;
    ChartMode mode = ChartMode::Reference;
    if (request.position >= 0) {
        sex = work.SelectedChild().SexIndex();
        mode = ChartMode::Screen;
    }

    const QImage image = RenderChartImage(input, sex, mode, request.kind, request.size, nullptr);

    // Written whole under a temporary name first: a failed write leaves no picture behind.
    QSaveFile file(request.output);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(
            QStringLiteral("Obrázek „%1“ nelze vytvořit: %2").arg(Shown(request.output), file.errorString()));
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        file.cancelWriting();
        throw FileError(
            QStringLiteral("Obrázek „%1“ nelze zapsat: %2").arg(Shown(request.output), writer.errorString()));
    }
    if (!file.commit())
        throw FileError(
            QStringLiteral("Obrázek „%1“ nelze zapsat: %2").arg(Shown(request.output), file.errorString()));
}

void EvaluateFile(const CommandLineRequest& request, FolderOpening& folder)
{
    const QString& input = request.input;
    if (!QFileInfo(input).isFile())
        throw FileError(QStringLiteral("Vstupní soubor „%1“ neexistuje.").arg(Shown(input)));
    for (const QString& output : {request.output, request.summary})
        if (QFileInfo(input).canonicalFilePath() == QFileInfo(output).canonicalFilePath())
            throw ConversionError(QStringLiteral("Výstupní soubor nesmí být vstupním souborem."));
    folder.Open({});
    if (!EvaluateToFile(input, request.output, folder.Work().Norms(), {}, request.flags,
                        {.path = request.summary}, request.velocity))
        PrintCommandError(
            QStringLiteral("Soubor „%1“ nemá žádné datové řádky; nic nebylo zapsáno.").arg(Shown(input)));
}

void ExportDatabase(const CommandLineRequest& request, FolderOpening& folder)
{
    folder.Open({.children = true});
    ExportOptions options;
    options.sexChoice = request.sexChoice;
    const DatabaseExport plan(folder.Folders().data, folder.Work().PersonList(), options);
    if (plan.Empty()) {
        PrintCommandError(QString::fromUtf8(kEmptyExportMessage));
        return;
    }
    ExportToFile(plan, request.output, folder.Work().Norms());
}

int RunCommandLine(const CommandLineRequest& request, const ProgramFolders& folders)
{
    FolderOpening folder(folders);
    if (!folder.Lock()) return 1;
    try {
        switch (request.mode) {
            case CommandMode::ChartImage:
                WriteChartImage(request, folder);
                break;
            case CommandMode::Report:
                WriteReport(request, folder);
                break;
            case CommandMode::Evaluate:
                EvaluateFile(request, folder);
                break;
            case CommandMode::Export:
                ExportDatabase(request, folder);
                break;
            default:
                return 2;
        }
        return 0;
    } catch (const TavlinError& error) {
        PrintCommandError(error.message());
    } catch (const std::exception& error) {
        PrintCommandError(QString::fromUtf8(error.what()));
    }
    return 1;
}

}  // namespace tavlin
