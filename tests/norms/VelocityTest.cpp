// WHO's velocity tables as the program ships them, the interval rule and the increments of a child.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "base/Errors.h"
#include "norms/Norms.h"
#include "norms/Stat.h"
#include "norms/Velocity.h"
#include "support/TestSupport.h"

namespace tavlin {
namespace {

// One row of WHO's CSV: sex 0/1, the visits' nominal days, and the numbers after `delta`.
struct SourceRow {
    int sex = 0;
    QString label;
    int fromDay = 0;
    int toDay = 0;
    double m = 0;
    std::vector<double> tabulated;
};

// Nominal days read from the labels' ends independently of the program: weeks of 7 days, the
// month k on day round(k * 30.4375).
int Day(const QString& value, const QString& unit)
{
    const double v = value.toDouble();
    return unit == QLatin1String("wks") ? int(v * 7) : int(std::nearbyint(v * 30.4375));
}

std::vector<SourceRow> ReadSource(const QString& name, QStringList* header = nullptr)
{
    QFile file(QDir(test::SourceDir()).filePath(QStringLiteral("data/reference/who-velocity/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << name.toStdString();
    const QStringList columns = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(','));
    if (header) *header = columns.mid(10);
    std::vector<SourceRow> rows;
    while (!file.atEnd()) {
        const QStringList f = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(','));
        if (f.size() < 10) continue;
        SourceRow r{f[0].toInt() - 1, f[1], Day(f[2], f[3]), Day(f[4], f[5]), f[7].toDouble(), {}};
        for (qsizetype k = 10; k < f.size(); ++k) r.tabulated.push_back(f[k].toDouble());
        rows.push_back(r);
    }
    return rows;
}

// The z of a centile column such as "3rd" or "50th".
double CentileZ(const QString& column)
{
    QString digits = column;
    digits.chop(2);
    return NormalQuantile(digits.toDouble() / 100);
}

class Velocity : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = test::StagedFile(QString::fromLatin1(kVelocityNormFileName));
        if (path.isEmpty()) GTEST_SKIP() << "no staged " << kVelocityNormFileName;
        ReadVelocityNormFile(velocity, path);
    }
    // The staged row of `table` that WHO's source row describes.
    const VelocityRow& StagedRow(int table, const SourceRow& source)
    {
        for (const VelocityRow& r : velocity.Table(source.sex, table).Rows)
            if (r.FromDay == source.fromDay) return r;
        ADD_FAILURE() << "no row from day " << source.fromDay;
        return velocity.Table(source.sex, table).Rows.front();
    }
    VelocityNorms velocity;
};

TEST_F(Velocity, WeightTablesReproduceEveryTabulatedSdValueAndCentile)
{
    const struct {
        const char* file;
        int table;
        bool centiles;
    } files[] = {{"weight-increments-1mon-sd.csv", VelocityWeightOneMonth, false},
                 {"weight-increments-1mon-centiles.csv", VelocityWeightOneMonth, true},
                 {"weight-increments-2mon-sd.csv", VelocityWeightTwoMonths, false},
                 {"weight-increments-2mon-centiles.csv", VelocityWeightTwoMonths, true}};
    int checked = 0;
    for (const auto& f : files) {
        QStringList columns;
        const std::vector<SourceRow> rows = ReadSource(QString::fromLatin1(f.file), &columns);
        ASSERT_EQ(rows.size(), f.table == VelocityWeightOneMonth ? 24u : 46u) << f.file;
        for (const SourceRow& source : rows) {
            const VelocityRow& row = StagedRow(f.table, source);
            EXPECT_EQ(row.ToDay, source.toDay);
            for (std::size_t k = 0; k < source.tabulated.size(); ++k) {
                const double z = f.centiles ? CentileZ(columns[qsizetype(k)]) : double(k) - 3;
                // WHO rounds to whole grams.
                EXPECT_LE(std::fabs(VelocityValue(row, z) - source.tabulated[k]), 0.5 + 1e-9)
                    << f.file << " " << source.label.toStdString() << " sex " << source.sex << " "
                    << columns[qsizetype(k)].toStdString();
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 24 * 7 + 24 * 11 + 46 * 7 + 46 * 11);
}

TEST_F(Velocity, VisitsOnTheNominalDaysScoreWhoValuesOfEveryTableAndMeasure)
{
    // Weight: every tabulated SD value gives its Z-score; length and head (WHO's L, M and S only):
    // the median gives 0 and M(1 + L S z)^(1/L) gives z, so each row must be the one chosen.
    const struct {
        const char* file;
        VelocityMeasure measure;
        int months;
        std::size_t rows;
    } files[] = {{"weight-increments-1mon-sd.csv", VelocityWeight, 1, 24},
                 {"weight-increments-2mon-sd.csv", VelocityWeight, 2, 46},
                 {"length-increments-2mon.csv", VelocityLength, 2, 46},
                 {"head-circumference-increments-2mon.csv", VelocityHead, 2, 22}};
    for (const auto& f : files) {
        const std::vector<SourceRow> rows = ReadSource(QString::fromLatin1(f.file));
        ASSERT_EQ(rows.size(), f.rows) << f.file;
        for (const SourceRow& source : rows) {
            SCOPED_TRACE(std::string(f.file) + " " + source.label.toStdString() + " sex " +
                         std::to_string(source.sex));
            std::vector<std::pair<double, double>> cases;  // increment, expected z
            if (!source.tabulated.empty()) {
                for (std::size_t k = 0; k < source.tabulated.size(); ++k)
                    cases.push_back({source.tabulated[k], double(k) - 3});
            } else {
                cases.push_back({source.m, 0.0});
            }
            for (const auto& [x, z] : cases) {
                const IncrementScore s =
                    ScoreIncrement(velocity, source.sex, f.measure, source.fromDay, source.toDay, x);
                EXPECT_EQ(s.months, f.months);
                ASSERT_TRUE(s.scored) << x;
                EXPECT_NEAR(s.z, z, 0.01) << x;
            }
        }
    }
}

TEST_F(Velocity, PairsOutsideTheRuleShowNoScore)
{
    // Boys' weight 2-3 mo (days 61-91), median 815 g.
    const struct {
        const char* what;
        VelocityMeasure measure;
        int from, to;
        double amount;
        int months;  // 0: fits no interval
        bool scored;
    } cases[] = {
        {"spacing between the 1- and 2-month windows", VelocityWeight, 61, 106, 1200, 0, false},
        {"1 month + 6 days", VelocityWeight, 61, 97, 815, 0, false},
        {"1 month + 5 days", VelocityWeight, 61, 96, 815, 1, true},
        {"2 months - 11 days", VelocityWeight, 61, 111, 1400, 0, false},
        {"length over 1 month: no such table", VelocityLength, 61, 91, 3.0, 0, false},
        {"head after the last row", VelocityHead, 320, 381, 1.0, 0, false},
        {"weight 2-month start after 22 mo + 10 days", VelocityWeight, 681, 742, 500, 0, false},
        {"weight 2-month start 22 mo + 10 days", VelocityWeight, 680, 741, 500, 2, true},
        {"same day", VelocityWeight, 61, 61, 0, 0, false},
        {"a loss of the whole shift (400 g)", VelocityWeight, 61, 91, -400, 1, false},
        {"length that shrank", VelocityLength, 61, 122, -0.5, 2, false},
    };
    for (const auto& c : cases) {
        const IncrementScore s = ScoreIncrement(velocity, 0, c.measure, c.from, c.to, c.amount);
        EXPECT_EQ(s.months, c.months) << c.what;
        EXPECT_EQ(s.scored, c.scored) << c.what;
    }
    // Without the tables nothing is scored.
    EXPECT_EQ(ScoreIncrement(VelocityNorms{}, 0, VelocityWeight, 61, 91, 815).months, 0);
}

TEST_F(Velocity, OffNominalSpacingIsScaledAndStartsBetweenRowsInterpolated)
{
    const VelocityRow& r23 = velocity.Table(0, VelocityWeightOneMonth).Rows.at(2);  // 2-3 mo, days 61-91
    ASSERT_EQ(r23.FromDay, 61);
    const double median = VelocityValue(r23, 0);
    // 35 days instead of 30: 35/30 of the median is the median rate.
    EXPECT_NEAR(ScoreIncrement(velocity, 0, VelocityWeight, 61, 96, median * 35 / 30).z, 0, 1e-9);
    // The month's median gained over 35 days is a slow gain: about half an SD below.
    EXPECT_NEAR(ScoreIncrement(velocity, 0, VelocityWeight, 61, 96, median).z, -0.5, 0.05);

    // The score moves smoothly with the first visit's age: no jump on reaching a row from
    // either side.
    const auto z = [&](VelocityMeasure m, int from, int days, double x) {
        const IncrementScore s = ScoreIncrement(velocity, 1, m, from, from + days, x);
        EXPECT_TRUE(s.scored) << from;
        return s.z;
    };
    for (const auto& [measure, table] : {std::pair{VelocityWeight, VelocityWeightTwoMonths},
                                         std::pair{VelocityLength, VelocityLengthTwoMonths},
                                         std::pair{VelocityHead, VelocityHeadTwoMonths}}) {
        const std::vector<VelocityRow>& rows = velocity.Table(1, table).Rows;
        for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
            const VelocityRow& a = rows[i];
            const VelocityRow& b = rows[i + 1];
            const double x = VelocityValue(a, 0.5);
            const int d = a.Days();
            EXPECT_NEAR(z(measure, b.FromDay - 1, d, x), z(measure, b.FromDay, d, x), 0.15) << i;
            EXPECT_NEAR(z(measure, a.FromDay + 1, d, x), 0.5, 0.15) << i;
        }
    }
}

TEST_F(Velocity, IncrementsOfAChildFollowTheDatesNotTheOrderGiven)
{
    const double birth = 40000;
    // Given out of order; the second visit has no weight; two lines on one day.
    const std::vector<DatedMeasurement> given = {
        {birth + 91, 6.1, 61.0, 40.5},  // 3 mo
        {birth + 0, 3.3, 50.0, 34.5},   // birth
        {birth + 30, 0, 54.5, 0},       // 1 mo: length only
        {birth + 61, 5.2, 58.0, 38.2},  // 2 mo
        {birth + 61, 5.3, 0, 0},        // 2 mo again, weighed twice
        {birth + 136, 6.9, 0, 0},       // 4.5 mo: 45 days after 3 mo, no interval
    };
    const std::vector<MeasurementIncrements> inc = Increments(velocity, 0, birth, given);
    ASSERT_EQ(inc.size(), given.size());
    const struct {
        std::size_t line;
        VelocityMeasure measure;
        bool present;
        double amount;
        int days;
        int months;
    } expected[] = {
        {1, VelocityWeight, false, 0, 0, 0},    {1, VelocityLength, false, 0, 0, 0},
        {2, VelocityWeight, false, 0, 0, 0},    {2, VelocityLength, true, 4.5, 30, 0},
        {3, VelocityWeight, true, 1900, 61, 2}, {3, VelocityLength, true, 3.5, 31, 0},
        {3, VelocityHead, true, 3.7, 61, 2},    {4, VelocityWeight, true, 100, 0, 0},
        {0, VelocityWeight, true, 800, 30, 1},  {0, VelocityLength, true, 3.0, 30, 0},
        {0, VelocityHead, true, 2.3, 30, 0},    {5, VelocityWeight, true, 800, 45, 0},
    };
    for (const auto& e : expected) {
        const Increment& i = inc[e.line][e.measure];
        SCOPED_TRACE(std::to_string(e.line) + " " + std::to_string(e.measure));
        EXPECT_EQ(i.present, e.present);
        EXPECT_NEAR(i.amount, e.amount, 1e-6);
        EXPECT_EQ(i.days, e.days);
        EXPECT_EQ(i.score.months, e.months);
        EXPECT_EQ(i.score.scored, e.months != 0);
    }
}

TEST(VelocityNormFile, RoundTripAndDamagedFiles)
{
    VelocityNorms norms;
    for (int sex = 0; sex < 2; ++sex)
        for (auto& t : norms.Tables[sex])
            t.Rows = {{0, 28, 1.38, 1423.08 + sex, 0.22, 400}, {28, 61, 0.72, 1596.3, 0.19, 400}};
    const QByteArray bytes = VelocityNormFileBytes(norms);
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kVelocityNormFileName));
    ASSERT_TRUE(test::WriteFile(path, bytes));
    VelocityNorms read;
    ReadVelocityNormFile(read, path);
    EXPECT_TRUE(read.Loaded);
    EXPECT_EQ(read.Table(1, VelocityHeadTwoMonths).Rows.at(0).M, 1424.08);
    EXPECT_EQ(read.Table(0, VelocityWeightOneMonth).Rows.at(1).ToDay, 61);

    // Cut short, a wrong tag, bytes after the end, rows out of order: a clear error, and what
    // was loaded stays.
    QByteArray swapped = bytes;
    swapped.replace(12, 4, QByteArray("\x1c\0\0\0", 4));  // the first row starts on day 28 too
    for (const QByteArray& bad :
         {bytes.left(bytes.size() - 3), QByteArray("XXXXXXXX") + bytes.mid(8), bytes + "x", swapped}) {
        ASSERT_TRUE(test::WriteFile(path, bad));
        EXPECT_THROW(ReadVelocityNormFile(read, path), FileError);
        EXPECT_TRUE(read.Loaded);
    }
}

}  // namespace
}  // namespace tavlin
