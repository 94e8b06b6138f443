// The main window TTavlin_Main: hosts the chart area, the chart buttons and every menu command,
// runs the start-up sequence and keeps the settings file. What the commands work on, and their
// rules, live in the Workspace it owns; the handlers ask the user, call it and show the result.
#pragma once

#include <QMainWindow>
#include <QRect>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/DialogService.h"
#include "workspace/Settings.h"
#include "charts/Hints.h"
#include "workspace/Workspace.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPainter;
class QPushButton;
class QToolButton;

namespace tavlin {

class TAboutForm;
class TMeth_form;
class TTabDis;
class TTavlin_Main;
class PrintJobs;
struct ChartInput;
struct ChartSettings;
struct PrinterChoice;

// The chart area; its events go to the main window's handlers.
class TPaintBox : public QWidget {
public:
    explicit TPaintBox(TTavlin_Main* owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TTavlin_Main* owner_;
};

class TTavlin_Main : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 690;
    static constexpr int kClientHeight = 553;
    static constexpr int kChartButtonCount = 12;

    explicit TTavlin_Main(const QString& programFolder, QWidget* parent = nullptr);
    ~TTavlin_Main() override;

    // --- The file, folder and print dialogs, the beep and the desktop's programs ---
    DialogService& Dialogs() { return *dialogs_; }
    // Tests put in a service that answers from queues.
    void SetDialogs(std::unique_ptr<DialogService> dialogs) { dialogs_ = std::move(dialogs); }
    // The export options dialog, created once so that its choices last for the run.
    class TExp_form* ExpForm();
    void SetSplashInterval(int ms) { splashIntervalMs_ = ms; }

    // --- What the window shows: the workspace holds it and runs the commands' rules. ---
    Workspace& Work() { return workspace_; }
    const Workspace& Work() const { return workspace_; }
    const ChildDatabase& Database() const { return workspace_.Database(); }
    const QString& ProgramFolder() const { return workspace_.ProgramFolder(); }
    // Read-only files: norms, breastfed tables, methodology pages, manuals. The program folder,
    // unless an installed copy keeps them apart from the user's data; set before showing.
    const QString& ReferenceFolder() const { return workspace_.ReferenceFolder(); }
    void SetReferenceFolder(const QString& folder) { workspace_.SetReferenceFolder(folder); }
    QString SettingsPath() const;
    const QString& PrinterName() const { return printerName_; }  // empty: printing to PDF
    const QString& VersionText() const { return versionText_; }
    const QString& BackupFolder() const { return workspace_.BackupFolder(); }
    bool StartupLoaded() const { return startupLoaded_; }
    TAboutForm* AboutForm() const { return aboutForm_; }
    TMeth_form* MethForm() const { return methForm_; }

    // --- Lifecycle ---
    void FormCreate();
    void FormShow();
    void MsgStartupLoad();
    void MsgShowExtData();
    void FormDestroy();
    void ReloadData();
    // Selects the child that was selected when the program last ended, when it is still there.
    void SelectStartChild();
    // Applies the workspace's chart command state to the menus and buttons.
    void UpdateChartCommands();
    void ClearChart();
    // The line the empty chart area shows while there is no child at all ("" otherwise).
    QString EmptyChartHint() const;
    void BringToFront();
    // The chart button that is down, or -1.
    int DownChartButton() const;

    // --- Paint box ---
    void PaintBox1Paint(QPainter& painter);
    void PaintBox1MouseMove(const QPoint& pos);
    // The hover targets of the chart on screen, the hint shown (-1: none) and its two windows
    // ([0] main, [1] height age; null while hidden).
    const HintList& Hints() const { return hintList_; }
    int ShownHint() const { return shownHint_; }
    const std::array<QLabel*, 2>& HintWindows() const { return hintWindows_; }
    void HideHints();
    // Hides the hints when the application is deactivated or the pointer leaves the chart.
    void InstallHintHiding();

    // The measurement list of the selected child: the index of the first chosen row, or -1;
    // `chosen` receives every chosen row (indices into Measurements), ascending.
    int ShowMeasurementList(bool multiple, std::vector<int>& chosen);

    // Whether preterm children are assessed at corrected age (Databáze menu, [Basic] "Corrected age").
    bool CorrectAge() const;

    // Every menu entry by component name (nullptr when there is none).
    QAction* Action(const QString& name) const;

    // --- Controls ---
    TPaintBox* PaintBox1() const { return ui_.PaintBox1; }
    QToolButton* SpeedButton4() const { return ui_.SpeedButton4; }
    QLineEdit* LabeledEdit1() const { return ui_.LabeledEdit1; }
    QLabel* LabeledEdit1Label() const { return ui_.LabeledEdit1Label; }
    // The chart-button array, by ComponentNumber.
    const std::array<QToolButton*, kChartButtonCount>& SB() const { return ui_.SB; }
    QToolButton* SpeedButton5() const { return ui_.SpeedButton5; }
    QPushButton* BitBtn1() const { return ui_.BitBtn1; }
    QPushButton* InfoButton() const { return ui_.InfoButton; }
    QCheckBox* CheckBox1() const { return ui_.CheckBox1; }
    QCheckBox* CheckBox2() const { return ui_.CheckBox2; }
    QMenu* ChildGraph() const { return ui_.ChildGraph; }
    QMenu* RefGraphBoys() const { return ui_.RefGraphBoys; }
    QMenu* RefGraphGirls() const { return ui_.RefGraphGirls; }

public slots:
    // Databáze
    void ChildSelectClick();
    void NewRecordClick();
    void EditRecordClick();
    void DeletePersRecordClick();
    void ExportdatClick();
    void ExtDataProcessingClick();
    void ReturnToPreviousDataClick();
    void DataBackupClick();
    void DataRestorationClick();
    void CorrectedAgeClick();
    void EndofProgramClick();
    // Měření (NewMeasurement and NewMeasSeries share one handler)
    void NewMeasurementClick(QAction* sender);
    void EditMeasurementClick();
    void DeleteMeasurementClick();
    // Metodika (every entry and "Info - kojené")
    void Met_HeightClick(QAction* sender);
    // Tisk
    void PrinterSetupClick();
    void TotalDocumentationClick();
    void DataTableClick();
    // The selected child's charts: all it has, or one kind.
    void ChG0Click();
    void ChG1Click(int kind);
    // The reference charts of a sex (0 boys, 1 girls): all twelve, or one kind.
    void RGB0Click(int sex);
    void RGB1Click(int sex, int kind);
    // Nápověda
    void Help_listClick();
    void AboutApplicationClick();
    // Controls
    void SpeedButton4Click();
    void LabeledEdit1Click();
    void SB0Click(QToolButton* sender);
    void SpeedButton5Click();
    void BitBtn1Click();
    void InfoButtonClick();
    void CheckBox1Click();
    void CheckBox2Click();

signals:
    void startupLoaded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Controls {
        TPaintBox* PaintBox1 = nullptr;
        QToolButton* SpeedButton4 = nullptr;
        QLineEdit* LabeledEdit1 = nullptr;
        QLabel* LabeledEdit1Label = nullptr;
        std::array<QToolButton*, kChartButtonCount> SB{};
        QToolButton* SpeedButton5 = nullptr;
        QPushButton* BitBtn1 = nullptr;
        QPushButton* InfoButton = nullptr;
        QCheckBox* CheckBox1 = nullptr;
        QCheckBox* CheckBox2 = nullptr;
        QMenu* ChildGraph = nullptr;
        QMenu* RefGraphBoys = nullptr;
        QMenu* RefGraphGirls = nullptr;
    };
    struct Placement {
        QWidget* widget;
        QRect designed;
        bool right;    // follows the right edge
        bool bottom;   // follows the bottom edge
        bool stretch;  // follows both edges with its size
    };

    void CreateControls();
    void CreateMenus();
    QAction* AddEntry(QMenu* menu, const char* name, const char* caption, void (TTavlin_Main::*slot)(),
                      const QKeySequence& shortcut = {}, bool enabled = true);
    QAction* AddSenderEntry(QMenu* menu, const QString& name, const QString& caption,
                            void (TTavlin_Main::*slot)(QAction*), bool enabled = true);
    QAction* AddCommandEntry(QMenu* menu, const QString& name, const QString& caption,
                             const std::function<void()>& command, bool enabled);
    // sex -1: the selected child's charts, else the reference charts of that sex.
    void AddPrintSubmenu(QMenu* submenu, const QString& prefix, int sex);
    void LayoutClient(const QSize& size);
    void EnableMethodology();
    void DetectPrinter();
    QString ChooseNormFile();
    // The selected child's name in "Vybrané dítě", and the return to the previous files enabled
    // when there are any: run after every command that changes the workspace.
    void ShowWorkspace();
    // Runs a change of the workspace, then ShowWorkspace, also when the change failed.
    void Apply(const std::function<void()>& change);
    void ShowHint(int index);
    void ReleaseChartButton(int kind);

    Workspace workspace_;
    std::unique_ptr<DialogService> dialogs_;
    IniFile settings_;
    Controls ui_;
    TAboutForm* aboutForm_ = nullptr;
    TMeth_form* methForm_ = nullptr;
    class TExp_form* expForm_ = nullptr;
    std::vector<Placement> placements_;
    std::vector<QAction*> actions_;

    bool normalSize_ = false;
    int storedWidth_ = 0;
    int storedHeight_ = 0;
    int storedLeft_ = 0;
    int storedTop_ = 0;
    QString printerName_;
    QString versionText_;
    QString normDialogFolder_;
    QString startChild_;  // PersonId (hex) of the child to select once the data are read
    int splashIntervalMs_ = 8000;
    bool shown_ = false;
    bool startupLoaded_ = false;
    bool destroyed_ = false;

    // --- printing (PrintCommands.cpp) ---
public:
    // The summary table viewer, created once.
    TTabDis* TabDis() const { return tabDis_; }
    // Runs a print command's body on the printer, or on one PDF file the user names; a command
    // called from another one prints into the same jobs. False when the user cancelled.
    bool RunPrintCommand(const QString& subject, const std::function<void(PrintJobs&)>& body);

    // The printer and its settings every print uses; the name is empty without a printer.
    PrinterChoice ChosenPrinter() const;
    // Where the prints go: the system printer, unless there is none or "Tisk do souboru PDF".
    bool PrintsToPdf() const;
    // The printer found at start (tests set one).
    void SetDetectedPrinter(const QString& name) { printerName_ = name; }

    // "Tisk do souboru PDF" and "Náhled před tiskem" (check entries of "Tisk").
    void PrintToPdfClick();
    void PrintPreviewClick();
    // "Zpráva o růstu": the selected child's growth report.
    void GrowthReportClick();

private:
    void InitReports();
    void SyncPrintEntries();
    QString CurrentReportSubject() const;
    ChartInput PrintInput() const;
    TTabDis* tabDis_ = nullptr;
    // The chart settings as the window's check boxes and menu entry show them.
    ChartSettings CurrentChartSettings() const;
    PrintJobs* activePrintJobs_ = nullptr;
    int printerCopies_ = 1;  // copies chosen in the printer set-up, for this run

    HintList hintList_;
    std::array<QLabel*, 2> hintWindows_{};
    int shownHint_ = -1;
    std::uint64_t shownHintGeneration_ = 0;
    // Watches the paint box; deleted first when the window goes, so it never calls into a
    // half-destroyed window.
    QObject* hintLeaveFilter_ = nullptr;
};

}  // namespace tavlin
