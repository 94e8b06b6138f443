// Menu and button handlers of the main window. The commands of other subsystems are plugged in
// here, one handler per entry; backup, restore and the return to the previous data files are
// complete.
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
#include "records/DataFiles.h"

namespace tavlin {

// --- Databáze ---

void TTavlin_Main::DataBackupClick()
{
    const QString folder = folderDialog(QStringLiteral("Určení adresáře pro zálohu dat"), backupFolder_);
    if (folder.isEmpty()) return;
    backupFolder_ = folder;
    BackupDataFiles(programFolder_, folder);
    beep();
}

void TTavlin_Main::DataRestorationClick()
{
    QString folder;
    for (;;) {
        folder = folderDialog(QStringLiteral("Vyhledéní adresáře se zálohovanými daty"), backupFolder_);
        if (folder.isEmpty()) return;
        if (FolderHasDataFiles(folder)) break;
        if (MessageBox::error(this, QStringLiteral("Soubory dat nebyly nalezeny!"),
                              MessageBox::Retry | MessageBox::Cancel) != MessageBox::Retry)
            return;
    }
    if (MessageBox::question(
            this,
            QStringLiteral("Opravdu chcete přepsat svá data daty ze složky ") + folder + QLatin1Char('?'),
            MessageBox::Yes | MessageBox::No) != MessageBox::Yes)
        return;
    backupFolder_ = folder;
    RestoreDataFiles(folder, programFolder_);
    // The data replaced by the restore are now the automatic backups.
    Action(QStringLiteral("ReturnToPreviousData"))->setEnabled(HasPreviousData(programFolder_));
    ReloadData();
    beep();
}

void TTavlin_Main::ReturnToPreviousDataClick()
{
    bool swapped = false;
    try {
        swapped = ReturnToPreviousData(programFolder_);
    } catch (...) {
        // Whatever the files hold now is what the window must show.
        RunCommand([this] { ReloadData(); });
        throw;
    }
    ReloadData();
    if (swapped) beep();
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

void TTavlin_Main::TotalDocumentationClick()
{
    ChG0Click();
    DataTableClick();
}

void TTavlin_Main::DataTableClick() {}
void TTavlin_Main::ChG0Click(QAction*) {}
void TTavlin_Main::ChG1Click(QAction*) {}
void TTavlin_Main::RGB0Click(QAction*) {}
void TTavlin_Main::RGB1Click(QAction*) {}

// --- Nápověda ---

void TTavlin_Main::Help_listClick()
{
    const QDir folder(programFolder_);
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


void TTavlin_Main::SpeedButton5Click() {}
void TTavlin_Main::BitBtn1Click() {}



}  // namespace tavlin
