// The main window's lifecycle: settings, FormShow, the start-up sequence, ReloadData, the
// command state owned here, and FormDestroy.
#include <QStyle>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPrinterInfo>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

#include "app/AboutForm.h"
#include "app/ErrorReport.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "app/Methodic.h"
#include "cli/Version.h"
#include "app/WindowPlacement.h"
#include "norms/Errors.h"
#include "workspace/StartupCheck.h"

namespace tavlin {

namespace {

const QString kBackup = QStringLiteral("Backup");
const QString kWindowSizes = QStringLiteral("Window sizes");
const QString kAbout = QStringLiteral("About");

}  // namespace

void TTavlin_Main::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    RunCommand([this] { FormShow(); });
    RunAfterFirstPaint(
        this, [this] { ui_.SpeedButton4->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton)); });
    // The start-up load runs once the window has painted.
    RunAfterFirstPaint(this, [this] { MsgStartupLoad(); });
}

void TTavlin_Main::FormShow()
{
    // 1. Settings
    settings_.Load();
    ui_.CheckBox1->setChecked(settings_.ReadBool(kSettingsBasic, kSettingsLines, false));
    ui_.CheckBox2->setChecked(settings_.ReadBool(kSettingsBasic, kSettingsInfants, false));
    Action(QStringLiteral("CorrectedAge"))
        ->setChecked(settings_.ReadBool(kSettingsBasic, kSettingsCorrectedAge, true));
    ui_.InfoButton->setVisible(ui_.CheckBox2->isChecked());
    workspace_.SetBackupFolder(settings_.ReadString(kBackup, QStringLiteral("Folder"), QDir::homePath()));
    normalSize_ = settings_.ReadBool(kWindowSizes, QStringLiteral("Normal size"), false);
    storedWidth_ = settings_.ReadInteger(kWindowSizes, QStringLiteral("Width"), 0);
    storedHeight_ = settings_.ReadInteger(kWindowSizes, QStringLiteral("Height"), 0);
    storedLeft_ = settings_.ReadInteger(kWindowSizes, QStringLiteral("Left"), 0);
    storedTop_ = settings_.ReadInteger(kWindowSizes, QStringLiteral("Top"), 0);
    startChild_ = settings_.ReadString(kSettingsBasic, kSettingsSelectedChild, QString());
    aboutForm_->SetPublisher(
        settings_.ReadString(kAbout, QStringLiteral("Publisher"), QStringLiteral("Tavlin")),
        TAboutForm::ResolveAddress(
            settings_.ReadString(kAbout, QStringLiteral("Web address"), QStringLiteral("README.md")),
            workspace_.ReferenceFolder()));

    // 2. Hover hints close when the application is deactivated.
    InstallHintHiding();

    // 3. Printer: without any printer the program prints to a PDF file, so printing is always
    // possible; which printer it is, is asked after the first paint (DetectPrinter).
    workspace_.SetPrinterAvailable(true);
    for (QMenu* menu : {ui_.ChildGraph, ui_.RefGraphBoys, ui_.RefGraphGirls})
        menu->menuAction()->setEnabled(workspace_.PrinterAvailable());

    // 4. Version in the caption
    versionText_ = ShortVersion(ProgramVersion());
    setWindowTitle(QStringLiteral("Posuzování růstu dětí") + QStringLiteral("  Ver. ") + versionText_);

    // 5. Methodology and help by the files present
    EnableMethodology();

    // 6.-8.
    // The export writes the workbook itself and leaves opening it to the desktop, so it is offered
    // whatever spreadsheet program exists.
    Action(QStringLiteral("Exportdat"))->setEnabled(true);
    Action(QStringLiteral("ReturnToPreviousData"))->setEnabled(workspace_.PreviousDataExists());
    Action(QStringLiteral("ExtDataProcessing"))->setEnabled(Action(QStringLiteral("Exportdat"))->isEnabled());
    // 9. MsgStartupLoad is queued by showEvent.
}

void TTavlin_Main::DetectPrinter()
{
    QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        if (!printers.isEmpty()) printer = printers.first();
    }
    printerName_ = printer.isNull() ? QString() : printer.printerName();
    Action(QStringLiteral("PrinterSetup"))
        ->setToolTip(printerName_.isEmpty() ? QStringLiteral("Bez tiskárny: tisk do souboru PDF")
                                            : QStringLiteral("Tiskárna: ") + printerName_);
}

void TTavlin_Main::EnableMethodology()
{
    // Each entry needs the files of its pages. "Hodnocení růstu" needs all nine, since the viewer
    // would stop at the first one missing; "Růst kojených dětí " only its first page.
    const QDir folder(workspace_.ReferenceFolder());
    for (QAction* entry : actions_) {
        const QString name = entry->objectName();
        if (!name.startsWith(QLatin1String("Met_")) || name == QLatin1String("Met_all")) continue;
        QStringList files = MethodologyPagesFor(entry->property("tag").toInt(), false);
        if (name == QLatin1String("Met_kojene")) files = files.mid(0, 1);
        bool present = !files.isEmpty();
        for (const QString& file : files) present = present && folder.exists(file);
        entry->setEnabled(present);
    }
    Action(QStringLiteral("Met_all"))->setEnabled(true);
    // The desktop opens PDF files with whatever viewer it has; the manual has to be there.
    Action(QStringLiteral("Help_list"))->setEnabled(folder.exists(QStringLiteral("Program Tavlin.pdf")));
}

QString TTavlin_Main::ChooseNormFile()
{
    return dialogs_->OpenFile(QStringLiteral("Určení souboru růstových norem "), normDialogFolder_,
                              QStringLiteral("normy.bin"), QStringLiteral("binární soubor norem (*.bin)"));
}

void TTavlin_Main::MsgStartupLoad()
{
    if (startupLoaded_) return;
    startupLoaded_ = true;

    // 1.-2. Window bounds
    if (storedWidth_ != 0 && storedHeight_ != 0)
        PlaceWindow(this, QPoint(storedLeft_, storedTop_), QSize(storedWidth_, storedHeight_));
    if (!normalSize_) setWindowState(windowState() | Qt::WindowMaximized);

    // 3. The program folder for the norm dialog and as the current directory
    normDialogFolder_ = workspace_.ReferenceFolder();
    QDir::setCurrent(workspace_.ProgramFolder());

    // 4. Splash
    aboutForm_->ShowSplash(splashIntervalMs_);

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
                this, QStringLiteral("Soubor „peda.tvl“ s daty dětí chybí, jeho automatická záloha "
                                     "„peda.~tvl“ existuje.\n\nVrátit se k datům ze zálohy?")) ==
                MessageBox::Yes)
            workspace_.ReturnToPreviousFiles();
        ReloadData();
        SelectStartChild();
        if (!found.Empty()) MessageBox::warning(this, StartupWarning(found, workspace_.ProgramFolder()));
        dialogs_->Beep();
    });
    // The printer's name is asked for once the window is painted and loaded: the print system
    // may answer slowly, and printing needs no answer (without a printer it writes PDF).
    RunCommand([this] { DetectPrinter(); });
    emit startupLoaded();
}

void TTavlin_Main::SelectStartChild()
{
    if (startChild_.isEmpty()) return;
    for (const TPersIdent& person : workspace_.PersonList()) {
        if (PersonIdToHex(person.Id) != startChild_) continue;
        // A child that cannot be read is left unselected; the start goes on.
        RunCommand([&] { Apply([&] { workspace_.SelectChild(person.Position); }); });
        return;
    }
}

void TTavlin_Main::MsgShowExtData()
{
    Action(QStringLiteral("ExtDataProcessing"))->setVisible(true);
    Action(QStringLiteral("ExtDataFlags"))->setVisible(true);
}

void TTavlin_Main::ReloadData()
{
    workspace_.Reload();
    ShowWorkspace();
    ClearChart();
}

void TTavlin_Main::Apply(const std::function<void()>& change)
{
    try {
        change();
    } catch (...) {
        // Whatever the workspace holds after the failure is what the window must show.
        ShowWorkspace();
        throw;
    }
    ShowWorkspace();
}

void TTavlin_Main::ShowWorkspace()
{
    ui_.LabeledEdit1->setText(workspace_.ChildSelected() ? workspace_.SelectedChild().DisplayName()
                                                         : QString());
    // The start of a long name, also when the text stayed the same and a click moved the cursor.
    ui_.LabeledEdit1->setCursorPosition(0);
    Action(QStringLiteral("ReturnToPreviousData"))->setEnabled(workspace_.PreviousDataExists());
    UpdateChartCommands();
    ui_.PaintBox1->update();  // the empty area's hint comes and goes with the children
}

void TTavlin_Main::FormDestroy()
{
    if (destroyed_) return;
    destroyed_ = true;
    if (!shown_) return;  // the settings were never read, so there is nothing to keep
    settings_.WriteBool(kSettingsBasic, kSettingsLines, ui_.CheckBox1->isChecked());
    settings_.WriteBool(kSettingsBasic, kSettingsInfants, ui_.CheckBox2->isChecked());
    // Written once it was turned off, so the settings of those who never touch it stay as they were.
    if (!CorrectAge() || settings_.HasKey(kSettingsBasic, kSettingsCorrectedAge))
        settings_.WriteBool(kSettingsBasic, kSettingsCorrectedAge, CorrectAge());
    settings_.WriteString(kBackup, QStringLiteral("Folder"), workspace_.BackupFolder());
    // Kept only once there was a child to keep, so untouched settings files stay as they were.
    const QString selected =
        workspace_.ChildSelected() ? PersonIdToHex(workspace_.SelectedChild().Id) : QString();
    if (!selected.isEmpty() || settings_.HasKey(kSettingsBasic, kSettingsSelectedChild))
        settings_.WriteString(kSettingsBasic, kSettingsSelectedChild, selected);
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
        // The bounds of the last normal state stay as they were.
        settings_.WriteBool(kWindowSizes, QStringLiteral("Normal size"), false);
    } else {
        settings_.WriteBool(kWindowSizes, QStringLiteral("Normal size"), true);
        settings_.WriteInteger(kWindowSizes, QStringLiteral("Width"), width());
        settings_.WriteInteger(kWindowSizes, QStringLiteral("Height"), height());
        settings_.WriteInteger(kWindowSizes, QStringLiteral("Left"), pos().x());
        settings_.WriteInteger(kWindowSizes, QStringLiteral("Top"), pos().y());
    }
    settings_.Save();
    workspace_.ReleaseReferences();
}

void TTavlin_Main::closeEvent(QCloseEvent* event)
{
    aboutForm_->close();
    RunCommand([this] { FormDestroy(); });
    QMainWindow::closeEvent(event);
}

void TTavlin_Main::BringToFront()
{
    if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

}  // namespace tavlin
