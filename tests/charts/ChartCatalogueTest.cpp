// Which measurements belong on which chart, and the chart command state derived from them.
#include <gtest/gtest.h>

#include "ChartTestData.h"
#include "charts/ChartCatalogue.h"
#include "support/TestSupport.h"

namespace tavlin {
namespace {

using test::Child;
using test::Measure;

MeasurementEntry AtDays(double days, double height, double weight)
{
    MeasurementEntry e = Measure(0, height, weight);
    e.Record.Date = test::BirthDay() + days;
    return e;
}

TEST(IsPlottable, AgeWindowsAreInclusiveAndIgnoreAgeDropsThem)
{
    const PersonRecord boy = Child(0);
    // 730.5 days are exactly 2.0 years; 1095.75 days exactly 3.0.
    std::vector<MeasurementEntry> ms{AtDays(730.5, 86, 12), AtDays(726.8, 86, 12), Measure(0, 0, 0, 40),
                                     Measure(0, 0, 0, 40)};
    ms[2].Record.Date = test::BirthDay() + 1095.75;
    ms[3].Record.Date = test::BirthDay() + 1100;
    struct Case {
        int index, kind;
        bool withAge, ignoringAge;
    };
    const Case cases[] = {
        {0, HeightTo18, true, true},  {0, LengthTo2, true, true},   {0, WeightTo18, true, true},
        {0, WeightTo2, true, true},   {1, HeightTo18, false, true}, {1, LengthTo2, true, true},
        {1, WeightTo18, false, true}, {2, HeadTo3, true, true},     {2, HeadTo18, true, true},
        {3, HeadTo3, false, true},    {3, HeadTo18, true, true},    {3, HeightTo18, false, false},
        {0, -1, false, false},        {0, 12, false, false},        {7, HeightTo18, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "measurement " << c.index << " kind " << c.kind);
        EXPECT_EQ(IsPlottable(boy, ms, c.index, c.kind, false), c.withAge);
        EXPECT_EQ(IsPlottable(boy, ms, c.index, c.kind, true), c.ignoringAge);
    }
}

TEST(IsPlottable, WeightForHeightUsesTheHeightLimitsOfTheSex)
{
    const std::vector<MeasurementEntry> ms{Measure(12, 160, 50), Measure(12, 149, 40), Measure(12, 150, 40),
                                           Measure(3, 100, 16), Measure(3, 99.5, 15)};
    struct Case {
        int sex, index, kind;
        bool plottable, ignoringAge;
    };
    const Case cases[] = {
        {0, 0, WeightForHeightOver100, false, true}, {1, 1, WeightForHeightOver100, true, true},
        {1, 2, WeightForHeightOver100, false, true}, {0, 2, WeightForHeightOver100, true, true},
        {0, 3, WeightForHeightOver100, true, true},  {0, 3, WeightForHeightTo100, true, true},
        {0, 4, WeightForHeightOver100, false, true}, {0, 0, WeightForHeightTo100, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "sex " << c.sex << " measurement " << c.index << " kind " << c.kind);
        EXPECT_EQ(IsPlottable(Child(c.sex), ms, c.index, c.kind, false), c.plottable);
        EXPECT_EQ(IsPlottable(Child(c.sex), ms, c.index, c.kind, true), c.ignoringAge);
    }
}

TEST(IsPlottable, WeightWithoutHeightOnlyOnTheWeightCharts)
{
    const std::vector<MeasurementEntry> ms{Measure(1.5, 0, 11), Measure(5, 0, 19)};
    const PersonRecord boy = Child(0);
    EXPECT_EQ(CountPlottable(boy, ms, WeightTo18, false), 1);
    EXPECT_EQ(CountPlottable(boy, ms, WeightTo2, false), 1);
    for (int kind : {Bmi, WeightForHeightTo100, WeightForHeightOver100, HeightTo18, LengthTo2})
        EXPECT_EQ(CountPlottable(boy, ms, kind, true), 0) << kind;
    EXPECT_EQ(CountPlottable(boy, {}, WeightTo18, true), 0);
}

TEST(MaxChartValue, ConsidersOnlyTheMeasurementsOfTheChartsWindow)
{
    const PersonRecord boy = Child(0);
    const std::vector<MeasurementEntry> ms{Measure(1.0, 75, 10, 46), Measure(19.5, 205, 90),
                                           Measure(21.0, 230, 120), Measure(2.5, 101, 17, 49),
                                           Measure(15, 159.9, 55)};
    EXPECT_DOUBLE_EQ(MaxChartValue(boy, ms, HeightTo18), 205);  // 21 years is beyond 20
    EXPECT_DOUBLE_EQ(MaxChartValue(boy, ms, LengthTo2), 75);
    EXPECT_DOUBLE_EQ(MaxChartValue(boy, ms, WeightTo18), 90);
    EXPECT_DOUBLE_EQ(MaxChartValue(boy, ms, WeightForHeightTo100), 10);  // heights up to 100 only
    EXPECT_FLOAT_EQ(MaxChartValue(boy, ms, WeightForHeightOver100), 55);
    EXPECT_DOUBLE_EQ(MaxChartValue(boy, ms, HeadTo3), 49);
    EXPECT_DOUBLE_EQ(MaxChartValue(boy, ms, Hip), 0);  // missing values count as 0
    EXPECT_DOUBLE_EQ(MaxChartValue(boy, {}, HeightTo18), 0);
    EXPECT_NEAR(MaxChartValue(boy, ms, Bmi), 55 / (1.599 * 1.599), 1e-4);  // 19.5 years is over 18
}

TEST(HasLateMeasurement, OnlyHeightWeightAndBmiChartsWiden)
{
    const PersonRecord boy = Child(0);
    const std::vector<MeasurementEntry> ms{Measure(19.5, 205, 0, 0, 0, 0, 90)};
    EXPECT_TRUE(HasLateMeasurement(boy, ms, HeightTo18, 18, 20));
    EXPECT_FALSE(HasLateMeasurement(boy, ms, WeightTo18, 18, 20));
    EXPECT_FALSE(HasLateMeasurement(boy, ms, Bmi, 18, 20));
    EXPECT_FALSE(HasLateMeasurement(boy, ms, Hip, 18, 20));
    EXPECT_FALSE(HasLateMeasurement(boy, ms, HeightTo18, 18, 19));
    EXPECT_FALSE(HasLateMeasurement(boy, {}, HeightTo18, 18, 20));
}

ChartCommandInput SelectedChild(const PersonRecord& child, const std::vector<MeasurementEntry>& ms)
{
    ChartCommandInput in;
    in.ChildSelected = true;
    in.PersonCount = 3;
    in.Child = &child;
    in.Measurements = &ms;
    in.NormAvailability = {0xFF, 0xFF};
    in.PrinterAvailable = true;
    return in;
}

TEST(ComputeChartCommands, ChildWithOnlyHipMeasurements)
{
    const PersonRecord girl = Child(1);
    const std::vector<MeasurementEntry> ms{Measure(8, 0, 0, 0, 0, 0, 60), Measure(9, 0, 0, 0, 0, 0, 63)};
    for (bool printer : {true, false}) {
        ChartCommandInput in = SelectedChild(girl, ms);
        in.PrinterAvailable = printer;
        const ChartCommandState s = ComputeChartCommands(in);
        for (int k = 0; k < kChartKindCount; ++k) {
            EXPECT_EQ(s.ChartButtonEnabled[k], k == Hip) << k;
            EXPECT_EQ(s.PrintItemEnabled[k + 1], k == Hip) << k;
        }
        EXPECT_TRUE(s.PrintItemEnabled[0]);
        EXPECT_EQ(s.TotalDocumentation, printer);
        EXPECT_EQ(s.DataTable, printer);
        EXPECT_TRUE(s.SpeedButton5);
        EXPECT_TRUE(s.EditMeasurement && s.DeleteMeasurement && s.NewMeasurement && s.NewMeasSeries);
        EXPECT_EQ(PrintChartButtonEnabled(true, printer), printer);  // "Tisk grafu"
    }
}

TEST(ComputeChartCommands, ReferenceItemsFollowTheNormFileNotTheChild)
{
    ChartCommandInput in;  // no child, no person, no norm file
    const ChartCommandState none = ComputeChartCommands(in);
    const QStringList alwaysOn{"RGB_7", "RGB_9", "RGG7", "RGG9", "RGB0", "RGG0"};
    for (std::size_t i = 0; i < ReferenceMenuItems.size(); ++i) {
        const QString name = QString::fromLatin1(ReferenceMenuItems[i].Name);
        EXPECT_EQ(none.ReferenceItem(name), alwaysOn.contains(name)) << name.toStdString();
    }
    EXPECT_FALSE(none.ReferenceItem("RGB7"));  // the boys' item is named "RGB_7"

    // Girls' weight for age only: RGG3 and RGG4 (tag 2) come on, the boys' items do not.
    in.NormAvailability = {0x00, 0x02};
    const ChartCommandState girlsWeight = ComputeChartCommands(in);
    EXPECT_TRUE(girlsWeight.ReferenceItem("RGG3"));
    EXPECT_TRUE(girlsWeight.ReferenceItem("RGG4"));
    EXPECT_FALSE(girlsWeight.ReferenceItem("RGB3"));
    EXPECT_FALSE(girlsWeight.ReferenceItem("RGG1"));
    // Arm (graph 7) is tag 8 on RGB10/RGG10.
    in.NormAvailability = {0x80, 0x00};
    EXPECT_TRUE(ComputeChartCommands(in).ReferenceItem("RGB10"));
    EXPECT_FALSE(ComputeChartCommands(in).ReferenceItem("RGB12"));

    // By chart kind: the item of that kind in the sex's menu.
    const struct {
        int sex;
        int kind;
        const char* item;
    } kinds[] = {{0, HeightTo18, "RGB1"}, {0, WeightForHeightOver100, "RGB_7"},
                 {0, HeadTo18, "RGB_9"},  {0, Hip, "RGB12"},
                 {1, HeightTo18, "RGG1"}, {1, WeightTo2, "RGG4"},
                 {1, HeadTo3, "RGG8"},    {1, Arm, "RGG10"}};
    for (const std::array<std::uint8_t, 2> availability :
         {std::array<std::uint8_t, 2>{0x00, 0x02}, {0x80, 0x00}, {0xff, 0x10}}) {
        in.NormAvailability = availability;
        const ChartCommandState state = ComputeChartCommands(in);
        for (const auto& k : kinds)
            EXPECT_EQ(state.ReferenceChart(k.sex, k.kind), state.ReferenceItem(QString::fromLatin1(k.item)))
                << k.item;
    }
    EXPECT_FALSE(none.ReferenceChart(2, HeightTo18));
    EXPECT_FALSE(none.ReferenceChart(0, kChartKindCount));
}

TEST(ComputeChartCommands, ChartButtonsNeedAPointInTheWindowAndTheGraph)
{
    const PersonRecord boy = Child(0);
    const std::vector<MeasurementEntry> ms{Measure(1.0, 75, 10)};
    ChartCommandInput in = SelectedChild(boy, ms);
    in.NormAvailability = {0xFF & ~(1 << WeightForAge), 0xFF};
    const ChartCommandState s = ComputeChartCommands(in);
    EXPECT_TRUE(s.ChartButtonEnabled[LengthTo2]);
    EXPECT_FALSE(s.ChartButtonEnabled[HeightTo18]);  // 1 year is outside its window
    EXPECT_FALSE(s.ChartButtonEnabled[WeightTo2]);   // boys have no weight-for-age graph
    EXPECT_TRUE(s.ChartButtonEnabled[Bmi]);
    EXPECT_TRUE(s.ChartButtonEnabled[WeightForHeightTo100]);
}

TEST(ComputeChartCommands, DownButtonIsReleasedWhenItsLastPointIsGone)
{
    const PersonRecord boy = Child(0);
    const std::vector<MeasurementEntry> ms{Measure(1.0, 75, 10)};
    ChartCommandInput in = SelectedChild(boy, ms);
    in.DownButton = LengthTo2;
    ChartCommandState s = ComputeChartCommands(in);
    EXPECT_EQ(s.DownButton, LengthTo2);
    EXPECT_FALSE(s.DownButtonReleased);

    const std::vector<MeasurementEntry> none;
    in.Measurements = &none;
    s = ComputeChartCommands(in);
    EXPECT_EQ(s.DownButton, -1);
    EXPECT_TRUE(s.DownButtonReleased);
    for (bool enabled : s.ChartButtonEnabled) EXPECT_FALSE(enabled);
    EXPECT_FALSE(s.PrintItemEnabled[0]);
    EXPECT_FALSE(s.TotalDocumentation);
    EXPECT_FALSE(s.EditMeasurement);
    EXPECT_TRUE(s.NewMeasurement);
}

TEST(ComputeChartCommands, RecordCommands)
{
    struct Case {
        int persons;
        bool selected;
        bool childSelect, editRecord, newMeasurement;
    };
    const Case cases[] = {
        {0, false, false, false, false}, {2, false, true, false, false}, {2, true, true, true, true}};
    for (const Case& c : cases) {
        ChartCommandInput in;
        in.PersonCount = c.persons;
        in.ChildSelected = c.selected;
        const ChartCommandState s = ComputeChartCommands(in);
        EXPECT_EQ(s.ChildSelect, c.childSelect);
        EXPECT_EQ(s.Exportdat, c.childSelect);
        EXPECT_EQ(s.DeletePersRecord, c.childSelect);
        EXPECT_EQ(s.EditRecord, c.editRecord);
        EXPECT_EQ(s.NewMeasurement, c.newMeasurement);
        EXPECT_EQ(s.SpeedButton5, c.selected);
        EXPECT_FALSE(s.EditMeasurement);
    }
}

}  // namespace
}  // namespace tavlin
