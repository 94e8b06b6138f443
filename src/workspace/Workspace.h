// What the program works on and the commands that change it, without any window: the norm and
// breastfed tables, the child database with the selected child and its measurements, the settings
// values the commands read, and the state of the chart commands.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <vector>

#include "charts/ChartCatalogue.h"
#include "norms/Breastfed.h"
#include "norms/Norms.h"
#include "records/ChildDatabase.h"
#include "records/Records.h"
#include "workspace/RecordJudge.h"

namespace tavlin {

// The workspace of one program folder. The main window and the command-line commands (the chart
// picture, the summary table and prints, the export and the batch evaluation) read the state
// through the const accessors; the window changes it only through the operations below.
//
// Every operation either completes, leaving the state consistent with the data files, or throws a
// TavlinError (usually FileError or ConversionError). After a failure the workspace has reread its
// state from the files, so it shows what they hold; the files themselves are left as they were
// (each change is one transaction of the records layer). A ChangeSavedError says that the change
// did land and only reading the files back afterwards failed. A ChangePendingError says that the
// change could be neither completed nor undone: the state is left as it was before, nothing is
// reread from the half-changed files, and the next operation settles the journal first (and is
// then refused, since it was meant for the state before).
//
// Nothing here shows a dialog, beeps or touches a widget: the caller asks the user first, then
// calls the operation, then shows its result.
class Workspace {
public:
    // `programFolder` holds the data files, "normy.bin" and the breastfed tables; it is made
    // absolute, so a later change of the current directory cannot lose it.
    explicit Workspace(const QString& programFolder);

    // --- State (read-only) ---
    const QString& ProgramFolder() const { return database_.Folder(); }
    // "normy.bin" and the breastfed tables: the program folder unless set apart (an installed
    // copy reads them from the installation).
    const QString& ReferenceFolder() const
    {
        return referenceFolder_.isEmpty() ? ProgramFolder() : referenceFolder_;
    }
    void SetReferenceFolder(const QString& folder) { referenceFolder_ = folder; }
    const NormTables& Norms() const { return norms_; }
    const BreastfedTables& Breastfed() const { return breastfed_; }
    // The person index, PersonCount, the selected child and its Measurements.
    const ChildDatabase& Database() const { return database_; }
    const std::vector<TPersIdent>& PersonList() const { return database_.PersonList(); }
    int PersonCount() const { return database_.PersonCount(); }
    bool ChildSelected() const { return database_.ChildSelected(); }
    // Meaningful while ChildSelected().
    const PersonRecord& SelectedChild() const { return database_.SelectedChild(); }
    int SelectedChildPosition() const { return database_.SelectedChildPosition(); }
    // The selected child's measurements, sorted by date; empty without a selection.
    const std::vector<MeasurementEntry>& Measurements() const { return database_.Measurements(); }

    // --- Settings the commands read (the window loads and saves the settings file) ---
    // Folder last confirmed for a backup or a restore.
    const QString& BackupFolder() const { return backupFolder_; }
    void SetBackupFolder(const QString& folder) { backupFolder_ = folder; }
    // A default printer (or PDF output) exists; gates every print command.
    bool PrinterAvailable() const { return printerAvailable_; }
    void SetPrinterAvailable(bool available) { printerAvailable_ = available; }
    // "peda.~tvl" or "meda.~tvl" exists, so the return to the previous files can do something.
    bool PreviousDataExists() const;

    // --- Start-up and reloading ---
    // Reads "normy.bin" (asking `chooseNormFile` for a path when it is missing) and then the four
    // breastfed tables. A missing norm file that the user does not replace leaves the norm tables
    // empty and is no error. Throws FileError/ConversionError for a damaged file; the tables of
    // that file (and those read after it) are then empty, so what needs them stays disabled.
    void LoadReferences(const std::function<QString()>& chooseNormFile, const QString& breastfedPassPhrase);
    // The two halves of LoadReferences, for a command that needs no breastfed tables.
    void LoadNormTables(const std::function<QString()>& chooseNormFile);
    void LoadBreastfed(const QString& breastfedPassPhrase);
    // Releases the breastfed tables at the end of the program.
    void ReleaseReferences();
    // ReloadData: no child selected, the person list reread from the person file (created empty
    // when there is none).
    void Reload();

    // --- Children ---
    // Makes the child at this position of the person file the selected child and loads its
    // measurements. On failure no child is selected.
    void SelectChild(int position);
    // Stores a new child (its MeasurementCount is set to 0) and makes it the selected child.
    // Throws RecordRefused for a record JudgePerson refuses. Returns false, storing nothing, when
    // a child with the same DisplayName (in any letter case) and birth date exists.
    bool CreateChild(PersonRecord record);
    // Writes the changed personal data of the selected child. Its PersonId and MeasurementCount
    // are kept whatever `changed` holds, so its measurements stay attached. Throws RecordRefused
    // for a record JudgePerson refuses.
    void EditChild(const PersonRecord& changed);
    // Deletes the children at these positions of the person file with all their measurements
    // (the previous files become the automatic backups). The selection stays when the selected
    // child survives (found again by its PersonId) and is dropped otherwise. An empty list
    // rereads the files and changes nothing.
    void DeleteChildren(const std::vector<int>& positions);

    // --- Measurements of the selected child ---
    // Each is judged first (JudgeMeasurement, today): a refused record throws RecordRefused, one
    // the rules ask about throws ConfirmationNeeded unless `questions` says the user said yes.
    // Appends the measurement (its PersonId is the selected child's) and counts it in the child's
    // record, both in one transaction.
    void AddMeasurement(MeasurementRecord record, const Questions& questions = {});
    // Overwrites entry `index` of Measurements() in place and sorts the list again.
    void CorrectMeasurement(int index, MeasurementRecord record, const Questions& questions = {});
    // Deletes the records of the chosen entries of Measurements() (by record position, so a
    // second record on the same date stays unless it was chosen too); the previous pair of files
    // becomes the automatic backups and goes into the history. The child's MeasurementCount drops
    // by the number removed.
    void DeleteMeasurements(const std::vector<int>& indices);

    // --- Data files ---
    // Copies both data files into `folder`, which becomes the backup folder.
    void BackupTo(const QString& folder);
    // True when `folder` holds both data files, so a restore from it can be offered.
    static bool CanRestoreFrom(const QString& folder);
    // Replaces the data files by the copies in `folder` (the current ones become the automatic
    // backups), remembers the folder and reloads. The child selected before is selected again
    // when the copies hold it (by its PersonId), else the first child of the person file.
    void RestoreFrom(const QString& folder);
    // Swaps each data file with its automatic backup and reloads. Returns the number of files
    // swapped (0, 1 or 2). A failed swap puts the files back as they were.
    int ReturnToPreviousFiles();

    // --- Chart commands ---
    // Recomputes the enabled state of every record, chart and print command from the selection,
    // the norm tables and the printer; `downButton` is the chart shown (-1: none). When that
    // chart lost its last point, the result says it is released.
    const ChartCommandState& UpdateChartCommands(int downButton);
    // The state of the last UpdateChartCommands.
    const ChartCommandState& ChartCommands() const { return chartCommands_; }
    // The chart kinds of the selected child as they stand now: a kind is available when the child
    // has a point on it and the norm file has its reference for the child's sex. None without a
    // selection. What the child's print commands print.
    std::array<bool, kChartKindCount> AvailableChartKinds() const;
    bool ChartKindAvailable(int kind) const;
    // The selected child's sex as its charts use it (0 boy, 1 girl); -1 without a selection.
    int SelectedChildSex() const;

private:
    ChartCommandState ComputeCommands(int downButton) const;
    // Runs one change; after a failure rereads the state from the files and rethrows.
    // A failure of `reread`, after the change has landed, throws ChangeSavedError.
    void Guarded(const std::function<void()>& change, const std::function<void()>& reread = {});
    // Settles a journal left pending by an earlier failure, rereads the files and throws FileError
    // (the command asked for was meant for the state before); does nothing without one.
    void SettlePendingChange();
    // The state as the files hold it, keeping the selected child (by PersonId) when it is there.
    void Resync();
    void ClearSelection();
    void RequireSelection() const;
    void RequireMeasurementIndex(int index) const;

    ChildDatabase database_;
    NormTables norms_;
    BreastfedTables breastfed_;
    QString backupFolder_;
    QString referenceFolder_;
    bool printerAvailable_ = false;
    ChartCommandState chartCommands_;
};

}  // namespace tavlin
