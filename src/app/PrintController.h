// The print commands of the main window: the printer choice ("Nastavení tiskárny"), printing to
// PDF or to the printer, the preview, and the summary table viewer. Every command opens one set
// of print jobs (the system printer, or one PDF file asked for in a save dialog), and the commands
// it calls print into the same set.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QAction;
class QMainWindow;

namespace tavlin {

class ChartView;
class DialogService;
class PrintJobs;
class TTabDis;
class Workspace;
struct ChartInput;
struct PrinterChoice;
struct Settings;
struct WindowContext;

// The entries of "Tisk" that show the printer choice.
struct PrintEntries {
    QAction* setup = nullptr;    // "Nastavení tiskárny", its tip names the printer
    QAction* toPdf = nullptr;    // "Tisk do souboru PDF"
    QAction* preview = nullptr;  // "Náhled před tiskem"
};

class PrintController {
public:
    // The window parents the viewer.
    PrintController(const WindowContext& context, const PrintEntries& entries);

    // The summary table viewer, created once.
    TTabDis* TabDis() const { return tabDis_; }
    // Runs a print command's body on the printer, or on one PDF file the user names; a command
    // called from another one prints into the same jobs. False when the user cancelled.
    bool RunPrintCommand(const QString& subject, const std::function<void(PrintJobs&)>& body);

    // The printer and its settings every print uses; the name is empty without a printer.
    PrinterChoice ChosenPrinter() const;
    // Where the prints go: the system printer, unless there is none or "Tisk do souboru PDF".
    bool PrintsToPdf() const;
    // The printer found last; empty: printing to PDF.
    const QString& PrinterName() const { return printerName_; }
    // Asks the system for its printer (slow where the print system answers slowly): after the
    // start, and again before every print command and set-up, so a queue added meanwhile is used.
    void DetectPrinter();
    // Tests stand in for the system: every later look finds this printer ("": none), or asks
    // `find`.
    void SetDetectedPrinter(const QString& name);
    void SetPrinterFinder(std::function<QString()> find);
    // Shows the choice in the check entries (whenever "Tisk" opens).
    void ShowChoice();

    // --- Tisk ---
    void PrinterSetupClick();
    // "Tisk do souboru PDF" and "Náhled před tiskem": each click turns the setting over.
    void PrintToPdfClick();
    void PrintPreviewClick();
    void TotalDocumentationClick();
    void DataTableClick();
    // "Zpráva o růstu": the selected child's growth report.
    void GrowthReportClick();
    // The selected child's charts: all it has, or one kind.
    void ChG0Click();
    void ChG1Click(int kind);
    // The reference charts of a sex (0 boys, 1 girls): all twelve, or one kind.
    void RGB0Click(int sex);
    void RGB1Click(int sex, int kind);
    // "Tabulka dat" beside the charts: the viewer.
    void SpeedButton5Click();
    // "Tisk grafu": the chart that is down.
    void BitBtn1Click();

private:
    QString CurrentReportSubject() const;
    ChartInput PrintInput() const;

    const Workspace& workspace_;
    const std::unique_ptr<DialogService>& dialogs_;
    Settings& settings_;
    const ChartView& chart_;
    QMainWindow* window_;
    PrintEntries entries_;
    TTabDis* tabDis_ = nullptr;
    QString printerName_;
    std::function<QString()> findPrinter_;  // the system's printer, or the tests' stand-in
    PrintJobs* activePrintJobs_ = nullptr;
    int printerCopies_ = 1;  // copies chosen in the printer set-up, for this run
};

}  // namespace tavlin
