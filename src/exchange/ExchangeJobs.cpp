// Exchange jobs on whole files.
#include "exchange/ExchangeJobs.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

#include "base/Errors.h"
#include "exchange/CsvTable.h"
#include "exchange/PipelinedSink.h"
#include "exchange/SurveySummary.h"
#include "exchange/XlsxWorkbook.h"

namespace tavlin {

namespace {

QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The table of an evaluation that writes only its summary.
class DiscardingSink : public TableSink {
public:
    void BeginSheet(const QString&, int) override {}
    void WriteRow(std::span<const Cell>) override {}
    void Finish() override {}
};

}  // namespace

static void EvaluateTable(const QString& input, const ExternalFileCheck& check, const QString& output,
                          const NormTables& norms, const ExternalProgress& progress, bool flags,
                          SurveySummary* summary, bool summarySheet, bool velocity);

// The cores this process may run on (a process bound to one core gains nothing from a thread).
int UsableCores()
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

SummaryOutput SummaryWith(const QString& output)
{
    SummaryOutput summary;
    if (!IsCsvPath(output)) {
        summary.sheet = true;
        return summary;
    }
    const QFileInfo table(output);
    summary.path = table.dir().filePath(table.completeBaseName() + QStringLiteral(" souhrn.csv"));
    return summary;
}

bool EvaluateToFile(const QString& input, const QString& output, const NormTables& norms,
                    const ExternalProgress& progress, bool flags, const SummaryOutput& summary, bool velocity)
{
    const ExternalFileCheck check = CheckExternalFile(input, progress, velocity, std::min(UsableCores(), 2));
    if (check.dataLines == 0) return false;
    EvaluateCheckedToFile(input, check, output, norms, progress, flags, summary, velocity);
    return true;
}

void EvaluateCheckedToFile(const QString& input, const ExternalFileCheck& check, const QString& output,
                           const NormTables& norms, const ExternalProgress& progress, bool flags,
                           const SummaryOutput& summary, bool velocity)
{
    // The summary's own file is created first: a folder that cannot take it fails before the run.
    std::unique_ptr<TableSink> summaryFile;
    if (!summary.path.isEmpty()) summaryFile = CreateTableFile(summary.path);
    SurveySummary survey(check.design);
    SurveySummary* gathered = summary.Wanted() ? &survey : nullptr;
    if (output.isEmpty()) {
        DiscardingSink none;
        EvaluateExternalFile(input, check, norms, none, progress, flags, gathered,
                             std::min(UsableCores(), 2));
    } else {
        EvaluateTable(input, check, output, norms, progress, flags, gathered, summary.sheet, velocity);
    }
    if (summaryFile) {
        WriteSurveySummary(survey, *summaryFile, !IsCsvPath(summary.path));
        summaryFile->Finish();
    }
}

static void EvaluateTable(const QString& input, const ExternalFileCheck& check, const QString& output,
                          const NormTables& norms, const ExternalProgress& progress, bool flags,
                          SurveySummary* summary, bool summarySheet, bool velocity)
{
    if (!IsCsvPath(output) && check.dataLines >= XlsxWorkbook::kMaxRows)
        throw FileError(QStringLiteral("Soubor „%1“ má %2 datových řádek; list sešitu jich pojme nejvýše %3. "
                                       "Zvolte výstup do souboru CSV.")
                            .arg(Shown(input))
                            .arg(check.dataLines)
                            .arg(XlsxWorkbook::kMaxRows - 1));
    // With a second core, a CSV's rows are built on both in turn; a workbook, whose compression
    // takes longer than the rows, is written on the second while the first evaluates.
    std::unique_ptr<TableSink> sink = CreateTableFile(output);
    int threads = 1;
    if (UsableCores() > 1 && IsCsvPath(output))
        threads = 2;
    else if (UsableCores() > 1)
        sink = std::make_unique<PipelinedSink>(std::move(sink));
    EvaluateExternalFile(input, check, norms, *sink, progress, flags, summary, threads, velocity);
    if (summarySheet && summary) WriteSurveySummary(*summary, *sink, true);
    sink->Finish();
}

void ExportToFile(const DatabaseExport& plan, const QString& output, const NormTables& norms)
{
    XlsxWorkbook workbook(output);
    plan.Write(workbook, norms);
    workbook.Finish();
}

}  // namespace tavlin
