// What start-up finds in the data files and the growth references.
#include "workspace/StartupCheck.h"

#include <QDir>

#include "base/Errors.h"
#include "norms/NormCheck.h"
#include "records/Consistency.h"
#include "records/FileOps.h"
#include "records/FileTransaction.h"
#include "records/History.h"
#include "records/Records.h"

namespace tavlin {

StartupFindings CheckAtStart(const QString& programFolder, const QString& backupFolder)
{
    StartupFindings found;
    const auto note = [&](const QString& folder, const safefile::Recovery& r) {
        if (r.outcome == safefile::Recovery::Outcome::Finished) found.finishedChange = true;
        if (r.outcome == safefile::Recovery::Outcome::SetAside) found.journalsSetAside << r.message;
        for (const QString& name : r.kept) found.copiesKept << QDir(folder).filePath(name);
    };
    note(programFolder, safefile::Recover(programFolder));
    // A copy into a backup folder that did not finish, or its leftovers; that folder may be gone
    // (a removed stick).
    if (!backupFolder.isEmpty()) {
        try {
            note(backupFolder, safefile::Recover(backupFolder));
        } catch (const FileError& e) {
            found.problems << e.message();
        }
    }
    found.historyKept = ResolvePendingHistory(programFolder);
    const QString person = QDir(programFolder).filePath(QLatin1String(kPersonFileName));
    found.automaticBackups = safefile::Exists(fileops::BackupPathOf(person));
    found.personFileMissing =
        !safefile::Exists(person) && (found.automaticBackups || !HistoryEntries(programFolder).isEmpty());
    found.problems += CheckDataFiles(programFolder);
    return found;
}

void AddNormFindings(StartupFindings& found, const NormTables& norms, const QString& loadError)
{
    if (!loadError.isEmpty())
        found.problems << QStringLiteral(
                              "Referenční data se nepodařilo načíst; grafy a hodnocení, které je "
                              "potřebují, nejsou dostupné, dokud soubor nebude opraven: ") +
                              loadError;
    else
        found.problems += CheckNormTables(norms);
}

QString StartupWarning(const StartupFindings& found, const QString& programFolder)
{
    QStringList parts = found.journalsSetAside;
    if (found.finishedChange)
        parts << QStringLiteral(
            "Změna dat, kterou minulý běh programu nedokončil, byla dokončena nebo vrácena.");
    if (found.personFileMissing) parts << QStringLiteral("Soubor „peda.tvl“ s daty dětí chybí.");
    const auto shown = [](const QStringList& paths) {
        QStringList names;
        for (const QString& path : paths) names << QStringLiteral("„%1“").arg(QDir::toNativeSeparators(path));
        return names.join(QStringLiteral(", "));
    };
    if (!found.historyKept.isEmpty())
        parts << QStringLiteral(
                     "Změna dat nebyla dokončena ani vrácena, datové soubory proto nemusí k sobě patřit. "
                     "Úplná kopie dat z doby před touto změnou je ve složce %1; obnovit ji lze příkazem "
                     "„Obnova datových souborů“.")
                     .arg(shown(found.historyKept));
    if (!found.copiesKept.isEmpty())
        parts << QStringLiteral(
                     "Soubory %1 zůstaly po nedokončené změně; mohou obsahovat jedinou kopii předchozích "
                     "dat, proto nebyly smazány.")
                     .arg(shown(found.copiesKept));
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
