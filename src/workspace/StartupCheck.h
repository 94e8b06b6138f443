// The look at the data before the program starts working with them: a change left unfinished by an
// ended process is finished (or a journal that is not the folder's own is set aside), pending
// history copies are settled, a missing person file with backups beside it is noticed, and the data
// files are checked; the growth references are checked once they are read. Apart from settling
// such leftovers, nothing is written.
#pragma once

#include <QString>
#include <QStringList>

#include "norms/Norms.h"

namespace tavlin {

struct StartupFindings {
    bool finishedChange = false;     // a journal was left behind and has been finished
    QStringList journalsSetAside;    // what was said about each journal set aside
    QStringList historyKept;         // pending history copies kept as perhaps the only whole pair
    QStringList copiesKept;          // leftovers of a change kept, as their folder is not whole
    bool personFileMissing = false;  // no "peda.tvl", though backups or history exist
    bool automaticBackups = false;   // "peda.~tvl" exists
    QStringList problems;            // the consistency check of the data and of the norms
    bool Empty() const
    {
        return !finishedChange && journalsSetAside.isEmpty() && historyKept.isEmpty() &&
               copiesKept.isEmpty() && !personFileMissing && problems.isEmpty();
    }
};

// The data first: the journal of the program folder (and of the backup folder, when one is given:
// its journal, or the leftovers of a copy that ended before its journal was written) and the data
// files. Throws FileError when the program folder cannot
// be looked at or its own journal cannot be finished.
StartupFindings CheckAtStart(const QString& programFolder, const QString& backupFolder = {});

// Adds the check of the growth references, or the error that stopped reading them.
void AddNormFindings(StartupFindings& findings, const NormTables& norms, const QString& loadError = {});

// One Czech warning saying what was found and where the backups are.
QString StartupWarning(const StartupFindings& findings, const QString& programFolder);

}  // namespace tavlin
