// Recording, correcting and deleting the selected child's measurements: the dialogs ask, the
// workspace acts.
#include "app/MeasurementController.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QStringList>

#include "app/ChartView.h"
#include "app/DialogService.h"
#include "app/MeasForm.h"
#include "app/MessageBox.h"
#include "app/SelectChild.h"
#include "app/WindowContext.h"
#include "app/WorkspaceView.h"
#include "base/TextConvert.h"
#include "workspace/Workspace.h"

namespace tavlin {

MeasurementController::MeasurementController(const WindowContext& context)
    : workspace_(context.workspace),
      view_(context.view),
      dialogs_(context.dialogs),
      chart_(context.chart),
      window_(context.window)
{
}

void MeasurementController::NewMeasurementClick(bool series)
{
    bool confirmed = false;
    do {
        {
            TMeasForm form(window_, workspace_.SelectedChild(), workspace_.Measurements(), workspace_.Norms(),
                           [this] { dialogs_->Beep(); });
            form.CorrectAge = chart_.CorrectAge();
            form.SetChildName(workspace_.SelectedChild().DisplayName());
            form.IsNew = true;
            confirmed = form.exec() == QDialog::Accepted;
            view_.Apply([&] {
                // The dialog asked its questions field by field.
                if (confirmed)
                    workspace_.AddMeasurement(form.MeasurementFromForm(),
                                              {.confirmed = true, .correctAge = chart_.CorrectAge()});
            });
        }
        chart_.Update();
    } while (confirmed && series);
}

void MeasurementController::EditMeasurementClick()
{
    std::vector<int> chosen;
    const int k = ShowMeasurementList(false, chosen);
    if (k < 0) return;
    {
        TMeasForm form(window_, workspace_.SelectedChild(), workspace_.Measurements(), workspace_.Norms(),
                       [this] { dialogs_->Beep(); });
        form.CorrectAge = chart_.CorrectAge();
        form.SetChildName(workspace_.SelectedChild().DisplayName());
        const MeasurementRecord& record = workspace_.Measurements()[size_t(k)].Record;
        form.MeasurementToForm(record);
        form.ShowAge(record.Date);
        form.IsNew = false;
        const bool confirmed = form.exec() == QDialog::Accepted;
        view_.Apply([&] {
            if (confirmed)
                workspace_.CorrectMeasurement(k, form.MeasurementFromForm(),
                                              {.confirmed = true, .correctAge = chart_.CorrectAge()});
        });
    }
    chart_.Update();
}

void MeasurementController::DeleteMeasurementClick()
{
    std::vector<int> chosen;
    ShowMeasurementList(true, chosen);
    if (chosen.empty()) return;
    QStringList dates;
    for (int index : chosen) dates << DateToText(workspace_.Measurements()[size_t(index)].Record.Date);
    const QString dateList = dates.join(QStringLiteral(", "));
    // As for children: nothing goes without a question that says what goes; Enter keeps it.
    if (MessageBox::question(window_,
                             QStringLiteral("Smazat %1 měření dítěte %2 (%3)?")
                                 .arg(chosen.size())
                                 .arg(workspace_.SelectedChild().DisplayName().trimmed(), dateList),
                             MessageBox::Yes | MessageBox::No, MessageBox::No) != MessageBox::Yes)
        return;
    view_.Apply([&] { workspace_.DeleteMeasurements(chosen); });
    chart_.Update();
    window_->statusBar()->showMessage(
        QStringLiteral("Smazáno měření: %1 (%2)").arg(chosen.size()).arg(dateList));
}

int MeasurementController::ShowMeasurementList(bool multiple, std::vector<int>& chosen)
{
    chosen.clear();
    if (workspace_.Measurements().empty()) return -1;
    TMeasList list(window_);
    list.FillMeasurementList(workspace_.Measurements(), workspace_.SelectedChild().BirthDate);
    list.SetMultiSelect(multiple);
    if (list.exec() != QDialog::Accepted) return -1;
    const std::vector<int> rows = list.SelectedRows();
    if (rows.empty()) return -1;
    chosen = rows;
    return rows.front();
}

}  // namespace tavlin
