// Exchange jobs and their command line.
#include "exchange/ExchangeJobs.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

#include "exchange/CsvTable.h"
#include "exchange/PipelinedSink.h"
#include "exchange/XlsxWorkbook.h"
#include "norms/Errors.h"
#include "norms/SystemErrors.h"

namespace tavlin {

namespace {

const QString kEvaluate = QStringLiteral("--evaluate");
const QString kExport = QStringLiteral("--export");

void PrintMessage(const QString& message)
{
    std::fprintf(stderr, "tavlin: %s\n", WithCzechSystemErrors(message).toLocal8Bit().constData());
}

QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

NormTables LoadFolderNorms(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        throw FileError(QStringLiteral("Soubor růstových norem „%1“ nelze najít: složka „%2“ neexistuje.")
                            .arg(QLatin1String(kNormFileName), Shown(folder)));
    NormTables norms;
    if (!LoadNorms(norms, folder))
        throw FileError(QStringLiteral("Ve složce „%1“ chybí soubor růstových norem „%2“.")
                            .arg(Shown(folder), QLatin1String(kNormFileName)));
    return norms;
}

void CheckOutputName(const QString& output, bool csvAllowed)
{
    const QString suffix = QFileInfo(output).suffix().toLower();
    if (suffix == QLatin1String("xlsx") || (csvAllowed && suffix == QLatin1String("csv"))) return;
    throw ConversionError(
        csvAllowed ? QStringLiteral("Výstupní soubor „%1“ musí mít příponu .xlsx nebo .csv.").arg(output)
                   : QStringLiteral("Výstupní soubor „%1“ musí mít příponu .xlsx.").arg(output));
}

int RunEvaluate(const QStringList& arguments, const QString& referenceFolder)
{
    QString input;
    QString output;
    bool flags = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        if (option == QLatin1String("--flags")) {
            flags = true;
            continue;
        }
        if (option != kEvaluate && option != QLatin1String("--output") && option != QLatin1String("--dir"))
            throw ConversionError(QStringLiteral("Neznámý argument „%1“.").arg(option));
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
            throw ConversionError(QStringLiteral("Volbě %1 chybí hodnota.").arg(option));
        const QString value = arguments.at(++i);
        if (option == kEvaluate)
            input = QFileInfo(value).absoluteFilePath();
        else if (option == QLatin1String("--output"))
            output = QFileInfo(value).absoluteFilePath();
    }
    if (output.isEmpty()) throw ConversionError(QStringLiteral("Zadejte výstupní soubor volbou --output."));
    CheckOutputName(output, true);
    if (!QFileInfo(input).isFile())
        throw FileError(QStringLiteral("Vstupní soubor „%1“ neexistuje.").arg(Shown(input)));
    if (QFileInfo(input).canonicalFilePath() == QFileInfo(output).canonicalFilePath())
        throw ConversionError(QStringLiteral("Výstupní soubor nesmí být vstupním souborem."));
    const NormTables norms = LoadFolderNorms(referenceFolder);
    if (!EvaluateToFile(input, output, norms, {}, flags))
        PrintMessage(
            QStringLiteral("Soubor „%1“ nemá žádné datové řádky; nic nebylo zapsáno.").arg(Shown(input)));
    return 0;
}

int RunExport(const QStringList& arguments, const QString& dataFolder, const QString& referenceFolder)
{
    QString output;
    const QString& folder = dataFolder;
    ExportOptions options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        if (option != kExport && option != QLatin1String("--sex") && option != QLatin1String("--dir"))
            throw ConversionError(QStringLiteral("Neznámý argument „%1“.").arg(option));
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
            throw ConversionError(QStringLiteral("Volbě %1 chybí hodnota.").arg(option));
        const QString value = arguments.at(++i);
        if (option == kExport) {
            output = QFileInfo(value).absoluteFilePath();
        } else if (option == QLatin1String("--dir")) {
            // The folders are resolved by the caller.
        } else if (value == QLatin1String("boys")) {
            options.sexChoice = ExportOptions::Boys;
        } else if (value == QLatin1String("girls")) {
            options.sexChoice = ExportOptions::Girls;
        } else if (value == QLatin1String("both")) {
            options.sexChoice = ExportOptions::Both;
        } else {
            throw ConversionError(
                QStringLiteral("Neznámý výběr pohlaví „%1“: zadejte boys, girls nebo both.").arg(value));
        }
    }
    CheckOutputName(output, false);
    const NormTables norms = LoadFolderNorms(referenceFolder);
    ChildDatabase database(folder);
    // Reading only: the person file is never created here.
    if (!QFileInfo::exists(database.PersonFilePath()))
        throw FileError(QStringLiteral("Ve složce „%1“ není soubor dětí „%2“.")
                            .arg(Shown(folder), QLatin1String(kPersonFileName)));
    database.LoadPersonList();
    const DatabaseExport plan(folder, database.PersonList(), options);
    if (plan.Empty()) {
        PrintMessage(QString::fromUtf8(kEmptyExportMessage));
        return 0;
    }
    ExportToFile(plan, output, norms);
    return 0;
}

}  // namespace

// The cores this process may run on (a process bound to one core gains nothing from a thread).
static int UsableCores()
{
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
    return static_cast<int>(std::thread::hardware_concurrency());
}

bool IsCsvPath(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<TableSink> CreateTableFile(const QString& path)
{
    if (IsCsvPath(path)) return std::make_unique<CsvTable>(path);
    return std::make_unique<XlsxWorkbook>(path);
}

bool EvaluateToFile(const QString& input, const QString& output, const NormTables& norms,
                    const ExternalProgress& progress, bool flags)
{
    const ExternalFileCheck check = CheckExternalFile(input, progress);
    if (check.dataLines == 0) return false;
    EvaluateCheckedToFile(input, check, output, norms, progress, flags);
    return true;
}

void EvaluateCheckedToFile(const QString& input, const ExternalFileCheck& check, const QString& output,
                           const NormTables& norms, const ExternalProgress& progress, bool flags)
{
    if (!IsCsvPath(output) && check.dataLines >= XlsxWorkbook::kMaxRows)
        throw FileError(QStringLiteral("Soubor „%1“ má %2 datových řádek; list sešitu jich pojme nejvýše %3. "
                                       "Zvolte výstup do souboru CSV.")
                            .arg(Shown(input))
                            .arg(check.dataLines)
                            .arg(XlsxWorkbook::kMaxRows - 1));
    // With a second core the file is written on it while the next lines are evaluated.
    std::unique_ptr<TableSink> sink = CreateTableFile(output);
    if (UsableCores() > 1) sink = std::make_unique<PipelinedSink>(std::move(sink));
    EvaluateExternalFile(input, check, norms, *sink, progress, flags);
    sink->Finish();
}

void ExportToFile(const DatabaseExport& plan, const QString& output, const NormTables& norms)
{
    XlsxWorkbook workbook(output);
    plan.Write(workbook, norms);
    workbook.Finish();
}

bool WantsExchangeCommand(const QStringList& arguments)
{
    return arguments.contains(kEvaluate) || arguments.contains(kExport);
}

int RunExchangeCommand(const QStringList& arguments, const QString& dataFolder,
                       const QString& referenceFolder)
{
    try {
        if (arguments.contains(kEvaluate) && arguments.contains(kExport))
            throw ConversionError(QStringLiteral("Volby --evaluate a --export nelze spojit."));
        return arguments.contains(kEvaluate) ? RunEvaluate(arguments, referenceFolder)
                                             : RunExport(arguments, dataFolder, referenceFolder);
    } catch (const TavlinError& error) {
        PrintMessage(error.message());
    } catch (const std::exception& error) {
        PrintMessage(QString::fromUtf8(error.what()));
    }
    return 1;
}

}  // namespace tavlin
