// Recording, correcting and deleting the selected child's measurements.
#include "app/MainWindow.h"

namespace tavlin {

void TTavlin_Main::NewMeasurementClick(QAction*) {}
void TTavlin_Main::EditMeasurementClick() {}
void TTavlin_Main::DeleteMeasurementClick() {}

}  // namespace tavlin
