// Building the two export sheets. The row and column layout, captions and sub-captions are
// those the program has always produced, including the caption of "Hm/TV" that the next chosen
// quantity overwrites when it has no column of its own.
#include "exchange/DatabaseExport.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>
#include <unordered_map>

#include "base/TextConvert.h"
#include "exchange/RowBuilder.h"
#include "exchange/Table.h"
#include "norms/CorrectedAge.h"
#include "norms/DerivedMeasures.h"
#include "norms/NormLookup.h"
#include "records/ChildAge.h"
#include "records/FileOps.h"

namespace tavlin {

namespace {

struct Quantity {
    const char* caption;
    int graph;
    int width;  // of the value's pattern; 0: no value column
};
constexpr std::array<Quantity, 8> kQuantities = {{{"Tělesná výška", HeightForAge, 5},
                                                  {"Hmotnost", WeightForAge, 5},
                                                  {"BMI", BmiForAge, 4},
                                                  {"Hm/TV", WeightForHeight, 0},
                                                  {"Obvod hlavy", HeadForAge, 4},
                                                  {"Obvod paže", ArmForAge, 4},
                                                  {"Obvod břicha", AbdomenForAge, 5},
                                                  {"Obvod boků", HipForAge, 5}}};
constexpr int kWeightForHeight = 3;  // index in kQuantities

struct IdHash {
    std::size_t operator()(const PersonId& id) const
    {
        std::size_t h;
        std::memcpy(&h, id.data(), sizeof h);
        return h;
    }
};

int CountChecked(const bool* first, const bool* last)
{
    int n = 0;
    for (const bool* p = first; p != last; ++p) n += *p;
    return n;
}

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

// The measured value of an export quantity (index into kQuantities); 0 when not measured.
double QuantityValue(int quantity, const MeasurementRecord& m)
{
    switch (quantity) {
        case 0:
            return m.Value(MeasureHeight);
        case 1:
            return m.Value(MeasureWeight);
        case 2:
            return BodyMassIndex(m.Value(MeasureHeight), m.Value(MeasureWeight));
        case 4:
            return m.Value(MeasureHead);
        case 5:
            return m.Value(MeasureArm);
        case 6:
            return m.Value(MeasureAbdomen);
        case 7:
            return m.Value(MeasureHip);
        default:
            return 0;
    }
}

// Column widths fitted to the longest text of each column, in characters, so Calc cuts no name
// or caption; a very long text (an event's note) is capped and shows in the cell's tooltip.
class ColumnWidths {
public:
    explicit ColumnWidths(int columns) : chars_(static_cast<std::size_t>(columns), 0) {}

    void Chars(int column, std::size_t n)
    {
        double& c = chars_[static_cast<std::size_t>(column - 1)];
        c = std::max(c, static_cast<double>(n));
    }
    void Text(int column, std::string_view utf8) { Chars(column, CodePoints(utf8)); }
    // A data row: every text counts.
    void Row(std::span<const Cell> cells)
    {
        for (std::size_t i = 0; i < cells.size(); ++i) Text(static_cast<int>(i) + 1, cells[i].text);
    }
    // A caption row: a caption with an empty cell to its right runs on over it in the sheet, so
    // only the others need room of their own.
    void Captions(std::span<const Cell> cells)
    {
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (i + 1 == cells.size() || !cells[i + 1].text.empty())
                Text(static_cast<int>(i) + 1, cells[i].text);
    }
    std::vector<double> Widths() const
    {
        std::vector<double> widths;
        for (const double c : chars_) widths.push_back(std::clamp(c + 2, kDefaultWidth, kMostWidth));
        return widths;
    }

private:
    static constexpr double kDefaultWidth = 8.43;  // the spreadsheet's own default
    static constexpr double kMostWidth = 40;
    static std::size_t CodePoints(std::string_view utf8)
    {
        std::size_t n = 0;
        for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    }
    std::vector<double> chars_;
};

const char* const kKeyCaption = "Pozice dítěte";
const char* const kMeasurementDateCaption = "Datum měření";
const char* const kGestationCaption = "Gestační týden";

}  // namespace

bool ExportOptions::Exports(std::uint8_t sex) const
{
    if (sex == 0) return sexChoice == Boys || sexChoice == Both;
    if (sex == 1) return sexChoice == Girls || sexChoice == Both;
    return false;
}

DatabaseExport::DatabaseExport(const QString& folder, const std::vector<TPersIdent>& personList,
                               const ExportOptions& options)
    : options_(options)
{
    ChildDatabase database(folder);
    const QString personPath = database.PersonFilePath();
    std::vector<const TPersIdent*> chosen;
    for (const TPersIdent& ident : personList)
        if (options.Exports(ident.Sex)) chosen.push_back(&ident);

    // The chosen children's records, by position, in one reading of the person file.
    std::vector<int> slotOf(static_cast<std::size_t>(fileops::RecordCount(personPath, kPersonRecordSize)),
                            -1);
    persons_.resize(chosen.size());
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const int position = chosen[i]->Position;
        if (position >= static_cast<int>(slotOf.size())) fileops::FailMissingRecord(position, personPath);
        slotOf[static_cast<std::size_t>(position)] = static_cast<int>(i);
        persons_[i].name = chosen[i]->Name;
        persons_[i].position = position;
    }
    fileops::ScanRecords(personPath, kPersonRecordSize, [&](const char* bytes, qint64 position) {
        if (position < static_cast<qint64>(slotOf.size()) && slotOf[static_cast<std::size_t>(position)] >= 0)
            persons_[static_cast<std::size_t>(slotOf[static_cast<std::size_t>(position)])].record =
                DecodePersonRecord(bytes);
        return true;
    });

    // Their measurements in one reading of the measurement file, each child's sorted by date as
    // the measurement lists are.
    const int growthColumnsChosen = CountChecked(options.quantities.data(), options.quantities.data() + 8);
    const int kinds = int(options.value) + int(options.percentile) + int(options.zScore);
    std::unordered_map<PersonId, std::vector<MeasurementEntry>, IdHash> byId;
    for (const Person& p : persons_) byId.emplace(p.record.Id, std::vector<MeasurementEntry>{});
    fileops::ScanRecords(
        database.MeasurementFilePath(), kMeasurementRecordSize, [&](const char* bytes, qint64 position) {
            PersonId id;
            std::memcpy(id.data(), bytes, id.size());
            const auto it = byId.find(id);
            if (it != byId.end())
                it->second.push_back({static_cast<std::int32_t>(position), DecodeMeasurementRecord(bytes)});
            return true;
        });
    qint64 measurementRows = 0;
    for (Person& p : persons_) {
        p.measurements = byId[p.record.Id];
        SortMeasurements(p.measurements);
        p.record.MeasurementCount =
            static_cast<std::uint16_t>(std::min<std::size_t>(p.measurements.size(), 65535));
        measurementRows += static_cast<qint64>(p.measurements.size());
    }

    const bool* personal = options.personal.data();
    const int parents = CountChecked(personal + 4, personal + 7);
    for (const Person& p : persons_) {
        gestation_ = gestation_ || IsKnownGestation(p.record.GestationWeeks);
        preterm_ = preterm_ || CorrectionYears(p.record.GestationWeeks) > 0;
    }
    // The columns of the classic layout decide whether a sheet is due; the program's own columns
    // (gestational week, measurement date, the child's position) follow them.
    partPersonalColumns_ = 1 + CountChecked(personal, personal + 4) + 2 * parents + 10 * int(personal[7]);
    personalColumns_ = partPersonalColumns_ + int(gestation_) + 1;
    personalRows_ = 2 + static_cast<int>(persons_.size());
    partGrowthColumns_ = 2 + kinds * growthColumnsChosen;
    growthColumns_ = partGrowthColumns_ + 2;
    growthRows_ = static_cast<int>(std::min<qint64>(2 + measurementRows, std::numeric_limits<int>::max()));
}

void DatabaseExport::Write(TableSink& sink, const NormTables& norms) const
{
    if (PersonalDue()) WritePersonal(sink);
    if (GrowthDue()) WriteGrowth(sink, norms);
}

void DatabaseExport::WritePersonal(TableSink& sink) const
{
    const auto& chosen = options_.personal;
    const int parentsChecked = CountChecked(chosen.data() + 4, chosen.data() + 7);
    RowBuilder row(personalColumns_, Utf8(QString(DecimalSeparator())));
    sink.BeginSheet(QString::fromUtf8(kPersonalSheetName), personalColumns_);

    // Row 1: captions; row 2: the sub-captions of the parents' and the events' columns.
    RowBuilder first(personalColumns_, {});
    RowBuilder second(personalColumns_, {});
    first.Clear();
    second.Clear();
    first.Text(1, "Příjmení a jméno");
    int c = 2;
    const char* const personalCaptions[4] = {"Pohlaví", "Datum narození", "Porodní délka",
                                             "Porodní hmotnost"};
    for (int i = 0; i < 4; ++i)
        if (chosen[static_cast<std::size_t>(i)]) first.Text(c++, personalCaptions[i]);
    const int b = c;
    if (parentsChecked > 0) {
        int d = b;
        for (int j = 0; j < 2; ++j) {
            first.Text(b + j * parentsChecked, std::string("Údaje rodičů - ") + ParentLabels[j]);
            const char* const parentCaptions[3] = {"Rok narození", "Výška", "Hmotnost"};
            for (int i = 0; i < 3; ++i)
                if (chosen[static_cast<std::size_t>(4 + i)]) second.Text(d++, parentCaptions[i]);
        }
    }
    c = b + 2 * parentsChecked;
    if (chosen[7]) {
        int d = c;
        first.Text(c, "Životní události");
        for (int e = 0; e < kLifeEventCount; ++e) {
            second.Text(d++, "Datum");
            second.Text(d++, "Událost");
        }
    }
    c = partPersonalColumns_ + 1;
    if (gestation_) {
        // Whether the growth sheet's ages of a preterm child are corrected.
        if (preterm_) second.Text(c, options_.correctAge ? "věk korigován" : "věk nekorigován");
        first.Text(c++, kGestationCaption);
    }
    first.Text(c, kKeyCaption);

    const auto fill = [&](const Person& p) {
        const PersonRecord& r = p.record;
        row.Clear();
        row.Text(1, Utf8(p.name));
        c = 2;
        if (chosen[0]) row.NumberText(c++, r.SexIndex() == 0 ? "1" : "2", 0);
        if (chosen[1]) row.Date(c++, Utf8(DateToText(r.BirthDate)), r.BirthDate);
        if (chosen[2]) {
            if (r.BirthLength != 0) row.Fixed(c, r.BirthLength / 10.0, 5, 1, 1);
            ++c;
        }
        if (chosen[3]) {
            if (r.BirthWeight > 0) row.Fixed(c, r.BirthWeight, 6, 3, 3);
            ++c;
        }
        if (parentsChecked > 0) {
            for (const ParentData& parent : r.Parents) {
                if (chosen[4]) {
                    if (parent.BirthYear != 0) row.Integer(c, parent.BirthYear, 0, 0);
                    ++c;
                }
                if (chosen[5]) {
                    if (parent.Height != 0) row.Integer(c, parent.Height, 0, 0);
                    ++c;
                }
                if (chosen[6]) {
                    if (parent.Weight > 0) row.Integer(c, RoundHalfEven(parent.Weight), 0, 0);
                    ++c;
                }
            }
        }
        if (chosen[7]) {
            for (const LifeEvent& event : r.LifeEvents) {
                if (event.Date > 0) {
                    row.Date(c++, Utf8(DateToText(event.Date)), event.Date);
                    row.Text(c++, Utf8(event.Text));
                } else {
                    c += 2;
                }
            }
        }
        c = partPersonalColumns_ + 1;
        if (gestation_) {
            if (IsKnownGestation(r.GestationWeeks)) row.Integer(c, r.GestationWeeks, 0, 0);
            ++c;
        }
        row.Integer(c, p.position, 0, 0);
    };

    // The widths from every text first (a person is a short row), then the rows themselves.
    ColumnWidths widths(personalColumns_);
    widths.Captions(first.Cells());
    widths.Row(second.Cells());
    for (const Person& p : persons_) {
        fill(p);
        widths.Row(row.Cells());
    }
    sink.SetColumnWidths(widths.Widths());
    sink.WriteRow(first.Cells());
    sink.WriteRow(second.Cells());
    for (const Person& p : persons_) {
        fill(p);
        sink.WriteRow(row.Cells());
    }
}

void DatabaseExport::WriteGrowth(TableSink& sink, const NormTables& norms) const
{
    const NormLookup lookup(norms);
    RowBuilder row(growthColumns_, Utf8(QString(DecimalSeparator())));
    sink.BeginSheet(QString::fromUtf8(kGrowthSheetName), growthColumns_);

    RowBuilder second(growthColumns_, {});
    row.Clear();
    second.Clear();
    row.Text(1, "Příjmení a jméno");
    row.Text(2, "Věk");
    int c = 3;
    for (int q = 0; q < 8; ++q) {
        if (!options_.quantities[static_cast<std::size_t>(q)]) continue;
        row.Text(c, kQuantities[static_cast<std::size_t>(q)].caption);
        if (options_.value && q != kWeightForHeight) second.Text(c++, "Hodnota");
        if (options_.percentile) second.Text(c++, "Percentil");
        if (options_.zScore) second.Text(c++, "Z skóre");
    }
    const int dateColumn = partGrowthColumns_ + 1;
    row.Text(dateColumn, kMeasurementDateCaption);
    row.Text(dateColumn + 1, kKeyCaption);

    // The widths from the captions, the names and the widest number of each column: the rows
    // themselves are only computed once, as they are written.
    ColumnWidths widths(growthColumns_);
    widths.Captions(row.Cells());
    widths.Row(second.Cells());
    for (const Person& p : persons_)
        if (!p.measurements.empty()) widths.Text(1, Utf8(p.name));
    widths.Chars(2, 6);
    c = 3;
    for (int q = 0; q < 8; ++q) {
        if (!options_.quantities[static_cast<std::size_t>(q)]) continue;
        if (options_.value && q != kWeightForHeight)
            widths.Chars(c++, static_cast<std::size_t>(kQuantities[static_cast<std::size_t>(q)].width));
        if (options_.percentile) widths.Chars(c++, 3);
        if (options_.zScore) widths.Chars(c++, 5);
    }
    widths.Chars(dateColumn, 10);
    widths.Chars(dateColumn + 1, 5);
    sink.SetColumnWidths(widths.Widths());
    sink.WriteRow(row.Cells());
    sink.WriteRow(second.Cells());

    for (const Person& p : persons_) {
        const std::string name = Utf8(p.name);
        const int sex = p.record.SexIndex();
        for (const MeasurementEntry& entry : p.measurements) {
            const MeasurementRecord& m = entry.Record;
            const double age = AssessmentAgeOf(p.record, m.Date, options_.correctAge);
            row.Clear();
            row.Text(1, name);
            row.Fixed(2, age, 6, 3, 3);
            c = 3;
            for (int q = 0; q < 8; ++q) {
                if (!options_.quantities[static_cast<std::size_t>(q)]) continue;
                const Quantity& quantity = kQuantities[static_cast<std::size_t>(q)];
                const bool hasValue = q == kWeightForHeight
                                          ? (m.Value(MeasureHeight) > 0 && m.Value(MeasureWeight) > 0)
                                          : QuantityValue(q, m) > 0;
                const int valueColumn = (options_.value && q != kWeightForHeight) ? c++ : 0;
                const int percentileColumn = options_.percentile ? c++ : 0;
                const int zColumn = options_.zScore ? c++ : 0;
                if (!hasValue) continue;  // the cells stay empty
                const double value = q == kWeightForHeight ? m.Value(MeasureWeight) : QuantityValue(q, m);
                const double x = q == kWeightForHeight ? m.Value(MeasureHeight) : age;
                if (valueColumn) row.Fixed(valueColumn, value, quantity.width, 1, 1);
                const Score score = lookup.ScoreOf(sex, quantity.graph, value, x, age);
                if (!score.Covered) continue;  // outside the reference: the cells stay empty
                if (percentileColumn) row.Integer(percentileColumn, lookup.PercentileOfZ(score.Z), 3, 0);
                if (zColumn) row.Fixed(zColumn, score.Z, 5, 2, 2);
            }
            row.Date(dateColumn, Utf8(DateToText(m.Date)), m.Date);
            row.Integer(dateColumn + 1, p.position, 0, 0);
            sink.WriteRow(row.Cells());
        }
    }
}

}  // namespace tavlin
