// The main window's lifecycle: the settings, FormShow, the start-up sequence and FormDestroy.
#include "app/WindowLifecycle.h"

#include <QDir>
#include <QMainWindow>

#include "app/AboutForm.h"
#include "app/ChartView.h"
#include "app/DialogService.h"
#include "app/ErrorReport.h"
#include "app/MessageBox.h"
#include "app/PrintController.h"
#include "app/WindowContext.h"
#include "app/WindowPlacement.h"
#include "app/WorkspaceView.h"
#include "base/Errors.h"
#include "cli/Version.h"
#include "workspace/Settings.h"
#include "workspace/StartupCheck.h"
#include "workspace/Workspace.h"

namespace tavlin {

WindowLifecycle::WindowLifecycle(const WindowContext& context, PrintController& printing, TAboutForm* about)
    : window_(context.window),
      workspace_(context.workspace),
      view_(context.view),
      dialogs_(context.dialogs),
      settings_(context.settings),
      chart_(context.chart),
      printing_(printing),
      about_(about),
      settingsFile_(SettingsFilePath(workspace_.ProgramFolder()))
{
}

bool WindowLifecycle::FirstShow()
{
    if (shown_) return false;
    shown_ = true;
    return true;
}

void WindowLifecycle::FormShow()
{
    // 1. Settings
    settingsFile_.Load();
    settings_ = Settings::Read(settingsFile_);
    chart_.SetSettings(settings_.chart);
    workspace_.SetBackupFolder(settings_.backupFolder);
    about_->SetPublisher(settings_.publisher,
                         TAboutForm::ResolveAddress(settings_.webAddress, workspace_.ReferenceFolder()));

    // 2. Hover hints close when the application is deactivated.
    chart_.InstallHintHiding();

    // 3. Printer: without any printer the program prints to a PDF file, so printing is always
    // possible; which printer it is, is asked after the first paint (DetectPrinter).
    workspace_.SetPrinterAvailable(true);

    // 4. Version in the caption
    versionText_ = ShortVersion(ProgramVersion());
    window_->setWindowTitle(QStringLiteral("Posuzování růstu dětí") + QStringLiteral("  Ver. ") +
                            versionText_);
}

QString WindowLifecycle::ChooseNormFile()
{
    return dialogs_->OpenFile(QStringLiteral("Určení souboru růstových norem "), normDialogFolder_,
                              QStringLiteral("normy.bin"), QStringLiteral("binární soubor norem (*.bin)"));
}

void WindowLifecycle::MsgStartupLoad()
{
    if (startupLoaded_) return;
    startupLoaded_ = true;
    chart_.SetStartupLoaded(true);

    // 1.-2. Window bounds
    if (settings_.width != 0 && settings_.height != 0)
        PlaceWindow(window_, QPoint(settings_.left, settings_.top), QSize(settings_.width, settings_.height));
    if (!settings_.normalSize) window_->setWindowState(window_->windowState() | Qt::WindowMaximized);

    // 3. The program folder for the norm dialog and as the current directory
    normDialogFolder_ = workspace_.ReferenceFolder();
    QDir::setCurrent(workspace_.ProgramFolder());

    // 4. Splash
    about_->ShowSplash(splashIntervalMs_);

    // 5.-8. The data first: a change left unfinished is settled and the files checked before
    // anything else can stop the start. A damaged norm file is then reported and leaves the
    // children visible, with charts and scores off. Any other error ends the sequence.
    RunCommand([this] {
        StartupFindings found = CheckAtStart(workspace_.ProgramFolder(), workspace_.BackupFolder());
        QString normError;
        try {
            workspace_.LoadReferences([this] { return ChooseNormFile(); }, settings_.BreastfedPassPhrase());
        } catch (const TavlinError& e) {
            normError = e.message();
        }
        AddNormFindings(found, workspace_.Norms(), normError);
        if (found.personFileMissing && found.automaticBackups &&
            MessageBox::question(
                window_, QStringLiteral("Soubor „peda.tvl“ s daty dětí chybí, jeho automatická záloha "
                                        "„peda.~tvl“ existuje.\n\nVrátit se k datům ze zálohy?")) ==
                MessageBox::Yes)
            workspace_.ReturnToPreviousFiles();
        view_.ReloadData();
        SelectStartChild();
        if (!found.Empty()) MessageBox::warning(window_, StartupWarning(found, workspace_.ProgramFolder()));
        dialogs_->Beep();
    });
    // The printer's name is asked for once the window is painted and loaded: the print system
    // may answer slowly, and printing needs no answer (without a printer it writes PDF).
    RunCommand([this] { printing_.DetectPrinter(); });
}

void WindowLifecycle::SelectStartChild()
{
    if (settings_.selectedChild.isEmpty()) return;
    for (const TPersIdent& person : workspace_.PersonList()) {
        if (PersonIdToHex(person.Id) != settings_.selectedChild) continue;
        // A child that cannot be read is left unselected; the start goes on.
        RunCommand([&] { view_.Apply([&] { workspace_.SelectChild(person.Position); }); });
        return;
    }
}

void WindowLifecycle::FormDestroy()
{
    if (destroyed_) return;
    destroyed_ = true;
    if (!shown_) return;  // the settings were never read, so there is nothing to keep
    settings_.chart = chart_.Settings();
    settings_.backupFolder = workspace_.BackupFolder();
    settings_.selectedChild =
        workspace_.ChildSelected() ? PersonIdToHex(workspace_.SelectedChild().Id) : QString();
    // A window that is not in its normal state keeps the bounds of the last normal one.
    settings_.normalSize =
        !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    if (settings_.normalSize) {
        settings_.width = window_->width();
        settings_.height = window_->height();
        settings_.left = window_->pos().x();
        settings_.top = window_->pos().y();
    }
    settings_.Write(settingsFile_);
    settingsFile_.Save();
    workspace_.ReleaseReferences();
}

}  // namespace tavlin
