// The two passes over an external measurement file. The inner loop works on the file's bytes:
// fields are views into the read buffer, numbers and dates of plain ASCII are converted in
// place (anything else goes through the shared text conversions, with the same results), and
// the row's texts are built in one reused buffer.
#include "exchange/ExternalData.h"

#include <QDate>
#include <QDir>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "norms/NormLookup.h"
#include "exchange/RowBuilder.h"
#include "exchange/Table.h"
#include "norms/DerivedMeasures.h"
#include "norms/ImplausibleValues.h"
#include "norms/TextConvert.h"

namespace tavlin {

const std::array<const char*, 30> kExternalColumnNames = {
    "Ident", "Jmeno", "Sex",   "Datnar", "Datmer", "VekR", "VekM",    "Vyska",   "VyskaP", "VyskaZ",
    "Hmot",  "HmotP", "HmotZ", "BMI",    "BMIP",   "BMIZ", "HmvyskP", "HmvyskZ", "OHL",    "OHLP",
    "OHLZ",  "OP",    "OPP",   "OPZ",    "OBR",    "OBRP", "OBRZ",    "OBK",     "OBKP",   "OBKZ"};

namespace {

constexpr int kFieldCount = 11;
constexpr int kProgressEvery = 8192;  // lines between progress reports

// Field names for messages, counted from 1 as users count them.
const char* const kFieldNames[kFieldCount] = {"identifikátor", "jméno",        "pohlaví",   "datum narození",
                                              "datum měření",  "výška",        "hmotnost",  "obvod hlavy",
                                              "obvod paže",    "obvod břicha", "obvod boků"};

bool IsAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view TrimAscii(std::string_view t)
{
    while (!t.empty() && IsAsciiSpace(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsAsciiSpace(t.back())) t.remove_suffix(1);
    return t;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A whole number as the shared conversions read one: blanks around, a sign, digits only.
bool AsciiToInteger(std::string_view text, int& value)
{
    const std::string_view t = TrimAscii(text);
    if (t.empty()) return false;
    const std::size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (i == t.size()) return false;
    for (std::size_t k = i; k < t.size(); ++k)
        if (!IsDigit(t[k])) return false;
    if (t.size() - i <= 9) {  // cannot overflow: the days, months and years of every line
        int v = 0;
        for (std::size_t k = i; k < t.size(); ++k) v = v * 10 + (t[k] - '0');
        value = t[0] == '-' ? -v : v;
        return true;
    }
    long long v = 0;
    const auto [end, ec] = std::from_chars(t.data() + i, t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size()) return false;
    if (t[0] == '-') v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(v);
    return true;
}

// Longer numbers (whatever their blanks) take the shared conversion, so both give one verdict.
constexpr std::size_t kMaxFastNumber = 128;

// TextToNumber on ASCII: the first '.' or ',' is the decimal mark, an exponent is allowed.
// Takes at most kMaxFastNumber characters.
bool AsciiToNumber(std::string_view text, double& value)
{
    const std::string_view t = TrimAscii(text);
    if (t.size() > kMaxFastNumber) return false;
    char c[kMaxFastNumber + 2];
    std::size_t n = 0;
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        if (t[i] == '-') c[n++] = '-';
        ++i;
    }
    int digits = 0;
    bool mark = false;
    for (; i < t.size(); ++i) {
        if (IsDigit(t[i])) {
            c[n++] = t[i];
            ++digits;
        } else if ((t[i] == '.' || t[i] == ',') && !mark) {
            c[n++] = '.';
            mark = true;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        c[n++] = 'e';
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) c[n++] = t[i++];
        int exponentDigits = 0;
        for (; i < t.size() && IsDigit(t[i]); ++i, ++exponentDigits) c[n++] = t[i];
        if (exponentDigits == 0) return false;
    }
    if (i != t.size()) return false;
    // Up to 15 digits and no exponent: the digits as a whole number and the power of ten are both
    // exact doubles, so one division rounds correctly, exactly as from_chars would.
    if (digits <= 15 && n == static_cast<std::size_t>(digits) + mark + (c[0] == '-')) {
        long long whole = 0;
        int decimals = 0;
        bool after = false;
        for (std::size_t k = c[0] == '-' ? 1 : 0; k < n; ++k) {
            if (c[k] == '.') {
                after = true;
                continue;
            }
            whole = whole * 10 + (c[k] - '0');
            decimals += after;
        }
        static constexpr double kPowers[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double magnitude = static_cast<double>(whole) / kPowers[decimals];
        value = c[0] == '-' ? -magnitude : magnitude;
        return true;
    }
    const auto [end, ec] = std::from_chars(c, c + n, value);
    return ec == std::errc() && end == c + n && std::isfinite(value);
}

// Up to three '.'-separated whole numbers, each as AsciiToInteger reads it.
bool AsciiToDateParts(std::string_view text, int (&parts)[3])
{
    std::string_view rest = text;
    for (int k = 0; k < 3 && !rest.empty(); ++k) {
        const std::size_t p = rest.find('.');
        const std::string_view token = p == std::string_view::npos ? rest : rest.substr(0, p);
        rest = p == std::string_view::npos ? std::string_view() : rest.substr(p + 1);
        if (!AsciiToInteger(token, parts[k])) return false;
    }
    return true;
}

// TextToDate on ASCII: up to three '.'-separated whole numbers, day.month.year.
bool AsciiToDate(std::string_view text, double& day)
{
    int parts[3] = {0, 0, 0};
    // The usual "d.m.yyyy": digits and two dots, read in one scan.
    int part = 0;
    int length = 0;
    bool plain = !text.empty() && text.size() <= 12;
    for (std::size_t i = 0; plain && i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c) && length < 4) {  // no part of a date has more; longer ones go the long way
            parts[part] = parts[part] * 10 + (c - '0');
            ++length;
        } else if (c == '.' && part < 2 && length > 0) {
            ++part;
            length = 0;
        } else {
            plain = false;
        }
    }
    if (!plain || part != 2 || length == 0) {
        parts[0] = parts[1] = parts[2] = 0;
        if (!AsciiToDateParts(text, parts)) return false;
    }
    const int year = parts[2];
    if (year < 1 || year > 9999) return false;
    const QDate date(year, parts[1], parts[0]);
    if (!date.isValid()) return false;
    day = DayNumber(date);
    return true;
}

// The conversions of one field: ASCII here, anything else through the shared conversions.
class FieldReader {
public:
    FieldReader(const QString& path, std::optional<TextEncoding> encoding) : path_(path), encoding_(encoding)
    {
    }

    bool Date(std::string_view field, double& day)
    {
        if (!HasNonAscii(field)) return AsciiToDate(field, day);
        try {
            day = TextToDate(Decode(field));
            return true;
        } catch (const ConversionError&) {
            return false;
        }
    }

    bool Number(std::string_view field, double& value)
    {
        const bool ascii = !HasNonAscii(field);
        if (ascii && field.size() <= kMaxFastNumber) return AsciiToNumber(field, value);
        try {
            value =
                TextToNumber(ascii ? QString::fromLatin1(field.data(), static_cast<qsizetype>(field.size()))
                                   : Decode(field));
            return true;
        } catch (const ConversionError&) {
            return false;
        }
    }

    bool Integer(std::string_view field, int& value)
    {
        if (!HasNonAscii(field)) return AsciiToInteger(field, value);
        return AsciiToInteger(Decode(field).trimmed().toStdString(), value);
    }

    QString Decode(std::string_view field)
    {
        // Decided only when a field needs it: a whole extra reading of the file, but only
        // for files whose numbers or dates hold non-ASCII characters.
        if (!encoding_) encoding_ = DetectTextEncoding(path_);
        return DecodeText(field, *encoding_);
    }

private:
    QString path_;
    std::optional<TextEncoding> encoding_;
};

// Cuts a line as SplitToken does: a trailing ';' adds no field. Returns the number of fields;
// those beyond the eleventh are counted but not kept. Both passes cut every line, so the
// separators are found sixteen bytes at a time where the processor allows.
int CutFields(std::string_view line, std::array<std::string_view, kFieldCount>& fields)
{
    int count = 0;
    const char* p = line.data();
    const char* const end = p + line.size();
    const char* fieldStart = p;
    const auto cut = [&](const char* at) {
        if (count < kFieldCount)
            fields[static_cast<std::size_t>(count)] =
                std::string_view(fieldStart, static_cast<std::size_t>(at - fieldStart));
        ++count;
        fieldStart = at + 1;
    };
#ifdef __SSE2__
    const __m128i separator = _mm_set1_epi8(';');
    for (; end - p >= 16; p += 16) {
        auto found = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), separator)));
        for (; found != 0; found &= found - 1) cut(p + __builtin_ctz(found));
    }
#endif
    for (; p != end; ++p)
        if (*p == ';') cut(p);
    if (fieldStart < end) cut(end);
    return count;
}

bool Report(const ExternalProgress& progress, qint64 done, qint64 total)
{
    return !progress || progress(done, total);
}

QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

struct Evaluated {
    int field;        // input field
    int graph;        // NormGraph
    int firstColumn;  // output column, from 1
};
constexpr std::array<Evaluated, 8> kEvaluationTable = {{{5, HeightForAge, 8},
                                                        {6, WeightForAge, 11},
                                                        {6, BmiForAge, 14},
                                                        {6, WeightForHeight, 17},
                                                        {7, HeadForAge, 19},
                                                        {8, ArmForAge, 22},
                                                        {9, AbdomenForAge, 25},
                                                        {10, HipForAge, 28}}};

[[noreturn]] void FailField(qint64 line, int field, std::string_view text, TextEncoding encoding,
                            const QString& what)
{
    throw ConversionError(QStringLiteral("%1 na řádce %2 v poli %3 (%4): „%5“.")
                              .arg(what)
                              .arg(line)
                              .arg(field + 1)
                              .arg(QString::fromUtf8(kFieldNames[field]), DecodeText(text, encoding)));
}

// The Z-score columns, in order (1-based), and the graph each belongs to.
struct ZColumn {
    int column;
    int graph;
};
constexpr std::array<ZColumn, 8> kZColumns = {{{10, HeightForAge},
                                               {13, WeightForAge},
                                               {16, BmiForAge},
                                               {18, WeightForHeight},
                                               {21, HeadForAge},
                                               {24, ArmForAge},
                                               {27, AbdomenForAge},
                                               {30, HipForAge}}};

// Noted instead of a Z-score where the reference does not reach; flagged as such.
constexpr double kOutsideReference = std::numeric_limits<double>::infinity();

}  // namespace

int FlaggedColumnCount(int columns)
{
    int n = 0;
    for (const ZColumn& z : kZColumns) n += z.column <= columns;
    return n;
}

int ExternalColumnCount(int maxFields)
{
    const int t = std::min(maxFields, kFieldCount) - 1;
    return t > 6 ? 3 * t : 18;
}

ExternalFileCheck CheckExternalFile(const QString& path, const ExternalProgress& progress)
{
    LineReader reader(path);
    ExternalFileCheck check;
    FieldReader convert(path, std::nullopt);
    bool valid = true;
    bool nonAscii = false;
    std::string_view line;
    std::array<std::string_view, kFieldCount> fields;
    if (reader.Next(line)) {  // the header, whatever it holds
        if (HasNonAscii(line)) {
            nonAscii = true;
            valid = IsValidUtf8(line);
        }
    }
    while (reader.Next(line)) {
        const qint64 k = ++check.dataLines;
        if (k % kProgressEvery == 0 && !Report(progress, reader.Position(), 2 * reader.Size()))
            throw EvaluationCancelled();
        if (valid && HasNonAscii(line)) {
            nonAscii = true;
            valid = IsValidUtf8(line);
        }
        fields.fill({});
        check.maxFields = std::max(check.maxFields, CutFields(line, fields));
        double birth = 0;
        double measured = 0;
        if (!convert.Date(fields[3], birth) || !convert.Date(fields[4], measured))
            throw ExternalCheckError(QStringLiteral("Chyba data"),
                                     QStringLiteral("Chybné datum na řádce %1").arg(k + 1), false, k + 1);
        if (MeasuredBeforeBirth(birth, measured))
            throw ExternalCheckError(QStringLiteral("Chyba věku"),
                                     QStringLiteral("Špatný věk v řádce %1").arg(k + 1), true, k + 1);
    }
    check.columns = ExternalColumnCount(check.maxFields);
    check.encoding =
        (valid && (nonAscii || reader.HasByteOrderMark())) ? TextEncoding::Utf8 : TextEncoding::Windows1250;
    Report(progress, reader.Size(), 2 * reader.Size());
    return check;
}

void EvaluateExternalFile(const QString& path, const ExternalFileCheck& check, const NormTables& norms,
                          TableSink& sink, const ExternalProgress& progress, bool flags)
{
    const NormLookup lookup(norms);
    const TextEncoding encoding = check.encoding;
    FieldReader convert(path, encoding);
    LineReader reader(path);
    const int columns = check.columns;
    auto changed = [&] {
        return FileError(
            QStringLiteral("Soubor „%1“ se během zpracování změnil; zpracujte jej znovu.").arg(Shown(path)));
    };

    const int flagged = flags ? FlaggedColumnCount(columns) : 0;
    sink.BeginSheet(QString::fromUtf8(kExternalSheetName), columns + flagged);
    std::vector<std::string> flagNames;
    {
        std::vector<Cell> header;
        for (int c = 0; c < columns; ++c)
            header.push_back(Cell::Text(kExternalColumnNames[static_cast<std::size_t>(c)]));
        for (int f = 0; f < flagged; ++f) {
            // "VyskaZ" -> "VyskaF"
            std::string name = kExternalColumnNames[static_cast<std::size_t>(kZColumns[f].column - 1)];
            name.back() = 'F';
            flagNames.push_back(std::move(name));
        }
        for (const std::string& name : flagNames) header.push_back(Cell::Text(name));
        sink.WriteRow(header);
    }

    RowBuilder row(columns + flagged, QString(DecimalSeparator()).toStdString());
    // The Z-score of each flagged column in the current row; NaN where none was computed.
    std::array<double, kZColumns.size()> zOfRow{};
    const auto noteZ = [&](int column, double z) {
        for (int f = 0; f < flagged; ++f)
            if (kZColumns[f].column == column) zOfRow[f] = z;
    };
    std::string_view line;
    std::array<std::string_view, kFieldCount> fields;
    std::array<float, kFieldCount> values{};
    reader.Next(line);  // the header
    qint64 k = 0;
    while (reader.Next(line)) {
        ++k;
        const qint64 fileLine = k + 1;
        if (k % kProgressEvery == 0 &&
            !Report(progress, reader.Size() + reader.Position(), 2 * reader.Size()))
            throw EvaluationCancelled();
        fields.fill({});
        if (k > check.dataLines || CutFields(line, fields) > check.maxFields) throw changed();

        double birth = 0;
        double measured = 0;
        if (!convert.Date(fields[3], birth))
            FailField(fileLine, 3, fields[3], encoding, QStringLiteral("Chybné datum"));
        if (!convert.Date(fields[4], measured))
            FailField(fileLine, 4, fields[4], encoding, QStringLiteral("Chybné datum"));
        const double age = AgeInYears(birth, measured);
        int sexCode = 0;
        if (!convert.Integer(fields[2], sexCode) || (sexCode != 1 && sexCode != 2))
            FailField(fileLine, 2, fields[2], encoding,
                      QStringLiteral("Chybné pohlaví (1 chlapec, 2 dívka)"));
        const int sex = sexCode - 1;

        row.Clear();
        row.Text(1, fields[0], encoding);
        row.Text(2, fields[1], encoding);
        row.Text(3, fields[2], encoding);
        row.SetKind(3, CellKind::Number, 0);  // the sex code as read, a number to the spreadsheet
        row.DayCount(4, birth);
        row.DayCount(5, measured);
        // From column 6 on every cell shows two decimals.
        row.Fixed(6, age, 5, 2, 2);
        row.Fixed(7, age * 12, 6, 2, 2);
        for (int c = 8; c <= columns; ++c) row.Constant(c, CellKind::Number, "-99", 2);
        zOfRow.fill(std::numeric_limits<double>::quiet_NaN());

        for (int f = 5; f < kFieldCount; ++f) {
            double value = 0;
            if (fields[static_cast<std::size_t>(f)].empty())
                values[static_cast<std::size_t>(f)] = 0;
            else if (convert.Number(fields[static_cast<std::size_t>(f)], value))
                values[static_cast<std::size_t>(f)] = static_cast<float>(value);
            else
                FailField(fileLine, f, fields[static_cast<std::size_t>(f)], encoding,
                          QStringLiteral("Chybné číslo"));
        }

        const double height = values[5];
        // The percentile and Z-score from column `pc` on, or the note that the reference does not reach.
        const auto putScore = [&](int pc, const Score& score) {
            if (!score.Covered) {
                noteZ(pc + 1, kOutsideReference);
                return;
            }
            row.Integer(pc, lookup.PercentileOfZ(score.Z), 3, 2);
            row.Fixed(pc + 1, score.Z, 5, 2, 2);
            noteZ(pc + 1, score.Z);
        };
        for (const Evaluated& e : kEvaluationTable) {
            const double v = values[static_cast<std::size_t>(e.field)];
            if (!(v > 0)) continue;
            const int c = e.firstColumn;
            try {
                if (e.graph == BmiForAge) {
                    if (!(height > 0)) continue;
                    const double bmi = BodyMassIndex(height, v);
                    row.Fixed(c, bmi, 5, 1, 2);
                    putScore(c + 1, lookup.ScoreOf(sex, e.graph, bmi, age));
                } else if (e.graph == WeightForHeight) {
                    if (!(height > 0)) continue;
                    putScore(c, lookup.ScoreOf(sex, e.graph, v, height, age));
                } else {
                    row.Fixed(c, v, 5, 1, 2);
                    putScore(c + 1, lookup.ScoreOf(sex, e.graph, v, age));
                }
            } catch (const ArithmeticError& error) {
                throw ArithmeticError(QStringLiteral("Řádka %1, pole %2 (%3): %4")
                                          .arg(fileLine)
                                          .arg(e.field + 1)
                                          .arg(QString::fromUtf8(kFieldNames[e.field]), error.message()));
            }
        }
        for (int f = 0; f < flagged; ++f) {
            const double z = zOfRow[f];
            if (std::isnan(z)) continue;
            const int flag = std::isinf(z)                                ? kFlagOutsideReference
                             : IsImplausibleZScore(kZColumns[f].graph, z) ? 1
                                                                          : 0;
            row.Integer(columns + 1 + f, flag, 0, 0);
        }
        sink.WriteRow(row.Cells());
    }
    if (k != check.dataLines) throw changed();
    Report(progress, 2 * reader.Size(), 2 * reader.Size());
}

}  // namespace tavlin
