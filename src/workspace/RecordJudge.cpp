// The record-level rules of the record commands, built from the dialogs' field rules.
#include "workspace/RecordJudge.h"

#include <QDate>
#include <QStringList>
#include <cmath>

#include "base/TextConvert.h"
#include "norms/CorrectedAge.h"
#include "workspace/InputChecks.h"

namespace tavlin {

namespace {

QString Lines(const std::vector<Verdict>& verdicts)
{
    QStringList messages;
    for (const Verdict& verdict : verdicts) messages << verdict.message;
    return messages.join(QLatin1Char('\n'));
}

// A date the dialog would not take as typed: none, or before 1.1.1900.
QString DateTextRefusal(double date)
{
    if (!std::isfinite(date)) return DateRefusal(DateVerdict::NotADate, {});
    if (date < EarliestDialogDate()) return DateRefusal(DateVerdict::BeforeEarliest, {});
    return {};
}

}  // namespace

void RecordVerdict::Enforce(bool confirmed) const
{
    if (!refusals.empty()) throw RecordRefused(Lines(refusals));
    if (!confirmed && !questions.empty()) throw ConfirmationNeeded(Lines(questions));
}

RecordVerdict JudgeMeasurement(const MeasurementRecord& record, const PersonRecord& child,
                               const std::vector<MeasurementEntry>& measurements, const NormTables& norms,
                               const MeasurementRecord* corrected, bool correctAge, double today)
{
    RecordVerdict verdict;
    const double date = record.Date;
    if (!corrected || date != corrected->Date) {
        if (date == 0) {
            verdict.refusals.push_back(JudgeDateOrAge({}, {}));
            return verdict;
        }
        if (const QString refusal = DateTextRefusal(date); !refusal.isEmpty()) {
            verdict.refusals.push_back({VerdictKind::Error, refusal});
            return verdict;
        }
        verdict.refusals = JudgeMeasurementDate(date, child, measurements, !corrected, today);
        if (!verdict.refusals.empty()) return verdict;
    }
    for (int kind = 0; kind < kMeasureKindCount; ++kind) {
        const float value = record.Value(kind);
        if (value == 0) continue;  // not measured
        if (corrected && value == corrected->Value(kind)) continue;
        if (!std::isfinite(value)) {
            verdict.refusals.push_back({VerdictKind::Error, QStringLiteral("Chybně zadaný údaj!")});
        } else if (!(value > 0)) {
            verdict.refusals.push_back({VerdictKind::Error, NonPositiveValueMessage()});
        } else {
            // Shown as the correction dialog shows a stored value.
            const Verdict question =
                JudgePlausibility(value, FormatGeneral(value, 5), kind, child, date, norms, correctAge);
            if (!question.Accepted()) verdict.questions.push_back(question);
        }
    }
    return verdict;
}

PersonVerdict JudgePerson(const PersonRecord& record, double today)
{
    // The dialog's order: the dates, the gestational age, the required fields, then the fields
    // that must convert.
    if (record.BirthDate != 0) {
        if (const QString refusal = DateTextRefusal(record.BirthDate); !refusal.isEmpty())
            return {PersonField::BirthDate, refusal};
        if (record.BirthDate > today)
            return {PersonField::BirthDate,
                    DateRefusal(DateVerdict::InFuture, QStringLiteral("Datum narození"))};
    }
    for (int i = 0; i < kLifeEventCount; ++i) {
        const double date = record.LifeEvents[size_t(i)].Date;
        if (date == 0) continue;
        if (const QString refusal = DateTextRefusal(date); !refusal.isEmpty())
            return {EventDateField(i), refusal};
    }
    if (record.GestationWeeks != 0 && !IsKnownGestation(record.GestationWeeks))
        return {PersonField::Gestation, GestationRefusal()};
    if (TrimControls(record.Surname).isEmpty())
        return {PersonField::Surname, QStringLiteral("Příjmení musí být vyplněno!")};
    if (record.BirthDate == 0) return {PersonField::BirthDate, QStringLiteral("Datum musí být vyplněno!")};

    const auto weightRefused = [](float weight) {
        return weight != 0 && !(weight > 0 && std::isfinite(weight));
    };
    if (weightRefused(record.BirthWeight)) return {PersonField::BirthWeight, NonPositiveValueMessage()};
    const int thisYear = DateOfDayNumber(today).year();
    struct Parent {
        int index;
        PersonField year;
        PersonField weight;
    };
    for (const Parent& p : {Parent{1, PersonField::MotherYear, PersonField::MotherWeight},
                            Parent{0, PersonField::FatherYear, PersonField::FatherWeight}}) {
        const ParentData& parent = record.Parents[size_t(p.index)];
        if (parent.BirthYear != 0 && !ParentYearAccepted(parent.BirthYear, thisYear))
            return {p.year, ParentYearRefusal(p.index, thisYear, QString::number(parent.BirthYear))};
        if (weightRefused(parent.Weight)) return {p.weight, NonPositiveValueMessage()};
    }
    return {};
}

}  // namespace tavlin
