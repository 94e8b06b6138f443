// The rules of a child's personal data as the person dialog takes them: the texts of its fields
// turned into a PersonRecord (dates, lengths, weights, the parents' years of birth, the
// gestational age), the fields that must be filled, and the identity of a new child. The dialog
// only shows the verdicts.
#pragma once

#include <QString>
#include <array>

#include "records/ChildDatabase.h"
#include "records/Records.h"
#include "workspace/InputChecks.h"

namespace tavlin {

// What the person record keeps of a name or an event's text.
constexpr int kFirstNameLength = 20;
constexpr int kSurnameLength = 30;
constexpr int kEventTextLength = 50;
// The earliest year of birth a parent may have; the latest is this year.
constexpr int kEarliestParentYear = 1900;

// The fields of the person dialog whose text a rule may refuse; life event dates follow
// EventDate1 in order.
enum class PersonField {
    None,
    Surname,
    BirthDate,
    BirthLength,
    BirthWeight,
    Gestation,
    MotherYear,
    MotherHeight,
    MotherWeight,
    FatherYear,
    FatherHeight,
    FatherWeight,
    EventDate1,
};
constexpr PersonField EventDateField(int index)  // index 0 ... kLifeEventCount - 1
{
    return PersonField(int(PersonField::EventDate1) + index);
}

// The texts of the person dialog as typed.
struct PersonTexts {
    struct Parent {
        QString Year;
        QString Height;  // cm
        QString Weight;  // kg
    };
    QString FirstName;
    QString Surname;
    int Sex = 0;  // 0 boy, 1 girl
    QString BirthDate;
    QString BirthLength;  // cm
    QString BirthWeight;  // kg
    QString Gestation;    // completed weeks, empty = unknown
    Parent Mother;
    Parent Father;
    std::array<QString, kLifeEventCount> EventDates;
    std::array<QString, kLifeEventCount> EventTexts;
};

// A refusal names the field the dialog sends the user to; Field None is acceptance.
struct PersonVerdict {
    PersonField Field = PersonField::None;
    QString Message;

    bool Accepted() const { return Field == PersonField::None; }
};

// Leading and trailing blanks and control characters go.
QString TrimControls(const QString& text);

// Fills `record` from the texts when every field converts (its PersonId and MeasurementCount are
// kept); otherwise leaves it as it was and names the first field that does not convert, in the
// order birth date, birth length, birth weight, gestational age, the mother's and the father's
// year, height and weight, the life event dates. An event text without a date is dropped.
PersonVerdict PersonFromTexts(const PersonTexts& texts, PersonRecord& record);

// The surname and the birth date must be filled before the dialog closes.
PersonVerdict JudgeRequiredFields(const PersonTexts& texts);

// The birth date may not lie in the future; a life event may be planned.
DateVerdict JudgeBirthDate(const QString& text, double& date);
DateVerdict JudgeEventDate(const QString& text, double& date);

// A parent's year of birth: kEarliestParentYear ... `thisYear`. The refusal names the field of
// the parent (by the index of PersonRecord::Parents) and repeats the year given.
bool ParentYearAccepted(qlonglong year, int thisYear);
QString ParentYearRefusal(int parent, int thisYear, const QString& given);

// The gestational age: empty, or whole weeks within 22 ... 44.
bool GestationAccepted(const QString& text);
// The message of a refused gestational age when its field is left.
QString GestationRefusal();

// The identity of a new child: from its names, birth date, the number of children and the time.
PersonId NewChildId(const ChildDatabase& database, const PersonRecord& record);

}  // namespace tavlin
