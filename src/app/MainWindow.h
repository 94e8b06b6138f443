// The main window TTavlin_Main: the hub that owns the norm tables, the breastfed-infant tables,
// the child database of the program folder and the settings, hosts the chart area, the chart
// buttons and every menu command, and runs the start-up sequence.
#pragma once

#include <QMainWindow>
#include <QRect>
#include <QString>
#include <array>
#include <functional>
#include <vector>

#include "app/IniFile.h"
#include "charts/Hints.h"
#include "norms/Breastfed.h"
#include "norms/Norms.h"
#include "records/ChildDatabase.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPushButton;
class QToolButton;

namespace tavlin {

class TAboutForm;
class TTavlin_Main;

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

    // --- Hooks: the real dialogs by default; tests answer them instead. ---
    // Open-file dialog: (title, folder, preset file name, filter) -> chosen path or "".
    std::function<QString(const QString&, const QString&, const QString&, const QString&)> openFileDialog;
    // Folder dialog: (title, starting folder) -> chosen folder or "".
    std::function<QString(const QString&, const QString&)> folderDialog;
    std::function<void()> beep;
    // Save-file dialog: (title, preset path, filter) -> chosen path or "" (default: the real one).
    std::function<QString(const QString&, const QString&, const QString&)> saveFileDialog;
    // Opens a saved file with the desktop's program for it; false when there is none.
    std::function<bool(const QString&)> openDocument;
    // The export options dialog, created once so that its choices last for the run.
    class TExp_form* ExpForm();
    void SetSplashInterval(int ms) { splashIntervalMs_ = ms; }

    // --- Shared state ---
    const QString& ProgramFolder() const { return programFolder_; }
    QString SettingsPath() const;
    ChildDatabase& Database() { return database_; }
    NormTables NormTables_;
    BreastfedTables BreastfedTables_;
    bool PrinterAvailable = false;
    const QString& PrinterName() const { return printerName_; }  // empty: printing to PDF
    const QString& VersionText() const { return versionText_; }
    const QString& BackupFolder() const { return backupFolder_; }
    bool StartupLoaded() const { return startupLoaded_; }
    TAboutForm* AboutForm() const { return aboutForm_; }

    // --- Lifecycle ---
    void FormCreate();
    void FormShow();
    void MsgStartupLoad();
    void MsgShowExtData();
    void FormDestroy();
    void ReloadData();
    void UpdateChartCommands();
    void ClearChart();
    void BringToFront();
    // The chart button that is down, or -1.
    int DownChartButton() const;

    // --- Paint box ---
    void PaintBox1Paint(QPainter& painter);
    void PaintBox1MouseMove(const QPoint& pos);

    // The measurement list of the selected child: the index of the first chosen row, or -1;
    // `chosen` receives every chosen row (indices into Measurements), ascending.
    int ShowMeasurementList(bool multiple, std::vector<int>& chosen);

    // --- measurements ---
    // The record of a confirmed measurement dialog, built apart from the database; throws
    // ConversionError for a text that is not a date or a number.
    MeasurementRecord MeasurementFromForm(const class TMeasForm& form) const;
    void MeasurementToForm(class TMeasForm& form, const MeasurementRecord& record) const;

    // Whether preterm children are assessed at corrected age (Databáze menu, [Basic] "Corrected age").
    bool CorrectAge() const;

    // Every menu entry by component name (nullptr when there is none).
    QAction* Action(const QString& name) const;

    // --- Controls ---
    TPaintBox* PaintBox1 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QLineEdit* LabeledEdit1 = nullptr;
    QLabel* LabeledEdit1Label = nullptr;
    std::array<QToolButton*, kChartButtonCount> SB{};  // the chart-button array, by ComponentNumber
    QToolButton* SpeedButton5 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* InfoButton = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QMenu* ChildGraph = nullptr;
    QMenu* RefGraphBoys = nullptr;
    QMenu* RefGraphGirls = nullptr;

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
    void ChG0Click(QAction* sender = nullptr);
    void ChG1Click(QAction* sender);
    void RGB0Click(QAction* sender);
    void RGB1Click(QAction* sender);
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
    void AddPrintSubmenu(QMenu* submenu, const QString& prefix, void (TTavlin_Main::*allSlot)(QAction*),
                         void (TTavlin_Main::*oneSlot)(QAction*), bool tagged);
    void LayoutClient(const QSize& size);
    void EnableMethodology();
    void DetectPrinter();
    QString ChooseNormFile();

    QString programFolder_;
    ChildDatabase database_;
    IniFile settings_;
    TAboutForm* aboutForm_ = nullptr;
    class TExp_form* expForm_ = nullptr;
    std::vector<Placement> placements_;
    std::vector<QAction*> actions_;

    QString backupFolder_;
    bool normalSize_ = false;
    int storedWidth_ = 0;
    int storedHeight_ = 0;
    int storedLeft_ = 0;
    int storedTop_ = 0;
    QString printerName_;
    QString versionText_;
    QString normDialogFolder_;
    QStringList methodologyPages_;
    int splashIntervalMs_ = 8000;
    bool shown_ = false;
    bool startupLoaded_ = false;
    bool destroyed_ = false;

    // --- chartview ---
public:
    // The hover targets of the chart on screen and the two hint windows ([0] main, [1] height age).
    HintList HintList_;
    std::array<QLabel*, 2> HintWindows{};
    int ShownHint = -1;
    void HideHints();
    // Hides the hints when the application is deactivated or the pointer leaves the chart.
    void InstallHintHiding();

private:
    void ShowHint(int index);
    void ReleaseChartButton(int kind);
    std::uint64_t shownHintGeneration_ = 0;
    // Watches the paint box; deleted first when the window goes, so it never calls into a
    // half-destroyed window.
    QObject* hintLeaveFilter_ = nullptr;
};

}  // namespace tavlin
