// The history of the data files: before every change that removes or replaces records, the current
// pair is copied into a dated folder under "zálohy" in the program folder; the newest 30 stay.
#pragma once

#include <QString>
#include <QStringList>

namespace tavlin {

inline constexpr int kHistoryKept = 30;

// "zálohy" in the program folder.
QString HistoryFolder(const QString& programFolder);

// Copies "peda.tvl" and "meda.tvl" (a missing one as an empty file) into a new folder named after
// the current time. The folder appears only when both copies are whole and on disk. Then the
// oldest folders beyond kHistoryKept are deleted (a failure there is no error). Throws FileError
// when the copy cannot be made, and then changes nothing.
void SaveHistory(const QString& programFolder);

// The complete history folders, oldest first.
QStringList HistoryEntries(const QString& programFolder);

}  // namespace tavlin
