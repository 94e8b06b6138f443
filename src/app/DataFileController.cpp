// Backup, restore and the return to the previous data files: the folder dialogs and the
// questions that name what would be replaced.
#include "app/DataFileController.h"

#include <QDir>
#include <QLocale>
#include <QMainWindow>
#include <QStatusBar>

#include "app/ChartView.h"
#include "app/DialogService.h"
#include "app/MessageBox.h"
#include "app/WindowContext.h"
#include "app/WorkspaceView.h"
#include "records/DataFiles.h"
#include "records/History.h"
#include "workspace/Workspace.h"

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

DataFileController::DataFileController(const WindowContext& context)
    : workspace_(context.workspace),
      view_(context.view),
      dialogs_(context.dialogs),
      chart_(context.chart),
      window_(context.window)
{
}

void DataFileController::DataBackupClick()
{
    const QString folder = dialogs_->ChooseFolder(QStringLiteral("Určení adresáře pro zálohu dat"),
                                                  workspace_.BackupFolder(), true, {});
    if (folder.isEmpty()) return;
    workspace_.BackupTo(folder);
    window_->statusBar()->showMessage(QStringLiteral("Data zálohována do ") +
                                      QDir::toNativeSeparators(folder));
    dialogs_->Beep();
}

void DataFileController::DataRestorationClick()
{
    QString folder;
    for (;;) {
        // The backup folder; the dated copies of the history are a click away in the side bar.
        folder = dialogs_->ChooseFolder(QStringLiteral("Vyhledání adresáře se zálohovanými daty"),
                                        workspace_.BackupFolder(), false,
                                        {HistoryFolder(workspace_.ProgramFolder())});
        if (folder.isEmpty()) return;
        if (Workspace::CanRestoreFrom(folder)) break;
        if (MessageBox::error(window_, QStringLiteral("Soubory dat nebyly nalezeny!"),
                              MessageBox::Retry | MessageBox::Cancel) != MessageBox::Retry)
            return;
    }
    RestoreSource source;
    QString current;
    view_.Apply([&] {
        source = InspectRestoreSource(folder);
        current = DescribePair(SummarizePair(workspace_.ProgramFolder(), false));
    });
    if (!source.unreadable.isEmpty()) {
        MessageBox::error(
            window_,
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
    // The current data go: Enter keeps them.
    if (MessageBox::question(window_, question, MessageBox::Yes | MessageBox::No, MessageBox::No) !=
        MessageBox::Yes)
        return;
    view_.Apply([&] { workspace_.RestoreFrom(folder); });
    chart_.Clear();
    window_->statusBar()->showMessage(QStringLiteral("Data obnovena ze složky ") +
                                      QDir::toNativeSeparators(folder));
    dialogs_->Beep();
}

void DataFileController::ReturnToPreviousDataClick()
{
    int swapped = 0;
    QString question;
    view_.Apply([&] {
        question = QStringLiteral("Vrátit se k předchozím datovým souborům?\n\nNyní: %1\nPředchozí: %2")
                       .arg(DescribePair(SummarizePair(workspace_.ProgramFolder(), false)),
                            DescribePair(SummarizePair(workspace_.ProgramFolder(), true)));
    });
    if (MessageBox::question(window_, question) != MessageBox::Yes) return;
    chart_.Clear();
    view_.Apply([&] { swapped = workspace_.ReturnToPreviousFiles(); });
    // One beep for every file that changed places with its backup.
    for (int i = 0; i < swapped; ++i) dialogs_->Beep();
}

}  // namespace tavlin
