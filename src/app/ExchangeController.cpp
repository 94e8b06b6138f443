// "Export dat" and "Zpracování externích dat": the options dialog, the file dialogs, a progress
// dialog for long evaluations, and opening the saved workbook with the desktop's program.
#include "app/ExchangeController.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QProgressDialog>
#include <QUrl>
#include <optional>

#include "app/ChartView.h"
#include "app/DesktopOpen.h"
#include "app/DialogService.h"
#include "app/ErrorReport.h"
#include "app/ExpForm.h"
#include "app/MessageBox.h"
#include "app/WindowContext.h"
#include "app/WorkspaceView.h"
#include "exchange/ExchangeJobs.h"
#include "workspace/Settings.h"
#include "workspace/Workspace.h"

namespace tavlin {

namespace {

const QString kWorkbookFilter = QStringLiteral("Sešit (*.xlsx)");
const QString kTableFilter = QStringLiteral("Sešit (*.xlsx);;Text CSV (*.csv)");
const QString kInputFilter = QStringLiteral("Data (*.csv *.txt);;Všechny soubory (*)");

// A window width that leaves the title whole: its text in the title bar's font, plus room for
// the icon and the buttons that frame it.
int TitleWidth(const QString& title)
{
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    return metrics.horizontalAdvance(title) * 5 / 4 + 4 * metrics.height() + 80;
}

// Progress of a long job: the dialog appears only after half a second.
class JobProgress {
public:
    JobProgress(QWidget* parent, const QString& text)
        : dialog_(text, QStringLiteral("Storno"), 0, 1000, parent)
    {
        const QString title = QStringLiteral("Zpracování externích dat");
        // Wide enough for the whole title beside the frame's buttons, not only for the text.
        dialog_.setMinimumWidth(TitleWidth(title));
        dialog_.setWindowTitle(title);
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(500);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setValue(0);
    }
    bool Report(qint64 done, qint64 total)
    {
        dialog_.setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
        return !dialog_.wasCanceled();
    }

private:
    QProgressDialog dialog_;
};

}  // namespace

ExchangeController::ExchangeController(const WindowContext& context, EvaluationEntries entries)
    : workspace_(context.workspace),
      view_(context.view),
      dialogs_(context.dialogs),
      settings_(context.settings),
      chart_(context.chart),
      window_(context.window),
      entries_(entries)
{
}

TExp_form* ExchangeController::ExpForm()
{
    if (!expForm_) expForm_ = new TExp_form(window_);
    return expForm_;
}

QString ExchangeController::AskSavePath(const QString& name, const QString& filter, QString& folder)
{
    const QString preset = QDir(folder).filePath(name);
    const QString path = dialogs_->SaveFile(QStringLiteral("Uložit jako"), preset, filter);
    if (!path.isEmpty()) folder = QFileInfo(path).absolutePath();
    return path;
}

void ExchangeController::OpenSaved(const QString& path)
{
    OpenSavedFile(*dialogs_, window_, path, QStringLiteral("Data byla uložena do souboru"));
}

void ExchangeController::ShowEvaluationEntries()
{
    for (QAction* entry : {entries_.processing, entries_.flags, entries_.velocity, entries_.summary})
        entry->setVisible(true);
}

void ExchangeController::ExportdatClick()
{
    if (ExpForm()->exec() != QDialog::Accepted) return;
    QString folder = settings_.exchangeFolder;
    RunCommand([&] {
        // The measurements of the selected child are read again even when the export fails.
        struct Reload {
            Workspace& work;
            WorkspaceView& view;
            ~Reload()
            {
                if (work.ChildSelected())
                    RunCommand(
                        [this] { view.Apply([this] { work.SelectChild(work.SelectedChildPosition()); }); });
            }
        } reload{workspace_, view_};
        ExportOptions options = expForm_->Options();
        options.correctAge = chart_.CorrectAge();
        const DatabaseExport plan(workspace_.ProgramFolder(), workspace_.PersonList(), options);
        if (plan.Empty()) {
            MessageBox::information(window_, QString::fromUtf8(kEmptyExportMessage));
            return;
        }
        const QString name =
            QStringLiteral("Tavlin export %1.xlsx").arg(QDate::currentDate().toString(Qt::ISODate));
        const QString path = AskSavePath(name, kWorkbookFilter, folder);
        if (path.isEmpty()) return;
        settings_.Choose(&Settings::exchangeFolder, folder);
        ExportToFile(plan, path, workspace_.Norms());
        OpenSaved(path);
    });
}

void ExchangeController::ExtDataProcessingClick()
{
    QString folder = settings_.exchangeFolder;
    // The input usually comes from where the last one was, not from where the results go.
    const QString input = dialogs_->OpenFile(QString(), settings_.InputFolder(), QString(), kInputFilter);
    if (input.isEmpty() || !QFileInfo(input).isFile()) return;
    settings_.Choose(&Settings::inputFolder, QFileInfo(input).absolutePath());
    RunCommand([&] {
        ExternalFileCheck check;
        std::optional<ExternalCheckError> refused;
        {
            JobProgress progress(window_, QStringLiteral("Kontrola souboru…"));
            try {
                check = CheckExternalFile(
                    input, [&](qint64 done, qint64 total) { return progress.Report(done, total); },
                    entries_.velocity->isChecked(), std::min(UsableCores(), 2));
            } catch (const ExternalCheckError& error) {
                refused = error;
            } catch (const EvaluationCancelled&) {
                return;
            }
        }
        // The progress window is gone before any message: a message under it could not be answered.
        if (refused) {
            MessageBox::captioned(window_, refused->caption(), refused->message(), refused->warning());
            return;
        }
        if (check.dataLines == 0) return;
        const QString path =
            AskSavePath(QFileInfo(input).completeBaseName() + QStringLiteral(".xlsx"), kTableFilter, folder);
        if (path.isEmpty()) return;
        settings_.Choose(&Settings::exchangeFolder, folder);
        {
            JobProgress progress(window_, QStringLiteral("Vyhodnocení měření…"));
            try {
                EvaluateCheckedToFile(
                    input, check, path, workspace_.Norms(),
                    [&](qint64 done, qint64 total) { return progress.Report(done, total); },
                    entries_.flags->isChecked(),
                    entries_.summary->isChecked() ? SummaryWith(path) : SummaryOutput{},
                    entries_.velocity->isChecked());
            } catch (const EvaluationCancelled&) {
                return;
            }
        }
        OpenSaved(path);
    });
}

}  // namespace tavlin
