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
#include "app/WindowPlacement.h"
#include "app/WorkspaceView.h"
#include "base/Errors.h"
#include "cli/Version.h"
#include "workspace/IniFile.h"
#include "workspace/Settings.h"
#include "workspace/StartupCheck.h"
#include "workspace/Workspace.h"

namespace tavlin {

namespace {

const QString kBackup = QStringLiteral("Backup");
const QString kWindowSizes = QStringLiteral("Window sizes");
const QString kAbout = QStringLiteral("About");

}  // namespace

WindowLifecycle::WindowLifecycle(QMainWindow* window, Workspace& work, WorkspaceView& view,
                                 const std::unique_ptr<DialogService>& dialogs, IniFile& settings,
                                 ChartView& chart, PrintController& printing, TAboutForm* about)
    : window_(window),
      workspace_(work),
      view_(view),
      dialogs_(dialogs),
      settings_(settings),
      chart_(chart),
      printing_(printing),
      about_(about)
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
    settings_.Load();
    ChartSettings chart;
    chart.joinPoints = settings_.ReadBool(kSettingsBasic, kSettingsLines, false);
    chart.breastfedCurves = settings_.ReadBool(kSettingsBasic, kSettingsInfants, false);
    chart.correctAge = settings_.ReadBool(kSettingsBasic, kSettingsCorrectedAge, true);
    chart_.SetSettings(chart);
    workspace_.SetBackupFolder(settings_.ReadString(kBackup, QStringLiteral("Folder"), QDir::homePath()));
    normalSize_ = settings_.ReadBool(kWindowSizes, QStringLiteral("Normal size"), false);
    storedWidth_ = settings_.ReadInteger(kWindowSizes, QStringLiteral("Width"), 0);
    storedHeight_ = settings_.ReadInteger(kWindowSizes, QStringLiteral("Height"), 0);
    storedLeft_ = settings_.ReadInteger(kWindowSizes, QStringLiteral("Left"), 0);
    storedTop_ = settings_.ReadInteger(kWindowSizes, QStringLiteral("Top"), 0);
    startChild_ = settings_.ReadString(kSettingsBasic, kSettingsSelectedChild, QString());
    about_->SetPublisher(
        settings_.ReadString(kAbout, QStringLiteral("Publisher"), QStringLiteral("Tavlin")),
        TAboutForm::ResolveAddress(
            settings_.ReadString(kAbout, QStringLiteral("Web address"), QStringLiteral("README.md")),
            workspace_.ReferenceFolder()));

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
    if (storedWidth_ != 0 && storedHeight_ != 0)
        PlaceWindow(window_, QPoint(storedLeft_, storedTop_), QSize(storedWidth_, storedHeight_));
    if (!normalSize_) window_->setWindowState(window_->windowState() | Qt::WindowMaximized);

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
            workspace_.LoadReferences([this] { return ChooseNormFile(); },
                                      Settings::Read(settings_).BreastfedPassPhrase());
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
    if (startChild_.isEmpty()) return;
    for (const TPersIdent& person : workspace_.PersonList()) {
        if (PersonIdToHex(person.Id) != startChild_) continue;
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
    const ChartSettings& chart = chart_.Settings();
    settings_.WriteBool(kSettingsBasic, kSettingsLines, chart.joinPoints);
    settings_.WriteBool(kSettingsBasic, kSettingsInfants, chart.breastfedCurves);
    // Written once it was turned off, so the settings of those who never touch it stay as they were.
    if (!chart.correctAge || settings_.HasKey(kSettingsBasic, kSettingsCorrectedAge))
        settings_.WriteBool(kSettingsBasic, kSettingsCorrectedAge, chart.correctAge);
    settings_.WriteString(kBackup, QStringLiteral("Folder"), workspace_.BackupFolder());
    // Kept only once there was a child to keep, so untouched settings files stay as they were.
    const QString selected =
        workspace_.ChildSelected() ? PersonIdToHex(workspace_.SelectedChild().Id) : QString();
    if (!selected.isEmpty() || settings_.HasKey(kSettingsBasic, kSettingsSelectedChild))
        settings_.WriteString(kSettingsBasic, kSettingsSelectedChild, selected);
    if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
        // The bounds of the last normal state stay as they were.
        settings_.WriteBool(kWindowSizes, QStringLiteral("Normal size"), false);
    } else {
        settings_.WriteBool(kWindowSizes, QStringLiteral("Normal size"), true);
        settings_.WriteInteger(kWindowSizes, QStringLiteral("Width"), window_->width());
        settings_.WriteInteger(kWindowSizes, QStringLiteral("Height"), window_->height());
        settings_.WriteInteger(kWindowSizes, QStringLiteral("Left"), window_->pos().x());
        settings_.WriteInteger(kWindowSizes, QStringLiteral("Top"), window_->pos().y());
    }
    settings_.Save();
    workspace_.ReleaseReferences();
}

}  // namespace tavlin
