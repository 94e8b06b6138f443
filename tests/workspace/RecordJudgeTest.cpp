// The rules of whole records as the record commands apply them: the dialogs' rules and texts,
// run on the record, with a correction judged only in what it changes.
#include <gtest/gtest.h>

#include <QDate>
#include <cmath>
#include <limits>

#include "base/TextConvert.h"
#include "support/MeasurementMessages.h"
#include "support/StagedNorms.h"
#include "workspace/RecordJudge.h"
#include "workspace/WorkspaceTestData.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

constexpr double kToday = 45000;  // 15.3.2023

MeasurementRecord Measured(double date, float heightCm, float weightKg = 0)
{
    MeasurementRecord m;
    m.Date = date;
    m.SetValue(MeasureHeight, heightCm);
    m.SetValue(MeasureWeight, weightKg);
    return m;
}

}  // namespace

TEST(RecordJudgeTest, MeasurementDatesAndValues)
{
    const NormTables none;
    const PersonRecord child = Boy();
    std::vector<MeasurementEntry> measurements(1);
    measurements[0].Record = Measured(Day(2012, 6, 10), 90);
    // A stored record from before a later change of the birth date, with a value no dialog writes.
    const MeasurementRecord stored = Measured(kBirth - 10, -1);
    const Verdict same{VerdictKind::Warning, kSameDate};
    const Verdict beforeBirth{VerdictKind::Error, kBeforeBirth};
    const Verdict nonPositive{VerdictKind::Error, NonPositiveValueMessage()};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        MeasurementRecord record;
        const MeasurementRecord* corrected;
        std::vector<Verdict> refusals;
    } cases[] = {
        {"accepted", Measured(Day(2012, 8, 1), 95, 14), nullptr, {}},
        {"no date", Measured(0, 95), nullptr, {{VerdictKind::Warning, kDateOrAge}}},
        {"before 1900",
         Measured(Day(1899, 12, 31), 95),
         nullptr,
         {{VerdictKind::Error, DateRefusal(DateVerdict::BeforeEarliest, {})}}},
        {"a day after another", Measured(Day(2012, 6, 11), 95), nullptr, {same}},
        {"before birth", Measured(kBirth - 1, 95), nullptr, {beforeBirth}},
        {"tomorrow",
         Measured(kToday + 1, 95),
         nullptr,
         {{VerdictKind::Error, DateRefusal(DateVerdict::InFuture, QStringLiteral("Datum měření"))}}},
        {"a value below zero", Measured(Day(2012, 8, 1), 95, -3), nullptr, {nonPositive}},
        {"a value that is no number",
         Measured(Day(2012, 8, 1), nan),
         nullptr,
         {{VerdictKind::Error, kBadValue}}},
        {"a date refused: the values wait", Measured(kBirth - 1, -1), nullptr, {beforeBirth}},
        {"correction keeping what was stored", stored, &stored, {}},
        {"correction a day after another", Measured(Day(2012, 6, 11), -1), &stored, {}},
        {"correction moved before birth", Measured(kBirth - 1, -1), &stored, {beforeBirth}},
        {"correction of a value", Measured(kBirth - 10, -2), &stored, {nonPositive}},
    };
    for (const Case& c : cases) {
        const RecordVerdict verdict =
            JudgeMeasurement(c.record, child, measurements, none, c.corrected, true, kToday);
        EXPECT_EQ(verdict.refusals, c.refusals) << c.name;
        EXPECT_TRUE(verdict.questions.empty()) << c.name;  // no references, no questions
    }
}

TEST(RecordJudgeTest, ValuesFarOutsideTheReferenceAreAsked)
{
    const auto norms = StagedNorms();
    if (!norms) GTEST_SKIP() << "no staged normy.bin";
    const PersonRecord child = Boy();
    const double date = Day(2015, 1, 1);  // 5 years
    const auto [low, high] = PlausibleRange(*norms, 0, HeightForAge, 50);
    const float tall = float(std::ceil(high + 20));
    const float light = 0.5f;
    const MeasurementRecord record = Measured(date, tall, light);
    const RecordVerdict asked = JudgeMeasurement(record, child, {}, *norms, nullptr, true, kToday);
    const QString fiveYears = QStringLiteral("věk 5 r 0 m");
    const QString tallAsked =
        Implausible(QStringLiteral("Tělesná výška %1 cm").arg(FormatGeneral(tall, 5)), fiveYears);
    const QString lightAsked =
        Implausible(QStringLiteral("Hmotnost %1 kg").arg(FormatGeneral(light, 5)), fiveYears);
    EXPECT_TRUE(asked.refusals.empty());
    EXPECT_EQ(asked.questions, (std::vector<Verdict>{{VerdictKind::Question, tallAsked},
                                                     {VerdictKind::Question, lightAsked}}));
    EXPECT_TRUE(
        JudgeMeasurement(Measured(date, float(low + high) / 2), child, {}, *norms, nullptr, true, kToday)
            .questions.empty());

    // A correction asks about the values it changes only.
    MeasurementRecord changed = record;
    changed.SetValue(MeasureWeight, light / 2);
    EXPECT_EQ(
        JudgeMeasurement(changed, child, {}, *norms, &record, true, kToday).questions,
        (std::vector<Verdict>{
            {VerdictKind::Question,
             Implausible(QStringLiteral("Hmotnost %1 kg").arg(FormatGeneral(light / 2, 5)), fiveYears)}}));

    // Refusals go first; questions need a yes.
    EXPECT_THROW(asked.Enforce(false), ConfirmationNeeded);
    EXPECT_NO_THROW(asked.Enforce(true));
    try {
        asked.Enforce(false);
    } catch (const ConfirmationNeeded& e) {
        EXPECT_EQ(e.message(), tallAsked + QLatin1Char('\n') + lightAsked);
    }
    RecordVerdict both = asked;
    both.refusals.push_back({VerdictKind::Error, kBeforeBirth});
    EXPECT_THROW(both.Enforce(true), RecordRefused);
}

TEST(RecordJudgeTest, PersonRecords)
{
    const int thisYear = DateOfDayNumber(kToday).year();
    PersonRecord valid = Boy();
    valid.GestationWeeks = 22;
    valid.BirthWeight = 3.2f;
    valid.Parents[1].BirthYear = 1900;
    valid.Parents[0].BirthYear = std::uint16_t(thisYear);
    valid.LifeEvents[0].Date = kToday + 100;  // may be planned
    const QString yearRange = QStringLiteral(" musí být celý rok od 1900 do %1: ").arg(thisYear);
    struct Case {
        const char* name;
        void (*change)(PersonRecord&);
        PersonField field;
        QString message;
    } cases[] = {
        {"valid", [](PersonRecord&) {}, PersonField::None, {}},
        {"no birth date", [](PersonRecord& r) { r.BirthDate = 0; }, PersonField::BirthDate,
         QStringLiteral("Datum musí být vyplněno!")},
        {"born tomorrow", [](PersonRecord& r) { r.BirthDate = kToday + 1; }, PersonField::BirthDate,
         DateRefusal(DateVerdict::InFuture, QStringLiteral("Datum narození"))},
        {"born before 1900", [](PersonRecord& r) { r.BirthDate = 1; }, PersonField::BirthDate,
         DateRefusal(DateVerdict::BeforeEarliest, {})},
        {"an event before 1900", [](PersonRecord& r) { r.LifeEvents[3].Date = 1; }, EventDateField(3),
         DateRefusal(DateVerdict::BeforeEarliest, {})},
        {"gestation 21", [](PersonRecord& r) { r.GestationWeeks = 21; }, PersonField::Gestation,
         GestationRefusal()},
        {"gestation 45", [](PersonRecord& r) { r.GestationWeeks = 45; }, PersonField::Gestation,
         GestationRefusal()},
        {"blank surname", [](PersonRecord& r) { r.Surname = QStringLiteral(" \t"); }, PersonField::Surname,
         QStringLiteral("Příjmení musí být vyplněno!")},
        {"birth weight below zero", [](PersonRecord& r) { r.BirthWeight = -3; }, PersonField::BirthWeight,
         NonPositiveValueMessage()},
        {"mother born 1899", [](PersonRecord& r) { r.Parents[1].BirthYear = 1899; }, PersonField::MotherYear,
         QStringLiteral("Rok narození matky") + yearRange + QStringLiteral("1899")},
        {"father born next year", [](PersonRecord& r) { r.Parents[0].BirthYear++; }, PersonField::FatherYear,
         QStringLiteral("Rok narození otce") + yearRange + QString::number(thisYear + 1)},
        {"father's weight below zero", [](PersonRecord& r) { r.Parents[0].Weight = -80; },
         PersonField::FatherWeight, NonPositiveValueMessage()},
        {"the dates first",
         [](PersonRecord& r) { r.Surname.clear(), r.GestationWeeks = 50, r.BirthDate = 1; },
         PersonField::BirthDate, DateRefusal(DateVerdict::BeforeEarliest, {})},
    };
    for (const Case& c : cases) {
        PersonRecord record = valid;
        c.change(record);
        const PersonVerdict verdict = JudgePerson(record, kToday);
        EXPECT_EQ(verdict.Field, c.field) << c.name;
        EXPECT_EQ(verdict.Message, c.message) << c.name;
    }
}
