// Chart tables and the command state derived from the selected child's measurements.
#include "charts/ChartCatalogue.h"

#include <algorithm>
#include <cmath>

#include "norms/DerivedMeasures.h"

namespace tavlin {

const std::array<TGraphBase, kChartKindCount> GraphBase{{
    {HeightForAge, "Tělesná výška", 1, 3, {"Věk [roky]", "Výška [cm]"}},
    {HeightForAge, "Tělesná délka", 12, 1, {"Věk [měsíce]", "Délka [cm]"}},
    {WeightForAge, "Hmotnost", 1, 3, {"Věk [roky]", "Hmotnost [kg]"}},
    {WeightForAge, "Hmotnost", 12, 1, {"Věk [měsíce]", "Hmotnost [kg]"}},
    {BmiForAge, "BMI", 1, 2, {"Věk [roky]", "BMI [kg/m2]"}},
    {WeightForHeight, "Hmotnost k tělesné výšce", 1, 3, {"Výška [cm]", "Hmotnost [kg]"}},
    {WeightForHeight, "Hmotnost k tělesné výšce", 1, 3, {"Výška [cm]", "Hmotnost [kg]"}},
    {HeadForAge, "Obvod hlavy", 12, 1, {"Věk [měsíce]", "Obvod [cm]"}},
    {HeadForAge, "Obvod hlavy", 1, 3, {"Věk [roky]", "Obvod [cm]"}},
    {ArmForAge, "Obvod paže", 1, 3, {"Věk [roky]", "Obvod [cm]"}},
    {AbdomenForAge, "Obvod břicha", 1, 3, {"Věk [roky]", "Obvod [cm]"}},
    {HipForAge, "Obvod boků", 1, 3, {"Věk [roky]", "Obvod [cm]"}},
}};

const std::array<std::array<ChartRangeRow, kChartKindCount>, 2> ChartRange{{
    {{{0, 18, 40, 210},
      {0, 24, 40, 100},
      {0, 18, 0, 100},
      {0, 24, 2, 18},
      {0, 18, 10, 30},
      {45, 100, 0, 22},
      {100, 160, 10, 70},
      {0, 36, 30, 56},
      {0, 18, 30, 62},
      {0, 18, 8, 36},
      {0, 18, 25, 100},
      {0, 18, 25, 115}}},
    {{{0, 18, 40, 190},
      {0, 24, 40, 100},
      {0, 18, 0, 90},
      {0, 24, 2, 18},
      {0, 18, 10, 30},
      {45, 100, 0, 20},
      {100, 150, 10, 65},
      {0, 36, 30, 54},
      {0, 18, 30, 62},
      {0, 18, 8, 34},
      {0, 18, 25, 100},
      {0, 18, 20, 120}}},
}};

const std::array<const char*, kChartKindCount> ChartButtonCaptions{
    "Výška do 18 let", "Délka do 2 let",   "Hmotnost do 18 let",  "Hmotnost do 2 let",    "BMI",
    "Hm/TV do 100 cm", "Hm/TV nad 100 cm", "Obv. hlavy do 3 let", "Obv. hlavy do 18 let", "Obvod paže",
    "Obvod břicha",    "Obvod boků"};

const std::array<const char*, kChartKindCount> ChartMenuCaptions{"Výška do 18 let",
                                                                 "Délka do 2 let",
                                                                 "Hmotnost do 18 let",
                                                                 "Hmotnost do 2 let",
                                                                 "BMI",
                                                                 "Hmotnost/TV do 100 cm",
                                                                 "Hmotnost/TV nad 100 cm",
                                                                 "Obvod hlavy do 3 let",
                                                                 "Obvod hlavy do 18 let",
                                                                 "Obvod paže",
                                                                 "Obvod břicha",
                                                                 "Obvod boků"};

// The items of the old menus keep their odd names ("RGB_7") and their tags: 0 for the two
// charts that were always printable.
const std::array<ReferenceMenuItem, 26> ReferenceMenuItems{{
    {"RGB0", 0},  {"RGB1", 1},  {"RGB2", 1},  {"RGB3", 2},  {"RGB4", 2},  {"RGB5", 3},  {"RGB6", 4},
    {"RGB_7", 0}, {"RGB_8", 5}, {"RGB_9", 0}, {"RGB10", 8}, {"RGB11", 6}, {"RGB12", 7}, {"RGG0", 0},
    {"RGG1", 1},  {"RGG2", 1},  {"RGG3", 2},  {"RGG4", 2},  {"RGG5", 3},  {"RGG6", 4},  {"RGG7", 0},
    {"RGG8", 5},  {"RGG9", 0},  {"RGG10", 8}, {"RGG11", 6}, {"RGG12", 7},
}};

namespace {

struct Values {
    double age;
    double height;
    double weight;
};

Values ValuesOf(const PersonRecord& child, const MeasurementRecord& m)
{
    return {AgeInYears(child.BirthDate, m.Date), m.Value(MeasureHeight), m.Value(MeasureWeight)};
}

}  // namespace

double ChartValue(const MeasurementRecord& m, int kind)
{
    switch (kind) {
        case HeightTo18:
        case LengthTo2:
            return m.Value(MeasureHeight);
        case WeightTo18:
        case WeightTo2:
        case WeightForHeightTo100:
        case WeightForHeightOver100:
            return m.Value(MeasureWeight);
        case Bmi:
            return BodyMassIndex(m.Value(MeasureHeight), m.Value(MeasureWeight));
        case HeadTo3:
        case HeadTo18:
            return m.Value(MeasureHead);
        case Arm:
            return m.Value(MeasureArm);
        case Abdomen:
            return m.Value(MeasureAbdomen);
        case Hip:
            return m.Value(MeasureHip);
        default:
            return 0;
    }
}

bool IsPlottable(const PersonRecord& child, const std::vector<MeasurementEntry>& measurements, int index,
                 int kind, bool ignoreAge)
{
    if (kind < 0 || kind >= kChartKindCount || index < 0 || index >= static_cast<int>(measurements.size()))
        return false;
    const MeasurementRecord& m = measurements[index].Record;
    const Values v = ValuesOf(child, m);
    const bool hw = v.weight > 0 && v.height > 0;
    const ChartRangeRow& r = ChartRange[child.SexIndex()][kind];
    switch (kind) {
        case HeightTo18:
            return v.height > 0 && (ignoreAge || v.age >= 2.0);
        case LengthTo2:
            return v.height > 0 && (ignoreAge || v.age <= 2.0);
        case WeightTo18:
            return v.weight > 0 && (ignoreAge || v.age >= 2.0);
        case WeightTo2:
            return v.weight > 0 && (ignoreAge || v.age <= 2.0);
        case Bmi:
            return hw;
        case WeightForHeightTo100:
            return hw && (ignoreAge || v.height <= r.XMax);
        case WeightForHeightOver100:
            return hw && (ignoreAge || (r.XMin <= v.height && v.height < r.XMax));
        case HeadTo3:
            return m.Value(MeasureHead) > 0 && (ignoreAge || v.age <= 3.0);
        case HeadTo18:
            return m.Value(MeasureHead) > 0 && (ignoreAge || v.age >= 3.0);
        case Arm:
            return m.Value(MeasureArm) > 0;
        case Abdomen:
            return m.Value(MeasureAbdomen) > 0;
        case Hip:
            return m.Value(MeasureHip) > 0;
    }
    return false;
}

int CountPlottable(const PersonRecord& child, const std::vector<MeasurementEntry>& measurements, int kind,
                   bool ignoreAge)
{
    int n = 0;
    for (int i = 0; i < static_cast<int>(measurements.size()); ++i)
        if (IsPlottable(child, measurements, i, kind, ignoreAge)) ++n;
    return n;
}

double MaxChartValue(const PersonRecord& child, const std::vector<MeasurementEntry>& measurements, int kind)
{
    if (kind < 0 || kind >= kChartKindCount) return 0;
    double result = 0;
    const ChartRangeRow& r = ChartRange[child.SexIndex()][kind];
    for (const MeasurementEntry& entry : measurements) {
        const Values v = ValuesOf(child, entry.Record);
        bool considered = false;
        switch (kind) {
            case HeightTo18:
            case WeightTo18:
                considered = v.age <= 20.0;
                break;
            case LengthTo2:
            case WeightTo2:
                considered = v.age <= 2.0;
                break;
            case WeightForHeightTo100:
            case WeightForHeightOver100:
                considered = 1.0 < v.height && v.height <= r.XMax;
                break;
            case HeadTo3:
                considered = v.age <= 3.0;
                break;
            default:
                considered = v.age <= 18.0;
                break;
        }
        if (considered) result = std::max(result, ChartValue(entry.Record, kind));
    }
    return result;
}

bool HasLateMeasurement(const PersonRecord& child, const std::vector<MeasurementEntry>& measurements,
                        int kind, double fromAge, double toAge)
{
    for (const MeasurementEntry& entry : measurements) {
        const Values v = ValuesOf(child, entry.Record);
        if (v.age < fromAge || v.age > toAge) continue;
        if ((kind == HeightTo18 && v.height > 0) || (kind == WeightTo18 && v.weight > 0) ||
            (kind == Bmi && v.height > 0 && v.weight > 0))
            return true;
    }
    return false;
}

bool ChartCommandState::ReferenceItem(const QString& name) const
{
    for (std::size_t i = 0; i < ReferenceMenuItems.size(); ++i)
        if (name == QLatin1String(ReferenceMenuItems[i].Name)) return ReferenceItemEnabled[i];
    return false;
}

bool ChartCommandState::ReferenceChart(int sex, int kind) const
{
    // Each sex's items: all its charts, then one per kind.
    static_assert(ReferenceMenuItems.size() == 2 * (kChartKindCount + 1));
    if (sex < 0 || sex > 1 || kind < 0 || kind >= kChartKindCount) return false;
    return ReferenceItemEnabled[size_t(sex * (kChartKindCount + 1) + kind + 1)];
}

ChartCommandState ComputeChartCommands(const ChartCommandInput& in)
{
    ChartCommandState s;
    static const std::vector<MeasurementEntry> kNone;
    const std::vector<MeasurementEntry>& measurements = in.Measurements ? *in.Measurements : kNone;
    const PersonRecord fallback;
    const PersonRecord& child = in.Child ? *in.Child : fallback;
    const int sex = child.SexIndex();

    s.ChildSelect = in.PersonCount > 0;
    s.EditRecord = in.PersonCount > 0 && in.ChildSelected;
    s.DeletePersRecord = in.PersonCount > 0;
    s.NewMeasurement = in.ChildSelected;
    s.NewMeasSeries = in.ChildSelected;
    s.EditMeasurement = in.ChildSelected && !measurements.empty();
    s.DeleteMeasurement = s.EditMeasurement;
    s.Exportdat = s.ChildSelect;

    s.DownButton = in.DownButton;
    for (int k = 0; k < kChartKindCount; ++k) {
        const int n = in.Child ? CountPlottable(child, measurements, k, false) : 0;
        if (in.DownButton == k && n <= 0) {
            s.DownButton = -1;
            s.DownButtonReleased = true;
        }
        s.ChartButtonEnabled[k] =
            in.ChildSelected && n > 0 && ((in.NormAvailability[sex] >> GraphBase[k].Graph) & 1);
    }

    s.SpeedButton5 = in.ChildSelected;

    for (std::size_t i = 0; i < ReferenceMenuItems.size(); ++i) {
        const ReferenceMenuItem& item = ReferenceMenuItems[i];
        const int itemSex = i < ReferenceMenuItems.size() / 2 ? 0 : 1;  // the boys' items, then the girls'
        s.ReferenceItemEnabled[i] = item.Tag == 0 || ((in.NormAvailability[itemSex] >> (item.Tag - 1)) & 1);
    }

    s.PrintItemEnabled.fill(false);
    for (int n = 1; n <= kChartKindCount; ++n) s.PrintItemEnabled[n] = s.ChartButtonEnabled[n - 1];
    s.PrintItemEnabled[0] =
        std::any_of(s.ChartButtonEnabled.begin(), s.ChartButtonEnabled.end(), [](bool b) { return b; });

    s.TotalDocumentation = s.PrintItemEnabled[0] && in.PrinterAvailable;
    s.DataTable = s.TotalDocumentation;
    return s;
}

}  // namespace tavlin
