// Byte-exact encoding of the person and measurement records, and the child identifier digest.
#include "records/Records.h"

#include <cryptopp/ripemd.h>

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "base/Errors.h"
#include "base/LittleEndian.h"
#include "base/Win1250.h"

namespace tavlin {
namespace {

// Field offsets of a person record.
constexpr int kGestationAt = 0;
constexpr int kSurnameAt = 1, kSurnameCapacity = 30;
constexpr int kFirstNameAt = 32, kFirstNameCapacity = 20;
constexpr int kSexAt = 53;
constexpr int kBirthDateAt = 54;
constexpr int kBirthLengthAt = 62;
constexpr int kBirthWeightAt = 64;
constexpr int kParentsAt = 68, kParentSize = 8;
constexpr int kEventsAt = 84, kEventSize = 59, kEventTextCapacity = 50;
constexpr int kMeasurementCountAt = 379;
constexpr int kPersonIdAt = 381;

// Field offsets of a measurement record.
constexpr int kMeasurementIdAt = 0;
constexpr int kMeasurementDateAt = 16;
constexpr int kValuesAt = 24;

void PutWord(char* at, std::uint16_t v)
{
    qToLittleEndian(v, at);
}
std::uint16_t GetWord(const char* at)
{
    return qFromLittleEndian<std::uint16_t>(at);
}

void PutSingle(char* at, float v)
{
    PutLittleEndian(at, v);
}
float GetSingle(const char* at)
{
    return GetLittleEndian<float>(at);
}
void PutDouble(char* at, double v)
{
    PutLittleEndian(at, v);
}
double GetDouble(const char* at)
{
    return GetLittleEndian<double>(at);
}

// The buffer is zero-filled, so the bytes after the text stay zero.
void PutShortString(char* at, const QString& text, int capacity)
{
    const QByteArray bytes = ToWin1250(text).left(capacity);
    at[0] = static_cast<char>(bytes.size());
    std::memcpy(at + 1, bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace

int MeasureSlot(int kind)
{
    static constexpr int kSlots[kMeasureKindCount] = {0, 1, 2, 5, 3, 4};
    if (kind < 0 || kind >= kMeasureKindCount) throw std::out_of_range("MeasureSlot: kind out of range");
    return kSlots[kind];
}

QString DecodeShortString(const char* field, int capacity)
{
    const int length = std::min(static_cast<int>(static_cast<unsigned char>(field[0])), capacity);
    return FromWin1250(field + 1, length);
}

QByteArray EncodePersonRecord(const PersonRecord& record)
{
    QByteArray out(kPersonRecordSize, '\0');
    char* b = out.data();
    b[kGestationAt] = static_cast<char>(record.GestationWeeks);
    PutShortString(b + kSurnameAt, record.Surname, kSurnameCapacity);
    PutShortString(b + kFirstNameAt, record.FirstName, kFirstNameCapacity);
    b[kSexAt] = static_cast<char>(record.Sex);
    PutDouble(b + kBirthDateAt, record.BirthDate);
    PutWord(b + kBirthLengthAt, record.BirthLength);
    PutSingle(b + kBirthWeightAt, record.BirthWeight);
    for (int i = 0; i < 2; ++i) {
        char* p = b + kParentsAt + kParentSize * i;
        PutWord(p, record.Parents[i].BirthYear);
        PutWord(p + 2, record.Parents[i].Height);
        PutSingle(p + 4, record.Parents[i].Weight);
    }
    for (int i = 0; i < kLifeEventCount; ++i) {
        char* p = b + kEventsAt + kEventSize * i;
        PutDouble(p, record.LifeEvents[i].Date);
        PutShortString(p + 8, record.LifeEvents[i].Text, kEventTextCapacity);
    }
    PutWord(b + kMeasurementCountAt, record.MeasurementCount);
    std::memcpy(b + kPersonIdAt, record.Id.data(), record.Id.size());
    return out;
}

PersonRecord DecodePersonRecord(const char* b)
{
    PersonRecord r;
    r.GestationWeeks = static_cast<std::uint8_t>(b[kGestationAt]);
    r.Surname = DecodeShortString(b + kSurnameAt, kSurnameCapacity);
    r.FirstName = DecodeShortString(b + kFirstNameAt, kFirstNameCapacity);
    r.Sex = static_cast<std::uint8_t>(b[kSexAt]);
    r.BirthDate = GetDouble(b + kBirthDateAt);
    r.BirthLength = GetWord(b + kBirthLengthAt);
    r.BirthWeight = GetSingle(b + kBirthWeightAt);
    for (int i = 0; i < 2; ++i) {
        const char* p = b + kParentsAt + kParentSize * i;
        r.Parents[i].BirthYear = GetWord(p);
        r.Parents[i].Height = GetWord(p + 2);
        r.Parents[i].Weight = GetSingle(p + 4);
    }
    for (int i = 0; i < kLifeEventCount; ++i) {
        const char* p = b + kEventsAt + kEventSize * i;
        r.LifeEvents[i].Date = GetDouble(p);
        r.LifeEvents[i].Text = DecodeShortString(p + 8, kEventTextCapacity);
    }
    r.MeasurementCount = GetWord(b + kMeasurementCountAt);
    r.Id = PersonIdOfPersonRecord(b);
    return r;
}

TPersIdent MakePersIdent(const PersonRecord& record)
{
    TPersIdent ident;
    ident.Name = record.DisplayName();
    ident.BirthDate = record.BirthDate;
    ident.Sex = record.Sex;
    ident.Id = record.Id;
    return ident;
}

TPersIdent DecodePersIdent(const char* b)
{
    TPersIdent ident;
    ident.Name = DecodeShortString(b + kSurnameAt, kSurnameCapacity) + QLatin1Char(' ') +
                 DecodeShortString(b + kFirstNameAt, kFirstNameCapacity);
    ident.Sex = static_cast<std::uint8_t>(b[kSexAt]);
    ident.BirthDate = GetDouble(b + kBirthDateAt);
    ident.Id = PersonIdOfPersonRecord(b);
    return ident;
}

PersonId PersonIdOfPersonRecord(const char* b)
{
    PersonId id;
    std::memcpy(id.data(), b + kPersonIdAt, id.size());
    return id;
}

void PutStoredMeasurementCount(char* b, std::uint16_t count)
{
    PutWord(b + kMeasurementCountAt, count);
}

PersonId PersonIdOfMeasurementRecord(const char* b)
{
    PersonId id;
    std::memcpy(id.data(), b + kMeasurementIdAt, id.size());
    return id;
}

QByteArray EncodeMeasurementRecord(const MeasurementRecord& record)
{
    QByteArray out(kMeasurementRecordSize, '\0');
    char* b = out.data();
    std::memcpy(b + kMeasurementIdAt, record.Id.data(), record.Id.size());
    PutDouble(b + kMeasurementDateAt, record.Date);
    for (int slot = 0; slot < 6; ++slot) PutSingle(b + kValuesAt + 4 * slot, record.Values[slot]);
    return out;
}

MeasurementRecord DecodeMeasurementRecord(const char* b)
{
    MeasurementRecord r;
    r.Id = PersonIdOfMeasurementRecord(b);
    r.Date = GetDouble(b + kMeasurementDateAt);
    for (int slot = 0; slot < 6; ++slot) r.Values[slot] = GetSingle(b + kValuesAt + 4 * slot);
    return r;
}

PersonId MakePersonId(const QString& text)
{
    const QByteArray bytes = ToWin1250(text);
    PersonId id{};
    CryptoPP::RIPEMD128 hash;
    hash.CalculateDigest(id.data(), reinterpret_cast<const CryptoPP::byte*>(bytes.constData()),
                         static_cast<size_t>(bytes.size()));
    return id;
}

QString PersonIdToHex(const PersonId& id)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(id.data()), static_cast<qsizetype>(id.size())).toHex());
}

std::uint16_t CheckedWord(double value, const QString& fieldName)
{
    if (std::isnan(value))
        throw ConversionError(QStringLiteral("Hodnota pole „%1“ není číslo.").arg(fieldName));
    const double rounded = std::nearbyint(value);
    if (rounded < 0)
        throw ConversionError(QStringLiteral("Hodnota pole „%1“ nesmí být záporná.").arg(fieldName));
    if (rounded > 65535)
        throw ConversionError(
            QStringLiteral("Hodnota pole „%1“ je příliš velká (nejvýše 65535).").arg(fieldName));
    return static_cast<std::uint16_t>(rounded);
}

}  // namespace tavlin
