// Velocity tables small enough to score by hand: L = 1 and S = 0.1, so a row with Delta 0 gives
// z = 10 * (x / M - 1) (a gain of M is the 50th percentile, 1.1 * M the 84th).
#pragma once

#include "norms/VelocityNorms.h"

namespace tavlin::test {

inline void SetHandVelocity(VelocityNorms& velocity)
{
    velocity.Loaded = true;
    for (auto& tables : velocity.Tables) {
        // 2-3 months and 3-4 months; the second with WHO's shift, so that a loss of 500 g lies
        // below what it describes.
        tables[VelocityWeightOneMonth].Rows = {{61, 91, 1, 1000, 0.1, 0}, {91, 122, 1, 800, 0.1, 400}};
        tables[VelocityWeightTwoMonths].Rows = {{61, 122, 1, 2000, 0.1, 0}, {122, 183, 1, 1600, 0.1, 0}};
        tables[VelocityLengthTwoMonths].Rows = {{61, 122, 1, 5, 0.1, 0}};
        tables[VelocityHeadTwoMonths].Rows = {{61, 122, 1, 2, 0.1, 0}};
    }
}

}  // namespace tavlin::test
