// The print commands of the main window and the summary table viewer: every command opens one
// set of print jobs (the system printer, or one PDF file asked for in a save dialog), and the
// commands it calls print into the same set.
#include "app/PrintController.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <exception>

#include "app/ChartView.h"
#include "app/DesktopOpen.h"
#include "app/DialogService.h"
#include "app/TabDis.h"
#include "base/TextConvert.h"
#include "charts/ChartCatalogue.h"
#include "reports/DataTable.h"
#include "reports/GrowthReport.h"
#include "reports/ReportCommands.h"
#include "workspace/IniFile.h"
#include "workspace/Settings.h"
#include "workspace/Workspace.h"

namespace tavlin {

namespace {

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

const QString kPdfFolder = QStringLiteral("PDF folder");
const QString kPdfPageSize = QStringLiteral("PDF page size");
const QString kPrinter = QStringLiteral("Printer");
const QString kPaperSize = QStringLiteral("Paper size");
const QString kPrintToPdf = QStringLiteral("Print to PDF");
const QString kPrintPreview = QStringLiteral("Print preview");

// The key of a printer's page size ("A4"); empty for a custom size.
QString PageSizeKey(const QPrinter& printer)
{
    const QPageSize size = printer.pageLayout().pageSize();
    return size.id() == QPageSize::Custom ? QString() : QPageSize::key(size.id());
}

}  // namespace

PrintController::PrintController(const Workspace& work, const std::unique_ptr<DialogService>& dialogs,
                                 IniFile& settings, const ChartView& chart, QWidget* window,
                                 const PrintEntries& entries)
    : workspace_(work),
      dialogs_(dialogs),
      settings_(settings),
      chart_(chart),
      window_(window),
      entries_(entries)
{
    tabDis_ = new TTabDis(window);
    tabDis_->onPrint = [this] {
        RunPrintCommand(CurrentReportSubject(),
                        [this](PrintJobs& jobs) { PrintSummaryDocument(jobs, tabDis_->Document()); });
    };
}

QString PrintController::CurrentReportSubject() const
{
    return workspace_.ChildSelected() ? ChildPdfSubject(workspace_.SelectedChild()) : QString();
}

ChartInput PrintController::PrintInput() const
{
    return MakeChartInput(workspace_.Norms(), workspace_.Breastfed(), workspace_.Database(),
                          chart_.Settings(), true);
}

PrinterChoice PrintController::ChosenPrinter() const
{
    PrinterChoice choice;
    // The printer chosen in "Nastavení tiskárny" while it exists, else the one found at start.
    const QString stored = settings_.ReadString(kSettingsBasic, kPrinter, QString());
    choice.printerName =
        !stored.isEmpty() && QPrinterInfo::availablePrinterNames().contains(stored) ? stored : printerName_;
    if (choice.printerName.isEmpty()) return choice;
    choice.pageSize = settings_.ReadString(kSettingsBasic, kPaperSize, QString());
    choice.copies = printerCopies_;
    return choice;
}

bool PrintController::PrintsToPdf() const
{
    return printerName_.isEmpty() || settings_.ReadBool(kSettingsBasic, kPrintToPdf, false);
}

void PrintController::ShowChoice()
{
    entries_.toPdf->setChecked(PrintsToPdf());
    entries_.toPdf->setEnabled(!printerName_.isEmpty());  // without a printer every print is a PDF
    entries_.preview->setChecked(settings_.ReadBool(kSettingsBasic, kPrintPreview, false));
}

void PrintController::DetectPrinter()
{
    QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        if (!printers.isEmpty()) printer = printers.first();
    }
    printerName_ = printer.isNull() ? QString() : printer.printerName();
    entries_.setup->setToolTip(printerName_.isEmpty() ? QStringLiteral("Bez tiskárny: tisk do souboru PDF")
                                                      : QStringLiteral("Tiskárna: ") + printerName_);
}

void PrintController::GrowthReportClick()
{
    if (!workspace_.ChildSelected() || workspace_.Measurements().empty()) return;
    RunPrintCommand(
        Text("zpráva o růstu ") + ChildPdfSubject(workspace_.SelectedChild()),
        [this](PrintJobs& jobs) { PrintGrowthReport(jobs, PrintInput(), DayNumber(QDate::currentDate())); });
}

// Each click turns the setting over, whatever the entry showed (the menu shows the settings).
void PrintController::PrintToPdfClick()
{
    if (!printerName_.isEmpty()) settings_.WriteBool(kSettingsBasic, kPrintToPdf, !PrintsToPdf());
    ShowChoice();
}

void PrintController::PrintPreviewClick()
{
    settings_.WriteBool(kSettingsBasic, kPrintPreview,
                        !settings_.ReadBool(kSettingsBasic, kPrintPreview, false));
    ShowChoice();
}

void PrintController::PrinterSetupClick()
{
    QPrinter printer(QPrinter::HighResolution);
    if (PrintsToPdf()) {
        // The page of the PDF files.
        printer.setOutputFormat(QPrinter::PdfFormat);
        QPageSize size(QPageSize::A4);
        PageSizeFromName(settings_.ReadString(kSettingsBasic, kPdfPageSize, QStringLiteral("A4")), size);
        printer.setPageSize(size);
        if (!dialogs_->PrinterSetup(printer, true)) return;
        const QString key = PageSizeKey(printer);
        if (!key.isEmpty()) settings_.WriteString(kSettingsBasic, kPdfPageSize, key);
        return;
    }
    ApplyPrinterChoice(printer, ChosenPrinter());
    if (!dialogs_->PrinterSetup(printer, false)) return;
    // A printer the system does not know keeps no name; the one chosen before stays then.
    if (!printer.printerName().isEmpty())
        settings_.WriteString(kSettingsBasic, kPrinter, printer.printerName());
    const QString key = PageSizeKey(printer);
    if (!key.isEmpty()) settings_.WriteString(kSettingsBasic, kPaperSize, key);
    printerCopies_ = std::max(1, printer.copyCount());
    if (!printer.printerName().isEmpty())
        entries_.setup->setToolTip(QStringLiteral("Tiskárna: ") + printer.printerName());
}

bool PrintController::RunPrintCommand(const QString& subject, const std::function<void(PrintJobs&)>& body)
{
    // A command inside another one ("Všechny grafy a tabulka") prints into the same jobs.
    if (activePrintJobs_) {
        body(*activePrintJobs_);
        return true;
    }
    struct Active {
        PrintJobs*& slot;
        ~Active() { slot = nullptr; }
    };
    const bool toPdf = PrintsToPdf();
    QPageSize pageSize(QPageSize::A4);
    PageSizeFromName(settings_.ReadString(kSettingsBasic, kPdfPageSize, QStringLiteral("A4")), pageSize);

    if (settings_.ReadBool(kSettingsBasic, kPrintPreview, false)) {
        QPrinter preview(QPrinter::HighResolution);
        if (toPdf) {
            preview.setOutputFormat(QPrinter::PdfFormat);
            preview.setPageSize(pageSize);
        } else {
            ApplyPrinterChoice(preview, ChosenPrinter());
        }
        // The preview asks for its pages while it is shown; a failure ends the command after it.
        std::exception_ptr failure;
        const auto paint = [&](QPrinter* printer) {
            if (failure) return;
            try {
                DevicePrintJobs jobs(*printer);
                activePrintJobs_ = &jobs;
                Active active{activePrintJobs_};
                body(jobs);
                jobs.Finish();
            } catch (...) {
                failure = std::current_exception();
            }
        };
        const bool go = dialogs_->Preview(preview, paint);
        if (failure) std::rethrow_exception(failure);
        if (!go) return false;
    }

    if (!toPdf) {
        std::unique_ptr<PrintJobs> jobs = dialogs_->PrinterJobs(ChosenPrinter());
        activePrintJobs_ = jobs.get();
        Active active{activePrintJobs_};
        body(*jobs);
        return true;
    }

    const QString folder = settings_.ReadString(kSettingsBasic, kPdfFolder, QDir::homePath());
    const QString preset = QDir(folder).filePath(SuggestedPdfName(subject, QDate::currentDate()));
    QString path = dialogs_->SavePdf(QStringLiteral("Tisk do souboru PDF"), preset);
    if (path.isEmpty()) return false;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    settings_.WriteString(kSettingsBasic, kPdfFolder, QFileInfo(path).absolutePath());

    PdfPrintJobs jobs(path, pageSize);
    {
        activePrintJobs_ = &jobs;
        Active active{activePrintJobs_};
        body(jobs);
    }
    jobs.Finish();
    if (jobs.PageCount() > 0)
        OpenSavedFile(*dialogs_, window_, path, QStringLiteral("Dokument byl uložen do souboru"));
    return true;
}

// --- Tisk ---

void PrintController::TotalDocumentationClick()
{
    RunPrintCommand(CurrentReportSubject(), [this](PrintJobs&) {
        ChG0Click();
        DataTableClick();
    });
}

void PrintController::DataTableClick()
{
    if (!workspace_.ChildSelected()) return;
    tabDis_->LoadDocument(BuildDataTable(workspace_.SelectedChild(), workspace_.Measurements(),
                                         workspace_.Norms(), chart_.CorrectAge()));
    tabDis_->SetPrintEnabled(workspace_.PrinterAvailable());
    struct Cleared {
        TTabDis* view;
        ~Cleared() { view->Clear(); }
    } cleared{tabDis_};
    tabDis_->BitBtn2Click();
}

void PrintController::ChG0Click()
{
    if (!workspace_.ChildSelected()) return;
    const std::array<bool, kChartKindCount> available = workspace_.AvailableChartKinds();
    RunPrintCommand(CurrentReportSubject(), [this, available](PrintJobs& jobs) {
        PrintChildCharts(jobs, PrintInput(), available, DayNumber(QDate::currentDate()));
    });
}

void PrintController::ChG1Click(int kind)
{
    if (!workspace_.ChildSelected() || !workspace_.ChartKindAvailable(kind)) return;
    // The increment chart when it is shown in place of the chart.
    const int increments = chart_.ShownIncrementMeasure();
    RunPrintCommand(CurrentReportSubject(), [this, kind, increments](PrintJobs& jobs) {
        if (increments >= 0)
            PrintIncrementChart(jobs, PrintInput(), increments);
        else
            PrintChildChart(jobs, PrintInput(), kind, DayNumber(QDate::currentDate()));
    });
}

void PrintController::RGB0Click(int sex)
{
    RunPrintCommand(ReferencePdfSubject(sex),
                    [this, sex](PrintJobs& jobs) { PrintReferenceCharts(jobs, PrintInput(), sex); });
}

void PrintController::RGB1Click(int sex, int kind)
{
    if (kind < 0 || kind >= kChartKindCount) return;
    RunPrintCommand(ReferencePdfSubject(sex), [this, sex, kind](PrintJobs& jobs) {
        PrintReferenceChart(jobs, PrintInput(), sex, kind);
    });
}

// --- Controls ---

void PrintController::SpeedButton5Click()
{
    if (!workspace_.ChildSelected()) return;
    tabDis_->LoadDocument(BuildDataTable(workspace_.SelectedChild(), workspace_.Measurements(),
                                         workspace_.Norms(), chart_.CorrectAge()));
    tabDis_->SetPrintEnabled(workspace_.PrinterAvailable());
    tabDis_->FitToDocument();
    tabDis_->exec();
    tabDis_->Clear();
}

void PrintController::BitBtn1Click()
{
    const int kind = chart_.DownChartButton();
    if (kind < 0 || !workspace_.ChildSelected()) return;
    RunPrintCommand(CurrentReportSubject(), [this, kind](PrintJobs& jobs) {
        PrintChildChart(jobs, PrintInput(), kind, DayNumber(QDate::currentDate()));
    });
}

}  // namespace tavlin
