// The rules of the measurement and person dialogs, without a window: the verdicts on dates, the
// age typed in place of a date, the plausibility band, the conversion of the person fields and
// the identity of a new child.
#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>
#include <cmath>

#include "base/Errors.h"
#include "base/TextConvert.h"
#include "support/MeasurementMessages.h"
#include "support/StagedNorms.h"
#include "workspace/InputChecks.h"
#include "workspace/MeasurementRules.h"
#include "workspace/PersonRules.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspaceTestData.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

// "{s}" stands for the locale's decimal separator, "{o}" for the other mark.
QString WithSeparators(QString text)
{
    const QString other = DecimalSeparator() == QLatin1Char('.') ? QStringLiteral(",") : QStringLiteral(".");
    return text.replace(QStringLiteral("{s}"), DecimalSeparator()).replace(QStringLiteral("{o}"), other);
}

}  // namespace

// --- Dates typed into a dialog ---

TEST(DialogDateTest, EarliestAndLatestDays)
{
    const double today = TodayDayNumber();
    struct Case {
        const char* name;
        QString typed;
        double latest;
        DateVerdict verdict;
    } cases[] = {
        {"two-digit year", QStringLiteral("5.5.21"), today, DateVerdict::BeforeEarliest},
        {"last day of 1899", QStringLiteral("31.12.1899"), today, DateVerdict::BeforeEarliest},
        {"first day of 1900", QStringLiteral("1.1.1900"), today, DateVerdict::Accepted},
        {"tomorrow", DateToText(today + 1), today, DateVerdict::InFuture},
        {"today", DateToText(today), today, DateVerdict::Accepted},
        {"tomorrow without a limit", DateToText(today + 1), 0, DateVerdict::Accepted},
        {"event, two-digit year", QStringLiteral("1.9.16"), 0, DateVerdict::BeforeEarliest},
        {"no such day", QStringLiteral("30.2.2012"), today, DateVerdict::NotADate},
        {"not a date", QStringLiteral("abc"), today, DateVerdict::NotADate},
    };
    for (const Case& c : cases) {
        double date = 0;
        EXPECT_EQ(JudgeDialogDate(c.typed, c.latest, date), c.verdict) << c.name;
    }
    double date = 0;
    ASSERT_EQ(JudgeDialogDate(QStringLiteral(" 2.7.2012 "), today, date), DateVerdict::Accepted);
    EXPECT_EQ(date, Day(2012, 7, 2));
}

TEST(DialogDateTest, RefusalsNameTheDate)
{
    EXPECT_EQ(DateRefusal(DateVerdict::Accepted, QStringLiteral("Datum měření")), QString());
    EXPECT_EQ(DateRefusal(DateVerdict::NotADate, {}),
              QStringLiteral("Chybně zadané nebo neplatné datum!\nOpakujte zadání!"));
    EXPECT_EQ(DateRefusal(DateVerdict::BeforeEarliest, {}),
              QStringLiteral(
                  "Datum musí být nejdříve 1.1.1900!\nRok zadejte celý, čtyřmi číslicemi (např. 5.5.2021)."));
    EXPECT_EQ(DateRefusal(DateVerdict::InFuture, QStringLiteral("Datum narození")),
              QStringLiteral("Datum narození nesmí být pozdější než dnešní datum!"));
}

// --- Measurements ---

TEST(MeasurementRulesTest, DateAgainstBirthTodayAndTheOtherMeasurements)
{
    const PersonRecord child = Boy();
    std::vector<MeasurementEntry> measurements(1);
    measurements[0].Record.Date = Day(2012, 6, 10);
    const double today = TodayDayNumber();
    const Verdict same{VerdictKind::Warning, kSameDate};
    const Verdict beforeBirth{VerdictKind::Error, kBeforeBirth};
    const Verdict future{VerdictKind::Error,
                         DateRefusal(DateVerdict::InFuture, QStringLiteral("Datum měření"))};
    struct Case {
        const char* name;
        bool isNew;
        double date;
        std::vector<Verdict> refusals;
    } cases[] = {
        {"one day after", true, Day(2012, 6, 11), {same}},
        {"one day before", true, Day(2012, 6, 9), {same}},
        {"same day", true, Day(2012, 6, 10), {same}},
        {"two days after", true, Day(2012, 6, 12), {}},
        {"correction, one day after", false, Day(2012, 6, 11), {}},
        {"before birth", true, kBirth - 1, {beforeBirth}},
        {"correction before birth", false, kBirth - 1, {beforeBirth}},
        {"the birth date", true, kBirth, {}},
        {"today", true, today, {}},
        {"tomorrow", true, today + 1, {future}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JudgeMeasurementDate(c.date, child, measurements, c.isNew, today), c.refusals) << c.name;

    // Every refusal is shown, in this order.
    std::vector<MeasurementEntry> atBirth(1);
    atBirth[0].Record.Date = kBirth - 2;
    EXPECT_EQ(JudgeMeasurementDate(kBirth - 1, child, atBirth, true, kBirth - 2),
              (std::vector<Verdict>{same, beforeBirth, future}));
}

TEST(MeasurementRulesTest, DateOrAgeAndTheRecordOfTheTexts)
{
    const Verdict neither{VerdictKind::Warning, kDateOrAge};
    EXPECT_EQ(JudgeDateOrAge(QString(), QString()), neither);
    EXPECT_TRUE(JudgeDateOrAge(QStringLiteral("1.6.2012"), QString()).Accepted());
    EXPECT_TRUE(JudgeDateOrAge(QString(), QStringLiteral("2r6")).Accepted());

    const PersonId id = MakePersonId(QStringLiteral("x"));
    std::array<QString, kMeasureKindCount> values;
    values[MeasureHeight] = WithSeparators(QStringLiteral("98{s}5"));
    values[MeasureWeight] = WithSeparators(QStringLiteral("15{s}25"));
    values[MeasureAbdomen] = QStringLiteral(" 70.5 ");  // either mark, blanks around
    values[MeasureHip] = QStringLiteral("  ");          // not measured
    const MeasurementRecord record = MeasurementFromTexts(QStringLiteral("2.7.2012"), values, id);
    EXPECT_EQ(record.Date, Day(2012, 7, 2));
    EXPECT_EQ(PersonIdToHex(record.Id), PersonIdToHex(id));
    const float expected[kMeasureKindCount] = {98.5f, 15.25f, 0.0f, 0.0f, 70.5f, 0.0f};  // by MeasureKind
    for (int kind = 0; kind < kMeasureKindCount; ++kind)
        EXPECT_EQ(record.Value(kind), expected[kind]) << kind;

    values[MeasureWeight] = QStringLiteral("15kg");
    EXPECT_THROW(MeasurementFromTexts(QStringLiteral("2.7.2012"), values, id), ConversionError);
    values[MeasureWeight].clear();
    EXPECT_THROW(MeasurementFromTexts(QStringLiteral("31.2.2012"), values, id), ConversionError);
}

// Years and months count on the calendar, from the birthday; a decimal age in 365.25-day years.
TEST(MeasurementRulesTest, AgeTextGivesTheDate)
{
    struct Case {
        QDate birth;
        const char* age;
        QDate date;
    } cases[] = {
        {QDate(2010, 1, 1), "2r6", QDate(2012, 7, 1)},
        {QDate(2010, 1, 1), "2{s}5", QDate(2012, 7, 2)},
        {QDate(2010, 1, 1), "r", QDate(2010, 1, 1)},
        {QDate(2010, 1, 1), "3r", QDate(2013, 1, 1)},
        {QDate(2010, 1, 1), "r1", QDate(2010, 2, 1)},
        {QDate(2010, 1, 1), "0r3", QDate(2010, 4, 1)},
        {QDate(2010, 1, 1), "12r11", QDate(2022, 12, 1)},
        {QDate(2019, 5, 12), "2r6", QDate(2021, 11, 12)},
        {QDate(2019, 5, 12), "r30", QDate(2021, 11, 12)},
        {QDate(2019, 5, 12), "2{s}5", QDate(2021, 11, 10)},
        // From a month's end to a shorter month: its last day.
        {QDate(2020, 1, 31), "r1", QDate(2020, 2, 29)},
        {QDate(2021, 1, 31), "r1", QDate(2021, 2, 28)},
        {QDate(2020, 2, 29), "1r", QDate(2021, 2, 28)},
        {QDate(2019, 8, 31), "r3", QDate(2019, 11, 30)},
        {QDate(2020, 2, 29), "4r", QDate(2024, 2, 29)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateToText(DateAtAge(DayNumber(c.birth),
                                       AgeTextToYears(WithSeparators(QString::fromLatin1(c.age)))))
                      .toStdString(),
                  DateToText(DayNumber(c.date)).toStdString())
            << c.age << " " << c.birth.toString(Qt::ISODate).toStdString();
    EXPECT_THROW(AgeTextToYears(QStringLiteral("2rx")), ConversionError);
    EXPECT_THROW(AgeTextToYears(QStringLiteral("x")), ConversionError);
}

// The age field takes digits, one 'r' or one decimal mark, and Backspace; each key refused beeps.
TEST(MeasurementRulesTest, AgeFieldKeys)
{
    struct Case {
        const char* keys;
        const char* text;
        int refused;
    } cases[] = {
        {"12r11", "12r11", 0}, {"1R", "1r", 0},      {"1aXy2", "12", 3},     {"-1 +", "1", 3},
        {"2rr6", "2r6", 1},    {"2r{s}5", "2r5", 1}, {"2{s}5r", "2{s}5", 1}, {"1{s}{s}5", "1{s}5", 1},
        {"2{o}5", "25", 1},    {"23\b", "23", 0},  // Backspace passes to the field (it deletes there)
    };
    const QChar separator = DecimalSeparator();
    for (const Case& c : cases) {
        QString text;
        int refused = 0;
        for (QChar key : WithSeparators(QString::fromLatin1(c.keys))) {
            if (!AgeKeyAccepted(key, text, separator)) {
                ++refused;
                continue;
            }
            if (key != QLatin1Char('\b')) text += key;
        }
        EXPECT_EQ(text, WithSeparators(QString::fromLatin1(c.text))) << c.keys;
        EXPECT_EQ(refused, c.refused) << c.keys;
    }
}

TEST(MeasurementRulesTest, ValuesAboveZeroAndNumbers)
{
    const auto norms = StagedNorms();
    if (!norms) GTEST_SKIP() << "no staged normy.bin";
    const PersonRecord child = Boy();
    const QString date = QStringLiteral("1.1.2015");  // 5 years
    struct Case {
        const char* typed;
        VerdictKind kind;
        QString message;
    } cases[] = {
        {"0", VerdictKind::Error, NonPositiveValueMessage()},
        {"-5", VerdictKind::Error, NonPositiveValueMessage()},
        {"0{s}0", VerdictKind::Error, NonPositiveValueMessage()},
        {"1x0", VerdictKind::Error, kBadValue},
        {"abc", VerdictKind::Error, kBadValue},
        {" ", VerdictKind::Accepted, {}},  // not measured
        {"18", VerdictKind::Accepted, {}},
    };
    for (const Case& c : cases) {
        const QString typed = WithSeparators(QString::fromLatin1(c.typed));
        const Verdict verdict = JudgeMeasuredValue(typed, MeasureWeight, child, date, *norms, true);
        EXPECT_EQ(verdict.kind, c.kind) << c.typed;
        EXPECT_EQ(verdict.message, c.message) << c.typed;
    }
    // A tiny weight is above zero, and implausible.
    const QString tiny = WithSeparators(QStringLiteral("0{s}1"));
    const QString tinyAsked =
        Implausible(QStringLiteral("Hmotnost %1 kg").arg(tiny), QStringLiteral("věk 5 r 0 m"));
    EXPECT_EQ(JudgeMeasuredValue(tiny, MeasureWeight, child, date, *norms, true),
              (Verdict{VerdictKind::Question, tinyAsked}));
    // A foreign file's sex byte that is neither boy nor girl is judged as a boy, like the charts.
    PersonRecord foreign = child;
    for (const std::uint8_t sex : {std::uint8_t(2), std::uint8_t(255)}) {
        foreign.Sex = sex;
        EXPECT_EQ(JudgeMeasuredValue(tiny, MeasureWeight, foreign, date, *norms, true),
                  (Verdict{VerdictKind::Question, tinyAsked}));
        EXPECT_EQ(JudgeMeasuredValue(QStringLiteral("18"), MeasureWeight, foreign, date, *norms, true),
                  (Verdict{VerdictKind::Accepted, {}}));
    }
}

TEST(MeasurementRulesTest, PlausibilityBand)
{
    const auto norms = StagedNorms();
    if (!norms) GTEST_SKIP() << "no staged normy.bin";
    const PersonRecord child = Boy();
    const QString date = QStringLiteral("1.1.2015");
    const auto [low, high] = PlausibleRange(*norms, 0, HeightForAge, 50);
    const PlausibilityBand band = PlausibilityBandAt(*norms, 0, MeasureHeight, 5.0);
    ASSERT_TRUE(band.Known);
    EXPECT_NEAR(band.Low, low, 1e-3);  // the quantile of 0.97 to nine digits
    EXPECT_NEAR(band.High, high, 1e-3);
    const QString inside = FormatNumber("%.1f", (low + high) / 2);
    const QString above = FormatNumber("%.0f", high + 20);
    const QString below = FormatNumber("%.0f", low - 20);
    EXPECT_TRUE(JudgeMeasuredValue(inside, MeasureHeight, child, date, *norms, true).Accepted());
    const auto heightAsked = [](const QString& text) {
        return Implausible(QStringLiteral("Tělesná výška %1 cm").arg(text), QStringLiteral("věk 5 r 0 m"));
    };
    EXPECT_EQ(JudgeMeasuredValue(above, MeasureHeight, child, date, *norms, true),
              (Verdict{VerdictKind::Question, heightAsked(above)}));
    EXPECT_EQ(JudgeMeasuredValue(below, MeasureHeight, child, date, *norms, true),
              (Verdict{VerdictKind::Question, heightAsked(below)}));

    // Without its graph a kind has no band and every positive value passes; the others still ask.
    NormTables withoutArm = *norms;
    withoutArm.availability[0] &= static_cast<std::uint8_t>(~(1u << ArmForAge));
    EXPECT_FALSE(PlausibilityBandAt(withoutArm, 0, MeasureArm, 5.0).Known);
    EXPECT_TRUE(
        JudgeMeasuredValue(QStringLiteral("999"), MeasureArm, child, date, withoutArm, true).Accepted());
    EXPECT_EQ(JudgeMeasuredValue(QStringLiteral("999"), MeasureHead, child, date, withoutArm, true).kind,
              VerdictKind::Question);
    // The date is read only when there is a band to judge against.
    EXPECT_TRUE(
        JudgeMeasuredValue(QStringLiteral("999"), MeasureArm, child, QString(), withoutArm, true).Accepted());
    EXPECT_THROW(JudgeMeasuredValue(QStringLiteral("999"), MeasureHead, child, QString(), withoutArm, true),
                 ConversionError);
}

// The reference point of the age: tenths of a year, rounded half to even, clamped to 0 ... 18.0,
// at the corrected age of a preterm child while it applies.
TEST(MeasurementRulesTest, ReferencePointOfTheAge)
{
    const auto norms = StagedNorms();
    if (!norms) GTEST_SKIP() << "no staged normy.bin";
    struct Case {
        const char* name;
        int days;
        int index;
        int neighbour;
        int weeks;
        bool correct;
    } cases[] = {
        {"25 years: the last point, 18.0", 9131, 180, 179, 0, true},
        {"0.04 years: point 0", 15, 0, 1, 0, true},
        {"0.449 years rounds to 0.4", 164, 4, 5, 0, true},
        // Born at 30 weeks: ten weeks fewer count while the age is corrected.
        {"30 weeks, 183 days: corrected 113 days", 183, 3, 5, 30, true},
        {"30 weeks, correction turned off", 183, 5, 3, 30, false},
        {"30 weeks, two years and a day", 731, 20, 18, 30, true},
    };
    for (const Case& c : cases) {
        // A weight between the upper limits of the point and its neighbour tells which was read.
        const double high = PlausibleRange(*norms, 0, WeightForAge, c.index).second;
        const double other = PlausibleRange(*norms, 0, WeightForAge, c.neighbour).second;
        ASSERT_GT(std::fabs(high - other), 0.02) << c.name;
        const QString text = FormatNumber("%.2f", (high + other) / 2);
        const bool asked = TextToNumber(text) > high;
        PersonRecord child = Boy();
        child.BirthDate = Day(1990, 1, 1);
        child.GestationWeeks = std::uint8_t(c.weeks);
        const QString date = DateToText(child.BirthDate + c.days);
        EXPECT_EQ(JudgeMeasuredValue(text, MeasureWeight, child, date, *norms, c.correct).kind,
                  asked ? VerdictKind::Question : VerdictKind::Accepted)
            << c.name;
    }
}

// --- Personal data ---

namespace {

PersonTexts ValidTexts()
{
    PersonTexts t;
    t.FirstName = QStringLiteral("Ema");
    t.Surname = QStringLiteral("Malá");
    t.Sex = 1;
    t.BirthDate = QStringLiteral("2.2.2015");
    return t;
}

}  // namespace

TEST(PersonRulesTest, FieldsThatDoNotConvertAreNamedAndChangeNothing)
{
    const QString nextYear = QString::number(QDate::currentDate().year() + 1);
    struct Case {
        const char* name;
        QString PersonTexts::*text;  // or a parent's field below
        QString PersonTexts::Parent::*parentText;
        bool mother;
        QString typed;
        PersonField field;
        QString part;  // of the message
    } cases[] = {
        {"letters in the birth length", &PersonTexts::BirthLength, nullptr, false, QStringLiteral("abc"),
         PersonField::BirthLength, QStringLiteral("abc")},
        {"birth length out of range", &PersonTexts::BirthLength, nullptr, false, WithSeparators("6553{s}6"),
         PersonField::BirthLength, QStringLiteral("Porodní délka")},
        {"letters in the birth weight", &PersonTexts::BirthWeight, nullptr, false, QStringLiteral("tři"),
         PersonField::BirthWeight, QStringLiteral("tři")},
        {"birth weight below zero", &PersonTexts::BirthWeight, nullptr, false, QStringLiteral("-3"),
         PersonField::BirthWeight, QStringLiteral("větší než 0")},
        {"gestation below 22", &PersonTexts::Gestation, nullptr, false, QStringLiteral("21"),
         PersonField::Gestation, QStringLiteral("Gestační týden musí být celé číslo od 22 do 44!")},
        {"mother's weight below zero", nullptr, &PersonTexts::Parent::Weight, true, QStringLiteral("-60"),
         PersonField::MotherWeight, QStringLiteral("větší než 0")},
        {"mother's year of two digits", nullptr, &PersonTexts::Parent::Year, true, QStringLiteral("88"),
         PersonField::MotherYear, QStringLiteral("Rok narození matky")},
        {"mother's year", nullptr, &PersonTexts::Parent::Year, true, QStringLiteral("70000"),
         PersonField::MotherYear, QStringLiteral("Rok narození matky")},
        {"father's year not a number", nullptr, &PersonTexts::Parent::Year, false, QStringLiteral("19x0"),
         PersonField::FatherYear, QStringLiteral("Rok narození otce")},
        {"father's year in the future", nullptr, &PersonTexts::Parent::Year, false, nextYear,
         PersonField::FatherYear, QStringLiteral("Rok narození otce")},
        {"father's height", nullptr, &PersonTexts::Parent::Height, false, QStringLiteral("-180"),
         PersonField::FatherHeight, QStringLiteral("Výška otce")},
    };
    for (const Case& c : cases) {
        PersonTexts t = ValidTexts();
        if (c.text)
            t.*c.text = c.typed;
        else
            (c.mother ? t.Mother : t.Father).*c.parentText = c.typed;
        PersonRecord record;
        record.Surname = QStringLiteral("Stará");
        const PersonVerdict verdict = PersonFromTexts(t, record);
        EXPECT_EQ(verdict.Field, c.field) << c.name;
        EXPECT_TRUE(verdict.Message.contains(c.part)) << c.name << ": " << verdict.Message.toStdString();
        EXPECT_EQ(record.Surname, QStringLiteral("Stará")) << c.name;
    }
    PersonTexts t = ValidTexts();
    t.EventDates[2] = QStringLiteral("31.2.2016");
    PersonRecord record;
    EXPECT_EQ(PersonFromTexts(t, record).Field, EventDateField(2));
}

TEST(PersonRulesTest, RecordFromTheTexts)
{
    PersonTexts t = ValidTexts();
    t.FirstName = QString(21, u'á');
    t.Surname = QStringLiteral("  ") + QString(31, u'Ž') + QStringLiteral("\t");
    t.BirthLength = WithSeparators(QStringLiteral("50{s}5"));
    t.BirthWeight = WithSeparators(QStringLiteral("3{s}25"));
    t.Gestation = QStringLiteral(" 30 ");
    t.Mother = {QStringLiteral("1985"), QStringLiteral("165"), QStringLiteral("60")};
    t.Father = {QString(), QStringLiteral("180"), QString()};
    t.EventDates[0] = QStringLiteral("1.9.2018");
    t.EventTexts[0] = QString(51, u'x');
    t.EventTexts[1] = QStringLiteral("without a date");
    PersonRecord record;
    record.Id = MakePersonId(QStringLiteral("kept"));
    record.MeasurementCount = 3;
    ASSERT_TRUE(PersonFromTexts(t, record).Accepted());
    EXPECT_EQ(record.FirstName, QString(kFirstNameLength, u'á'));
    EXPECT_EQ(record.Surname, QString(kSurnameLength, u'Ž'));
    EXPECT_EQ(record.Sex, 1);
    EXPECT_EQ(record.BirthDate, Day(2015, 2, 2));
    EXPECT_EQ(record.BirthLength, 505);
    EXPECT_FLOAT_EQ(record.BirthWeight, 3.25f);
    EXPECT_EQ(record.GestationWeeks, 30);
    EXPECT_EQ(record.Parents[1].BirthYear, 1985);
    EXPECT_EQ(record.Parents[1].Height, 165);
    EXPECT_FLOAT_EQ(record.Parents[1].Weight, 60.0f);
    EXPECT_EQ(record.Parents[0].BirthYear, 0);
    EXPECT_EQ(record.Parents[0].Height, 180);
    EXPECT_EQ(record.LifeEvents[0].Date, Day(2018, 9, 1));
    EXPECT_EQ(record.LifeEvents[0].Text, QString(kEventTextLength, u'x'));
    EXPECT_EQ(record.LifeEvents[1].Date, 0);  // a text without a date is dropped
    EXPECT_EQ(record.LifeEvents[1].Text, QString());
    EXPECT_EQ(PersonIdToHex(record.Id), PersonIdToHex(MakePersonId(QStringLiteral("kept"))));
    EXPECT_EQ(record.MeasurementCount, 3);
}

TEST(PersonRulesTest, DatesGestationAndRequiredFields)
{
    const double today = TodayDayNumber();
    double date = 0;
    EXPECT_EQ(JudgeBirthDate(DateToText(today + 1), date), DateVerdict::InFuture);
    EXPECT_EQ(JudgeBirthDate(QStringLiteral("\t") + DateToText(today) + QStringLiteral(" "), date),
              DateVerdict::Accepted);
    EXPECT_EQ(JudgeBirthDate(QStringLiteral("5.5.21"), date), DateVerdict::BeforeEarliest);
    EXPECT_EQ(JudgeEventDate(DateToText(today + 1), date), DateVerdict::Accepted);  // may be planned
    EXPECT_EQ(JudgeEventDate(QStringLiteral("1.9.16"), date), DateVerdict::BeforeEarliest);

    for (const char* weeks : {"", " ", "22", "30", "44"})
        EXPECT_TRUE(GestationAccepted(QString::fromLatin1(weeks))) << weeks;
    for (const char* weeks : {"21", "45", "3x", "30,5", "-30"})
        EXPECT_FALSE(GestationAccepted(QString::fromLatin1(weeks))) << weeks;
    EXPECT_EQ(GestationRefusal(),
              QStringLiteral("Gestační týden musí být celé číslo od 22 do 44!\nOpakujte zadání!"));

    PersonTexts t = ValidTexts();
    EXPECT_TRUE(JudgeRequiredFields(t).Accepted());
    t.BirthDate = QStringLiteral(" \t");
    EXPECT_EQ(JudgeRequiredFields(t).Field, PersonField::BirthDate);
    EXPECT_EQ(JudgeRequiredFields(t).Message, QStringLiteral("Datum musí být vyplněno!"));
    t.Surname.clear();  // the surname is asked for first
    EXPECT_EQ(JudgeRequiredFields(t).Field, PersonField::Surname);
    EXPECT_EQ(JudgeRequiredFields(t).Message, QStringLiteral("Příjmení musí být vyplněno!"));
}

// A new child's identity comes from more than its name and birth date: two children of one name
// and birth date made in one folder (one after the other) get two identities.
TEST(PersonRulesTest, NewChildIdentity)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Workspace work(dir.path());
    work.Reload();
    PersonRecord child;
    child.Surname = QStringLiteral("Malá");
    child.FirstName = QStringLiteral("Ema");
    child.BirthDate = Day(2015, 2, 2);
    const PersonId first = NewChildId(work.Database(), child);
    child.Id = first;
    ASSERT_TRUE(work.CreateChild(child));
    child.FirstName = QStringLiteral("Eva");
    EXPECT_NE(PersonIdToHex(NewChildId(work.Database(), child)), PersonIdToHex(first));
    child.FirstName = QStringLiteral("Ema");
    EXPECT_NE(PersonIdToHex(NewChildId(work.Database(), child)), PersonIdToHex(first));
}
