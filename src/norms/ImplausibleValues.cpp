// Limits of implausible Z-scores.
#include "norms/ImplausibleValues.h"

#include "norms/Norms.h"

namespace tavlin {

ZScoreLimits ImplausibleZScoreLimits(int graph)
{
    switch (graph) {
        case HeightForAge:
            return {-6, 6};
        case WeightForAge:
            return {-6, 5};
        default:  // BMI, weight for height and the circumferences
            return {-5, 5};
    }
}

bool IsImplausibleZScore(int graph, double z)
{
    const ZScoreLimits limits = ImplausibleZScoreLimits(graph);
    return z < limits.Low || z > limits.High;
}

}  // namespace tavlin
