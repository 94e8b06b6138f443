// The byte layouts of the person and measurement records, built here by hand from the
// offsets of the file format, so an encoder that drifts from the files other programs read fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "base/Errors.h"
#include "records/Records.h"

using namespace tavlin;

namespace {

void PutLe(QByteArray& b, int at, std::uint64_t v, int size)
{
    for (int i = 0; i < size; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutWordLe(QByteArray& b, int at, std::uint16_t v)
{
    PutLe(b, at, v, 2);
}
void PutSingleLe(QByteArray& b, int at, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutLe(b, at, bits, 4);
}
void PutDoubleLe(QByteArray& b, int at, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    PutLe(b, at, bits, 8);
}
void PutText(QByteArray& b, int at, const QByteArray& win1250)
{
    b[at] = static_cast<char>(win1250.size());
    for (int i = 0; i < win1250.size(); ++i) b[at + 1 + i] = win1250[i];
}

PersonId IdFrom(int seed)
{
    PersonId id;
    for (int i = 0; i < 16; ++i) id[i] = static_cast<std::uint8_t>(seed * 16 + i);
    return id;
}

PersonRecord SamplePerson()
{
    PersonRecord r;
    r.Surname = QStringLiteral("Nováková");
    r.FirstName = QStringLiteral("Šárka");
    r.Sex = 1;
    r.BirthDate = 40179;  // 1.1.2010
    r.BirthLength = 505;
    r.BirthWeight = 3.25f;
    r.Parents[0] = {1975, 182, 84.5f};
    r.Parents[1] = {1978, 168, 61.0f};
    r.LifeEvents[0] = {40544, QStringLiteral("Očkování")};
    r.LifeEvents[4] = {41000, QStringLiteral("Škola")};
    r.MeasurementCount = 3;
    r.Id = IdFrom(1);
    return r;
}

// SamplePerson laid out byte by byte.
QByteArray SamplePersonBytes()
{
    QByteArray b(397, '\0');
    PutText(b, 1, QByteArray("Nov\xE1kov\xE1"));  // surname, capacity 30
    PutText(b, 32, QByteArray("\x8A\xE1rka"));    // first name, capacity 20
    b[53] = 1;
    PutDoubleLe(b, 54, 40179);
    PutWordLe(b, 62, 505);
    PutSingleLe(b, 64, 3.25f);
    PutWordLe(b, 68, 1975);  // father
    PutWordLe(b, 70, 182);
    PutSingleLe(b, 72, 84.5f);
    PutWordLe(b, 76, 1978);  // mother
    PutWordLe(b, 78, 168);
    PutSingleLe(b, 80, 61.0f);
    PutDoubleLe(b, 84, 40544);  // event 1
    PutText(b, 92, QByteArray("O\xE8kov\xE1n\xED"));
    PutDoubleLe(b, 84 + 59 * 4, 41000);  // event 5
    PutText(b, 84 + 59 * 4 + 8, QByteArray("\x8Akola"));
    PutWordLe(b, 379, 3);
    for (int i = 0; i < 16; ++i) b[381 + i] = static_cast<char>(16 + i);
    return b;
}

void ExpectSamePerson(const PersonRecord& a, const PersonRecord& b)
{
    EXPECT_EQ(a.Surname, b.Surname);
    EXPECT_EQ(a.FirstName, b.FirstName);
    EXPECT_EQ(a.Sex, b.Sex);
    EXPECT_EQ(a.BirthDate, b.BirthDate);
    EXPECT_EQ(a.BirthLength, b.BirthLength);
    EXPECT_EQ(a.BirthWeight, b.BirthWeight);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(a.Parents[i].BirthYear, b.Parents[i].BirthYear);
        EXPECT_EQ(a.Parents[i].Height, b.Parents[i].Height);
        EXPECT_EQ(a.Parents[i].Weight, b.Parents[i].Weight);
    }
    for (int i = 0; i < kLifeEventCount; ++i) {
        EXPECT_EQ(a.LifeEvents[i].Date, b.LifeEvents[i].Date) << i;
        EXPECT_EQ(a.LifeEvents[i].Text, b.LifeEvents[i].Text) << i;
    }
    EXPECT_EQ(a.MeasurementCount, b.MeasurementCount);
    EXPECT_EQ(a.Id, b.Id);
}

}  // namespace

TEST(PersonRecordLayout, EncodesToTheHandBuiltBytesAndBack)
{
    const QByteArray bytes = EncodePersonRecord(SamplePerson());
    ASSERT_EQ(bytes.size(), kPersonRecordSize);
    EXPECT_EQ(bytes.toHex(), SamplePersonBytes().toHex());
    ExpectSamePerson(DecodePersonRecord(SamplePersonBytes().constData()), SamplePerson());
}

TEST(PersonRecordLayout, GestationalAgeLivesInByteZero)
{
    // An old record has 0 there: unknown, and written back as 0.
    const QByteArray old = SamplePersonBytes();
    EXPECT_EQ(DecodePersonRecord(old.constData()).GestationWeeks, 0);
    EXPECT_EQ(EncodePersonRecord(DecodePersonRecord(old.constData())), old);

    PersonRecord r = SamplePerson();
    r.GestationWeeks = 30;
    const QByteArray bytes = EncodePersonRecord(r);
    EXPECT_EQ(bytes[0], char(30));
    EXPECT_EQ(bytes.mid(1), old.mid(1));
    EXPECT_EQ(DecodePersonRecord(bytes.constData()).GestationWeeks, 30);
}

TEST(PersonRecordLayout, IgnoresBytesAfterTheTextAndClampsABadLength)
{
    QByteArray b = SamplePersonBytes();
    b[1 + 1 + 8] = 'X';  // junk after the surname text is not significant
    EXPECT_EQ(DecodePersonRecord(b.constData()).Surname, QStringLiteral("Nováková"));

    // A damaged length byte must not pull the first-name field into the surname.
    b[1] = static_cast<char>(200);
    const PersonRecord r = DecodePersonRecord(b.constData());
    EXPECT_EQ(r.Surname.size(), 30);
    EXPECT_TRUE(r.Surname.startsWith(QStringLiteral("Nováková")));
    EXPECT_EQ(r.FirstName, QStringLiteral("Šárka"));
}

TEST(PersonRecordLayout, CutsTooLongTextsToTheirCapacity)
{
    PersonRecord r;
    r.Surname = QString(40, QChar(u'ř'));
    r.LifeEvents[2].Text = QString(60, QLatin1Char('e'));
    const QByteArray bytes = EncodePersonRecord(r);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 30);
    EXPECT_EQ(static_cast<unsigned char>(bytes[32]), 0);  // first name untouched
    const PersonRecord back = DecodePersonRecord(bytes.constData());
    EXPECT_EQ(back.Surname, QString(30, QChar(u'ř')));
    EXPECT_EQ(back.LifeEvents[2].Text, QString(50, QLatin1Char('e')));
    EXPECT_EQ(back.LifeEvents[3].Date, 0);
}

TEST(PersonRecordLayout, DisplayNameKeepsTheSpaceOfAnEmptyFirstName)
{
    PersonRecord r;
    r.Surname = QStringLiteral("Dvořák");
    EXPECT_EQ(r.DisplayName(), QStringLiteral("Dvořák "));
}

TEST(MeasurementRecordLayout, EncodesToTheHandBuiltBytesAndBack)
{
    MeasurementRecord m;
    m.Id = IdFrom(2);
    m.Date = 40300;
    m.SetValue(MeasureHeight, 101.5f);
    m.SetValue(MeasureWeight, 16.25f);
    m.SetValue(MeasureHead, 50.0f);
    m.SetValue(MeasureArm, 17.5f);
    m.SetValue(MeasureAbdomen, 52.0f);
    m.SetValue(MeasureHip, 55.5f);

    QByteArray b(68, '\0');
    for (int i = 0; i < 16; ++i) b[i] = static_cast<char>(32 + i);
    PutDoubleLe(b, 16, 40300);
    PutSingleLe(b, 24, 101.5f);  // height
    PutSingleLe(b, 28, 16.25f);  // weight
    PutSingleLe(b, 32, 50.0f);   // head
    PutSingleLe(b, 36, 52.0f);   // abdomen
    PutSingleLe(b, 40, 55.5f);   // hip
    PutSingleLe(b, 44, 17.5f);   // arm

    EXPECT_EQ(EncodeMeasurementRecord(m).toHex(), b.toHex());
    const MeasurementRecord back = DecodeMeasurementRecord(b.constData());
    EXPECT_EQ(back.Id, m.Id);
    EXPECT_EQ(back.Date, 40300);
    EXPECT_EQ(back.Values, m.Values);
    EXPECT_EQ(back.Value(MeasureArm), 17.5f);
    EXPECT_EQ(back.Value(MeasureHip), 55.5f);
}

TEST(MeasurementRecordLayout, MeasureSlotMapsKindsToTheStoredOrder)
{
    const int expected[kMeasureKindCount] = {0, 1, 2, 5, 3, 4};
    for (int kind = 0; kind < kMeasureKindCount; ++kind) EXPECT_EQ(MeasureSlot(kind), expected[kind]) << kind;
    EXPECT_THROW(MeasureSlot(6), std::out_of_range);
    EXPECT_THROW(MeasureSlot(-1), std::out_of_range);
}

TEST(PersonIdDigest, IsRipemd128OfTheWindows1250Bytes)
{
    const struct {
        QString text;
        const char* hex;
    } cases[] = {
        {QString(), "cdf26213a150dc3ecb610f18f6b38b46"},
        {QStringLiteral("abc"), "c14a12199c66e4ba84636b0f69144c77"},
        {QStringLiteral("Šárka"), "e721ea663cf9b898cded2b44d37eeef5"},  // bytes 8A E1 72 6B 61
    };
    for (const auto& c : cases)
        EXPECT_EQ(PersonIdToHex(MakePersonId(c.text)), QLatin1String(c.hex)) << c.text.toStdString();
}

TEST(CheckedWord, AcceptsTheSixteenBitRangeAndRejectsTheRest)
{
    const struct {
        double value;
        int expected;  // -1: rejected
    } cases[] = {
        {0, 0},
        {65535, 65535},
        {65535.4, 65535},
        {172.5, 172},
        {173.5, 174},
        {65535.5, -1},
        {65536, -1},
        {1e9, -1},
        {-1, -1},
        {-0.4, 0},
        {std::numeric_limits<double>::quiet_NaN(), -1},
    };
    for (const auto& c : cases) {
        if (c.expected < 0) {
            EXPECT_THROW(CheckedWord(c.value, QStringLiteral("Výška otce")), ConversionError) << c.value;
        } else {
            EXPECT_EQ(CheckedWord(c.value, QStringLiteral("Výška otce")), c.expected) << c.value;
        }
    }
    try {
        CheckedWord(70000, QStringLiteral("Výška otce"));
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Výška otce")));
    }
}
