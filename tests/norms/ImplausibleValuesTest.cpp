// The Z-score limits of implausible values.
#include <gtest/gtest.h>

#include "norms/ImplausibleValues.h"
#include "norms/Norms.h"

namespace tavlin {
namespace {

TEST(ImplausibleZScore, LimitsByGraphWithTheLimitsThemselvesPlausible)
{
    const struct {
        int graph;
        double low, high;
    } cases[] = {
        {HeightForAge, -6, 6}, {WeightForAge, -6, 5}, {BmiForAge, -5, 5},     {WeightForHeight, -5, 5},
        {HeadForAge, -5, 5},   {ArmForAge, -5, 5},    {AbdomenForAge, -5, 5}, {HipForAge, -5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.graph);
        EXPECT_FALSE(IsImplausibleZScore(c.graph, c.low));
        EXPECT_FALSE(IsImplausibleZScore(c.graph, c.high));
        EXPECT_FALSE(IsImplausibleZScore(c.graph, 0));
        EXPECT_TRUE(IsImplausibleZScore(c.graph, c.low - 0.001));
        EXPECT_TRUE(IsImplausibleZScore(c.graph, c.high + 0.001));
    }
}

}  // namespace
}  // namespace tavlin
