// The summary table and printed charts written from the command line; see ReportCommandLine.h.
#include "app/ReportCommandLine.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "app/IniFile.h"
#include "app/ProgramEntry.h"
#include "charts/ChartCatalogue.h"
#include "norms/Breastfed.h"
#include "norms/Errors.h"
#include "norms/TextConvert.h"
#include "reports/DataTable.h"
#include "reports/GrowthReport.h"
#include "reports/ReportCommands.h"

namespace tavlin {

namespace {

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

ReportRequest::What ParseWhat(const QString& text, int& kind)
{
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("charts")) return ReportRequest::What::Charts;
    if (word == QLatin1String("table")) return ReportRequest::What::Table;
    if (word == QLatin1String("all")) return ReportRequest::What::All;
    if (word == QLatin1String("report")) return ReportRequest::What::Report;
    try {
        kind = ParseChartKindArgument(text);
    } catch (const ConversionError&) {
        throw ConversionError(
            QStringLiteral("Neznámý tisk „%1“: zadejte druh grafu 0 až 11, charts, table, all nebo report.")
                .arg(text));
    }
    return ReportRequest::What::Chart;
}

// The reference menu entry of a chart kind: "RGB1" ... "RGB_7" ... "RGG12".
QString ReferenceItemName(int sex, int kind)
{
    const int n = kind + 1;
    if (sex == 0 && n >= 7 && n <= 9) return QStringLiteral("RGB_%1").arg(n);
    return (sex == 1 ? QStringLiteral("RGG") : QStringLiteral("RGB")) + QString::number(n);
}

void Require(bool enabled, const QString& message)
{
    if (!enabled) throw ConversionError(message);
}

}  // namespace

bool WantsReport(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--table")) || arguments.contains(QStringLiteral("--print")) ||
           arguments.contains(QStringLiteral("--pdf"));
}

ReportRequest ParseReportArguments(const QStringList& arguments, const QString& executableFolder)
{
    ReportRequest request;
    request.folder = ProgramFolderFromArguments(arguments, executableFolder);
    bool haveSelect = false;
    bool haveReference = false;
    static const QStringList withValue{QStringLiteral("--dir"),       QStringLiteral("--select"),
                                       QStringLiteral("--reference"), QStringLiteral("--table"),
                                       QStringLiteral("--print"),     QStringLiteral("--pdf"),
                                       QStringLiteral("--page-size")};
    ForEachOptionValue(arguments, withValue, [&](const QString& option, const QString& value) {
        if (option == QLatin1String("--select")) {
            request.position = ParsePositionArgument(value);
            haveSelect = true;
        } else if (option == QLatin1String("--reference")) {
            request.referenceSex = ParseSexArgument(value);
            haveReference = true;
        } else if (option == QLatin1String("--table")) {
            request.tableOutput = QFileInfo(value).absoluteFilePath();
        } else if (option == QLatin1String("--print")) {
            request.print = true;
            request.what = ParseWhat(value, request.kind);
        } else if (option == QLatin1String("--pdf")) {
            request.pdfOutput = QFileInfo(value).absoluteFilePath();
        } else if (option == QLatin1String("--page-size")) {
            if (!PageSizeFromName(value, request.pageSize))
                throw ConversionError(
                    QStringLiteral("Neznámá velikost stránky „%1“: zadejte např. A4, A5, A3 nebo Letter.")
                        .arg(value));
        }
    });
    if (haveSelect == haveReference)
        throw ConversionError(
            QStringLiteral("Zadejte buď --select POZICE (dítě), nebo --reference POHLAVÍ "
                           "(referenční grafy)."));
    if (request.tableOutput.isEmpty() == !request.print)
        throw ConversionError(
            QStringLiteral("Zadejte buď --table SOUBOR.rtf, nebo --print CO --pdf SOUBOR.pdf."));
    if (!request.tableOutput.isEmpty() && haveReference)
        throw ConversionError(QStringLiteral("Tabulka dat patří k dítěti: zadejte --select POZICE."));
    if (request.print && request.pdfOutput.isEmpty())
        throw ConversionError(QStringLiteral("Zadejte soubor PDF volbou --pdf."));
    if (haveReference && request.what == ReportRequest::What::Report)
        throw ConversionError(QStringLiteral("Zpráva o růstu patří k dítěti: zadejte --select POZICE."));
    if (haveReference &&
        (request.what == ReportRequest::What::Table || request.what == ReportRequest::What::All))
        throw ConversionError(
            QStringLiteral("Referenční grafy se tisknou bez tabulky: zadejte druh grafu nebo charts."));
    return request;
}

void WriteReport(const ReportRequest& request)
{
    if (!QFileInfo(request.folder).isDir())
        throw FileError(QStringLiteral("Složka programu „%1“ neexistuje.").arg(Native(request.folder)));
    NormTables norms;
    if (!LoadNorms(norms, request.folder))
        throw FileError(QStringLiteral("Ve složce „%1“ chybí soubor růstových norem „%2“.")
                            .arg(Native(request.folder), QLatin1String(kNormFileName)));
    IniFile settings(SettingsFilePath(request.folder));
    settings.Load();
    BreastfedTables breastfed;
    LoadBreastfedTables(breastfed, request.folder, BreastfedPassPhrase(settings));

    // Reading only: the person file is never created here.
    ChildDatabase database(request.folder);
    ChartCommandInput state;
    state.NormAvailability = norms.availability;
    state.PrinterAvailable = true;
    if (request.position >= 0) {
        if (!QFileInfo::exists(database.PersonFilePath()))
            throw FileError(
                QStringLiteral("Ve složce „%1“ není soubor dětí „peda.tvl“.").arg(Native(request.folder)));
        database.SelectChildAt(request.position);
        state.ChildSelected = true;
        state.PersonCount = 1;
        state.Child = &database.SelectedChild();
        state.Measurements = &database.Measurements();
    }
    const PersonRecord& child = database.SelectedChild();
    const ChartCommandState commands = ComputeChartCommands(state);
    const bool correctAge = settings.ReadBool(kSettingsBasic, kSettingsCorrectedAge, true);

    if (!request.tableOutput.isEmpty()) {
        const QByteArray bytes = BuildDataTable(child, database.Measurements(), norms, correctAge);
        QSaveFile file(request.tableOutput);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw FileError(QStringLiteral("Tabulku „%1“ nelze zapsat: %2")
                                .arg(Native(request.tableOutput), file.errorString()));
        return;
    }

    ChartSettings chartSettings;
    chartSettings.joinPoints = settings.ReadBool(kSettingsBasic, kSettingsLines, false);
    chartSettings.breastfedCurves = settings.ReadBool(kSettingsBasic, kSettingsInfants, false);
    chartSettings.correctAge = correctAge;
    const ChartInput input = MakeChartInput(norms, breastfed, database, chartSettings, true);
    const double today = DayNumber(QDate::currentDate());
    const QString noChart = QStringLiteral("Dítě nemá žádné měření pro graf %1.");
    PdfPrintJobs jobs(request.pdfOutput, request.pageSize);
    if (request.position >= 0) {
        switch (request.what) {
            case ReportRequest::What::Chart:
                Require(commands.PrintItemEnabled[request.kind + 1], noChart.arg(request.kind));
                PrintChildChart(jobs, input, request.kind, today);
                break;
            case ReportRequest::What::Charts:
                Require(commands.PrintItemEnabled[0], QStringLiteral("Dítě nemá žádné měření pro graf."));
                PrintChildCharts(jobs, input, commands.ChartButtonEnabled, today);
                break;
            case ReportRequest::What::Table:
                Require(commands.DataTable, QStringLiteral("Dítě nemá žádné měření pro graf."));
                PrintSummaryTable(jobs, BuildDataTable(child, database.Measurements(), norms, correctAge));
                break;
            case ReportRequest::What::All:
                Require(commands.TotalDocumentation, QStringLiteral("Dítě nemá žádné měření pro graf."));
                PrintChildCharts(jobs, input, commands.ChartButtonEnabled, today);
                PrintSummaryTable(jobs, BuildDataTable(child, database.Measurements(), norms, correctAge));
                break;
            case ReportRequest::What::Report:
                Require(!database.Measurements().empty(), QStringLiteral("Dítě nemá žádné měření."));
                PrintGrowthReport(jobs, input, today);
                break;
        }
    } else {
        const int sex = request.referenceSex;
        const QString missing = QStringLiteral("Soubor norem nemá referenční graf %1 pro %2.");
        if (request.what == ReportRequest::What::Chart) {
            Require(commands.ReferenceItem(ReferenceItemName(sex, request.kind)),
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
