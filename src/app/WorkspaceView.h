// What the window's commands need from the window around a change of the workspace: it shows the
// workspace again afterwards (the selected child's name, the commands' state, the chart).
#pragma once

#include <functional>

namespace tavlin {

class WorkspaceView {
public:
    virtual ~WorkspaceView() = default;

    // Runs a change of the workspace, then shows the workspace, also when the change failed (the
    // failure then goes on to the caller).
    virtual void Apply(const std::function<void()>& change) = 0;
    // Reads the data files again and shows them, with no chart.
    virtual void ReloadData() = 0;
};

}  // namespace tavlin
