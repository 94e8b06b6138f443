// The print commands of the main window and the summary table viewer: every command opens one
// set of print jobs (the system printer, or one PDF file asked for in a save dialog), and the
// commands it calls print into the same set.
#include "app/PrintController.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <exception>

#include "app/ChartView.h"
#include "app/DesktopOpen.h"
#include "app/DialogService.h"
#include "app/TabDis.h"
#include "app/WindowContext.h"
#include "base/TextConvert.h"
#include "charts/ChartCatalogue.h"
#include "reports/DataTable.h"
#include "reports/GrowthReport.h"
#include "reports/ReportCommands.h"
#include "workspace/Settings.h"
#include "workspace/Workspace.h"

namespace tavlin {

namespace {

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// "1 tisková úloha", "3 tiskové úlohy", "6 tiskových úloh".
QString CountOf(int n, const char* one, const char* few, const char* many)
{
    return QStringLiteral("%1 ").arg(n) + Text(n == 1 ? one : n >= 2 && n <= 4 ? few : many);
}

// Passes every call on, counting the jobs a command printed.
class CountedPrintJobs : public PrintJobs {
public:
    explicit CountedPrintJobs(PrintJobs& jobs) : jobs_(jobs) {}
    int Count() const { return count_; }

    void BeginJob(const QString& title) override
    {
        jobs_.BeginJob(title);
        ++count_;
    }
    void NewPage() override { jobs_.NewPage(); }
    void EndJob() override { jobs_.EndJob(); }
    Canvas& JobCanvas() override { return jobs_.JobCanvas(); }
    CanvasRect ClipRect() const override { return jobs_.ClipRect(); }
    QSize Resolution() const override { return jobs_.Resolution(); }
    QPainter* Painter() override { return jobs_.Painter(); }

private:
    PrintJobs& jobs_;
    int count_ = 0;
};

QString FindSystemPrinter()
{
    QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        if (!printers.isEmpty()) printer = printers.first();
    }
    return printer.isNull() ? QString() : printer.printerName();
}

// The key of a printer's page size ("A4"); empty for a custom size.
QString PageSizeKey(const QPrinter& printer)
{
    const QPageSize size = printer.pageLayout().pageSize();
    return size.id() == QPageSize::Custom ? QString() : QPageSize::key(size.id());
}

}  // namespace

PrintController::PrintController(const WindowContext& context, const PrintEntries& entries)
    : workspace_(context.workspace),
      dialogs_(context.dialogs),
      settings_(context.settings),
      chart_(context.chart),
      window_(context.window),
      entries_(entries),
      findPrinter_(FindSystemPrinter)
{
    tabDis_ = new TTabDis(window_);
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
    const QString& stored = settings_.printer;
    choice.printerName =
        !stored.isEmpty() && QPrinterInfo::availablePrinterNames().contains(stored) ? stored : printerName_;
    if (choice.printerName.isEmpty()) return choice;
    choice.pageSize = settings_.paperSize;
    choice.copies = printerCopies_;
    return choice;
}

bool PrintController::PrintsToPdf() const
{
    return printerName_.isEmpty() || settings_.printToPdf;
}

void PrintController::ShowChoice()
{
    entries_.toPdf->setChecked(PrintsToPdf());
    entries_.toPdf->setEnabled(!printerName_.isEmpty());  // without a printer every print is a PDF
    entries_.preview->setChecked(settings_.printPreview);
}

void PrintController::SetDetectedPrinter(const QString& name)
{
    SetPrinterFinder([name] { return name; });
}

void PrintController::SetPrinterFinder(std::function<QString()> find)
{
    findPrinter_ = std::move(find);
    DetectPrinter();
}

void PrintController::DetectPrinter()
{
    printerName_ = findPrinter_();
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
    if (!printerName_.isEmpty()) settings_.Choose(&Settings::printToPdf, !PrintsToPdf());
    ShowChoice();
}

void PrintController::PrintPreviewClick()
{
    settings_.Choose(&Settings::printPreview, !settings_.printPreview);
    ShowChoice();
}

void PrintController::PrinterSetupClick()
{
    DetectPrinter();
    QPrinter printer(QPrinter::HighResolution);
    if (PrintsToPdf()) {
        // The page of the PDF files.
        printer.setOutputFormat(QPrinter::PdfFormat);
        QPageSize size(QPageSize::A4);
        PageSizeFromName(settings_.pdfPageSize, size);
        printer.setPageSize(size);
        if (!dialogs_->PrinterSetup(printer, true)) return;
        const QString key = PageSizeKey(printer);
        if (!key.isEmpty()) settings_.Choose(&Settings::pdfPageSize, key);
        return;
    }
    ApplyPrinterChoice(printer, ChosenPrinter());
    if (!dialogs_->PrinterSetup(printer, false)) return;
    // A printer the system does not know keeps no name; the one chosen before stays then.
    if (!printer.printerName().isEmpty()) settings_.Choose(&Settings::printer, printer.printerName());
    const QString key = PageSizeKey(printer);
    if (!key.isEmpty()) settings_.Choose(&Settings::paperSize, key);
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
    DetectPrinter();
    const bool toPdf = PrintsToPdf();
    QPageSize pageSize(QPageSize::A4);
    PageSizeFromName(settings_.pdfPageSize, pageSize);

    if (settings_.printPreview) {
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
        const PrinterChoice choice = ChosenPrinter();
        std::unique_ptr<PrintJobs> printerJobs = dialogs_->PrinterJobs(choice);
        CountedPrintJobs jobs(*printerJobs);
        {
            activePrintJobs_ = &jobs;
            Active active{activePrintJobs_};
            body(jobs);
        }
        // The jobs leave silently: the status bar says how many went where.
        if (jobs.Count() > 0)
            window_->statusBar()->showMessage(
                QStringLiteral("Odesláno na tiskárnu %1: ").arg(choice.printerName) +
                CountOf(jobs.Count(), "tisková úloha", "tiskové úlohy", "tiskových úloh"));
        return true;
    }

    const QString preset =
        QDir(settings_.pdfFolder).filePath(SuggestedPdfName(subject, QDate::currentDate()));
    QString path = dialogs_->SavePdf(QStringLiteral("Tisk do souboru PDF"), preset);
    if (path.isEmpty()) return false;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    settings_.Choose(&Settings::pdfFolder, QFileInfo(path).absolutePath());

    PdfPrintJobs pdf(path, pageSize);
    CountedPrintJobs jobs(pdf);
    {
        activePrintJobs_ = &jobs;
        Active active{activePrintJobs_};
        body(jobs);
    }
    pdf.Finish();
    if (pdf.PageCount() > 0) {
        window_->statusBar()->showMessage(
            QStringLiteral("Uloženo do souboru %1: ").arg(QDir::toNativeSeparators(path)) +
            CountOf(jobs.Count(), "tisková úloha", "tiskové úlohy", "tiskových úloh") + QStringLiteral(", ") +
            CountOf(pdf.PageCount(), "strana", "strany", "stran"));
        OpenSavedFile(*dialogs_, window_, path, QStringLiteral("Dokument byl uložen do souboru"));
    }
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
