// Menu and button handlers of the main window that have no file of their own: backup, restore
// and the return to the previous data files, methodology, printing and help.
#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

#include "app/AboutForm.h"
#include "app/ErrorReport.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"

namespace tavlin {

// --- Databáze ---

void TTavlin_Main::ExportdatClick() {}
void TTavlin_Main::ExtDataProcessingClick() {}

void TTavlin_Main::DataBackupClick()
{
    const QString folder =
        folderDialog(QStringLiteral("Určení adresáře pro zálohu dat"), workspace_.BackupFolder(), true);
    if (folder.isEmpty()) return;
    workspace_.BackupTo(folder);
    beep();
}

void TTavlin_Main::DataRestorationClick()
{
    QString folder;
    for (;;) {
        folder = folderDialog(QStringLiteral("Vyhledéní adresáře se zálohovanými daty"),
                              workspace_.BackupFolder(), false);
        if (folder.isEmpty()) return;
        if (Workspace::CanRestoreFrom(folder)) break;
        if (MessageBox::error(this, QStringLiteral("Soubory dat nebyly nalezeny!"),
                              MessageBox::Retry | MessageBox::Cancel) != MessageBox::Retry)
            return;
    }
    if (MessageBox::question(
            this,
            QStringLiteral("Opravdu chcete přepsat svá data daty ze složky ") + folder + QLatin1Char('?'),
            MessageBox::Yes | MessageBox::No) != MessageBox::Yes)
        return;
    Apply([&] { workspace_.RestoreFrom(folder); });
    ClearChart();
    beep();
}

void TTavlin_Main::ReturnToPreviousDataClick()
{
    int swapped = 0;
    ClearChart();
    Apply([&] { swapped = workspace_.ReturnToPreviousFiles(); });
    // One beep for every file that changed places with its backup.
    for (int i = 0; i < swapped; ++i) beep();
}

void TTavlin_Main::EndofProgramClick()
{
    close();
}

// --- Metodika ---

void TTavlin_Main::Met_HeightClick(QAction* sender)
{
    static const char* const pages[] = {
        "Tiraz.jpg",       "vyska1.jpg",      "vyska2.jpg",       "delka.jpg",       "hmotnost.jpg",
        "obvod_hlavy.jpg", "obvod_paze.jpg",  "obvod_bricha.jpg", "obvod_boku.jpg",  "MkuTV.jpg",
        "Vysk_vek.jpg",    "Z_skore.jpg",     "Perc_grafy.jpg",   "Hodnoceni_1.jpg", "Hodnoceni_2.jpg",
        "Hodnoceni_3.jpg", "Hodnoceni_4.jpg", "Hodnoceni_5.jpg",  "Hodnoceni_6.jpg", "Hodnoceni_7.jpg",
        "Hodnoceni_8.jpg", "Hodnoceni_9.jpg", "Kojene_1.JPG",     "Kojene_2.JPG",    "Kojene_3.JPG",
        "Kojene_4.JPG"};
    if (!sender) return;
    const int tag = sender->property("tag").toInt();
    int count = 1 + (tag == 1 ? 1 : 0) + (tag == 13 ? 8 : 0) + (tag == 22 ? 3 : 0) +
                (sender->objectName() == QLatin1String("Met_all") ? 25 : 0);
    methodologyPages_.clear();
    for (int i = tag; i < tag + count && i < int(std::size(pages)); ++i)
        methodologyPages_ << QString::fromLatin1(pages[i]);
    // The methodology viewer shows methodologyPages_ here.
    methodologyPages_.clear();
}

void TTavlin_Main::InfoButtonClick()
{
    Met_HeightClick(Action(QStringLiteral("Met_kojene")));
}

// --- Tisk ---

void TTavlin_Main::PrinterSetupClick()
{
    QPrinter printer(QPrinter::HighResolution);
    if (printerName_.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        QPageSetupDialog dialog(&printer, this);
        dialog.exec();
    } else {
        printer.setPrinterName(printerName_);
        QPrintDialog dialog(&printer, this);
        dialog.exec();
    }
}

// The print commands themselves are in PrintCommands.cpp.

// --- Nápověda ---

void TTavlin_Main::Help_listClick()
{
    const QDir folder(workspace_.ProgramFolder());
    QString manual;
    if (Action(QStringLiteral("ExtDataProcessing"))->isVisible() &&
        folder.exists(QStringLiteral("Program Tavlin1.pdf")))
        manual = folder.filePath(QStringLiteral("Program Tavlin1.pdf"));
    else if (folder.exists(QStringLiteral("Program Tavlin.pdf")))
        manual = folder.filePath(QStringLiteral("Program Tavlin.pdf"));
    if (!manual.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
}

void TTavlin_Main::AboutApplicationClick()
{
    aboutForm_->ShowModalAbout();
}

// --- Controls ---

void TTavlin_Main::SpeedButton4Click()
{
    close();
}

}  // namespace tavlin
