// The look at the data before the program starts working with them: a change left unfinished by an
// ended process is finished, a missing person file with backups beside it is noticed, and the data
// files and the growth references are checked. Apart from finishing such a change, nothing is
// written.
#pragma once

#include <QString>
#include <QStringList>

#include "norms/Norms.h"

namespace tavlin {

struct StartupFindings {
    bool finishedChange = false;     // a journal was left behind and has been finished
    bool personFileMissing = false;  // no "peda.tvl", though backups or history exist
    bool automaticBackups = false;   // "peda.~tvl" exists
    QStringList problems;            // the consistency check of the data and of the norms
    bool Empty() const { return !finishedChange && !personFileMissing && problems.isEmpty(); }
};

// Throws FileError when the folder cannot be looked at.
StartupFindings CheckAtStart(const QString& programFolder, const NormTables& norms);

// One Czech warning saying what was found and where the backups are.
QString StartupWarning(const StartupFindings& findings, const QString& programFolder);

}  // namespace tavlin
