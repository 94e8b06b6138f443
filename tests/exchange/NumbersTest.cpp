// The fast paths of the batch work give exactly the shared library's results: printf-style
// numbers, dates in CSV; and the A1 cell names.
#include <QRandomGenerator>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/Errors.h"
#include "base/TextConvert.h"
#include "exchange/CsvTable.h"
#include "exchange/ExchangeTestSupport.h"
#include "exchange/RowBuilder.h"
#include "norms/DerivedMeasures.h"

namespace tavlin {
namespace {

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
