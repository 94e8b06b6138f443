// What the main window's controllers work with: the workspace and the window that shows it, the
// dialogs, the settings, the chart area and the window itself.
#pragma once

#include <QMainWindow>
#include <memory>

namespace tavlin {

class ChartView;
class DialogService;
class Workspace;
class WorkspaceView;
struct Settings;

struct WindowContext {
    Workspace& workspace;
    WorkspaceView& view;  // shows the workspace again after a change
    // The window's service; tests put in another one, so it is reached through the window's slot.
    const std::unique_ptr<DialogService>& dialogs;
    Settings& settings;  // read at the first show, kept when the window closes
    ChartView& chart;
    QMainWindow* window;  // parents the dialogs and the boxes
};

}  // namespace tavlin
