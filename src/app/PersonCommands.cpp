// Choosing, creating, editing and deleting children.
#include "app/MainWindow.h"

namespace tavlin {

void TTavlin_Main::ChildSelectClick() {}
void TTavlin_Main::LabeledEdit1Click() {}
void TTavlin_Main::NewRecordClick() {}
void TTavlin_Main::EditRecordClick() {}
void TTavlin_Main::DeletePersRecordClick() {}

int TTavlin_Main::ShowMeasurementList(bool, std::vector<int>& chosen)
{
    chosen.clear();
    return -1;
}

}  // namespace tavlin
