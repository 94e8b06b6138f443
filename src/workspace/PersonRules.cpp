// The person rules the dialog applies when a field is left and before it closes.
#include "workspace/PersonRules.h"

#include <QDate>

#include "base/Errors.h"
#include "base/TextConvert.h"
#include "norms/CorrectedAge.h"

namespace tavlin {

namespace {

std::uint16_t WordOf(const QString& text, const QString& fieldName, double scale = 1)
{
    if (text.isEmpty()) return 0;
    return CheckedWord(TextToNumber(text) * scale, fieldName);
}

QString ParentYearField(int parent)
{
    return parent == 1 ? QStringLiteral("Rok narození matky") : QStringLiteral("Rok narození otce");
}

std::uint16_t YearOf(const QString& text, int parent)
{
    if (text.isEmpty()) return 0;
    const QString fieldName = ParentYearField(parent);
    bool ok = false;
    const qlonglong year = TrimControls(text).toLongLong(&ok, 10);
    if (!ok)
        throw ConversionError(QStringLiteral("Hodnota pole „%1“ není celé číslo: %2").arg(fieldName, text));
    const int thisYear = QDate::currentDate().year();
    if (!ParentYearAccepted(year, thisYear)) throw ConversionError(ParentYearRefusal(parent, thisYear, text));
    return CheckedWord(double(year), fieldName);
}

// Completed weeks at birth: empty is unknown (0), else a whole number within 22 ... 44.
std::uint8_t GestationOf(const QString& typed)
{
    const QString text = TrimControls(typed);
    if (text.isEmpty()) return 0;
    bool ok = false;
    const int weeks = text.toInt(&ok, 10);
    if (!ok || !IsKnownGestation(weeks))
        throw ConversionError(QStringLiteral("Gestační týden musí být celé číslo od %1 do %2!")
                                  .arg(kMinGestationWeeks)
                                  .arg(kMaxGestationWeeks));
    return std::uint8_t(weeks);
}

// A weight: empty means not measured, anything typed must be above 0.
float SingleOf(const QString& text)
{
    if (text.isEmpty()) return 0.0f;
    const double value = TextToNumber(text);
    if (!(value > 0)) throw ConversionError(NonPositiveValueMessage());
    return float(value);
}

}  // namespace

QString TrimControls(const QString& text)
{
    int begin = 0;
    int end = int(text.size());
    while (begin < end && text[begin].unicode() <= 32) ++begin;
    while (end > begin && text[end - 1].unicode() <= 32) --end;
    return text.mid(begin, end - begin);
}

PersonVerdict PersonFromTexts(const PersonTexts& texts, PersonRecord& record)
{
    PersonRecord r = record;  // the record changes only when every field converted
    // Each conversion names its field first, so a refusal can send the user there.
    PersonField converting = PersonField::None;
    auto field = [&converting](PersonField which, const QString& text) -> const QString& {
        converting = which;
        return text;
    };
    try {
        r.FirstName = TrimControls(texts.FirstName).left(kFirstNameLength);
        r.Surname = TrimControls(texts.Surname).left(kSurnameLength);
        r.Sex = std::uint8_t(texts.Sex);
        r.BirthDate = TextToDate(TrimControls(field(PersonField::BirthDate, texts.BirthDate)));
        r.BirthLength =
            WordOf(field(PersonField::BirthLength, texts.BirthLength), QStringLiteral("Porodní délka"), 10);
        r.BirthWeight = SingleOf(field(PersonField::BirthWeight, texts.BirthWeight));
        r.GestationWeeks = GestationOf(field(PersonField::Gestation, texts.Gestation));
        struct ParentFields {
            int index;
            const PersonTexts::Parent& texts;
            PersonField year;
            PersonField height;
            PersonField weight;
            const char* name;
        };
        for (const ParentFields& p :
             {ParentFields{1, texts.Mother, PersonField::MotherYear, PersonField::MotherHeight,
                           PersonField::MotherWeight, "matky"},
              ParentFields{0, texts.Father, PersonField::FatherYear, PersonField::FatherHeight,
                           PersonField::FatherWeight, "otce"}}) {
            const QString who = QString::fromLatin1(p.name);
            ParentData& parent = r.Parents[size_t(p.index)];
            parent.BirthYear = YearOf(field(p.year, p.texts.Year), p.index);
            parent.Height = WordOf(field(p.height, p.texts.Height), QStringLiteral("Výška ") + who);
            parent.Weight = SingleOf(field(p.weight, p.texts.Weight));
        }
        for (int i = 0; i < kLifeEventCount; ++i) {
            LifeEvent& event = r.LifeEvents[size_t(i)];
            const QString& date = texts.EventDates[size_t(i)];
            if (date.isEmpty()) {
                event = LifeEvent{};  // a text without a date is dropped
            } else {
                event.Date = TextToDate(TrimControls(field(EventDateField(i), date)));
                event.Text = texts.EventTexts[size_t(i)].left(kEventTextLength);
            }
        }
    } catch (const ConversionError& error) {
        return {converting, error.message()};
    }
    record = r;
    return {};
}

PersonVerdict JudgeRequiredFields(const PersonTexts& texts)
{
    // Blanks alone are no surname: they are trimmed away when the record is made.
    if (TrimControls(texts.Surname).isEmpty())
        return {PersonField::Surname, QStringLiteral("Příjmení musí být vyplněno!")};
    if (TrimControls(texts.BirthDate).isEmpty())
        return {PersonField::BirthDate, QStringLiteral("Datum musí být vyplněno!")};
    return {};
}

DateVerdict JudgeBirthDate(const QString& text, double& date)
{
    // Nobody is born in the future.
    return JudgeDialogDate(TrimControls(text), TodayDayNumber(), date);
}

DateVerdict JudgeEventDate(const QString& text, double& date)
{
    return JudgeDialogDate(TrimControls(text), 0, date);
}

bool ParentYearAccepted(qlonglong year, int thisYear)
{
    // A two-digit year is not guessed; a year to come is no year of birth.
    return year >= kEarliestParentYear && year <= thisYear;
}

QString ParentYearRefusal(int parent, int thisYear, const QString& given)
{
    return QStringLiteral("%1 musí být celý rok od 1900 do %2: %3")
        .arg(ParentYearField(parent))
        .arg(thisYear)
        .arg(given);
}

bool GestationAccepted(const QString& text)
{
    try {
        GestationOf(text);
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

QString GestationRefusal()
{
    return QStringLiteral("Gestační týden musí být celé číslo od %1 do %2!\nOpakujte zadání!")
        .arg(kMinGestationWeeks)
        .arg(kMaxGestationWeeks);
}

PersonId NewChildId(const ChildDatabase& database, const PersonRecord& record)
{
    return MakePersonId(database.PersonIdText(record));
}

}  // namespace tavlin
