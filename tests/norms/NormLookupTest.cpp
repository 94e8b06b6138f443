// NormLookup, the batch's fast path, gives exactly the library's norm parameters, Z-scores and
// percentiles.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/Errors.h"
#include "norms/DerivedMeasures.h"
#include "norms/NormLookup.h"
#include "support/StagedNorms.h"

namespace tavlin {
namespace {

using test::StagedNorms;

bool SameParameters(const LmsParameters& a, const LmsParameters& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;  // NaN too
}

TEST(NormLookup, WeightForHeightParametersEqualTheLibrarysEverywhere)
{
    const auto norms = StagedNorms();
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
    const auto norms = StagedNorms();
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

}  // namespace
}  // namespace tavlin
