// Choosing, creating, editing and deleting children.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "app/PersForm.h"
#include "app/SelectChild.h"

namespace tavlin {

void TTavlin_Main::ChildSelectClick()
{
    for (QToolButton* button : SB) button->setChecked(false);
    ClearChart();
    BitBtn1->setEnabled(false);

    TSelectChild list(this);
    list.FillChildList(database_.PersonList);
    list.SetMultiSelect(false);
    const bool confirmed = list.exec() == QDialog::Accepted;
    const std::vector<int> rows = list.SelectedRows();
    if (confirmed && !rows.empty()) {
        // The row keeps its file position, so children whose names differ only in case stay apart.
        const int position = list.RowPosition(rows.front());
        try {
            database_.SelectChildAt(position);
            database_.LoadMeasurements(database_.SelectedChild);
        } catch (...) {
            // A half-read child is no selection.
            database_.ChildSelected = false;
            database_.Measurements.clear();
            LabeledEdit1->clear();
            UpdateChartCommands();
            throw;
        }
        LabeledEdit1->setText(database_.SelectedChild.DisplayName());
        database_.ChildSelected = true;
    }
    UpdateChartCommands();
}

void TTavlin_Main::LabeledEdit1Click()
{
    // The field never keeps the focus: it goes to "Tisk grafu", which keeps its state.
    const bool printEnabled = BitBtn1->isEnabled();
    BitBtn1->setEnabled(true);
    BitBtn1->setFocus(Qt::OtherFocusReason);
    BitBtn1->setEnabled(printEnabled);
    if (Action(QStringLiteral("ChildSelect"))->isEnabled()) ChildSelectClick();
}

void TTavlin_Main::NewRecordClick()
{
    TPersForm form(this, database_);
    form.beep = beep;
    form.CreateArrays();
    if (form.exec() != QDialog::Accepted) return;
    PersonRecord record;
    form.PersonRecordFromForm(record, true);
    record.MeasurementCount = 0;
    if (database_.FindPerson(record.DisplayName(), record.BirthDate) >= 0) {
        MessageBox::information(this, QStringLiteral("Záznam dítěte již existuje!"));
        return;
    }
    database_.WritePersonRecord(record, -1);
    database_.ChildSelected = true;
    database_.SelectChildAt(database_.PersonList.back().Position);
    LabeledEdit1->setText(database_.SelectedChild.DisplayName());
    database_.LoadMeasurements(database_.SelectedChild);
    UpdateChartCommands();
    ClearChart();
}

void TTavlin_Main::EditRecordClick()
{
    TPersForm form(this, database_);
    form.beep = beep;
    form.CreateArrays();
    form.PersonRecordToForm(database_.SelectedChild);
    if (form.exec() == QDialog::Accepted) {
        PersonRecord changed = database_.SelectedChild;
        form.PersonRecordFromForm(changed, false);
        database_.WritePersonRecord(changed, database_.SelectedChildPosition);
        database_.SelectedChild = changed;
    }
    LabeledEdit1->setText(database_.SelectedChild.DisplayName());
    update();
    PaintBox1->update();
}

void TTavlin_Main::DeletePersRecordClick()
{
    ClearChart();
    std::vector<int> positions;
    {
        TSelectChild list(this);
        list.FillChildList(database_.PersonList);
        list.SetMultiSelect(true);
        if (list.exec() == QDialog::Accepted)
            for (int row : list.SelectedRows()) positions.push_back(list.RowPosition(row));
    }

    // Whatever the passes did, the lists and the selection follow the files afterwards. A
    // completed removal has reread the person list already; a failed one may not have.
    auto resync = [this](bool reload) {
        const PersonId selectedId = database_.SelectedChild.Id;
        if (reload) database_.PersonCount = database_.LoadPersonList();
        database_.ChildSelected = database_.ChildSelected && database_.PersonCount > 0;
        LabeledEdit1->clear();
        if (database_.ChildSelected) {
            // Found again by its identifier: a same-named child left behind is not the one deleted.
            int k = -1;
            for (int i = 0; i < int(database_.PersonList.size()); ++i)
                if (IdsEqual(database_.PersonList[size_t(i)].Id, selectedId)) {
                    k = i;
                    break;
                }
            if (k >= 0) {
                database_.SelectChildAt(k);
                database_.LoadMeasurements(database_.SelectedChild);
                LabeledEdit1->setText(database_.SelectedChild.DisplayName());
            } else {
                database_.ChildSelected = false;
                database_.Measurements.clear();
            }
        }
        UpdateChartCommands();
    };
    try {
        if (!positions.empty()) database_.RemovePersons(positions);
    } catch (...) {
        resync(true);
        throw;
    }
    resync(positions.empty());
}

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
