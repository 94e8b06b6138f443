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
#include <condition_variable>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "base/TextConvert.h"
#include "exchange/PipelinedSink.h"
#include "exchange/RowBuilder.h"
#include "exchange/Table.h"
#include "exchange/VelocityColumns.h"
#include "norms/DerivedMeasures.h"
#include "norms/ImplausibleValues.h"
#include "norms/NormLookup.h"
#include "norms/Scoring.h"
#include "norms/WhoDaily.h"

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

// The survey design's values of a line. A named column without a value, or a weight that is
// not a positive number, stops the run with the line's number, as a bad date does.
struct DesignValues {
    double weight = 1;
    std::string_view cluster;
    std::string_view stratum;
};

// The design's columns come after the eleventh field: where CutFields has cut that one, the
// reading starts behind it.
DesignValues ReadDesign(std::string_view line, const std::array<std::string_view, kFieldCount>& fields,
                        const SurveyColumns& design, FieldReader& convert, qint64 fileLine)
{
    DesignValues values;
    if (!design.Any()) return values;
    const auto fail = [fileLine](const char* what) {
        return ExternalCheckError(QStringLiteral("Chyba návrhu výběru"),
                                  QStringLiteral("%1 na řádce %2").arg(QString::fromUtf8(what)).arg(fileLine),
                                  false, fileLine);
    };
    int field = 0;
    std::size_t start = 0;
    if (const std::string_view last = fields[kFieldCount - 1]; last.data() != nullptr) {
        field = kFieldCount;
        start = static_cast<std::size_t>(last.data() + last.size() - line.data()) + 1;
    }
    while (field <= design.Last() && start <= line.size()) {
        const std::size_t end = std::min(line.find(';', start), line.size());
        const std::string_view text = TrimAscii(line.substr(start, end - start));
        if (field == design.weight) {
            if (!convert.Number(text, values.weight) || !(values.weight > 0) || !std::isfinite(values.weight))
                throw fail("Chybná váha (sloupec „vaha“)");
        } else if (field == design.cluster) {
            values.cluster = text;
        } else if (field == design.stratum) {
            values.stratum = text;
        }
        ++field;
        start = end + 1;
    }
    if (field <= design.weight) throw fail("Chybí váha (sloupec „vaha“)");
    if (design.cluster >= 0 && values.cluster.empty()) throw fail("Chybí klastr (sloupec „klastr“)");
    if (design.stratum >= 0 && values.stratum.empty()) throw fail("Chybí vrstva (sloupec „vrstva“)");
    return values;
}

// WHO's weight-for-age to the summary's last day (the table's column turns to UK90 at 4 years).
double WhoWeightForAgeZ(const NormTables& norms, int sex, double weight, int ageDays)
{
    WhoRow row;
    if (!norms.who.Loaded || !WhoRowAt(norms.who.Table(sex, WhoWeightForAge), ageDays, row))
        return std::numeric_limits<double>::quiet_NaN();
    const double z = LmsZ(row.L, row.M, row.S, weight);
    return RestrictedZ(row.L, row.M, row.S, weight, z);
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

// The graph of each SurveyIndex.
constexpr std::array<int, kSurveyIndexCount> kSurveyGraphs = {HeightForAge, WeightForAge, WeightForHeight,
                                                              BmiForAge};
// WHO's weight-for-age is the program's reference to this day.
constexpr int kWhoWeightLastDay = 1461;

// Noted instead of a Z-score where the reference does not reach; flagged as such.
constexpr double kOutsideReference = std::numeric_limits<double>::infinity();

// The weight, length and head of a line as the evaluation reads them into `values` (single
// precision; a field that does not convert counts as not measured here, the evaluation refuses it).
DatedMeasurement Measured(FieldReader& convert, const std::array<std::string_view, kFieldCount>& fields,
                          double measuredDay)
{
    const auto value = [&](int f) {
        double v = 0;
        const std::string_view field = fields[static_cast<std::size_t>(f)];
        return !field.empty() && convert.Number(field, v) ? static_cast<double>(static_cast<float>(v)) : 0.0;
    };
    return {measuredDay, value(6), value(5), value(7)};
}

// Calls `use(fields, birth, measured)` for every data line whose two dates convert.
template <typename Use>
void ForEachDatedLine(const QString& path, FieldReader& convert, Use use)
{
    std::string_view line;
    std::array<std::string_view, kFieldCount> fields;
    LineReader reader(path);
    reader.Next(line);  // the header
    while (reader.Next(line)) {
        fields.fill({});
        CutFields(line, fields);
        double birth = 0;
        double measured = 0;
        if (convert.Date(fields[3], birth) && convert.Date(fields[4], measured)) use(fields, birth, measured);
    }
}

// Ends the survey, and reads ahead the lines of the children out of date order when it found any.
void CompleteSurvey(const QString& path, FieldReader& convert, ChildSurvey& survey, VelocityColumns& children)
{
    survey.Finish();
    if (!children.NeedsLinesAhead()) return;
    ForEachDatedLine(path, convert, [&](const auto& fields, double birth, double measured) {
        int sex = 0;
        if (convert.Integer(fields[2], sex))
            children.ReadAhead(fields[0], sex, birth, Measured(convert, fields, measured));
    });
    children.EndReadingAhead();
}

// The survey of one checked line.
void SurveyLine(FieldReader& convert, const std::array<std::string_view, kFieldCount>& fields, double birth,
                double measured, ChildSurvey& survey)
{
    int sex = 0;
    if (convert.Integer(fields[2], sex)) survey.Add(fields[0], sex, birth, measured);
}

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

ExternalFileCheck CheckExternalFile(const QString& path, const ExternalProgress& progress, bool velocity,
                                    int threads)
{
    LineReader reader(path);
    ExternalFileCheck check;
    std::optional<ChildSurvey> survey;
    if (velocity) {
        check.children = std::make_shared<VelocityColumns>();
        survey.emplace(*check.children, threads > 1);
    }
    FieldReader convert(path, std::nullopt);
    bool valid = true;
    bool nonAscii = false;
    std::string_view line;
    std::array<std::string_view, kFieldCount> fields;
    if (reader.Next(line)) {  // the header: only the names of the design's columns count
        if (HasNonAscii(line)) {
            nonAscii = true;
            valid = IsValidUtf8(line);
        }
        check.design = FindSurveyColumns(line, kFieldCount);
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
        ReadDesign(line, fields, check.design, convert, k + 1);
        if (survey) SurveyLine(convert, fields, birth, measured, *survey);
    }
    if (survey) CompleteSurvey(path, convert, *survey, *check.children);
    check.columns = ExternalColumnCount(check.maxFields);
    check.encoding =
        (valid && (nonAscii || reader.HasByteOrderMark())) ? TextEncoding::Utf8 : TextEncoding::Windows1250;
    Report(progress, reader.Size(), 2 * reader.Size());
    return check;
}

namespace {

// A line's child and measurements, for its increments.
struct PendingIncrement {
    VelocityColumns::Key key;  // a = 0: none
    int sexCode = 0;
    double birthDay = 0;
    DatedMeasurement m;
};

bool HasAny(const MeasurementIncrements& increments)
{
    return std::any_of(increments.begin(), increments.end(), [](const Increment& i) { return i.present; });
}

// The evaluation of single lines into rows; one per thread.
class LineEvaluator {
public:
    // With `increments`, the fifteen increment columns come last: Row leaves them out, as they
    // follow the lines in file order, and IncrementCells gives them.
    LineEvaluator(const QString& path, const ExternalFileCheck& check, const NormTables& norms, bool flags,
                  VelocityColumns* increments = nullptr)
        : path_(path),
          check_(check),
          norms_(norms),
          lookup_(norms),
          convert_(path, check.encoding),
          flagged_(flags ? FlaggedColumnCount(check.columns) : 0),
          increments_(increments),
          row_(check.columns + flagged_, QString(DecimalSeparator()).toStdString()),
          incrementRow_(increments ? kVelocityColumnCount : 0, QString(DecimalSeparator()).toStdString())
    {
    }

    int Columns() const { return check_.columns + flagged_ + (increments_ ? kVelocityColumnCount : 0); }

    // The row of column names.
    std::span<const Cell> Header()
    {
        row_.Clear();
        for (int c = 0; c < check_.columns; ++c)
            row_.Text(c + 1, kExternalColumnNames[static_cast<std::size_t>(c)]);
        for (int f = 0; f < flagged_; ++f) {
            // "VyskaZ" -> "VyskaF"
            std::string name = kExternalColumnNames[static_cast<std::size_t>(kZColumns[f].column - 1)];
            name.back() = 'F';
            row_.Text(check_.columns + 1 + f, name);
        }
        header_.assign(row_.Cells().begin(), row_.Cells().end());
        if (increments_) {
            incrementRow_.Clear();
            for (int i = 0; i < kVelocityColumnCount; ++i)
                incrementRow_.Text(i + 1, kVelocityColumnNames[static_cast<std::size_t>(i)]);
            std::ranges::copy(incrementRow_.Cells(), std::back_inserter(header_));
        }
        return header_;
    }

    // The row of a data line, without the increment columns; with `child`, also the line's child
    // for the summary; with `pending`, what VelocityColumns::Next needs of the line (its child to
    // be found by VelocityColumns::Locate). Throws as EvaluateExternalFile does.
    std::span<const Cell> Row(std::string_view line, qint64 fileLine, SurveyChild* child,
                              PendingIncrement* pending = nullptr);

    // The fifteen increment columns alone, valid until the next call; those of a line without
    // increments, constant, until the evaluator goes.
    std::span<const Cell> IncrementCells(const MeasurementIncrements& increments)
    {
        if (!HasAny(increments)) return NoIncrementCells();
        incrementRow_.Clear();
        VelocityColumns::PutIncrements(incrementRow_, 1, increments, lookup_);
        return incrementRow_.Cells();
    }
    std::span<const Cell> NoIncrementCells()
    {
        if (none_.empty()) {
            incrementRow_.Clear();
            VelocityColumns::PutIncrements(incrementRow_, 1, {}, lookup_);
            std::ranges::copy(incrementRow_.Cells(), std::back_inserter(none_));
            for (Cell& c : none_)
                if (c.text.empty()) c.text = std::string_view("", 0);  // not into the reused row
        }
        return none_;
    }

    FileError Changed() const
    {
        return FileError(
            QStringLiteral("Soubor „%1“ se během zpracování změnil; zpracujte jej znovu.").arg(Shown(path_)));
    }

private:
    const QString& path_;
    const ExternalFileCheck& check_;
    const NormTables& norms_;
    const NormLookup lookup_;
    FieldReader convert_;
    int flagged_;
    VelocityColumns* increments_;
    RowBuilder row_;
    RowBuilder incrementRow_;
    std::vector<Cell> none_;
    std::vector<Cell> header_;
    // The Z-score of each flagged column in the current row; NaN where none was computed.
    std::array<double, kZColumns.size()> zOfRow_{};
    // The Z-scores the summary counts, by SurveyIndex.
    std::array<double, kSurveyIndexCount> childZ_{};
    std::array<std::string_view, kFieldCount> fields_;
    std::array<float, kFieldCount> values_{};
};

std::span<const Cell> LineEvaluator::Row(std::string_view line, qint64 fileLine, SurveyChild* child,
                                         PendingIncrement* pending)
{
    const TextEncoding encoding = check_.encoding;
    const int columns = check_.columns;
    const int flagged = flagged_;
    FieldReader& convert = convert_;
    RowBuilder& row = row_;
    auto& fields = fields_;
    auto& values = values_;
    auto& zOfRow = zOfRow_;
    auto& childZ = childZ_;
    const NormLookup& lookup = lookup_;
    const auto noteZ = [&](int column, double z) {
        for (int f = 0; f < flagged; ++f)
            if (kZColumns[f].column == column) zOfRow[f] = z;
    };
    fields.fill({});
    if (CutFields(line, fields) > check_.maxFields) throw Changed();
    double birth = 0;
    double measured = 0;
    if (!convert.Date(fields[3], birth))
        FailField(fileLine, 3, fields[3], encoding, QStringLiteral("Chybné datum"));
    if (!convert.Date(fields[4], measured))
        FailField(fileLine, 4, fields[4], encoding, QStringLiteral("Chybné datum"));
    const double age = AgeInYears(birth, measured);
    int sexCode = 0;
    if (!convert.Integer(fields[2], sexCode) || (sexCode != 1 && sexCode != 2))
        FailField(fileLine, 2, fields[2], encoding, QStringLiteral("Chybné pohlaví (1 chlapec, 2 dívka)"));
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
    childZ.fill(std::numeric_limits<double>::quiet_NaN());
    // The percentile and Z-score from column `pc` on, or the note that the reference does not reach.
    const auto putScore = [&](int pc, const Score& score, int graph) {
        if (!score.Covered) {
            noteZ(pc + 1, kOutsideReference);
            return;
        }
        row.Integer(pc, lookup.PercentileOfZ(score.Z), 3, 2);
        row.Fixed(pc + 1, score.Z, 5, 2, 2);
        noteZ(pc + 1, score.Z);
        for (int i = 0; i < kSurveyIndexCount; ++i)
            if (kSurveyGraphs[i] == graph && !IsImplausibleZScore(graph, std::round(score.Z * 100) / 100))
                childZ[i] = score.Z;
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
                putScore(c + 1, lookup.ScoreOf(sex, e.graph, bmi, age), e.graph);
            } else if (e.graph == WeightForHeight) {
                if (!(height > 0)) continue;
                putScore(c, lookup.ScoreOf(sex, e.graph, v, height, age), e.graph);
            } else {
                row.Fixed(c, v, 5, 1, 2);
                putScore(c + 1, lookup.ScoreOf(sex, e.graph, v, age), e.graph);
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
    if (child) {
        const DesignValues design = ReadDesign(line, fields, check_.design, convert, fileLine);
        child->ageDays = AgeInDays(age);
        child->sex = sex;
        child->weight = design.weight;
        child->cluster = design.cluster;
        child->stratum = design.stratum;
        // Counted as the table shows them, to two decimals: -2.004 is not below -2.
        for (int i = 0; i < kSurveyIndexCount; ++i) child->z[i] = std::round(childZ[i] * 100) / 100;
        const double weight = values[6];
        if (weight > 0 && child->ageDays > kWhoWeightLastDay && child->ageDays <= kSurveyLastDay) {
            const double z = WhoWeightForAgeZ(norms_, sex, weight, child->ageDays);
            child->z[SurveyWeightForAge] =
                std::isnan(z) || IsImplausibleZScore(WeightForAge, std::round(z * 100) / 100)
                    ? std::numeric_limits<double>::quiet_NaN()
                    : std::round(z * 100) / 100;
        }
    }
    const DatedMeasurement dated = {measured, values[6], values[5], values[7]};
    if (pending) *pending = {VelocityColumns::KeyOf(fields[0], sexCode, birth), sexCode, birth, dated};
    return row.Cells();
}

// Lines handed from the reader to an evaluating thread, and their rows back.
struct Chunk {
    static constexpr std::size_t kLines = 2048;
    qint64 sequence = 0;
    qint64 firstLine = 0;  // file line of the first, the header being line 1
    qint64 position = 0;   // bytes of the file read after it
    std::string bytes;
    std::vector<std::size_t> lineEnds;
    std::vector<PendingIncrement> pending;          // with increments, per line
    std::vector<VelocityColumns::Key> keys;         // with increments: each line's child
    std::vector<std::int32_t> children;             // and where it is
    std::vector<std::int32_t> incrementsOf;         // each line's place in `increments`; -1: none
    std::vector<MeasurementIncrements> increments;  // of the lines that have any
    RowBatch rows;
    std::exception_ptr error;
};

// Two threads take chunks of lines in turn, evaluate them, and write their rows in the file's
// order, each while the other evaluates. Each thread gathers its chunk's children into a summary
// of its own, merged into the whole in the file's order (a merge costs what the chunk's clusters
// do, not its lines). Progress is reported, and the cancellation asked, on the calling thread
// only. With increments, a thread evaluates its chunk's rows without them, then finds the lines'
// children and takes a turn in the file's order for their increments (the only step that follows
// the lines from chunk to chunk; it costs no lookup and no formatting), and formats them as it
// writes the rows.
class ParallelEvaluation {
public:
    ParallelEvaluation(const QString& path, const ExternalFileCheck& check, const NormTables& norms,
                       bool flags, LineReader& reader, TableSink& sink, const ExternalProgress& progress,
                       SurveySummary* summary, VelocityColumns* children)
        : path_(path),
          check_(check),
          norms_(norms),
          flags_(flags),
          reader_(reader),
          sink_(sink),
          progress_(progress),
          summary_(summary),
          children_(children)
    {
    }

    void Run()
    {
        std::exception_ptr helperError;
        std::thread helper([&] {
            try {
                Work(false);
            } catch (...) {
                helperError = std::current_exception();
                Stop();
            }
        });
        try {
            Work(true);
        } catch (...) {
            Stop();
            helper.join();
            throw;
        }
        helper.join();
        if (helperError) std::rethrow_exception(helperError);
        if (lines_ != check_.dataLines) throw LineEvaluator(path_, check_, norms_, flags_).Changed();
    }

private:
    void Stop()
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        turn_.notify_all();
    }

    // Fills `chunk` with the next lines; false at the end (or when stopped).
    bool Fill(Chunk& chunk, LineEvaluator& evaluator)
    {
        const std::lock_guard lock(readMutex_);
        if (ended_ || stopped()) return false;
        chunk.bytes.clear();
        chunk.lineEnds.clear();
        chunk.error = nullptr;
        chunk.sequence = sequence_++;
        chunk.firstLine = lines_ + 2;
        try {
            std::string_view line;
            while (chunk.lineEnds.size() < Chunk::kLines) {
                if (!reader_.Next(line)) {
                    ended_ = true;
                    break;
                }
                if (++lines_ > check_.dataLines) throw evaluator.Changed();
                chunk.bytes.append(line);
                chunk.lineEnds.push_back(chunk.bytes.size());
            }
        } catch (...) {
            chunk.error = std::current_exception();
            ended_ = true;
        }
        chunk.position = reader_.Position();
        return true;
    }

    bool stopped()
    {
        const std::lock_guard lock(mutex_);
        return stop_;
    }

    static std::string_view LineOf(const Chunk& chunk, std::size_t i)
    {
        const std::size_t begin = i == 0 ? 0 : chunk.lineEnds[i - 1];
        return {chunk.bytes.data() + begin, chunk.lineEnds[i] - begin};
    }

    void Evaluate(Chunk& chunk, LineEvaluator& evaluator, SurveySummary* part)
    {
        chunk.rows.Clear();
        if (children_) chunk.pending.resize(chunk.lineEnds.size());
        try {
            SurveyChild child;
            for (std::size_t i = 0; i < chunk.lineEnds.size(); ++i) {
                chunk.rows.Add(evaluator.Row(LineOf(chunk, i), chunk.firstLine + static_cast<qint64>(i),
                                             part ? &child : nullptr,
                                             children_ ? &chunk.pending[i] : nullptr));
                if (part) part->Add(child);
            }
        } catch (...) {
            if (!chunk.error) chunk.error = std::current_exception();
        }
    }

    // The increments of the chunk's evaluated rows: their children found, all at once, then the
    // increments counted in the turn of the file's order. False when stopped.
    bool Increments(Chunk& chunk)
    {
        const std::size_t n = chunk.rows.Rows();  // fewer than the lines after an error
        chunk.keys.resize(n);
        for (std::size_t i = 0; i < n; ++i) chunk.keys[i] = chunk.pending[i].key;
        chunk.children.resize(n);
        children_->Locate(chunk.keys, chunk.children);
        {
            std::unique_lock lock(mutex_);
            turn_.wait(lock, [&] { return stop_ || counted_ == chunk.sequence; });
            if (stop_) return false;
        }
        chunk.increments.clear();
        chunk.incrementsOf.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            // What the next lines need, in runs small enough to stay in the cache until used.
            if (i % kGathered == 0)
                children_->Gather(std::span(chunk.children).subspan(i, std::min(kGathered, n - i)));
            const PendingIncrement& p = chunk.pending[i];
            std::int32_t& at = chunk.incrementsOf[i];
            at = -1;
            if (chunk.children[i] < 0) continue;  // a child of one line or none: nothing to count
            const MeasurementIncrements increments =
                children_->Next(chunk.children[i], p.sexCode, p.birthDay, p.m, norms_);
            if (!HasAny(increments)) continue;
            at = static_cast<std::int32_t>(chunk.increments.size());
            chunk.increments.push_back(increments);
        }
        {
            const std::lock_guard lock(mutex_);
            ++counted_;
        }
        turn_.notify_all();
        return true;
    }

    static constexpr std::size_t kGathered = 256;

    // The chunk's rows with their increment columns, formatted here rather than copied twice.
    void WriteWithIncrements(const Chunk& chunk, LineEvaluator& evaluator, std::vector<Cell>& cells)
    {
        for (std::size_t row = 0; row < chunk.rows.Rows(); ++row) {
            cells.clear();
            chunk.rows.Append(row, cells);
            const std::int32_t at = chunk.incrementsOf[row];
            std::ranges::copy(at >= 0
                                  ? evaluator.IncrementCells(chunk.increments[static_cast<std::size_t>(at)])
                                  : evaluator.NoIncrementCells(),
                              std::back_inserter(cells));
            sink_.WriteRow(cells);
        }
    }

    void Work(bool caller)
    {
        LineEvaluator evaluator(path_, check_, norms_, flags_, children_);
        Chunk chunk;
        std::vector<Cell> cells;
        std::optional<SurveySummary> part;
        if (summary_) part.emplace(summary_->Design());
        while (Fill(chunk, evaluator)) {
            Evaluate(chunk, evaluator, part ? &*part : nullptr);
            if (children_ && !Increments(chunk)) return;
            {
                std::unique_lock lock(mutex_);
                turn_.wait(lock, [&] { return stop_ || committed_ == chunk.sequence; });
                if (stop_) return;
            }
            // This thread's turn: the earlier chunks are written, so an error here is the first.
            if (chunk.error) std::rethrow_exception(chunk.error);
            if (children_)
                WriteWithIncrements(chunk, evaluator, cells);
            else
                chunk.rows.WriteTo(sink_, cells);
            if (part) summary_->Merge(*part);
            {
                const std::lock_guard lock(mutex_);
                ++committed_;
            }
            turn_.notify_all();
            if (caller && !Report(progress_, reader_.Size() + chunk.position, 2 * reader_.Size()))
                throw EvaluationCancelled();
        }
    }

    const QString& path_;
    const ExternalFileCheck& check_;
    const NormTables& norms_;
    bool flags_;
    LineReader& reader_;
    TableSink& sink_;
    const ExternalProgress& progress_;
    SurveySummary* summary_;
    VelocityColumns* children_;

    std::mutex readMutex_;  // the reader and the counts below
    qint64 sequence_ = 0;
    qint64 lines_ = 0;
    bool ended_ = false;

    std::mutex mutex_;
    std::condition_variable turn_;
    qint64 committed_ = 0;
    qint64 counted_ = 0;  // chunks whose increments are counted
    bool stop_ = false;
};

}  // namespace

void EvaluateExternalFile(const QString& path, const ExternalFileCheck& check, const NormTables& norms,
                          TableSink& sink, const ExternalProgress& progress, bool flags,
                          SurveySummary* summary, int threads, bool velocity)
{
    // Surveyed with the check, or here when the check was made without.
    std::shared_ptr<VelocityColumns> increments = velocity ? check.children : nullptr;
    if (velocity && !increments) {
        increments = std::make_shared<VelocityColumns>();
        FieldReader convert(path, check.encoding);
        ChildSurvey survey(*increments, threads > 1);
        ForEachDatedLine(path, convert, [&](const auto& fields, double birth, double measured) {
            SurveyLine(convert, fields, birth, measured, survey);
        });
        CompleteSurvey(path, convert, survey, *increments);
    }
    if (increments) increments->BeginEvaluation();
    LineReader reader(path);
    LineEvaluator evaluator(path, check, norms, flags, increments.get());
    sink.BeginSheet(QString::fromUtf8(kExternalSheetName), evaluator.Columns());
    sink.WriteRow(evaluator.Header());
    std::string_view line;
    reader.Next(line);  // the header
    if (threads > 1) {
        ParallelEvaluation(path, check, norms, flags, reader, sink, progress, summary, increments.get())
            .Run();
    } else {
        qint64 k = 0;
        SurveyChild child;
        // Gathered a chunk's lines at a time as on two threads, so that both give the same sums
        // to the last bit.
        std::optional<SurveySummary> part;
        if (summary) part.emplace(summary->Design());
        PendingIncrement pending;
        std::vector<Cell> cells;
        while (reader.Next(line)) {
            ++k;
            if (k % kProgressEvery == 0 &&
                !Report(progress, reader.Size() + reader.Position(), 2 * reader.Size()))
                throw EvaluationCancelled();
            if (k > check.dataLines) throw evaluator.Changed();
            const std::span<const Cell> row =
                evaluator.Row(line, k + 1, part ? &child : nullptr, increments ? &pending : nullptr);
            if (increments) {
                // One thread follows the lines in file order by itself.
                cells.assign(row.begin(), row.end());
                const std::int32_t at = increments->Locate(pending.key);
                std::ranges::copy(at >= 0 ? evaluator.IncrementCells(increments->Next(
                                                at, pending.sexCode, pending.birthDay, pending.m, norms))
                                          : evaluator.NoIncrementCells(),
                                  std::back_inserter(cells));
                sink.WriteRow(cells);
            } else {
                sink.WriteRow(row);
            }
            if (part) {
                part->Add(child);
                if (k % static_cast<qint64>(Chunk::kLines) == 0) summary->Merge(*part);
            }
        }
        if (k != check.dataLines) throw evaluator.Changed();
        if (part) summary->Merge(*part);
    }
    Report(progress, 2 * reader.Size(), 2 * reader.Size());
}

}  // namespace tavlin
