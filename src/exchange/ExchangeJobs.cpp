// Exchange jobs on whole files.
#include "exchange/ExchangeJobs.h"

#include <QDir>
#include <QFileInfo>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

#include "exchange/CsvTable.h"
#include "exchange/PipelinedSink.h"
#include "exchange/XlsxWorkbook.h"
#include "norms/Errors.h"

namespace tavlin {

namespace {

QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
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
                    const ExternalProgress& progress, bool flags, bool velocity)
{
    const ExternalFileCheck check = CheckExternalFile(input, progress, velocity);
    if (check.dataLines == 0) return false;
    EvaluateCheckedToFile(input, check, output, norms, progress, flags, velocity);
    return true;
}

void EvaluateCheckedToFile(const QString& input, const ExternalFileCheck& check, const QString& output,
                           const NormTables& norms, const ExternalProgress& progress, bool flags,
                           bool velocity)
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
    EvaluateExternalFile(input, check, norms, *sink, progress, flags, velocity);
    sink->Finish();
}

void ExportToFile(const DatabaseExport& plan, const QString& output, const NormTables& norms)
{
    XlsxWorkbook workbook(output);
    plan.Write(workbook, norms);
    workbook.Finish();
}

}  // namespace tavlin
