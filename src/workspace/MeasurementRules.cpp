// The measurement rules the dialog applies when a field is left.
#include "workspace/MeasurementRules.h"

#include <QDate>
#include <algorithm>
#include <cmath>

#include "base/Errors.h"
#include "base/TextConvert.h"
#include "norms/DerivedMeasures.h"
#include "norms/Stat.h"
#include "records/ChildAge.h"
#include "workspace/InputChecks.h"

namespace tavlin {

std::vector<Verdict> JudgeMeasurementDate(double date, const PersonRecord& child,
                                          const std::vector<MeasurementEntry>& measurements, bool isNew,
                                          double today)
{
    std::vector<Verdict> refusals;
    if (isNew) {
        const bool near =
            std::any_of(measurements.begin(), measurements.end(), [date](const MeasurementEntry& e) {
                return date - 1 <= e.Record.Date && e.Record.Date <= date + 1;
            });
        if (near)
            refusals.push_back(
                {VerdictKind::Warning, QStringLiteral("Měření se stejným datem již existuje!")});
    }
    if (MeasuredBeforeBirth(child.BirthDate, date))
        refusals.push_back({VerdictKind::Error, QStringLiteral("Chybné datum měření!")});
    if (date > today)
        refusals.push_back(
            {VerdictKind::Error, DateRefusal(DateVerdict::InFuture, QStringLiteral("Datum měření"))});
    return refusals;
}

Verdict JudgeDateOrAge(const QString& dateText, const QString& ageText)
{
    if (!dateText.isEmpty() || !ageText.isEmpty()) return {};
    return {VerdictKind::Warning,
            QStringLiteral("Musí být vyplněné buď datum měření, \nnebo věk ditěte v okamžiku měření!")};
}

MeasurementRecord MeasurementFromTexts(const QString& dateText,
                                       const std::array<QString, kMeasureKindCount>& valueTexts,
                                       const PersonId& id)
{
    MeasurementRecord record;
    record.Date = TextToDate(dateText);
    for (int kind = 0; kind < kMeasureKindCount; ++kind) {
        const QString text = valueTexts[size_t(kind)].trimmed();
        if (!text.isEmpty()) record.SetValue(kind, static_cast<float>(TextToNumber(text)));
    }
    record.Id = id;
    return record;
}

TypedAge AgeTextToYears(const QString& text)
{
    const qsizetype r = text.indexOf(QLatin1Char('r'));
    if (r < 0) return {TextToNumber(text), -1};
    const QString whole = text.left(r);
    const QString monthsText = text.mid(r + 1);
    const double years = whole.isEmpty() ? 0.0 : TextToNumber(whole);
    const double months = monthsText.isEmpty() ? 0.0 : TextToNumber(monthsText);
    TypedAge age{years + months / 12, -1};
    constexpr double kMostMonths = 1200;  // far beyond any child, still an int
    const double total = 12 * years + months;
    if (years == std::trunc(years) && months == std::trunc(months) && std::abs(total) <= kMostMonths)
        age.calendarMonths = static_cast<int>(total);
    return age;
}

double DateAtAge(double birthDate, double years)
{
    return birthDate + RoundHalfEven(years * 365.25);
}

double DateAtAge(double birthDate, const TypedAge& age)
{
    if (age.calendarMonths < 0) return DateAtAge(birthDate, age.years);
    const QDate birth = DateOfDayNumber(birthDate);
    if (!birth.isValid()) return DateAtAge(birthDate, age.years);
    return DayNumber(birth.addMonths(age.calendarMonths));
}

bool AgeKeyAccepted(QChar& key, const QString& text, QChar separator)
{
    if (key == QLatin1Char('\b')) return true;
    key = key.toLower();
    const bool marker = key == QLatin1Char('r') || key == separator;
    if (!marker && !(key >= QLatin1Char('0') && key <= QLatin1Char('9'))) return false;
    return !(marker && (text.contains(QLatin1Char('r')) || text.contains(separator)));
}

int ReferenceGraph(int kind)
{
    static constexpr int graphs[kMeasureKindCount] = {HeightForAge, WeightForAge,  HeadForAge,
                                                      ArmForAge,    AbdomenForAge, HipForAge};
    return graphs[kind];
}

PlausibilityBand PlausibilityBandAt(const NormTables& norms, int sex, int kind, double ageYears)
{
    const int graph = ReferenceGraph(kind);
    // Without its graph the references are all zero and give no limits.
    if (!norms.IsAvailable(sex, graph)) return {};
    const int index = std::clamp(RoundHalfEven(ageYears * 10), 0, kNormPoints - 1);
    const NormRecord& reference = norms.tables[sex][graph][index];
    const double median = LmsValue(reference, NormalQuantile(0.5));
    const double p97 = LmsValue(reference, NormalQuantile(0.97));
    const double p3 = LmsValue(reference, NormalQuantile(0.03));
    return {true, 2 * p3 - median, 2 * p97 - median};
}

Verdict JudgeMeasuredValue(const QString& text, int kind, const PersonRecord& child, const QString& dateText,
                           const NormTables& norms, bool correctAge)
{
    if (text.trimmed().isEmpty()) return {};
    double value = 0;
    try {
        value = TextToNumber(text);
    } catch (const ConversionError&) {
        return {VerdictKind::Error, QStringLiteral("Chybně zadaný údaj!")};
    }
    if (!(value > 0)) return {VerdictKind::Error, NonPositiveValueMessage()};
    // The date is read only when there is a band to judge against.
    if (!norms.IsAvailable(child.SexIndex(), ReferenceGraph(kind))) return {};
    return JudgePlausibility(value, text, kind, child, TextToDate(dateText), norms, correctAge);
}

Verdict JudgePlausibility(double value, const QString& shown, int kind, const PersonRecord& child,
                          double date, const NormTables& norms, bool correctAge)
{
    const int sex = child.SexIndex();
    if (!norms.IsAvailable(sex, ReferenceGraph(kind))) return {};
    const PlausibilityBand band =
        PlausibilityBandAt(norms, sex, kind, AssessmentAgeOf(child, date, correctAge));
    if (value < band.Low || value > band.High)
        return {VerdictKind::Question, QStringLiteral("Udaná hodnota ") + shown +
                                           QStringLiteral(" je nepravděpodobná.\nJe skutečně platná?")};
    return {};
}

}  // namespace tavlin
