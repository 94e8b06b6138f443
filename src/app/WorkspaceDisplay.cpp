// The main window's view of its workspace: the selected child, the commands' state, the chart.
#include "app/WorkspaceDisplay.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "app/ChartView.h"
#include "base/TextConvert.h"
#include "charts/ChartCatalogue.h"
#include "workspace/Workspace.h"

namespace tavlin {

WorkspaceDisplay::WorkspaceDisplay(Workspace& work, ChartView& chart, const Controls& controls,
                                   const std::vector<QAction*>& actions)
    : workspace_(work), chart_(chart), ui_(controls), actions_(actions)
{
}

QAction* WorkspaceDisplay::Action(const char* name) const
{
    for (QAction* action : actions_)
        if (action->objectName() == QLatin1String(name)) return action;
    Q_ASSERT_X(false, "WorkspaceDisplay::Action", name);
    return nullptr;
}

void WorkspaceDisplay::ReloadData()
{
    workspace_.Reload();
    ShowWorkspace();
    chart_.Clear();
}

void WorkspaceDisplay::Apply(const std::function<void()>& change)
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

void WorkspaceDisplay::ShowWorkspace()
{
    ui_.selectedChild->setText(workspace_.ChildSelected() ? workspace_.SelectedChild().DisplayName()
                                                          : QString());
    // The start of a long name, also when the text stayed the same and a click moved the cursor.
    ui_.selectedChild->setCursorPosition(0);
    Action("ReturnToPreviousData")->setEnabled(workspace_.PreviousDataExists());
    UpdateChartCommands();
    ui_.chartArea->update();
}

void WorkspaceDisplay::EnableStartCommands()
{
    for (QMenu* menu : ui_.printMenus) menu->menuAction()->setEnabled(workspace_.PrinterAvailable());
    // The export writes the workbook itself and leaves opening it to the desktop, so it is offered
    // whatever spreadsheet program exists.
    Action("Exportdat")->setEnabled(true);
    Action("ReturnToPreviousData")->setEnabled(workspace_.PreviousDataExists());
    Action("ExtDataProcessing")->setEnabled(Action("Exportdat")->isEnabled());
}

void WorkspaceDisplay::UpdateChartCommands()
{
    const int downButton = chart_.DownChartButton();
    const ChartCommandState& state = workspace_.UpdateChartCommands(downButton);

    // 1. Record commands
    Action("ChildSelect")->setEnabled(state.ChildSelect);
    Action("EditRecord")->setEnabled(state.EditRecord);
    Action("DeletePersRecord")->setEnabled(state.DeletePersRecord);
    Action("NewMeasurement")->setEnabled(state.NewMeasurement);
    Action("NewMeasSeries")->setEnabled(state.NewMeasSeries);
    Action("EditMeasurement")->setEnabled(state.EditMeasurement);
    Action("DeleteMeasurement")->setEnabled(state.DeleteMeasurement);
    Action("Exportdat")->setEnabled(state.Exportdat);

    // 2. Chart buttons
    chart_.ShowCommandState(state, downButton);

    // 3. Data table
    ui_.dataTable->setEnabled(state.SpeedButton5);

    // 4.-5. Reference charts by the graphs of the norm file; a child's print menus by its buttons.
    for (QAction* action : actions_) {
        const QString name = action->objectName();
        if (name.contains(QLatin1String("RGB")) || name.contains(QLatin1String("RGG"))) {
            action->setEnabled(state.ReferenceItem(name));
        } else if (name.contains(QLatin1String("ChG"))) {
            const int n = ComponentNumber(name);
            action->setEnabled(n >= 0 && n < static_cast<int>(state.PrintItemEnabled.size()) &&
                               state.PrintItemEnabled[n]);
        }
    }

    // 6. Print commands of the whole documentation
    Action("TotalDocumentation")->setEnabled(state.TotalDocumentation);
    Action("DataTable")->setEnabled(state.DataTable);
    Action("GrowthReport")->setEnabled(state.DataTable);

    // The chart still down shows the changed measurements at the next paint.
    if (chart_.DownChartButton() >= 0) chart_.Update();
}

}  // namespace tavlin
