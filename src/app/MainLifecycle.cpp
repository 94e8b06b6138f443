// The main window's lifecycle: settings, FormShow, the start-up sequence, ReloadData, the
// command state owned here, and FormDestroy.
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
#include "app/Version.h"
#include "records/DataFiles.h"

namespace tavlin {

namespace {

const QString kBackup = QStringLiteral("Backup");
const QString kWindowSizes = QStringLiteral("Window sizes");
const QString kAbout = QStringLiteral("About");

// Files that enable each methodology entry; "Hodnocení růstu" needs all nine pages, since the
// viewer would stop at the first one missing.
struct MethodologyFiles {
    const char* entry;
    QStringList files;
};

QList<MethodologyFiles> MethodologyRequirements()
{
    QStringList interpretation;
    for (int i = 1; i <= 9; ++i) interpretation << QStringLiteral("Hodnoceni_%1.jpg").arg(i);
    return {
        {"Met_Height", {QStringLiteral("vyska1.jpg"), QStringLiteral("vyska2.jpg")}},
        {"Met_Length", {QStringLiteral("delka.jpg")}},
        {"Met_Weight", {QStringLiteral("hmotnost.jpg")}},
        {"Met_Head", {QStringLiteral("obvod_hlavy.jpg")}},
        {"Met_Brachium", {QStringLiteral("obvod_paze.jpg")}},
        {"Met_Abdomen", {QStringLiteral("obvod_bricha.jpg")}},
        {"Met_Hip", {QStringLiteral("obvod_boku.jpg")}},
        {"Met_BMI", {QStringLiteral("MkuTV.jpg")}},
        {"Met_ageheight", {QStringLiteral("Vysk_vek.jpg")}},
        {"Met_Zscore", {QStringLiteral("Z_skore.jpg")}},
        {"Met_PercGraf", {QStringLiteral("Perc_grafy.jpg")}},
        {"Met_Interpretation", interpretation},
        {"Met_kojene", {QStringLiteral("Kojene_1.JPG")}},
        {"Met_tiraz", {QStringLiteral("Tiraz.jpg")}},
    };
}

// The export writes the workbook itself (libxlsxwriter) and leaves opening it to the desktop, so
// the command is offered whenever that writer was built in, whatever spreadsheet program exists.
bool SpreadsheetExportAvailable()
{
#ifdef TAVLIN_HAVE_XLSXWRITER
    return true;
#else
    return false;
#endif
}

}  // namespace

void TTavlin_Main::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    RunCommand([this] { FormShow(); });
    // The start-up load runs once the window has painted.
    QMetaObject::invokeMethod(
        this, [this] { MsgStartupLoad(); }, Qt::QueuedConnection);
}

void TTavlin_Main::FormShow()
{
    // 1. Settings
    settings_.Load();
    CheckBox1->setChecked(settings_.ReadBool(kSettingsBasic, kSettingsLines, false));
    CheckBox2->setChecked(settings_.ReadBool(kSettingsBasic, kSettingsInfants, false));
    Action(QStringLiteral("CorrectedAge"))
        ->setChecked(settings_.ReadBool(kSettingsBasic, kSettingsCorrectedAge, true));
    InfoButton->setVisible(CheckBox2->isChecked());
    backupFolder_ = settings_.ReadString(kBackup, QStringLiteral("Folder"), QDir::homePath());
    normalSize_ = settings_.ReadBool(kWindowSizes, QStringLiteral("Normal size"), false);
    storedWidth_ = settings_.ReadInteger(kWindowSizes, QStringLiteral("Width"), 0);
    storedHeight_ = settings_.ReadInteger(kWindowSizes, QStringLiteral("Height"), 0);
    storedLeft_ = settings_.ReadInteger(kWindowSizes, QStringLiteral("Left"), 0);
    storedTop_ = settings_.ReadInteger(kWindowSizes, QStringLiteral("Top"), 0);
    aboutForm_->SetPublisher(settings_.ReadString(kAbout, QStringLiteral("Publisher"), {}),
                             settings_.ReadString(kAbout, QStringLiteral("Web address"), {}));

    // 2. Hover hints close when the application is deactivated.
    InstallHintHiding();

    // 3. Printer
    DetectPrinter();
    for (QMenu* menu : {ChildGraph, RefGraphBoys, RefGraphGirls})
        menu->menuAction()->setEnabled(PrinterAvailable);

    // 4. Version in the caption
    versionText_ = ShortVersion(ProgramVersion());
    setWindowTitle(QStringLiteral("Posuzování růstu dětí") + QStringLiteral("  Ver. ") + versionText_);
    aboutForm_->SetVersionText(versionText_);

    // 5. Methodology and help by the files present
    EnableMethodology();

    // 6.-8.
    Action(QStringLiteral("Exportdat"))->setEnabled(SpreadsheetExportAvailable());
    Action(QStringLiteral("ReturnToPreviousData"))->setEnabled(HasPreviousData(programFolder_));
    Action(QStringLiteral("ExtDataProcessing"))->setEnabled(Action(QStringLiteral("Exportdat"))->isEnabled());
    // 9. MsgStartupLoad is queued by showEvent.
}

void TTavlin_Main::DetectPrinter()
{
    // Without any printer the program prints to a PDF file, so printing is always possible.
    QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        if (!printers.isEmpty()) printer = printers.first();
    }
    printerName_ = printer.isNull() ? QString() : printer.printerName();
    PrinterAvailable = true;
    Action(QStringLiteral("PrinterSetup"))
        ->setToolTip(printerName_.isEmpty() ? QStringLiteral("Bez tiskárny: tisk do souboru PDF")
                                            : QStringLiteral("Tiskárna: ") + printerName_);
}

void TTavlin_Main::EnableMethodology()
{
    const QDir folder(programFolder_);
    for (const MethodologyFiles& requirement : MethodologyRequirements()) {
        bool present = true;
        for (const QString& file : requirement.files) present = present && folder.exists(file);
        Action(QString::fromLatin1(requirement.entry))->setEnabled(present);
    }
    Action(QStringLiteral("Met_all"))->setEnabled(true);
    // The desktop opens PDF files with whatever viewer it has; the manual has to be there.
    Action(QStringLiteral("Help_list"))->setEnabled(folder.exists(QStringLiteral("Program Tavlin.pdf")));
}

QString TTavlin_Main::ChooseNormFile()
{
    return openFileDialog(QStringLiteral("Určení souboru růstových norem "), normDialogFolder_,
                          QStringLiteral("normy.bin"), QStringLiteral("binární soubor norem (*.bin)"));
}

void TTavlin_Main::MsgStartupLoad()
{
    if (startupLoaded_) return;
    startupLoaded_ = true;

    // 1.-2. Window bounds
    if (storedWidth_ != 0 && storedHeight_ != 0) {
        resize(storedWidth_, storedHeight_);
        move(storedLeft_, storedTop_);
    }
    if (!normalSize_) setWindowState(windowState() | Qt::WindowMaximized);

    // 3. The program folder for the norm dialog and as the current directory
    normDialogFolder_ = programFolder_;
    QDir::setCurrent(programFolder_);

    // 4. Splash
    aboutForm_->ShowSplash(splashIntervalMs_);

    // 5.-8. A load error is reported and ends the sequence.
    RunCommand([this] {
        LoadNorms(NormTables_, programFolder_, [this] { return ChooseNormFile(); });
        LoadBreastfedTables(BreastfedTables_, programFolder_, BreastfedPassPhrase(settings_));
        ReloadData();
        beep();
    });
    emit startupLoaded();
}

void TTavlin_Main::MsgShowExtData()
{
    Action(QStringLiteral("ExtDataProcessing"))->setVisible(true);
}

void TTavlin_Main::ReloadData()
{
    database_.ChildSelected = false;
    database_.LoadPersonList();
    UpdateChartCommands();
    LabeledEdit1->clear();
    ClearChart();
}


void TTavlin_Main::FormDestroy()
{
    if (destroyed_) return;
    destroyed_ = true;
    if (!shown_) return;  // the settings were never read, so there is nothing to keep
    settings_.WriteBool(kSettingsBasic, kSettingsLines, CheckBox1->isChecked());
    settings_.WriteBool(kSettingsBasic, kSettingsInfants, CheckBox2->isChecked());
    // Written once it was turned off, so the settings of those who never touch it stay as they were.
    if (!CorrectAge() || settings_.HasKey(kSettingsBasic, kSettingsCorrectedAge))
        settings_.WriteBool(kSettingsBasic, kSettingsCorrectedAge, CorrectAge());
    settings_.WriteString(kBackup, QStringLiteral("Folder"), backupFolder_);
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
    for (auto& sex : BreastfedTables_)
        for (BreastfedTable& table : sex) table.clear();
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
