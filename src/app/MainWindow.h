// The main window TTavlin_Main: hosts the chart area, the chart buttons and the menus, and connects
// every command to the controller that runs it. What the commands work on, and their rules, live
// in the Workspace it owns; the controllers ask the user, call it and show the result.
#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/ChartView.h"
#include "app/DialogService.h"
#include "app/EdgeLayout.h"
#include "app/PaintBox.h"
#include "workspace/Settings.h"
#include "workspace/Workspace.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace tavlin {

class DataFileController;
class ExchangeController;
class HelpController;
class MeasurementController;
class PersonController;
class PrintController;
class WindowLifecycle;
class WorkspaceDisplay;

class TTavlin_Main : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 690;
    static constexpr int kClientHeight = 553;
    static constexpr int kChartButtonCount = tavlin::kChartButtonCount;

    explicit TTavlin_Main(const QString& programFolder, QWidget* parent = nullptr);
    ~TTavlin_Main() override;

    // --- The file, folder and print dialogs, the beep and the desktop's programs ---
    DialogService& Dialogs() { return *dialogs_; }
    // Tests put in a service that answers from queues.
    void SetDialogs(std::unique_ptr<DialogService> dialogs) { dialogs_ = std::move(dialogs); }

    // --- What the window shows: the workspace holds it and runs the commands' rules. ---
    Workspace& Work() { return workspace_; }
    const Workspace& Work() const { return workspace_; }
    const ChildDatabase& Database() const { return workspace_.Database(); }
    const QString& ProgramFolder() const { return workspace_.ProgramFolder(); }
    // Read-only files: norms, breastfed tables, methodology pages, manuals. The program folder,
    // unless an installed copy keeps them apart from the user's data; set before showing.
    void SetReferenceFolder(const QString& folder) { workspace_.SetReferenceFolder(folder); }
    const QString& BackupFolder() const { return workspace_.BackupFolder(); }
    QString SettingsPath() const;
    bool StartupLoaded() const;

    // --- The controllers of the commands ---
    ChartView& Chart() { return *chart_; }
    PrintController& Printing() { return *printing_; }
    ExchangeController& Exchange() { return *exchange_; }
    PersonController& Persons() { return *persons_; }
    MeasurementController& Measurements() { return *measurements_; }
    DataFileController& DataFiles() { return *dataFiles_; }
    HelpController& Help() { return *help_; }
    WindowLifecycle& Lifecycle() { return *lifecycle_; }

    // Reads the data files again and shows them, with no chart.
    void ReloadData();
    // Runs a change of the workspace and shows what it holds afterwards, as the commands do.
    void Apply(const std::function<void()>& change);
    // Applies the workspace's chart command state to the menus and buttons.
    void UpdateChartCommands();
    // Shows "Zpracování externích dat" and its options (a click on the splash).
    void MsgShowExtData();
    void BringToFront();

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
    // "Přírůstky" in the chart's corner, shown on the length, weight and head charts of infants.
    QToolButton* IncrementsButton() const { return ui_.IncrementsButton; }
    QMenu* ChildGraph() const { return ui_.ChildGraph; }
    QMenu* RefGraphBoys() const { return ui_.RefGraphBoys; }
    QMenu* RefGraphGirls() const { return ui_.RefGraphGirls; }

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
        QToolButton* IncrementsButton = nullptr;
        QMenu* ChildGraph = nullptr;
        QMenu* RefGraphBoys = nullptr;
        QMenu* RefGraphGirls = nullptr;
    };
    void CreateControls();
    void CreateMenus();
    void CreateControllers();
    QAction* AddEntry(QMenu* menu, const QString& name, const char* caption,
                      const std::function<void()>& command, bool enabled = true,
                      const QKeySequence& shortcut = {});
    QAction* AddCheckEntry(QMenu* menu, const QString& name, const char* caption,
                           const std::function<void()>& command);
    // sex -1: the selected child's charts, else the reference charts of that sex.
    void AddPrintSubmenu(QMenu* submenu, const QString& prefix, int sex);
    // A click on "Vybrané dítě" chooses a child.
    void LabeledEdit1Click();

    Workspace workspace_;
    std::unique_ptr<DialogService> dialogs_;
    Settings settings_;
    Controls ui_;
    EdgeLayout layout_;
    std::vector<QAction*> actions_;

    std::unique_ptr<ChartView> chart_;
    std::unique_ptr<WorkspaceDisplay> display_;
    std::unique_ptr<HelpController> help_;
    std::unique_ptr<PrintController> printing_;
    std::unique_ptr<ExchangeController> exchange_;
    std::unique_ptr<PersonController> persons_;
    std::unique_ptr<MeasurementController> measurements_;
    std::unique_ptr<DataFileController> dataFiles_;
    std::unique_ptr<WindowLifecycle> lifecycle_;
};

}  // namespace tavlin
