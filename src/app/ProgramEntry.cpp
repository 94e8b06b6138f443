// Program start: the single instance, the main window, and the chart picture option (--png).
#include "app/ProgramEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "app/CommandLine.h"
#include "app/DesktopSetup.h"
#include "app/ErrorReport.h"
#include "app/IniFile.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "app/ProgramFolders.h"
#include "app/ReportCommandLine.h"
#include "app/SingleInstance.h"
#include "app/WindowPlacement.h"
#include "charts/ChartCatalogue.h"
#include "charts/ChartRenderer.h"
#include "exchange/ExchangeJobs.h"
#include "norms/Breastfed.h"
#include "norms/Errors.h"
#include "norms/Norms.h"
#include "norms/SystemErrors.h"
#include "records/ChildDatabase.h"
#include "records/FolderLock.h"

namespace tavlin {

namespace {

const QString kPng = QStringLiteral("--png");

// The chart kinds by name, as a script may prefer them to numbers.
const std::array<const char*, kChartKindCount> kChartKindNames{"HeightTo18",
                                                               "LengthTo2",
                                                               "WeightTo18",
                                                               "WeightTo2",
                                                               "Bmi",
                                                               "WeightForHeightTo100",
                                                               "WeightForHeightOver100",
                                                               "HeadTo3",
                                                               "HeadTo18",
                                                               "Arm",
                                                               "Abdomen",
                                                               "Hip"};

int ParseChartKind(const QString& text)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (ok && number >= 0 && number < kChartKindCount) return number;
    for (int k = 0; k < kChartKindCount; ++k)
        if (text.compare(QLatin1String(kChartKindNames[k]), Qt::CaseInsensitive) == 0) return k;
    throw ConversionError(
        QStringLiteral("Neznámý druh grafu „%1“: zadejte číslo 0 až 11 nebo název, např. HeightTo18.")
            .arg(text));
}

int ParseSex(const QString& text)
{
    const QString word = text.toLower();
    if (word == QLatin1String("0") || word == QStringLiteral("chlapec") || word == QStringLiteral("chlapci"))
        return 0;
    if (word == QLatin1String("1") || word == QStringLiteral("dívka") || word == QStringLiteral("dívky"))
        return 1;
    throw ConversionError(
        QStringLiteral("Neznámé pohlaví „%1“: zadejte 0 (chlapec) nebo 1 (dívka).").arg(text));
}

int ParsePosition(const QString& text)
{
    bool ok = false;
    const int position = text.toInt(&ok);
    if (!ok || position < 0)
        throw ConversionError(
            QStringLiteral("Neplatná pozice dítěte „%1“: zadejte celé číslo od 0.").arg(text));
    return position;
}

QSize ParseSize(const QString& text)
{
    // Large enough for a printed page at 300 dpi, small enough to stay within memory.
    constexpr int kMinSide = 100;
    constexpr int kMaxSide = 10000;
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,6})[xX](\\d{1,6})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (match.hasMatch()) {
        const int width = match.captured(1).toInt();
        const int height = match.captured(2).toInt();
        if (width >= kMinSide && width <= kMaxSide && height >= kMinSide && height <= kMaxSide)
            return {width, height};
    }
    throw ConversionError(
        QStringLiteral(
            "Neplatná velikost obrázku „%1“: zadejte šířku x výšku v pixelech (%2 až %3), např. 566x488.")
            .arg(text)
            .arg(kMinSide)
            .arg(kMaxSide));
}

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

void PrintError(const QString& message)
{
    std::fprintf(stderr, "tavlin: %s\n", WithCzechSystemErrors(message).toLocal8Bit().constData());
}

// A reading command holds the folder shared, after a pending journal was recovered.
bool LockForReading(const QString& folder, FolderLock& lock)
{
    if (!QFileInfo(folder).isDir()) return true;  // the command says what is missing
    QString note;
    try {
        if (!lock.TakeForReading(folder, note)) {
            PrintError(FolderLock::InUseMessage(folder));
            return false;
        }
    } catch (const TavlinError& error) {
        PrintError(error.message());
        return false;
    }
    if (!note.isEmpty()) PrintError(note);
    return true;
}

}  // namespace

int ParseChartKindArgument(const QString& text)
{
    return ParseChartKind(text);
}
int ParseSexArgument(const QString& text)
{
    return ParseSex(text);
}
int ParsePositionArgument(const QString& text)
{
    return ParsePosition(text);
}

void ForEachOptionValue(const QStringList& arguments, const QStringList& allowed,
                        const std::function<void(const QString& option, const QString& value)>& take)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        if (!allowed.contains(option))
            throw ConversionError(QStringLiteral("Neznámý argument „%1“.").arg(option));
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
            throw ConversionError(QStringLiteral("Volbě %1 chybí hodnota.").arg(option));
        take(option, arguments.at(++i));
    }
}

QString ProgramFolderFromArguments(const QStringList& arguments, const QString& executableFolder)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--dir"));
    if (at >= 0 && at + 1 < arguments.size())
        return QDir::cleanPath(QFileInfo(arguments.at(at + 1)).absoluteFilePath());
    return executableFolder;
}

bool WantsChartImage(const QStringList& arguments)
{
    return arguments.contains(kPng);
}

ChartImageRequest ParseChartImageArguments(const QStringList& arguments, const QString& executableFolder)
{
    ChartImageRequest request;
    const ProgramFolders folders = ResolveProgramFolders(arguments, executableFolder, UserDataFolder());
    request.folder = folders.data;
    request.referenceFolder = folders.reference;
    bool haveSelect = false;
    bool haveReference = false;
    static const QStringList withValue{QStringLiteral("--dir"),
                                       QStringLiteral("--select"),
                                       QStringLiteral("--reference"),
                                       QStringLiteral("--chart"),
                                       kPng,
                                       QStringLiteral("--size")};
    ForEachOptionValue(arguments, withValue, [&](const QString& option, const QString& value) {
        if (option == QLatin1String("--select")) {
            request.position = ParsePosition(value);
            haveSelect = true;
        } else if (option == QLatin1String("--reference")) {
            request.referenceSex = ParseSex(value);
            haveReference = true;
        } else if (option == QLatin1String("--chart")) {
            request.kind = ParseChartKind(value);
        } else if (option == kPng) {
            request.output = QFileInfo(value).absoluteFilePath();
        } else if (option == QLatin1String("--size")) {
            request.size = ParseSize(value);
        }
    });
    if (haveSelect == haveReference)
        throw ConversionError(
            QStringLiteral("Zadejte buď --select POZICE (graf dítěte), nebo --reference POHLAVÍ "
                           "(referenční graf)."));
    if (request.kind < 0) throw ConversionError(QStringLiteral("Zadejte druh grafu volbou --chart."));
    return request;
}

void WriteChartImage(const ChartImageRequest& request)
{
    if (!QFileInfo(request.folder).isDir())
        throw FileError(QStringLiteral("Složka programu „%1“ neexistuje.").arg(request.folder));

    const QString& references = request.referenceFolder.isEmpty() ? request.folder : request.referenceFolder;
    NormTables norms;
    if (!LoadNorms(norms, references))
        throw FileError(QStringLiteral("Ve složce „%1“ chybí soubor růstových norem „%2“.")
                            .arg(QDir::toNativeSeparators(references), QLatin1String(kNormFileName)));

    // The same settings and pass phrase the window uses.
    IniFile settings(SettingsFilePath(request.folder));
    settings.Load();
    BreastfedTables breastfed;
    LoadBreastfedTables(breastfed, references, BreastfedPassPhrase(settings));

    ChartSettings chartSettings;
    chartSettings.joinPoints = settings.ReadBool(kSettingsBasic, kSettingsLines, false);
    chartSettings.breastfedCurves = settings.ReadBool(kSettingsBasic, kSettingsInfants, false);
    chartSettings.correctAge = settings.ReadBool(kSettingsBasic, kSettingsCorrectedAge, true);

    // Reading only: the person file is never created here.
    ChildDatabase database(request.folder);
    int sex = request.referenceSex;
    ChartMode mode = ChartMode::Reference;
    if (request.position >= 0) {
        if (!QFileInfo::exists(database.PersonFilePath()))
            throw FileError(QStringLiteral("Ve složce „%1“ není soubor dětí „peda.tvl“.")
                                .arg(QDir::toNativeSeparators(request.folder)));
        database.SelectChildAt(request.position);
        sex = database.SelectedChild().Sex == 1 ? 1 : 0;
        mode = ChartMode::Screen;
    }
    const ChartInput input = MakeChartInput(norms, breastfed, database, chartSettings, false,
                                            QApplication::palette().color(QPalette::Button));

    const QImage image = RenderChartImage(input, sex, mode, request.kind, request.size, nullptr);

    // Written whole under a temporary name first: a failed write leaves no picture behind.
    QSaveFile file(request.output);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Obrázek „%1“ nelze vytvořit: %2")
                            .arg(QDir::toNativeSeparators(request.output), file.errorString()));
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        file.cancelWriting();
        throw FileError(QStringLiteral("Obrázek „%1“ nelze zapsat: %2")
                            .arg(QDir::toNativeSeparators(request.output), writer.errorString()));
    }
    if (!file.commit())
        throw FileError(QStringLiteral("Obrázek „%1“ nelze zapsat: %2")
                            .arg(QDir::toNativeSeparators(request.output), file.errorString()));
}

int RunProgram(int argc, char** argv)
{
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i) rawArguments << QString::fromLocal8Bit(argv[i]);
    // Answered or refused before anything needs a display.
    const CommandLineVerdict verdict = CheckCommandLine(rawArguments);
    if (verdict.exit) {
        std::fputs(verdict.output.toLocal8Bit().constData(), stdout);
        std::fputs(verdict.error.toLocal8Bit().constData(), stderr);
        return verdict.status;
    }
    EnsureRuntimeFolder();
    // The spreadsheet export and the batch evaluation need no display either.
    if (WantsExchangeCommand(rawArguments)) {
        QCoreApplication core(argc, argv);
        const ProgramFolders folders = ResolveProgramFolders(
            QCoreApplication::arguments(), QCoreApplication::applicationDirPath(), UserDataFolder());
        FolderLock lock;
        if (!LockForReading(folders.data, lock)) return 1;
        return RunExchangeCommand(QCoreApplication::arguments(), folders.data, folders.reference);
    }
    const bool chartImage = WantsChartImage(rawArguments);
    const bool report = !chartImage && WantsReport(rawArguments);
    // A picture or a report needs no screen: scripts run them where there is no display.
    if ((chartImage || report) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));

    TavlinApplication app(argc, argv);
    // No display name: the desktop would append it to every caption, which must read as given.
    QApplication::setApplicationName(MessageBox::applicationTitle());

    if (chartImage || report) {
        FolderLock lock;
        if (!LockForReading(ResolveProgramFolders(QApplication::arguments(),
                                                  QApplication::applicationDirPath(), UserDataFolder())
                                .data,
                            lock))
            return 1;
        try {
            if (report)
                WriteReport(
                    ParseReportArguments(QApplication::arguments(), QApplication::applicationDirPath()));
            else
                WriteChartImage(
                    ParseChartImageArguments(QApplication::arguments(), QApplication::applicationDirPath()));
            return 0;
        } catch (const TavlinError& error) {
            PrintError(error.message());
        } catch (const std::exception& error) {
            PrintError(QString::fromUtf8(error.what()));
        }
        return 1;
    }

    ApplyDesktopSetup(app);
    const ProgramFolders folders = ResolveProgramFolders(
        QApplication::arguments(), QApplication::applicationDirPath(), UserDataFolder());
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
