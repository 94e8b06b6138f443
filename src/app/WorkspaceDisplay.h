// What the main window shows of its workspace: the selected child's name in "Vybrané dítě", the
// state of every command in the menus and beside the chart, and the chart. Shown again after
// every change the commands make.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "app/WorkspaceView.h"

class QAction;
class QLineEdit;
class QMenu;
class QToolButton;
class QWidget;

namespace tavlin {

class ChartView;
class Workspace;

class WorkspaceDisplay : public WorkspaceView {
public:
    struct Controls {
        QLineEdit* selectedChild = nullptr;  // "Vybrané dítě"
        QWidget* chartArea = nullptr;        // its empty area's hint comes and goes with the children
        QToolButton* dataTable = nullptr;    // "Tabulka dat"
        QList<QMenu*> printMenus;            // the child's and the reference charts' print menus
    };
    // `actions` are the window's menu entries, named as their components.
    WorkspaceDisplay(Workspace& work, ChartView& chart, const Controls& controls,
                     const std::vector<QAction*>& actions);

    void Apply(const std::function<void()>& change) override;
    void ReloadData() override;
    // The name and the commands as the workspace now has them.
    void ShowWorkspace();
    // Applies the workspace's chart command state to the menus and buttons.
    void UpdateChartCommands();
    // The entries of the start: what the files present and the printer allow.
    void EnableStartCommands();

private:
    QAction* Action(const char* name) const;

    Workspace& workspace_;
    ChartView& chart_;
    Controls ui_;
    const std::vector<QAction*>& actions_;
};

}  // namespace tavlin
