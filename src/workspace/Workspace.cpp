// The workspace's state: construction, start-up loading, reloading after a change of the files,
// the recovery after a failed change, and the chart command state.
#include "workspace/Workspace.h"

#include <QDir>

#include "base/Errors.h"
#include "records/DataFiles.h"
#include "records/FileTransaction.h"

namespace tavlin {

Workspace::Workspace(const QString& programFolder)
    : database_(QDir(programFolder).absolutePath()), backupFolder_(QDir::homePath())
{
}

bool Workspace::PreviousDataExists() const
{
    return HasPreviousData(ProgramFolder());
}

void Workspace::LoadReferences(const std::function<QString()>& chooseNormFile,
                               const QString& breastfedPassPhrase)
{
    LoadNormTables(chooseNormFile);
    LoadBreastfed(breastfedPassPhrase);
}

void Workspace::LoadNormTables(const std::function<QString()>& chooseNormFile)
{
    // Half-read tables would draw wrong curves: without them their charts and scores stay off.
    try {
        LoadNorms(norms_, ReferenceFolder(), chooseNormFile);
    } catch (...) {
        norms_ = NormTables{};
        ReleaseReferences();
        throw;
    }
}

void Workspace::LoadBreastfed(const QString& breastfedPassPhrase)
{
    try {
        LoadBreastfedTables(breastfed_, ReferenceFolder(), breastfedPassPhrase);
    } catch (...) {
        ReleaseReferences();
        throw;
    }
}

void Workspace::ReleaseReferences()
{
    for (auto& sex : breastfed_)
        for (BreastfedTable& table : sex) table.clear();
}

void Workspace::Reload()
{
    ClearSelection();
    database_.LoadPersonList();
}

void Workspace::ClearSelection()
{
    database_.ClearSelection();
}

void Workspace::RequireSelection() const
{
    if (!database_.ChildSelected()) throw TavlinError(QStringLiteral("Není vybráno žádné dítě."));
}

void Workspace::RequireMeasurementIndex(int index) const
{
    RequireSelection();
    if (index < 0 || index >= int(database_.Measurements().size()))
        throw TavlinError(QStringLiteral("Měření č. %1 vybraného dítěte neexistuje.").arg(index + 1));
}

void Workspace::Guarded(const std::function<void()>& change, const std::function<void()>& reread)
{
    // Whatever failed, the state follows the files afterwards.
    auto resync = [this] {
        try {
            Resync();
        } catch (...) {
            // The files cannot be read either: the first error is the one to report, and a
            // selection that cannot be read is no selection.
            ClearSelection();
        }
    };
    SettlePendingChange();
    try {
        change();
    } catch (const safefile::ChangePendingError&) {
        // The files are half-changed until the next recovery: nothing is reread from them.
        throw;
    } catch (...) {
        resync();
        throw;
    }
    if (!reread) return;
    try {
        reread();
    } catch (const TavlinError& e) {
        resync();
        // The change itself has landed: it must not be made again.
        throw ChangeSavedError(QStringLiteral("Změna je uložena, ale data se nepodařilo znovu načíst: ") +
                               e.message());
    }
}

void Workspace::SettlePendingChange()
{
    // A change that could be neither completed nor undone left its journal: it is settled first,
    // and the command, meant for the state before, is not made.
    if (!safefile::JournalPending(ProgramFolder())) return;
    safefile::RecoverBeforeChange(ProgramFolder());
    try {
        Resync();
    } catch (...) {
        ClearSelection();
    }
    throw FileError(
        QStringLiteral("Nedokončená změna dat byla nyní dokončena nebo vrácena a data byla znovu "
                       "načtena. Příkaz se neprovedl; zopakujte jej."));
}

void Workspace::Resync()
{
    const bool wasSelected = database_.ChildSelected();
    const PersonId selectedId = database_.SelectedChild().Id;
    ClearSelection();
    database_.LoadPersonList();
    if (!wasSelected) return;
    // Found again by its identifier: a same-named child left behind is not the one deleted.
    for (const TPersIdent& entry : database_.PersonList()) {
        if (!IdsEqual(entry.Id, selectedId)) continue;
        database_.SelectChildAt(entry.Position);
        return;
    }
}

ChartCommandState Workspace::ComputeCommands(int downButton) const
{
    ChartCommandInput input;
    input.ChildSelected = database_.ChildSelected();
    input.PersonCount = database_.PersonCount();
    // Measurements of a child no longer selected must not keep any chart available.
    input.Child = database_.ChildSelected() ? &database_.SelectedChild() : nullptr;
    input.Measurements = database_.ChildSelected() ? &database_.Measurements() : nullptr;
    input.NormAvailability = norms_.availability;
    input.PrinterAvailable = printerAvailable_;
    input.DownButton = downButton;
    return ComputeChartCommands(input);
}

const ChartCommandState& Workspace::UpdateChartCommands(int downButton)
{
    chartCommands_ = ComputeCommands(downButton);
    return chartCommands_;
}

std::array<bool, kChartKindCount> Workspace::AvailableChartKinds() const
{
    return ComputeCommands(-1).ChartButtonEnabled;
}

bool Workspace::ChartKindAvailable(int kind) const
{
    return kind >= 0 && kind < kChartKindCount && AvailableChartKinds()[size_t(kind)];
}

int Workspace::SelectedChildSex() const
{
    return database_.ChildSelected() ? database_.SelectedChild().SexIndex() : -1;
}

}  // namespace tavlin
