// Backup, restore and the return to the previous data files: the folder dialogs and the questions
// that name what would be replaced; the workspace copies the files.
#pragma once

#include <memory>

class QMainWindow;

namespace tavlin {

class ChartView;
class DialogService;
class Workspace;
class WorkspaceView;
struct WindowContext;

class DataFileController {
public:
    // The window's status bar says where a backup went.
    explicit DataFileController(const WindowContext& context);

    void DataBackupClick();
    void DataRestorationClick();
    void ReturnToPreviousDataClick();

private:
    Workspace& workspace_;
    WorkspaceView& view_;
    const std::unique_ptr<DialogService>& dialogs_;
    ChartView& chart_;
    QMainWindow* window_;
};

}  // namespace tavlin
