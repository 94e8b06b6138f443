// The print commands of the main window and the summary table viewer: every command opens one
// set of print jobs (the system printer, or one PDF file asked for in a save dialog), and the
// commands it calls print into the same set.
#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>

#include "app/DesktopOpen.h"
#include "app/MainWindow.h"
#include "app/TabDis.h"
#include "charts/ChartCatalogue.h"
#include "norms/TextConvert.h"
#include "reports/DataTable.h"
#include "reports/GrowthReport.h"
#include "reports/ReportCommands.h"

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

bool ShowPrinterSetup(QWidget* parent, QPrinter& printer, bool pageOnly)
{
    if (pageOnly) {
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    return dialog.exec() == QDialog::Accepted;
}

// Qt's print preview of the pages `paint` draws, with the choice to go on or not.
bool ShowPreview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter*)>& paint, bool toPdf)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Náhled před tiskem"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* preview = new QPrintPreviewWidget(&printer, &dialog);
    QObject::connect(preview, &QPrintPreviewWidget::paintRequested, &dialog, paint);
    layout->addWidget(preview);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* zoomIn = buttons->addButton(QStringLiteral("Zvětšit"), QDialogButtonBox::ActionRole);
    QPushButton* zoomOut = buttons->addButton(QStringLiteral("Zmenšit"), QDialogButtonBox::ActionRole);
    QPushButton* go = buttons->addButton(
        toPdf ? QStringLiteral("Uložit do PDF…") : QStringLiteral("Tisknout"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Zavřít"), QDialogButtonBox::RejectRole);
    go->setDefault(true);
    QObject::connect(zoomIn, &QPushButton::clicked, preview, [preview] { preview->zoomIn(); });
    QObject::connect(zoomOut, &QPushButton::clicked, preview, [preview] { preview->zoomOut(); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(720, 900);
    preview->fitToWidth();
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

void TTavlin_Main::InitReports()
{
    savePdfDialog = [this](const QString& title, const QString& preset) {
        return QFileDialog::getSaveFileName(this, title, preset, QStringLiteral("Dokument PDF (*.pdf)"));
    };
    openDocument = [this](const QString& path) {
        OpenSavedFile(this, path, QStringLiteral("Dokument byl uložen do souboru"));
    };
    printerSetupDialog = [this](QPrinter& printer, bool pageOnly) {
        return ShowPrinterSetup(this, printer, pageOnly);
    };
    previewDialog = [this](QPrinter& printer, const std::function<void(QPrinter*)>& paint) {
        return ShowPreview(this, printer, paint, printer.outputFormat() == QPrinter::PdfFormat);
    };
    createPrinterJobs = [](const PrinterChoice& choice) -> std::unique_ptr<PrintJobs> {
        return std::make_unique<PrinterPrintJobs>(choice);
    };

    // The two check entries of "Tisk" below "Nastavení tiskárny"; their state is kept in the
    // settings and shown whenever the menu opens.
    if (QMenu* print = menuBar()->findChild<QMenu*>(QStringLiteral("Print"))) {
        QAction* setup = Action(QStringLiteral("PrinterSetup"));
        const QList<QAction*> entries = print->actions();
        const qsizetype at = entries.indexOf(setup);
        QAction* before = at >= 0 && at + 1 < entries.size() ? entries[at + 1] : nullptr;
        const auto add = [&](const char* name, const char* caption, void (TTavlin_Main::*slot)()) {
            QAction* entry = AddEntry(print, name, caption, slot);
            entry->setCheckable(true);
            print->removeAction(entry);
            print->insertAction(before, entry);
        };
        add("PrintToPdf", "Tisk do souboru PDF", &TTavlin_Main::PrintToPdfClick);
        add("PrintPreview", "Náhled před tiskem", &TTavlin_Main::PrintPreviewClick);
        // The report follows the summary table.
        QAction* report =
            AddEntry(print, "GrowthReport", "Zpráva o růstu", &TTavlin_Main::GrowthReportClick, {}, false);
        const QList<QAction*> now = print->actions();
        const qsizetype table = now.indexOf(Action(QStringLiteral("DataTable")));
        print->removeAction(report);
        print->insertAction(table >= 0 && table + 1 < now.size() ? now[table + 1] : nullptr, report);
        connect(print, &QMenu::aboutToShow, this, [this] { SyncPrintEntries(); });
    }
    TabDis = new TTabDis(this);
    TabDis->onPrint = [this] {
        RunPrintCommand(CurrentReportSubject(), [this](PrintJobs& jobs) {
            PrintSummaryDocument(jobs, *TabDis->RichEdit1->document());
        });
    };
}

QString TTavlin_Main::CurrentReportSubject() const
{
    return workspace_.ChildSelected() ? ChildPdfSubject(workspace_.SelectedChild()) : QString();
}

ChartInput TTavlin_Main::PrintInput() const
{
    return MakeChartInput(workspace_.Norms(), workspace_.Breastfed(), workspace_.Database(),
                          CurrentChartSettings(), true);
}

PrinterChoice TTavlin_Main::ChosenPrinter() const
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

bool TTavlin_Main::PrintsToPdf() const
{
    return printerName_.isEmpty() || settings_.ReadBool(kSettingsBasic, kPrintToPdf, false);
}

void TTavlin_Main::SyncPrintEntries()
{
    QAction* pdf = Action(QStringLiteral("PrintToPdf"));
    pdf->setChecked(PrintsToPdf());
    pdf->setEnabled(!printerName_.isEmpty());  // without a printer every print is a PDF
    Action(QStringLiteral("PrintPreview"))
        ->setChecked(settings_.ReadBool(kSettingsBasic, kPrintPreview, false));
}

void TTavlin_Main::GrowthReportClick()
{
    if (!workspace_.ChildSelected() || workspace_.Measurements().empty()) return;
    RunPrintCommand(
        Text("zpráva o růstu ") + ChildPdfSubject(workspace_.SelectedChild()),
        [this](PrintJobs& jobs) { PrintGrowthReport(jobs, PrintInput(), DayNumber(QDate::currentDate())); });
}

// Each click turns the setting over, whatever the entry showed (the menu shows the settings).
void TTavlin_Main::PrintToPdfClick()
{
    if (!printerName_.isEmpty()) settings_.WriteBool(kSettingsBasic, kPrintToPdf, !PrintsToPdf());
    SyncPrintEntries();
}

void TTavlin_Main::PrintPreviewClick()
{
    settings_.WriteBool(kSettingsBasic, kPrintPreview,
                        !settings_.ReadBool(kSettingsBasic, kPrintPreview, false));
    SyncPrintEntries();
}

void TTavlin_Main::PrinterSetupClick()
{
    QPrinter printer(QPrinter::HighResolution);
    if (PrintsToPdf()) {
        // The page of the PDF files.
        printer.setOutputFormat(QPrinter::PdfFormat);
        QPageSize size(QPageSize::A4);
        PageSizeFromName(settings_.ReadString(kSettingsBasic, kPdfPageSize, QStringLiteral("A4")), size);
        printer.setPageSize(size);
        if (!printerSetupDialog(printer, true)) return;
        const QString key = PageSizeKey(printer);
        if (!key.isEmpty()) settings_.WriteString(kSettingsBasic, kPdfPageSize, key);
        return;
    }
    ApplyPrinterChoice(printer, ChosenPrinter());
    if (!printerSetupDialog(printer, false)) return;
    // A printer the system does not know keeps no name; the one chosen before stays then.
    if (!printer.printerName().isEmpty())
        settings_.WriteString(kSettingsBasic, kPrinter, printer.printerName());
    const QString key = PageSizeKey(printer);
    if (!key.isEmpty()) settings_.WriteString(kSettingsBasic, kPaperSize, key);
    printerCopies_ = std::max(1, printer.copyCount());
    if (!printer.printerName().isEmpty())
        Action(QStringLiteral("PrinterSetup"))
            ->setToolTip(QStringLiteral("Tiskárna: ") + printer.printerName());
}

bool TTavlin_Main::RunPrintCommand(const QString& subject, const std::function<void(PrintJobs&)>& body)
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
        const bool go = previewDialog(preview, paint);
        if (failure) std::rethrow_exception(failure);
        if (!go) return false;
    }

    if (!toPdf) {
        std::unique_ptr<PrintJobs> jobs = createPrinterJobs(ChosenPrinter());
        activePrintJobs_ = jobs.get();
        Active active{activePrintJobs_};
        body(*jobs);
        return true;
    }

    const QString folder = settings_.ReadString(kSettingsBasic, kPdfFolder, QDir::homePath());
    const QString preset = QDir(folder).filePath(SuggestedPdfName(subject, QDate::currentDate()));
    QString path = savePdfDialog(QStringLiteral("Tisk do souboru PDF"), preset);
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
    if (jobs.PageCount() > 0) openDocument(path);
    return true;
}

// --- Tisk ---

void TTavlin_Main::TotalDocumentationClick()
{
    RunPrintCommand(CurrentReportSubject(), [this](PrintJobs&) {
        ChG0Click();
        DataTableClick();
    });
}

void TTavlin_Main::DataTableClick()
{
    if (!workspace_.ChildSelected()) return;
    TabDis->LoadDocument(BuildDataTable(workspace_.SelectedChild(), workspace_.Measurements(),
                                        workspace_.Norms(), CorrectAge()));
    TabDis->BitBtn2->setEnabled(workspace_.PrinterAvailable());
    struct Cleared {
        TTabDis* view;
        ~Cleared() { view->Clear(); }
    } cleared{TabDis};
    TabDis->BitBtn2Click();
}

void TTavlin_Main::ChG0Click(QAction*)
{
    if (!workspace_.ChildSelected()) return;
    std::array<bool, kChartKindCount> enabled{};
    for (int kind = 0; kind < kChartKindCount; ++kind) enabled[kind] = ui_.SB[kind]->isEnabled();
    RunPrintCommand(CurrentReportSubject(), [this, enabled](PrintJobs& jobs) {
        PrintChildCharts(jobs, PrintInput(), enabled, DayNumber(QDate::currentDate()));
    });
}

void TTavlin_Main::ChG1Click(QAction* sender)
{
    if (!sender || !workspace_.ChildSelected()) return;
    const int n = ComponentNumber(sender->objectName());
    if (n < 1 || n > kChartKindCount || !ui_.SB[n - 1]->isEnabled()) return;
    RunPrintCommand(CurrentReportSubject(), [this, n](PrintJobs& jobs) {
        PrintChildChart(jobs, PrintInput(), n - 1, DayNumber(QDate::currentDate()));
    });
}

void TTavlin_Main::RGB0Click(QAction* sender)
{
    if (!sender) return;
    const int sex = sender->objectName().contains(QLatin1String("RGG")) ? 1 : 0;
    RunPrintCommand(ReferencePdfSubject(sex),
                    [this, sex](PrintJobs& jobs) { PrintReferenceCharts(jobs, PrintInput(), sex); });
}

void TTavlin_Main::RGB1Click(QAction* sender)
{
    if (!sender) return;
    const int n = ComponentNumber(sender->objectName());
    if (n < 1 || n > kChartKindCount) return;
    const int sex = sender->objectName().contains(QLatin1String("RGG")) ? 1 : 0;
    RunPrintCommand(ReferencePdfSubject(sex),
                    [this, sex, n](PrintJobs& jobs) { PrintReferenceChart(jobs, PrintInput(), sex, n - 1); });
}

// --- Controls ---

void TTavlin_Main::SpeedButton5Click()
{
    if (!workspace_.ChildSelected()) return;
    TabDis->LoadDocument(BuildDataTable(workspace_.SelectedChild(), workspace_.Measurements(),
                                        workspace_.Norms(), CorrectAge()));
    TabDis->BitBtn2->setEnabled(workspace_.PrinterAvailable());
    TabDis->FitToDocument();
    TabDis->exec();
    TabDis->Clear();
}

void TTavlin_Main::BitBtn1Click()
{
    const int kind = DownChartButton();
    if (kind < 0 || !workspace_.ChildSelected()) return;
    RunPrintCommand(CurrentReportSubject(), [this, kind](PrintJobs& jobs) {
        PrintChildChart(jobs, PrintInput(), kind, DayNumber(QDate::currentDate()));
    });
}

}  // namespace tavlin
