// The summary table and printed charts written from the command line:
//   tavlin [--dir DIR] --select POSITION --table OUT.rtf
//   tavlin [--dir DIR] (--select POSITION | --reference SEX) --print WHAT --pdf OUT.pdf [--page-size A4]
// WHAT is a chart kind 0-11 (or its name), "charts", "table", "all" or "report", as the print menu
// has them.
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "base/Errors.h"
#include "base/TextConvert.h"
#include "charts/ChartCatalogue.h"
#include "cli/Commands.h"
#include "reports/DataTable.h"
#include "reports/GrowthReport.h"
#include "reports/ReportCommands.h"

namespace tavlin {

namespace {

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void Require(bool enabled, const QString& message)
{
    if (!enabled) throw ConversionError(message);
}

}  // namespace

void WriteReport(const CommandLineRequest& request, FolderOpening& folder)
{
    using What = CommandLineRequest::What;
    folder.Open({.settings = true, .child = request.position});
    const Workspace& work = folder.Work();
    const ChartSettings& chartSettings = folder.Configuration().chart;
    const NormTables& norms = work.Norms();
    // A default record and no measurements for the reference charts.
    const PersonRecord& child = work.SelectedChild();
    const std::vector<MeasurementEntry>& measurements = work.Measurements();

    ChartCommandInput state;
    state.NormAvailability = norms.availability;
    state.PrinterAvailable = true;
    if (request.position >= 0) {
        state.ChildSelected = true;
        state.PersonCount = 1;
        state.Child = &child;
        state.Measurements = &measurements;
    }
    const ChartCommandState commands = ComputeChartCommands(state);
    const bool correctAge = chartSettings.correctAge;

    if (!request.tableOutput.isEmpty()) {
        const QByteArray bytes = BuildDataTable(child, measurements, norms, correctAge);
        QSaveFile file(request.tableOutput);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw FileError(QStringLiteral("Tabulku „%1“ nelze zapsat: %2")
                                .arg(Native(request.tableOutput), file.errorString()));
        return;
    }

    // The folder opening selected the child at the position given, or none for the reference charts.
    const ChartInput input = MakeChartInput(norms, work.Breastfed(), work.Database(), chartSettings, true);
    const double today = DayNumber(QDate::currentDate());
    const QString noChart = QStringLiteral("Dítě nemá žádné měření pro graf %1.");
    PdfPrintJobs jobs(request.pdfOutput, request.pageSize);
    if (request.position >= 0) {
        switch (request.what) {
            case What::Chart:
                Require(commands.PrintItemEnabled[request.kind + 1], noChart.arg(request.kind));
                PrintChildChart(jobs, input, request.kind, today);
                break;
            case What::Charts:
                Require(commands.PrintItemEnabled[0], QStringLiteral("Dítě nemá žádné měření pro graf."));
                PrintChildCharts(jobs, input, commands.ChartButtonEnabled, today);
                break;
            case What::Table:
                Require(commands.DataTable, QStringLiteral("Dítě nemá žádné měření pro graf."));
                PrintSummaryTable(jobs, BuildDataTable(child, measurements, norms, correctAge));
                break;
            case What::All:
                Require(commands.TotalDocumentation, QStringLiteral("Dítě nemá žádné měření pro graf."));
                PrintChildCharts(jobs, input, commands.ChartButtonEnabled, today);
                PrintSummaryTable(jobs, BuildDataTable(child, measurements, norms, correctAge));
                break;
            case What::Report:
                Require(!measurements.empty(), QStringLiteral("Dítě nemá žádné měření."));
                PrintGrowthReport(jobs, input, today);
                break;
        }
    } else {
        const int sex = request.referenceSex;
        const QString missing = QStringLiteral("Soubor norem nemá referenční graf %1 pro %2.");
        if (request.what == What::Chart) {
            Require(commands.ReferenceChart(sex, request.kind),
                    missing.arg(request.kind)
                        .arg(sex == 1 ? QStringLiteral("dívky") : QStringLiteral("chlapce")));
            PrintReferenceChart(jobs, input, sex, request.kind);
        } else {
            PrintReferenceCharts(jobs, input, sex);
        }
    }
    jobs.Finish();
}

}  // namespace tavlin
