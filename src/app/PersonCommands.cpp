// Choosing, creating, editing and deleting children.
#include <QAction>
#include <QPushButton>
#include <QToolButton>

#include "app/MainWindow.h"
#include "app/SelectChild.h"

namespace tavlin {

void TTavlin_Main::ChildSelectClick() {}
void TTavlin_Main::LabeledEdit1Click() {}
void TTavlin_Main::NewRecordClick() {}
void TTavlin_Main::EditRecordClick() {}
void TTavlin_Main::DeletePersRecordClick() {}

int TTavlin_Main::ShowMeasurementList(bool multiple, std::vector<int>& chosen)
{
    chosen.clear();
    if (database_.Measurements.empty()) return -1;
    TMeasList list(this);
    list.FillMeasurementList(database_.Measurements, database_.SelectedChild.BirthDate);
    list.SetMultiSelect(multiple);
    if (list.exec() != QDialog::Accepted) return -1;
    const std::vector<int> rows = list.SelectedRows();
    if (rows.empty()) return -1;
    chosen = rows;
    return rows.front();
}

}  // namespace tavlin
