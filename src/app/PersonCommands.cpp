// Choosing, creating, editing and deleting children: the dialogs ask, the workspace acts.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "app/PersForm.h"
#include "app/SelectChild.h"

namespace tavlin {

void TTavlin_Main::ChildSelectClick()
{
    for (QToolButton* button : ui_.SB) button->setChecked(false);
    ClearChart();
    ui_.BitBtn1->setEnabled(false);

    TSelectChild list(this);
    list.FillChildList(workspace_.PersonList());
    list.SetMultiSelect(false);
    if (workspace_.ChildSelected()) list.SelectPosition(workspace_.SelectedChildPosition());
    const bool confirmed = list.exec() == QDialog::Accepted;
    const std::vector<int> rows = list.SelectedRows();
    // The row keeps its file position, so children whose names differ only in case stay apart.
    Apply([&] {
        if (confirmed && !rows.empty()) workspace_.SelectChild(list.RowPosition(rows.front()));
    });
}

void TTavlin_Main::LabeledEdit1Click()
{
    // The field never keeps the focus: it goes to "Tisk grafu", which keeps its state.
    const bool printEnabled = ui_.BitBtn1->isEnabled();
    ui_.BitBtn1->setEnabled(true);
    ui_.BitBtn1->setFocus(Qt::OtherFocusReason);
    ui_.BitBtn1->setEnabled(printEnabled);
    if (Action(QStringLiteral("ChildSelect"))->isEnabled()) ChildSelectClick();
}

void TTavlin_Main::NewRecordClick()
{
    TPersForm form(this, workspace_.Database());
    form.beep = [this] { dialogs_->Beep(); };
    form.CreateArrays();
    if (form.exec() != QDialog::Accepted) return;
    PersonRecord record;
    form.PersonRecordFromForm(record, true);
    bool created = false;
    Apply([&] { created = workspace_.CreateChild(record); });
    if (!created) {
        MessageBox::plain(this, QStringLiteral("Záznam dítěte již existuje!"));
        return;
    }
    ClearChart();
}

void TTavlin_Main::EditRecordClick()
{
    TPersForm form(this, workspace_.Database());
    form.beep = [this] { dialogs_->Beep(); };
    form.CreateArrays();
    form.PersonRecordToForm(workspace_.SelectedChild());
    const bool confirmed = form.exec() == QDialog::Accepted;
    Apply([&] {
        if (!confirmed) return;
        PersonRecord changed = workspace_.SelectedChild();
        form.PersonRecordFromForm(changed, false);
        workspace_.EditChild(changed);
    });
    update();
    ui_.PaintBox1->update();
}

void TTavlin_Main::DeletePersRecordClick()
{
    ClearChart();
    std::vector<int> positions;
    {
        TSelectChild list(this);
        list.setWindowTitle(QStringLiteral("Smazání záznamů dětí"));
        list.FillChildList(workspace_.PersonList());
        list.SetMultiSelect(true);
        if (list.exec() == QDialog::Accepted)
            for (int row : list.SelectedRows()) positions.push_back(list.RowPosition(row));
    }
    // Every child is confirmed on its own, with what goes with it.
    std::vector<int> confirmed;
    for (int position : positions) {
        const auto& list = workspace_.PersonList();
        const auto child = std::find_if(list.begin(), list.end(),
                                        [&](const TPersIdent& p) { return p.Position == position; });
        if (child == list.end()) continue;
        int count = 0;
        Apply([&] { count = workspace_.Database().CountMeasurements(child->Id); });
        if (MessageBox::question(this, QStringLiteral("Smazat záznam dítěte %1 a jeho %2 měření?")
                                           .arg(child->Name.trimmed())
                                           .arg(count)) == MessageBox::Yes)
            confirmed.push_back(position);
    }
    Apply([&] { workspace_.DeleteChildren(confirmed); });
}

int TTavlin_Main::ShowMeasurementList(bool multiple, std::vector<int>& chosen)
{
    chosen.clear();
    if (workspace_.Measurements().empty()) return -1;
    TMeasList list(this);
    list.FillMeasurementList(workspace_.Measurements(), workspace_.SelectedChild().BirthDate);
    list.SetMultiSelect(multiple);
    if (list.exec() != QDialog::Accepted) return -1;
    const std::vector<int> rows = list.SelectedRows();
    if (rows.empty()) return -1;
    chosen = rows;
    return rows.front();
}

}  // namespace tavlin
