// The fast paths of the batch work give exactly the shared library's results: norm parameters,
// Z-scores and percentiles, printf-style numbers, dates in CSV; and the A1 cell names.
#include <QRandomGenerator>
#include <cmath>
#include <cstring>
#include <limits>

#include "exchange/CsvTable.h"
#include "exchange/ExchangeTestSupport.h"
#include "exchange/NormLookup.h"
#include "exchange/RowBuilder.h"
#include "norms/DerivedMeasures.h"
#include "norms/Errors.h"
#include "norms/TextConvert.h"

namespace tavlin {
namespace {

bool SameParameters(const LmsParameters& a, const LmsParameters& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;  // NaN too
}

TEST(NormLookup, WeightForHeightParametersEqualTheLibrarysEverywhere)
{
    const auto norms = test::StagedNorms();
    if (!norms) GTEST_SKIP() << "no staged normy.bin";
    const NormLookup lookup(*norms);
    std::vector<double> heights;
    for (int sex = 0; sex < 2; ++sex)
        for (const NormRecord& r : norms->Graph(sex, WeightForHeight))
            for (double x : {double(r.X), std::nextafter(double(r.X), 0.0), std::nextafter(double(r.X), 1e9)})
                heights.push_back(x);
    for (double x = -5; x < 420; x += 0.037) heights.push_back(x);
    heights.insert(heights.end(), {0.0, 399.6, 399.8, 400.0, 1e6, NAN, -INFINITY, INFINITY});
    for (int sex = 0; sex < 2; ++sex)
        for (double x : heights)
            for (int graph : {WeightForHeight, HeightForAge, HipForAge})
                ASSERT_TRUE(SameParameters(lookup.ParametersAt(sex, graph, x),
                                           NormParametersAt(*norms, sex, graph, x)))
                    << sex << " " << graph << " " << x;
}

TEST(NormLookup, PercentilesEqualTheLibrarysAtAndAroundEveryStep)
{
    const auto norms = std::make_unique<NormTables>();
    const NormLookup lookup(*norms);
    std::vector<double> zs = {0.0, -0.0, 1e-300, -40, 40, 1e300, -1e300, INFINITY, -INFINITY};
    // Bisect every step of the percentile, then look at the doubles right around it.
    for (int k = 0; k < 100; ++k) {
        double low = -10, high = 10;
        for (int i = 0; i < 200; ++i) {
            const double middle = low + (high - low) / 2;
            (ExactPercentileFromZ(middle) > k ? high : low) = middle;
        }
        double z = high;
        for (int i = 0; i < 8; ++i) z = std::nextafter(z, -100.0);
        for (int i = 0; i < 16; ++i, z = std::nextafter(z, 100.0)) zs.push_back(z);
        for (double d : {1e-12, 1e-10, 1e-9, 2e-9, 1e-8, 1e-6}) zs.insert(zs.end(), {high - d, high + d});
    }
    auto* random = QRandomGenerator::global();
    for (int i = 0; i < 200000; ++i) zs.push_back((random->generateDouble() - 0.5) * 12);
    for (double z : zs) ASSERT_EQ(lookup.PercentileOfZ(z), ExactPercentileFromZ(z)) << z;
    EXPECT_THROW(lookup.PercentileOfZ(NAN), ArithmeticError);
}

TEST(NormLookup, ZScoresEqualTheLibrarys)
{
    const auto norms = test::StagedNorms();
    if (!norms) GTEST_SKIP() << "no staged normy.bin";
    const NormLookup lookup(*norms);
    auto* random = QRandomGenerator::global();
    for (int i = 0; i < 100000; ++i) {
        const int sex = i % 2;
        const int graph = i % kNormGraphCount;
        const double x =
            graph == WeightForHeight ? 40 + random->generateDouble() * 100 : random->generateDouble() * 20;
        const double value = 1 + random->generateDouble() * 150;
        const double z = ZScore(*norms, sex, graph, value, x);
        ASSERT_EQ(lookup.ZScore(sex, graph, value, x), z) << sex << " " << graph << " " << x << " " << value;
        ASSERT_EQ(lookup.PercentileOfZ(z), Percentile(*norms, sex, graph, value, x));
    }
}

TEST(RowBuilder, NumbersAsPrintfFormatsThem)
{
    const std::string separator = QString(DecimalSeparator()).toStdString();
    RowBuilder row(4, separator);
    const struct {
        const char* format;
        int width;
        int precision;
    } formats[] = {{"%5.1f", 5, 1}, {"%4.1f", 4, 1}, {"%5.2f", 5, 2}, {"%6.2f", 6, 2}, {"%6.3f", 6, 3}};
    std::vector<double> values = {0,
                                  -0.0,
                                  0.05,
                                  0.25,
                                  0.125,
                                  2.675,
                                  -0.04,
                                  -0.005,
                                  1.005,
                                  99.95,
                                  110.25,
                                  -99,
                                  1e14,
                                  -1e14,
                                  1e15,
                                  1e20,
                                  1e300,
                                  123456.789,
                                  0.0005,
                                  5e-324,
                                  0.375,
                                  1.125,
                                  -2.5,
                                  2.5e11 + 0.125,
                                  2251799813685.2475,
                                  2251799813685.248,
                                  0x1p51 / 1000,
                                  0x1p51};
    auto* random = QRandomGenerator::global();
    for (int i = 0; i < 20000; ++i)
        values.push_back((random->generateDouble() - 0.3) * std::pow(10.0, i % 7));
    for (int i = 0; i < 2000; ++i)
        values.push_back(float((random->generateDouble()) * 200));  // single precision
    for (double v : values)
        for (const auto& f : formats) {
            row.Clear();
            row.Fixed(1, v, f.width, f.precision, f.precision);
            ASSERT_EQ(row.Cells()[0].text, FormatNumber(f.format, v).toStdString()) << f.format << " " << v;
        }
    for (int v :
         {0, 5, 50, 100, -99, 12345, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        row.Clear();
        row.Integer(1, v, 3, 0);
        EXPECT_EQ(row.Cells()[0].text, FormatInteger("%3d", v).toStdString());
    }
}

TEST(Table, CellReferences)
{
    const struct {
        int row, column;
        const char* name;
    } cases[] = {{1, 1, "A1"},   {3, 26, "Z3"},  {3, 27, "AA3"},
                 {1, 52, "AZ1"}, {1, 53, "BA1"}, {1048576, 30, "AD1048576"}};
    for (const auto& c : cases) EXPECT_EQ(CellReference(c.row, c.column), QLatin1String(c.name));
}

TEST(Table, NumberTextsAsTheSpreadsheetReadsThem)
{
    const struct {
        const char* text;
        bool number;
        double value;
    } cases[] = {{" 5.17", true, 5.17}, {"-0,07", true, -0.07}, {"-99", true, -99},     {"  0", true, 0},
                 {"", false, 0},        {"1.2.3", false, 0},    {"+420 123", false, 0}, {"=1+1", false, 0},
                 {"1e5", false, 0},     {"-", false, 0}};
    for (const auto& c : cases) {
        double value = -1;
        EXPECT_EQ(NumberTextValue(c.text, value), c.number) << c.text;
        if (c.number) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// Dates in CSV are written as they are typed, d.m.yyyy, from the day count: across the leap
// days, the turns of centuries, the first day and the far future, as DateToText writes them.
TEST(CsvTable, DatesAsTheyAreTyped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dates.csv"));
    const double days[] = {0, 1, 60, 61, 366, 36585, 36616, 36950, 43831, 73050, 2958465, -693593};
    {
        CsvTable table(path);
        table.BeginSheet(QStringLiteral("x"), 1);
        RowBuilder row(1, ".");
        for (const double day : days) {
            row.Clear();
            row.DayCount(1, day);
            table.WriteRow(row.Cells());
        }
        table.Finish();
    }
    const QStringList lines = QString::fromUtf8(test::ReadFile(path)).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(std::size(days)) + 1);
    for (std::size_t i = 0; i < std::size(days); ++i)
        EXPECT_EQ(lines[static_cast<qsizetype>(i)], DateToText(days[i])) << days[i];
    EXPECT_EQ(lines[0], QStringLiteral("30.12.1899"));
    EXPECT_EQ(lines[3], QStringLiteral("1.3.1900"));
}

}  // namespace
}  // namespace tavlin
