// What start-up finds in the data files and the growth references.
#include "workspace/StartupCheck.h"

#include <QDir>

#include "norms/NormCheck.h"
#include "records/Consistency.h"
#include "records/FileOps.h"
#include "records/FileTransaction.h"
#include "records/History.h"
#include "records/Records.h"

namespace tavlin {

StartupFindings CheckAtStart(const QString& programFolder, const NormTables& norms)
{
    StartupFindings found;
    found.finishedChange = safefile::Recover(programFolder);
    const QString person = QDir(programFolder).filePath(QLatin1String(kPersonFileName));
    found.automaticBackups = safefile::Exists(fileops::BackupPathOf(person));
    found.personFileMissing =
        !safefile::Exists(person) && (found.automaticBackups || !HistoryEntries(programFolder).isEmpty());
    found.problems = CheckDataFiles(programFolder) + CheckNormTables(norms);
    return found;
}

QString StartupWarning(const StartupFindings& found, const QString& programFolder)
{
    QStringList parts;
    if (found.finishedChange)
        parts << QStringLiteral(
            "Změna dat, kterou minulý běh programu nedokončil, byla dokončena nebo vrácena.");
    if (found.personFileMissing) parts << QStringLiteral("Soubor „peda.tvl“ s daty dětí chybí.");
    if (!found.problems.isEmpty()) {
        QStringList shown = found.problems.mid(0, 12);
        if (found.problems.size() > shown.size())
            shown << QStringLiteral("… a dalších %1").arg(found.problems.size() - shown.size());
        parts << QStringLiteral("Kontrola souborů našla:\n") + shown.join(QLatin1Char('\n'));
    }
    QString where = QStringLiteral("Zálohy dat jsou ve složce „%1“")
                        .arg(QDir::toNativeSeparators(HistoryFolder(programFolder)));
    if (found.automaticBackups) where += QStringLiteral(" a v souborech „peda.~tvl“ a „meda.~tvl“");
    where += QStringLiteral(
        "; obnovit je lze příkazy „Obnova datových souborů“ a „Návrat k předchozím "
        "datovým souborům“.");
    parts << where;
    return parts.join(QStringLiteral("\n\n"));
}

}  // namespace tavlin
