// Choosing, creating, editing and deleting children: the dialogs ask, the workspace acts.
#include "app/PersonController.h"

#include <algorithm>

#include "app/ChartView.h"
#include "app/DialogService.h"
#include "app/MessageBox.h"
#include "app/PersForm.h"
#include "app/SelectChild.h"
#include "app/WindowContext.h"
#include "app/WorkspaceView.h"
#include "workspace/Workspace.h"

namespace tavlin {

PersonController::PersonController(const WindowContext& context)
    : workspace_(context.workspace),
      view_(context.view),
      dialogs_(context.dialogs),
      chart_(context.chart),
      window_(context.window)
{
}

void PersonController::ChildSelectClick()
{
    const int shown = chart_.DownChartButton();
    chart_.ReleaseAll();

    TSelectChild list(window_);
    list.FillChildList(workspace_.PersonList());
    list.SetMultiSelect(false);
    if (workspace_.ChildSelected()) list.SelectPosition(workspace_.SelectedChildPosition());
    const bool confirmed = list.exec() == QDialog::Accepted;
    const std::vector<int> rows = list.SelectedRows();
    // The row keeps its file position, so children whose names differ only in case stay apart.
    const bool chosen = confirmed && !rows.empty();
    view_.Apply([&] {
        if (chosen) workspace_.SelectChild(list.RowPosition(rows.front()));
    });
    // The chart kind that was shown, for the child chosen, when it has one.
    if (chosen && workspace_.ChildSelected() && shown >= 0 && workspace_.ChartKindAvailable(shown))
        chart_.Show(shown);
}

void PersonController::NewRecordClick()
{
    TPersForm form(window_, workspace_.Database());
    form.beep = [this] { dialogs_->Beep(); };
    form.CreateArrays();
    if (form.exec() != QDialog::Accepted) return;
    PersonRecord record;
    form.PersonRecordFromForm(record, true);
    bool created = false;
    view_.Apply([&] { created = workspace_.CreateChild(record); });
    if (!created) {
        MessageBox::plain(window_, QStringLiteral("Záznam dítěte již existuje!"));
        return;
    }
    chart_.Clear();
}

void PersonController::EditRecordClick()
{
    TPersForm form(window_, workspace_.Database());
    form.beep = [this] { dialogs_->Beep(); };
    form.CreateArrays();
    form.PersonRecordToForm(workspace_.SelectedChild());
    const bool confirmed = form.exec() == QDialog::Accepted;
    view_.Apply([&] {
        if (!confirmed) return;
        PersonRecord changed = workspace_.SelectedChild();
        form.PersonRecordFromForm(changed, false);
        workspace_.EditChild(changed);
    });
    window_->update();
    chart_.Update();
}

void PersonController::DeletePersRecordClick()
{
    chart_.Clear();
    std::vector<int> positions;
    {
        TSelectChild list(window_);
        list.setWindowTitle(QStringLiteral("Smazání záznamů dětí"));
        list.FillChildList(workspace_.PersonList());
        list.SetMultiSelect(true);
        if (list.exec() == QDialog::Accepted)
            for (int row : list.SelectedRows()) positions.push_back(list.RowPosition(row));
    }
    // Every child is confirmed on its own, with what goes with it; Enter keeps it.
    std::vector<int> confirmed;
    for (int position : positions) {
        const auto& list = workspace_.PersonList();
        const auto child = std::find_if(list.begin(), list.end(),
                                        [&](const TPersIdent& p) { return p.Position == position; });
        if (child == list.end()) continue;
        int count = 0;
        view_.Apply([&] { count = workspace_.Database().CountMeasurements(child->Id); });
        if (MessageBox::question(window_,
                                 QStringLiteral("Smazat záznam dítěte %1 a jeho %2 měření?")
                                     .arg(child->Name.trimmed())
                                     .arg(count),
                                 MessageBox::Yes | MessageBox::No, MessageBox::No) == MessageBox::Yes)
            confirmed.push_back(position);
    }
    view_.Apply([&] { workspace_.DeleteChildren(confirmed); });
}

}  // namespace tavlin
