// Menu and button handlers of the main window that have no file of their own: backup, restore
// and the return to the previous data files, methodology, printing and help.
#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>

#include "app/AboutForm.h"
#include "app/DesktopOpen.h"
#include "app/ErrorReport.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "app/Methodic.h"
#include "records/DataFiles.h"
#include "records/History.h"

namespace tavlin {

namespace {

// "uloženo 14.12.2026 8:30, 3 děti, 12 měření"
QString DescribePair(const PairSummary& pair)
{
    if (!pair.exists) return QStringLiteral("žádná data");
    const int n = pair.children;
    const QString children = n == 1             ? QStringLiteral("1 dítě")
                             : n >= 2 && n <= 4 ? QStringLiteral("%1 děti").arg(n)
                                                : QStringLiteral("%1 dětí").arg(n);
    return QStringLiteral("uloženo %1, %2, %3 měření")
        .arg(QLocale(QLocale::Czech).toString(pair.saved, QStringLiteral("d.M.yyyy H:mm")), children)
        .arg(pair.measurements);
}

}  // namespace

// --- Databáze ---

void TTavlin_Main::DataBackupClick()
{
    const QString folder = dialogs_->ChooseFolder(QStringLiteral("Určení adresáře pro zálohu dat"),
                                                  workspace_.BackupFolder(), true, {});
    if (folder.isEmpty()) return;
    workspace_.BackupTo(folder);
    statusBar()->showMessage(QStringLiteral("Data zálohována do ") + QDir::toNativeSeparators(folder));
    dialogs_->Beep();
}

void TTavlin_Main::DataRestorationClick()
{
    QString folder;
    for (;;) {
        // The backup folder; the dated copies of the history are a click away in the side bar.
        folder = dialogs_->ChooseFolder(QStringLiteral("Vyhledání adresáře se zálohovanými daty"),
                                        workspace_.BackupFolder(), false,
                                        {HistoryFolder(workspace_.ProgramFolder())});
        if (folder.isEmpty()) return;
        if (Workspace::CanRestoreFrom(folder)) break;
        if (MessageBox::error(this, QStringLiteral("Soubory dat nebyly nalezeny!"),
                              MessageBox::Retry | MessageBox::Cancel) != MessageBox::Retry)
            return;
    }
    RestoreSource source;
    QString current;
    Apply([&] {
        source = InspectRestoreSource(folder);
        current = DescribePair(SummarizePair(workspace_.ProgramFolder(), false));
    });
    if (!source.unreadable.isEmpty()) {
        MessageBox::error(
            this,
            QStringLiteral("Datové soubory ve složce %1 nelze načíst, obnova se neprovede:\n").arg(folder) +
                source.unreadable.join(QLatin1Char('\n')));
        return;
    }
    QString question = QStringLiteral("Opravdu chcete přepsat svá data daty ze složky ") + folder +
                       QStringLiteral("?\n\nZáloha: %1\nNyní: %2").arg(DescribePair(source.summary), current);
    if (!source.findings.isEmpty()) {
        // What start-up would only warn about: the program lives with it, the user decides.
        constexpr int kShown = 10;
        question += QStringLiteral("\n\nZáloha obsahuje nesrovnalosti:\n") +
                    source.findings.mid(0, kShown).join(QLatin1Char('\n'));
        if (source.findings.size() > kShown)
            question += QStringLiteral("\n… a dalších %1").arg(source.findings.size() - kShown);
    }
    if (MessageBox::question(this, question, MessageBox::Yes | MessageBox::No) != MessageBox::Yes) return;
    Apply([&] { workspace_.RestoreFrom(folder); });
    ClearChart();
    dialogs_->Beep();
}

void TTavlin_Main::ReturnToPreviousDataClick()
{
    int swapped = 0;
    QString question;
    Apply([&] {
        question = QStringLiteral("Vrátit se k předchozím datovým souborům?\n\nNyní: %1\nPředchozí: %2")
                       .arg(DescribePair(SummarizePair(workspace_.ProgramFolder(), false)),
                            DescribePair(SummarizePair(workspace_.ProgramFolder(), true)));
    });
    if (MessageBox::question(this, question) != MessageBox::Yes) return;
    ClearChart();
    Apply([&] { swapped = workspace_.ReturnToPreviousFiles(); });
    // One beep for every file that changed places with its backup.
    for (int i = 0; i < swapped; ++i) dialogs_->Beep();
}

void TTavlin_Main::EndofProgramClick()
{
    close();
}

// --- Metodika ---

void TTavlin_Main::Met_HeightClick(QAction* sender)
{
    if (!sender) return;
    const QDir folder(workspace_.ReferenceFolder());
    QStringList pages;
    for (const QString& page : MethodologyPagesFor(sender->property("tag").toInt(),
                                                   sender->objectName() == QLatin1String("Met_all")))
        pages << folder.filePath(page);
    methForm_->SetPages(pages);
    methForm_->ShowModal();
}

void TTavlin_Main::InfoButtonClick()
{
    Met_HeightClick(Action(QStringLiteral("Met_kojene")));
}

// --- Tisk ---

// The printer set-up and the print commands are in PrintCommands.cpp.

// --- Nápověda ---

void TTavlin_Main::Help_listClick()
{
    const QDir folder(workspace_.ReferenceFolder());
    QString manual;
    if (Action(QStringLiteral("ExtDataProcessing"))->isVisible() &&
        folder.exists(QStringLiteral("Program Tavlin1.pdf")))
        manual = folder.filePath(QStringLiteral("Program Tavlin1.pdf"));
    else if (folder.exists(QStringLiteral("Program Tavlin.pdf")))
        manual = folder.filePath(QStringLiteral("Program Tavlin.pdf"));
    if (!manual.isEmpty()) OpenSavedFile(this, manual, QStringLiteral("Návod je v souboru"));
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
