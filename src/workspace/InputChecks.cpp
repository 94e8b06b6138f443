// Date and value rules shared by the person and measurement dialogs.
#include "workspace/InputChecks.h"

#include <QDate>

#include "base/Errors.h"
#include "base/TextConvert.h"

namespace tavlin {

double EarliestDialogDate()
{
    return DayNumber(QDate(1900, 1, 1));
}

double TodayDayNumber()
{
    return DayNumber(QDate::currentDate());
}

DateVerdict JudgeDialogDate(const QString& text, double latest, double& date)
{
    try {
        date = TextToDate(text.trimmed());
    } catch (const ConversionError&) {
        return DateVerdict::NotADate;
    }
    if (date < EarliestDialogDate()) return DateVerdict::BeforeEarliest;
    if (latest > 0 && date > latest) return DateVerdict::InFuture;
    return DateVerdict::Accepted;
}

QString DateRefusal(DateVerdict verdict, const QString& what)
{
    switch (verdict) {
        case DateVerdict::Accepted:
            return {};
        case DateVerdict::NotADate:
            return QStringLiteral("Chybně zadané nebo neplatné datum!\nOpakujte zadání!");
        case DateVerdict::BeforeEarliest:
            return QStringLiteral(
                "Datum musí být nejdříve 1.1.1900!\nRok zadejte celý, čtyřmi číslicemi (např. 5.5.2021).");
        case DateVerdict::InFuture:
            return what + QStringLiteral(" nesmí být pozdější než dnešní datum!");
    }
    return {};
}

QString NonPositiveValueMessage()
{
    return QStringLiteral("Naměřená hodnota musí být větší než 0!\nPrázdné pole znamená, že se neměřilo.");
}

}  // namespace tavlin
