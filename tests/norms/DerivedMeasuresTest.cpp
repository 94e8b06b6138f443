// Age, body-mass index, Z-score and percentile of a measurement.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cmath>
#include <memory>

#include "base/Errors.h"
#include "base/TextConvert.h"
#include "norms/DerivedMeasures.h"
#include "norms/Stat.h"
#include "support/TestSupport.h"

namespace tavlin {
namespace {

TEST(AgeInYears, DayDifferenceOverJulianYear)
{
    const double birth = DayNumber(QDate(2000, 1, 1));
    EXPECT_DOUBLE_EQ(AgeInYears(birth, DayNumber(QDate(2001, 1, 1))), 366 / 365.25);
    EXPECT_NEAR(AgeInYears(birth, DayNumber(QDate(2001, 1, 1))), 1.0020533, 1e-7);
    EXPECT_EQ(AgeInYears(birth, birth), 0.0);
    EXPECT_LT(AgeInYears(birth, birth - 1), 0.0);
}

TEST(BodyMassIndex, KilogramsPerSquareMetre)
{
    const struct {
        double heightCm, weightKg, expected;
    } cases[] = {
        {120, 24, 24 / 1.44}, {180, 81, 25.0}, {0, 24, 0}, {120, 0, 0}, {-120, 24, 0}, {120, -3, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(BodyMassIndex(c.heightCm, c.weightKg), c.expected)
            << c.heightCm << " " << c.weightKg;
    EXPECT_NEAR(BodyMassIndex(120, 24), 16.6667, 1e-4);
    // Single-precision values from a measurement record, passed as doubles.
    EXPECT_NEAR(BodyMassIndex(double(172.3f), double(64.8f)), 21.827, 1e-3);
}

class ZScoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three graphs with different skewness: L = 1, L = -1 and L = -0.35.
        for (int i = 0; i < kNormPoints; ++i) {
            norms->tables[0][HeightForAge][i] = {i / 10.0f, 1.0f, 50.0f + i, 0.04f};
            norms->tables[0][WeightForAge][i] = {i / 10.0f, -1.0f, 3.0f + i / 4.0f, 0.125f};
            norms->tables[1][BmiForAge][i] = {i / 10.0f, -0.35f, 16.0f + i / 20.0f, 0.09f};
            norms->tables[1][HeadForAge][i] = {i / 10.0f, 1.0f, 1.0f, 1.0f};  // Z-score = value - 1
        }
        norms->availability = {0x03, 0x14};
    }
    std::unique_ptr<NormTables> norms = std::make_unique<NormTables>();
};

TEST_F(ZScoreTest, InvertsLmsValueAtStoredPoints)
{
    const struct {
        int sex, graph;
    } graphs[] = {{0, HeightForAge}, {0, WeightForAge}, {1, BmiForAge}};
    for (const auto& g : graphs) {
        for (int i : {0, 10, 57, 179, 180}) {
            const NormRecord& r = norms->tables[g.sex][g.graph][i];
            for (double z : {-3.0, -1.88, -0.5, 0.0, 0.67, 2.0, 3.5}) {
                const double value = LmsValue(r, z);
                EXPECT_NEAR(ZScore(*norms, g.sex, g.graph, value, i / 10.0), z, 1e-6)
                    << "graph " << g.graph << " point " << i << " z " << z;
            }
        }
    }
}

TEST_F(ZScoreTest, MedianIsZeroAndFiftiethPercentile)
{
    // At 1.0 year a value equal to M of point 10.
    const double m = norms->tables[0][HeightForAge][10].M;
    EXPECT_NEAR(ZScore(*norms, 0, HeightForAge, m, 1.0), 0.0, 1e-12);
    EXPECT_EQ(Percentile(*norms, 0, HeightForAge, m, 1.0), 50);
}

TEST_F(ZScoreTest, PercentileRoundsToNearest)
{
    // L = 1: value = M(1 + S z) has Z-score z.
    const double m = 60.0, s = double(0.04f);
    const struct {
        double z;
        int percentile;
    } cases[] = {
        {-1.96, 2},  // 2.4998 rounds down
        {1.96, 98},  // 97.5002 rounds up
        {0.0, 50},  {-6.0, 0}, {6.0, 100}, {-2.5, 1}, {1.0, 84}, {-0.2, 42},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Percentile(*norms, 0, HeightForAge, m * (1.0 + s * c.z), 1.0), c.percentile) << c.z;
}

TEST_F(ZScoreTest, PercentileProductInExtendedPrecision)
{
    // Z-scores whose distribution value is exactly k.5 / 100 as a double: the product
    // 100 * p formed in double would be an exact tie, the extended product is not (or is).
    const struct {
        double z, p;
        int percentile;
    } cases[] = {
        {-1.5141018876192835, 0.065, 7},    // 6.50000000000000022: up (double would give 6)
        {-0.93458929107347943, 0.175, 17},  // 17.4999999999999989: down (double would give 18)
        {-1.103062556199597, 0.135, 14},    // 13.5000000000000009: up
        {-1.1503493803760079, 0.125, 12},   // an exact tie: to the even 12
    };
    for (const auto& c : cases) {
        const double value = 1.0 + c.z;
        ASSERT_EQ(ZScore(*norms, 1, HeadForAge, value, 3.0), c.z);
        ASSERT_EQ(NormalDistribution(c.z), c.p);
        EXPECT_EQ(Percentile(*norms, 1, HeadForAge, value, 3.0), c.percentile) << c.z;
    }
}

TEST(PercentileFromZ, QuickPathAgreesWithTheTabulatedSumEverywhere)
{
    // Every Z-score on a fine grid over the whole range, plus the boundary cases above.
    for (int i = -120000; i <= 120000; ++i) {
        const double z = i * 1e-4;
        ASSERT_EQ(PercentileFromZ(z), ExactPercentileFromZ(z)) << z;
    }
    for (double z : {-1.5141018876192835, -0.93458929107347943, -1.103062556199597, -1.1503493803760079,
                     -40.0, 40.0, 1e300, -1e300})
        EXPECT_EQ(PercentileFromZ(z), ExactPercentileFromZ(z)) << z;
}

TEST_F(ZScoreTest, AdultAgesUseTheLastPoint)
{
    const double value = 235.0;
    const double at18 = ZScore(*norms, 0, HeightForAge, value, 18.0);
    for (double age : {18.0001, 19.0, 40.0})
        EXPECT_EQ(ZScore(*norms, 0, HeightForAge, value, age), at18) << age;
    EXPECT_NE(ZScore(*norms, 0, HeightForAge, value, 17.95), at18);
}

TEST_F(ZScoreTest, AbsentGraphGivesAnErrorNotAGarbagePercentile)
{
    // All-zero records divide by zero; the percentile must not turn that into a number.
    EXPECT_TRUE(std::isnan(ZScore(*norms, 1, HipForAge, 80.0, 5.0)));
    EXPECT_THROW(Percentile(*norms, 1, HipForAge, 80.0, 5.0), ArithmeticError);
}

TEST(StagedNormFile, KnownZScoreAndPercentile)
{
    const QString stage = test::StageDir();
    if (test::StagedFile(QStringLiteral("normy.bin")).isEmpty()) GTEST_SKIP() << "no staged normy.bin";
    auto norms = std::make_unique<NormTables>();
    ASSERT_TRUE(LoadNorms(*norms, stage));
    // Boys' height at 1.0 y, day 365 of WHO's daily table: M = 75.7391 cm.
    EXPECT_NEAR(ZScore(*norms, 0, HeightForAge, 75.7391, 1.0), 0.0, 1e-5);
    EXPECT_EQ(Percentile(*norms, 0, HeightForAge, 75.7391, 1.0), 50);
    // Girls' weight at the same z on both sides of the median.
    const NormRecord& r = norms->tables[1][WeightForAge][40];
    EXPECT_NEAR(ZScore(*norms, 1, WeightForAge, LmsValue(r, 1.5), 4.0), 1.5, 1e-5);
    EXPECT_EQ(Percentile(*norms, 1, WeightForAge, LmsValue(r, -1.96), 4.0), 2);
}

}  // namespace
}  // namespace tavlin
