// Recording, correcting and deleting the selected child's measurements: the dialogs ask, the
// workspace acts.
#pragma once

#include <memory>
#include <vector>

class QMainWindow;

namespace tavlin {

class ChartView;
class DialogService;
class Workspace;
class WorkspaceView;
struct WindowContext;

class MeasurementController {
public:
    explicit MeasurementController(const WindowContext& context);

    // "Nové měření", or "Série nových měření": one form after another until one is cancelled.
    void NewMeasurementClick(bool series);
    void EditMeasurementClick();
    void DeleteMeasurementClick();

    // The measurement list of the selected child: the index of the first chosen row, or -1;
    // `chosen` receives every chosen row (indices into Measurements), ascending.
    int ShowMeasurementList(bool multiple, std::vector<int>& chosen);

private:
    Workspace& workspace_;
    WorkspaceView& view_;
    const std::unique_ptr<DialogService>& dialogs_;
    ChartView& chart_;
    QMainWindow* window_;
};

}  // namespace tavlin
