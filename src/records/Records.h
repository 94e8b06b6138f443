// The fixed-record layouts of the person file "peda.tvl" (397-byte records) and the
// measurement file "meda.tvl" (68-byte records). Little-endian, Windows-1250 short strings,
// no header: other programs and old backups must keep reading them.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace tavlin {

using PersonId = std::array<std::uint8_t, 16>;

constexpr int kPersonRecordSize = 397;
constexpr int kMeasurementRecordSize = 68;
constexpr int kLifeEventCount = 5;
inline const char* const kPersonFileName = "peda.tvl";
inline const char* const kMeasurementFileName = "meda.tvl";

struct ParentData {
    std::uint16_t BirthYear = 0;  // 0 = not given
    std::uint16_t Height = 0;     // whole cm
    float Weight = 0;             // kg
};

struct LifeEvent {
    double Date = 0;  // day number; 0 = empty slot
    QString Text;     // at most 50 characters
};

struct PersonRecord {
    // Gestational age at birth in completed weeks (byte 0, once reserved and always written as 0,
    // so 0 means unknown); kept byte for byte, IsKnownGestation() says whether it counts.
    std::uint8_t GestationWeeks = 0;
    QString Surname;       // at most 30 characters
    QString FirstName;     // at most 20 characters
    std::uint8_t Sex = 0;  // 0 boy, 1 girl
    double BirthDate = 0;
    std::uint16_t BirthLength = 0;        // tenths of a cm
    float BirthWeight = 0;                // kg
    std::array<ParentData, 2> Parents{};  // 0 father, 1 mother
    std::array<LifeEvent, kLifeEventCount> LifeEvents{};
    std::uint16_t MeasurementCount = 0;  // cache, recounted on every read
    PersonId Id{};

    // The index of the sex in the norm tables (0 boys, 1 girls). A byte other than a girl's, from a
    // file written elsewhere, counts as a boy: the stored byte never indexes a table.
    int SexIndex() const { return Sex == 1 ? 1 : 0; }

    // Surname, a space, FirstName (the space stays when FirstName is empty).
    QString DisplayName() const { return Surname + QLatin1Char(' ') + FirstName; }
};

// Indexed like PersonRecord::Parents.
inline const char* const ParentLabels[2] = {"Otec", "Matka"};

// MeasureKind order: height, weight, head, arm, abdomen, hip.
enum MeasureKind : int {
    MeasureHeight = 0,
    MeasureWeight,
    MeasureHead,
    MeasureArm,
    MeasureAbdomen,
    MeasureHip
};
constexpr int kMeasureKindCount = 6;
// Slot of a MeasureKind in MeasurementRecord::Values (slots: height, weight, head, abdomen, hip, arm).
int MeasureSlot(int kind);

struct MeasurementRecord {
    PersonId Id{};
    double Date = 0;
    std::array<float, 6> Values{};  // slot order; <= 0 means not measured

    float Value(int kind) const { return Values[MeasureSlot(kind)]; }
    void SetValue(int kind, float v) { Values[MeasureSlot(kind)] = v; }
};

// The in-memory index entry of one person record.
struct TPersIdent {
    QString Name;  // DisplayName
    double BirthDate = 0;
    std::uint8_t Sex = 0;
    std::uint16_t Position = 0;
    PersonId Id{};
};

// One of the selected child's measurements.
struct MeasurementEntry {
    std::int32_t Position = -1;  // record position in "meda.tvl" when loaded
    MeasurementRecord Record;
};

// Position is left for the caller to set.
TPersIdent MakePersIdent(const PersonRecord& record);

// Byte-exact layouts. Texts longer than their capacity are cut (the dialogs never allow it).
QByteArray EncodePersonRecord(const PersonRecord& record);
PersonRecord DecodePersonRecord(const char* bytes);  // kPersonRecordSize bytes
QByteArray EncodeMeasurementRecord(const MeasurementRecord& record);
MeasurementRecord DecodeMeasurementRecord(const char* bytes);  // kMeasurementRecordSize bytes
// The index entry straight from a person record's bytes, without decoding its life events
// (Position left 0), and the PersonId stored in a person or a measurement record.
TPersIdent DecodePersIdent(const char* personRecord);
PersonId PersonIdOfPersonRecord(const char* personRecord);
PersonId PersonIdOfMeasurementRecord(const char* measurementRecord);
// Changes only the MeasurementCount field of a person record's bytes.
void PutStoredMeasurementCount(char* personRecord, std::uint16_t count);

// RIPEMD-128 of the text's Windows-1250 bytes.
PersonId MakePersonId(const QString& text);
inline bool IdsEqual(const PersonId& a, const PersonId& b)
{
    return a == b;
}
QString PersonIdToHex(const PersonId& id);

// A ShortString field: length byte, then `capacity` Windows-1250 bytes. A length byte larger
// than the capacity (a damaged file) is clamped, so reading never leaves the field.
QString DecodeShortString(const char* field, int capacity);

// The value the dialogs store in a 16-bit field (birth length, parents' year and height).
// Throws ConversionError naming the field when the value is negative, not a number or above 65535,
// so it never wraps silently. The value is rounded to the nearest integer, halves to even.
std::uint16_t CheckedWord(double value, const QString& fieldName);

}  // namespace tavlin
