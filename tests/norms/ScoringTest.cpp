// Which table scores a point, WHO's restricted tail, the covered ranges, and "normy-who.bin".
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "base/Errors.h"
#include "norms/DerivedMeasures.h"
#include "norms/Scoring.h"
#include "norms/Stat.h"
#include "norms/WhoDaily.h"
#include "support/TestSupport.h"

namespace tavlin {
namespace {

double Lms(const WhoRow& r, double z)
{
    return LmsValue(NormRecord{0, r.L, r.M, r.S}, z);
}

class WhoScoring : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::StagedFile(QString::fromLatin1(kWhoNormFileName)).isEmpty())
            GTEST_SKIP() << "no staged normy-who.bin";
        norms = std::make_unique<NormTables>();
        ASSERT_TRUE(LoadNorms(*norms, test::StageDir()));
        ASSERT_TRUE(norms->who.Loaded);
    }
    const WhoRow& Row(int sex, int table, int index) const
    {
        return norms->who.Table(sex, table).Rows.at(static_cast<std::size_t>(index));
    }
    std::unique_ptr<NormTables> norms;
};

TEST_F(WhoScoring, RestrictedTailForWeightBasedIndicatorsOnly)
{
    // Girls at day 100: the 2 and 3 SD values and beyond, on weight (restricted) and length (LMS).
    const double age = 100 / kDaysPerYear;
    const WhoRow& w = Row(1, WhoWeightForAge, 100);
    const double sd2 = Lms(w, 2), sd3 = Lms(w, 3), sdm2 = Lms(w, -2), sdm3 = Lms(w, -3);
    const struct {
        double value;
        double z;
    } weights[] = {{Lms(w, 1.2), 1.2},
                   {sd3, 3.0},
                   {sd3 + 1.5 * (sd3 - sd2), 4.5},
                   {sdm3, -3.0},
                   {sdm3 - 2 * (sdm2 - sdm3), -5.0}};
    for (const auto& c : weights) {
        const Score s = ScoreOf(*norms, 1, WeightForAge, c.value, age);
        EXPECT_TRUE(s.Covered);
        EXPECT_EQ(s.Table, ScoredBy::WhoAge);
        EXPECT_NEAR(s.Z, c.z, 1e-5) << c.value;
    }
    // The LMS tail is not the restricted one out there, so the rule does matter.
    const double lmsZ = (std::pow(weights[2].value / w.M, w.L) - 1) / w.L / w.S;
    EXPECT_GT(std::fabs(lmsZ - 4.5), 0.05);

    const WhoRow& h = Row(1, WhoLengthForAge, 100);
    EXPECT_NEAR(ScoreOf(*norms, 1, HeightForAge, Lms(h, 4.5), age).Z, 4.5, 1e-5);
}

TEST_F(WhoScoring, AgeInWholeDaysAndWhereWhoEnds)
{
    // Day 730 scores by length, 731 by height: the same 86 cm boy differs by the table's step.
    const double zLength = ScoreOf(*norms, 0, HeightForAge, 86, 730 / kDaysPerYear).Z;
    const double zHeight = ScoreOf(*norms, 0, HeightForAge, 86, 731 / kDaysPerYear).Z;
    EXPECT_NEAR(zLength,
                (86 - Row(0, WhoLengthForAge, 730).M) /
                    (Row(0, WhoLengthForAge, 730).M * Row(0, WhoLengthForAge, 730).S),
                1e-6);
    EXPECT_GT(zHeight - zLength, 0.15);
    // Weight is WHO's to 4 years (day 1461), then the blend towards UK90 of "normy.bin".
    EXPECT_EQ(ScoreOf(*norms, 0, WeightForAge, 16, 1461 / kDaysPerYear).Table, ScoredBy::WhoAge);
    EXPECT_EQ(ScoreOf(*norms, 0, WeightForAge, 16, 1462 / kDaysPerYear).Table, ScoredBy::Norm);
    // WHO's tables end at 5 years (day 1826); WHO 2007 of "normy.bin" follows.
    EXPECT_EQ(ScoreOf(*norms, 0, BmiForAge, 16, 1826 / kDaysPerYear).Table, ScoredBy::WhoAge);
    const Score after = ScoreOf(*norms, 0, BmiForAge, 16, 1827 / kDaysPerYear);
    EXPECT_EQ(after.Table, ScoredBy::Norm);
    EXPECT_TRUE(after.Covered);
    // Head circumference stays with its Dutch reference.
    EXPECT_EQ(ScoreOf(*norms, 0, HeadForAge, 45, 1.0).Table, ScoredBy::Norm);
}

// The parameters of "normy.bin" come from the lookup given (the batch's indexed one); WHO's
// points never ask it.
TEST_F(WhoScoring, TheParameterLookupServesOnlyNormyBin)
{
    struct Asked {
        int sex;
        int graph;
        double x;
    };
    std::vector<Asked> asked;
    const auto fixed = [&asked](int sex, int graph, double x) {
        asked.push_back({sex, graph, x});
        return LmsParameters{1, 40, 0.05f};
    };
    const Score who = ScoreOf(*norms, fixed, 1, WeightForAge, 6, 100 / kDaysPerYear);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(who.Z, ScoreOf(*norms, 1, WeightForAge, 6, 100 / kDaysPerYear).Z);

    const Score head = ScoreOf(*norms, fixed, 0, HeadForAge, 42, 1.5);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ((std::tuple{asked[0].sex, asked[0].graph, asked[0].x}), (std::tuple{0, int(HeadForAge), 1.5}));
    EXPECT_EQ(head.Table, ScoredBy::Norm);
    EXPECT_NEAR(head.Z, (42.0 / 40 - 1) / double(0.05f), 1e-9);
}

TEST_F(WhoScoring, WeightForLengthOrHeightByAgeAndTheCoveredRanges)
{
    const double underTwo = 700 / kDaysPerYear;
    const double overTwo = 800 / kDaysPerYear;
    const struct {
        double cm;
        double age;
        bool covered;
        ScoredBy table;
    } cases[] = {
        {44.9, underTwo, false, ScoredBy::Norm},        {45.0, underTwo, true, ScoredBy::WhoLength},
        {110.0, underTwo, true, ScoredBy::WhoLength},   {110.1, underTwo, false, ScoredBy::Norm},
        {64.9, overTwo, false, ScoredBy::Norm},         {65.0, overTwo, true, ScoredBy::WhoHeight},
        {120.0, overTwo, true, ScoredBy::WhoHeight},    {120.1, overTwo, false, ScoredBy::Norm},
        {140.0, 12.0, false, ScoredBy::Norm},           {86.9, kUnknownAge, true, ScoredBy::WhoLength},
        {87.0, kUnknownAge, true, ScoredBy::WhoHeight}, {80.0, overTwo, true, ScoredBy::WhoHeight},
    };
    for (const auto& c : cases) {
        const Score s = ScoreOf(*norms, 1, WeightForHeight, 10, c.cm, c.age);
        EXPECT_EQ(s.Covered, c.covered) << c.cm << " cm at " << c.age;
        EXPECT_EQ(s.Table, c.table) << c.cm << " cm at " << c.age;
    }
    // Between two 0.1 cm rows L, M and S are interpolated.
    const WhoRow& a = Row(0, WhoWeightForLength, 100);  // 55.0 cm
    const WhoRow& b = Row(0, WhoWeightForLength, 101);
    const WhoRow mid{(a.L + b.L) / 2, (a.M + b.M) / 2, (a.S + b.S) / 2};
    EXPECT_NEAR(ScoreOf(*norms, 0, WeightForHeight, Lms(mid, 1), 55.05, underTwo).Z, 1.0, 1e-4);

    // Age graphs: arm from day 91, nothing beyond 18 years.
    EXPECT_FALSE(ScoreOf(*norms, 0, ArmForAge, 12, 90 / kDaysPerYear).Covered);
    EXPECT_TRUE(ScoreOf(*norms, 0, ArmForAge, 12, 91 / kDaysPerYear).Covered);
    EXPECT_TRUE(ScoreOf(*norms, 0, HipForAge, 90, 18.0).Covered);
    EXPECT_FALSE(ScoreOf(*norms, 0, HipForAge, 90, 18.01).Covered);
}

TEST_F(WhoScoring, HeightAgeFromTheDailyMedians)
{
    // The median length of day 200 gives day 200 back.
    const double z0 = NormalQuantile(0.5);
    const double median = Lms(Row(1, WhoLengthForAge, 200), z0);
    EXPECT_NEAR(HeightAge(*norms, 1, median), 200 / kDaysPerYear, 1e-9);
    // Beyond 5 years "normy.bin" still answers; below the birth median nothing does.
    EXPECT_GT(HeightAge(*norms, 1, 140), 9.0);
    EXPECT_EQ(HeightAge(*norms, 1, 40), -1);
}

TEST(WhoNormFile, RoundTripAndDamagedFiles)
{
    WhoDailyNorms who;
    for (int sex = 0; sex < 2; ++sex) {
        for (auto& t : who.Tables[sex]) {
            t.First = 45;
            t.Step = 0.1;
            t.Rows = {{-0.35f, 2.4f + sex, 0.09f}, {-0.35f, 2.5f, 0.091f}, {-0.35f, 2.6f, 0.092f}};
        }
        for (int g = 0; g < 8; ++g) who.Covered[sex][g] = {float(g), float(100 + g)};
    }
    const QByteArray bytes = WhoNormFileBytes(who);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("normy-who.bin"));
    ASSERT_TRUE(test::WriteFile(path, bytes));
    WhoDailyNorms read;
    ReadWhoNormFile(read, path);
    EXPECT_TRUE(read.Loaded);
    EXPECT_EQ(read.Table(1, WhoArmForAge).Rows.size(), 3u);
    EXPECT_EQ(read.Table(1, WhoArmForAge).Rows[0].M, 3.4f);
    EXPECT_EQ(read.Table(0, WhoWeightForHeight).Step, 0.1);
    EXPECT_EQ(read.Covered[1][7].To, 107.0f);
    WhoRow row;
    ASSERT_TRUE(WhoRowAt(read.Table(0, WhoWeightForLength), 45.15, row));
    EXPECT_NEAR(row.M, 2.55, 1e-6);
    EXPECT_FALSE(WhoRowAt(read.Table(0, WhoWeightForLength), 45.25, row));

    // Cut short, a wrong tag, bytes after the end: a clear error, and what was loaded stays.
    for (const QByteArray& bad :
         {bytes.left(bytes.size() - 3), QByteArray("XXXXXXXX") + bytes.mid(8), bytes + "x"}) {
        ASSERT_TRUE(test::WriteFile(path, bad));
        EXPECT_THROW(ReadWhoNormFile(read, path), FileError);
        EXPECT_TRUE(read.Loaded);
    }
}

TEST(WhoNormFile, WithoutItNormyBinAloneScoresAsBefore)
{
    const QString normy = test::StagedFile(QString::fromLatin1(kNormFileName));
    if (normy.isEmpty()) GTEST_SKIP() << "no staged normy.bin";
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(normy, dir.filePath(QString::fromLatin1(kNormFileName))));
    auto norms = std::make_unique<NormTables>();
    ASSERT_TRUE(LoadNorms(*norms, dir.path()));
    EXPECT_FALSE(norms->who.Loaded);
    const LmsParameters p = NormParametersAt(*norms, 0, WeightForAge, 0.5);
    const Score s = ScoreOf(*norms, 0, WeightForAge, p.M, 0.5);
    EXPECT_EQ(s.Table, ScoredBy::Norm);
    EXPECT_TRUE(s.Covered);
    EXPECT_NEAR(s.Z, 0, 1e-6);
}

}  // namespace
}  // namespace tavlin
