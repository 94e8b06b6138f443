// Corrected age of preterm infants and the conditional target height from the parents.
#include <gtest/gtest.h>

#include <memory>

#include "norms/CorrectedAge.h"
#include "norms/TargetHeight.h"
#include "support/StagedNorms.h"
#include "support/TestSupport.h"

namespace tavlin {
namespace {

TEST(CorrectedAge, SubtractsTheMissingWeeksWhileTheCorrectionLasts)
{
    const double day = 1 / 365.25;
    const struct {
        int weeks;
        double age, expected;
    } cases[] = {
        {30, 0.5, 0.5 - 70 / 365.25},              // ten weeks early, at six months
        {36, 0.99, 0.99 - 28 / 365.25},            // four weeks early, still in the first year
        {36, 1.0, 1.0},                            // 32-36 weeks: corrected up to one year only
        {32, 1.0 - day, 1.0 - day - 56 / 365.25},  // 32 weeks is the last to count as moderate
        {31, 1.5, 1.5 - 63 / 365.25},              // before 32 weeks: up to two years
        {31, 2.0 - day, 2.0 - day - 63 / 365.25},  // the day before the second birthday
        {30, 731 / 365.25, 731 / 365.25},          // two years and a day: no correction
        {37, 0.2, 0.2},                            // term
        {42, 0.2, 0.2},
        {0, 0.2, 0.2},   // unknown
        {21, 0.2, 0.2},  // outside 22-44 counts as unknown
        {45, 0.2, 0.2},
        {24, 0.1, 0.0},  // before the term date: held at 0
        {22, 0.0, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(AssessmentAge(c.weeks, c.age), c.expected, 1e-12) << c.weeks << " weeks, " << c.age;
}

TEST(CorrectedAge, DurationByGestation)
{
    const struct {
        int weeks, years;
    } cases[] = {{0, 0}, {21, 0}, {22, 2}, {31, 2}, {32, 1}, {36, 1}, {37, 0}, {44, 0}, {45, 0}, {255, 0}};
    for (const auto& c : cases) EXPECT_EQ(CorrectionYears(c.weeks), c.years) << c.weeks;
    EXPECT_TRUE(IsAgeCorrected(28, 0.0));
    EXPECT_FALSE(IsAgeCorrected(28, 2.0));
    EXPECT_FALSE(IsAgeCorrected(0, 0.5));
}

class TargetHeightTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        norms = test::StagedNorms();
        if (!norms) GTEST_SKIP() << "no staged normy.bin";
    }
    std::unique_ptr<NormTables> norms;
};

// Expected values worked out by hand from the 18-year rows of the height references
// (boys L 1, M 176.1449, S 0.04241; girls L 1, M 163.0595, S 0.04053):
// SDS = (h/M - 1)/S, target SDS = 0.72 x mean, cm = M (1 + S z).
TEST_F(TargetHeightTest, ShortAverageAndTallParents)
{
    const struct {
        int father, mother, sex;
        double fatherSds, motherSds, targetSds, cm, lower, upper;
    } cases[] = {
        {165, 152, 0, -1.491894, -1.673450, -1.139524, 167.6323, 155.6798, 179.5848},
        {165, 152, 1, -1.491894, -1.673450, -1.139524, 155.5286, 144.9545, 166.1027},
        {178, 165, 0, 0.248330, 0.293624, 0.195103, 177.6024, 165.6499, 189.5549},
        {178, 165, 1, 0.248330, 0.293624, 0.195103, 164.3489, 153.7748, 174.9230},
        {192, 178, 0, 2.122417, 2.260697, 1.577921, 187.9325, 175.9800, 199.8849},
        {192, 178, 1, 2.122417, 2.260697, 1.577921, 173.4877, 162.9136, 184.0617},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.father << "/" << c.mother << " sex " << c.sex);
        const auto t = ComputeTargetHeight(*norms, c.sex, c.father, c.mother);
        ASSERT_TRUE(t.has_value());
        EXPECT_NEAR(t->FatherSds, c.fatherSds, 5e-6);
        EXPECT_NEAR(t->MotherSds, c.motherSds, 5e-6);
        EXPECT_NEAR(t->MidParentalSds, (c.fatherSds + c.motherSds) / 2, 5e-6);
        EXPECT_NEAR(t->TargetSds, c.targetSds, 5e-6);
        EXPECT_NEAR(t->TargetCm, c.cm, 5e-4);
        EXPECT_NEAR(t->LowerCm, c.lower, 5e-4);
        EXPECT_NEAR(t->UpperCm, c.upper, 5e-4);
    }
}

TEST_F(TargetHeightTest, NeedsBothParentsAndBothReferences)
{
    EXPECT_FALSE(ComputeTargetHeight(*norms, 0, 0, 165).has_value());
    EXPECT_FALSE(ComputeTargetHeight(*norms, 0, 178, 0).has_value());
    norms->availability[1] &= ~1;  // no girls' height reference: the mother has nothing to compare with
    EXPECT_FALSE(ComputeTargetHeight(*norms, 0, 178, 165).has_value());
}

}  // namespace
}  // namespace tavlin
