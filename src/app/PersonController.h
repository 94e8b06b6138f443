// Choosing, creating, editing and deleting children: the dialogs ask, the workspace acts.
#pragma once

#include <memory>

class QWidget;

namespace tavlin {

class ChartView;
class DialogService;
class Workspace;
class WorkspaceView;
struct WindowContext;

class PersonController {
public:
    explicit PersonController(const WindowContext& context);

    void ChildSelectClick();
    void NewRecordClick();
    void EditRecordClick();
    void DeletePersRecordClick();

private:
    Workspace& workspace_;
    WorkspaceView& view_;
    const std::unique_ptr<DialogService>& dialogs_;
    ChartView& chart_;
    QWidget* window_;
};

}  // namespace tavlin
