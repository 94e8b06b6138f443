// Recording, correcting and deleting the selected child's measurements: the dialogs ask, the
// workspace acts.
#include <QAction>

#include "app/MainWindow.h"
#include "app/MeasForm.h"
#include "app/MessageBox.h"

namespace tavlin {

void TTavlin_Main::NewMeasurementClick(QAction* sender)
{
    const bool series = sender && sender->objectName() == QLatin1String("NewMeasSeries");
    bool confirmed = false;
    do {
        {
            TMeasForm form(this, workspace_.SelectedChild(), workspace_.Measurements(), workspace_.Norms(),
                           [this] { dialogs_->Beep(); });
            form.CorrectAge = CorrectAge();
            form.SetChildName(workspace_.SelectedChild().DisplayName());
            form.IsNew = true;
            confirmed = form.exec() == QDialog::Accepted;
            Apply([&] {
                // The dialog asked its questions field by field.
                if (confirmed)
                    workspace_.AddMeasurement(form.MeasurementFromForm(),
                                              {.confirmed = true, .correctAge = CorrectAge()});
            });
        }
        ui_.PaintBox1->update();
    } while (confirmed && series);
}

void TTavlin_Main::EditMeasurementClick()
{
    std::vector<int> chosen;
    const int k = ShowMeasurementList(false, chosen);
    if (k < 0) return;
    {
        TMeasForm form(this, workspace_.SelectedChild(), workspace_.Measurements(), workspace_.Norms(),
                       [this] { dialogs_->Beep(); });
        form.CorrectAge = CorrectAge();
        form.SetChildName(workspace_.SelectedChild().DisplayName());
        const MeasurementRecord& record = workspace_.Measurements()[size_t(k)].Record;
        form.MeasurementToForm(record);
        form.ShowAge(record.Date);
        form.IsNew = false;
        const bool confirmed = form.exec() == QDialog::Accepted;
        Apply([&] {
            if (confirmed)
                workspace_.CorrectMeasurement(k, form.MeasurementFromForm(),
                                              {.confirmed = true, .correctAge = CorrectAge()});
        });
    }
    ui_.PaintBox1->update();
}

void TTavlin_Main::DeleteMeasurementClick()
{
    std::vector<int> chosen;
    ShowMeasurementList(true, chosen);
    if (chosen.empty()) return;
    // As for children: nothing goes without a question that says what goes; Enter keeps it.
    if (MessageBox::question(this,
                             QStringLiteral("Smazat %1 měření dítěte %2?")
                                 .arg(chosen.size())
                                 .arg(workspace_.SelectedChild().DisplayName().trimmed()),
                             MessageBox::Yes | MessageBox::No, MessageBox::No) != MessageBox::Yes)
        return;
    Apply([&] { workspace_.DeleteMeasurements(chosen); });
    ui_.PaintBox1->update();
}

}  // namespace tavlin
