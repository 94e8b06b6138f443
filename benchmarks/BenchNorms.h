// Norm tables for the benchmarks: straight lines for every graph (drawing and report costs do
// not depend on the values).
#pragma once

#include "norms/Norms.h"

namespace tavlin::bench {

inline NormTables BenchNorms()
{
    NormTables n;
    n.availability = {0xFF, 0xFF};
    for (int sex = 0; sex < 2; ++sex)
        for (int g = 0; g < kNormGraphCount; ++g)
            for (int i = 0; i < kNormPoints; ++i) {
                const float x = g == WeightForHeight ? float(45 + i * 0.5) : float(i / 10.0);
                const float m = g == HeightForAge ? float(50 + 7 * x) : float(10 + x);
                n.tables[sex][g][i] = {x, 1.0f, m, 0.08f};
            }
    for (int sex = 0; sex < 2; ++sex)
        for (int i = 0; i < kNormPoints; ++i) n.medianHeights[sex][i] = LmsValue(n.tables[sex][0][i], 0);
    return n;
}

}  // namespace tavlin::bench
