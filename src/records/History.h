// The history of the data files: before every change that removes or replaces records, the current
// pair is copied into a dated folder under "zálohy" in the program folder; the newest 30 stay.
#pragma once

#include <QString>
#include <QStringList>

namespace tavlin {

inline constexpr int kHistoryKept = 30;

// "zálohy" in the program folder.
QString HistoryFolder(const QString& programFolder);

// The copy made before one change. It copies "peda.tvl" and "meda.tvl" (a missing one as an empty
// file) into a folder named after the current time, unless the newest folder holds that pair
// already; the folder appears only when both copies are whole and on disk, and stays marked as
// pending until Keep. Throws FileError when the copy cannot be made, and then changes nothing.
//   - Keep(), once the change has landed: the copy joins the history, and the oldest folders beyond
//     kHistoryKept are deleted. Failures there are no error.
//   - Without Keep (the change failed) the copy goes again, so failed attempts never push older
//     copies out; while the change's journal is pending (it may still land) it stays pending. A
//     pending copy left by an ended process is settled by the next HistoryCopy
//     (ResolvePendingHistory).
class HistoryCopy {
public:
    explicit HistoryCopy(QString programFolder);
    ~HistoryCopy();
    HistoryCopy(const HistoryCopy&) = delete;
    HistoryCopy& operator=(const HistoryCopy&) = delete;
    void Keep();

private:
    QString folder_;
    QString pending_;  // the folder made here; empty when none was needed
};

// Copies left pending by an ended process join the history when their change landed (the automatic
// backups hold their pair), and are deleted when it did not and the program folder holds a whole
// state (safefile::HoldsWholeState). Otherwise (a journal set aside, a pair that is not whole) such
// a copy may be the only whole pair: it joins the history too, and its folder is returned.
// Half-written and half-deleted copies are deleted. For the start, after the journal's recovery;
// every HistoryCopy does it too. Throws FileError.
QStringList ResolvePendingHistory(const QString& programFolder);

// The complete history folders, oldest first.
QStringList HistoryEntries(const QString& programFolder);

}  // namespace tavlin
