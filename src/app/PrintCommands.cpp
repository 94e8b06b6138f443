// The print commands of the main window and the summary table viewer: every command opens one
// set of print jobs (the system printer, or one PDF file asked for in a save dialog), and the
// commands it calls print into the same set.
#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>

#include "app/DesktopOpen.h"
#include "app/MainWindow.h"
#include "app/TabDis.h"
#include "charts/ChartCatalogue.h"
#include "norms/TextConvert.h"
#include "reports/DataTable.h"
#include "reports/ReportCommands.h"

namespace tavlin {

namespace {

const QString kPdfFolder = QStringLiteral("PDF folder");
const QString kPdfPageSize = QStringLiteral("PDF page size");

}  // namespace

void TTavlin_Main::InitReports()
{
    savePdfDialog = [this](const QString& title, const QString& preset) {
        return QFileDialog::getSaveFileName(this, title, preset, QStringLiteral("Dokument PDF (*.pdf)"));
    };
    openDocument = [this](const QString& path) {
        OpenSavedFile(this, path, QStringLiteral("Dokument byl uložen do souboru"));
    };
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
    ChartInput input;
    input.norms = &workspace_.Norms();
    input.breastfed = &workspace_.Breastfed();
    if (workspace_.ChildSelected()) {
        input.child = &workspace_.SelectedChild();
        input.measurements = &workspace_.Measurements();
    }
    input.joinPoints = ui_.CheckBox1->isChecked();
    input.breastfedCurves = ui_.CheckBox2->isChecked();
    input.correctAge = CorrectAge();
    input.isPrinter = true;
    return input;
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
    if (!printerName_.isEmpty()) {
        PrinterPrintJobs jobs(printerName_);
        activePrintJobs_ = &jobs;
        Active active{activePrintJobs_};
        body(jobs);
        return true;
    }

    const QString folder = settings_.ReadString(kSettingsBasic, kPdfFolder, QDir::homePath());
    const QString preset = QDir(folder).filePath(SuggestedPdfName(subject, QDate::currentDate()));
    QString path = savePdfDialog(QStringLiteral("Tisk do souboru PDF"), preset);
    if (path.isEmpty()) return false;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    settings_.WriteString(kSettingsBasic, kPdfFolder, QFileInfo(path).absolutePath());

    QPageSize pageSize(QPageSize::A4);
    PageSizeFromName(settings_.ReadString(kSettingsBasic, kPdfPageSize, QStringLiteral("A4")), pageSize);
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
