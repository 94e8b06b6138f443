// Recording, correcting and deleting the selected child's measurements.
#include <QAction>
#include <QLineEdit>
#include <set>

#include "app/MainWindow.h"
#include "app/MeasForm.h"
#include "norms/TextConvert.h"

namespace tavlin {

MeasurementRecord TTavlin_Main::MeasurementFromForm(const TMeasForm& form) const
{
    MeasurementRecord record;
    record.Date = TextToDate(form.LabeledEdit1->text());
    for (int kind = 0; kind < kMeasureKindCount; ++kind) {
        const QString text = form.ValueEdits[kind]->text().trimmed();
        if (!text.isEmpty()) record.SetValue(kind, static_cast<float>(TextToNumber(text)));
    }
    record.Id = database_.SelectedChild.Id;
    return record;
}

void TTavlin_Main::MeasurementToForm(TMeasForm& form, const MeasurementRecord& record) const
{
    form.LabeledEdit1->setText(DateToText(record.Date));
    for (int kind = 0; kind < kMeasureKindCount; ++kind) {
        const float value = record.Value(kind);
        form.ValueEdits[kind]->setText(value > 0 ? FormatGeneral(value, 5) : QString());
    }
}

void TTavlin_Main::NewMeasurementClick(QAction* sender)
{
    const bool series = sender && sender->objectName() == QLatin1String("NewMeasSeries");
    bool confirmed = false;
    do {
        {
            TMeasForm form(this, database_.SelectedChild, database_.Measurements, NormTables_, beep);
            form.CorrectAge = CorrectAge();
            form.Edit1->setText(database_.SelectedChild.DisplayName());
            form.IsNew = true;
            confirmed = form.exec() == QDialog::Accepted;
            if (confirmed) {
                const MeasurementRecord record = MeasurementFromForm(form);
                database_.WriteMeasurementRecord(record, -1);
                PersonRecord child = database_.SelectedChild;
                ++child.MeasurementCount;
                database_.WritePersonRecord(child, database_.SelectedChildPosition);
                database_.SelectedChild = child;
                database_.LoadMeasurements(database_.SelectedChild);
            }
        }
        UpdateChartCommands();
        PaintBox1->update();
    } while (confirmed && series);
}

void TTavlin_Main::EditMeasurementClick()
{
    std::vector<int> chosen;
    const int k = ShowMeasurementList(false, chosen);
    if (k < 0) return;
    {
        TMeasForm form(this, database_.SelectedChild, database_.Measurements, NormTables_, beep);
        form.CorrectAge = CorrectAge();
        form.Edit1->setText(database_.SelectedChild.DisplayName());
        MeasurementToForm(form, database_.Measurements[k].Record);
        form.ShowAge(database_.Measurements[k].Record.Date);
        form.IsNew = false;
        if (form.exec() == QDialog::Accepted) {
            const MeasurementRecord record = MeasurementFromForm(form);
            database_.WriteMeasurementRecord(record, database_.Measurements[k].Position);
            database_.Measurements[k].Record = record;
        }
    }
    database_.SortMeasurements();
    PaintBox1->update();
    UpdateChartCommands();
}

void TTavlin_Main::DeleteMeasurementClick()
{
    std::vector<int> chosen;
    ShowMeasurementList(true, chosen);
    if (chosen.empty()) return;
    // Only the chosen records go: a second record on the same date stays unless it was chosen too.
    std::set<int> positions;
    for (int index : chosen) positions.insert(database_.Measurements.at(index).Position);
    database_.RemoveMeasurements(std::vector<int>(positions.begin(), positions.end()));
    PersonRecord child = database_.SelectedChild;
    const int dropped = static_cast<int>(positions.size());
    child.MeasurementCount = static_cast<std::uint16_t>(std::max(0, child.MeasurementCount - dropped));
    database_.WritePersonRecord(child, database_.SelectedChildPosition);
    database_.SelectedChild = child;
    database_.LoadMeasurements(database_.SelectedChild);
    UpdateChartCommands();
    PaintBox1->update();
}

}  // namespace tavlin
