// Limits beyond which a Z-score flags an implausible value, as WHO's anthropometry software
// (WHO Anthro, and its igrowup macros) flags them.
#pragma once

namespace tavlin {

struct ZScoreLimits {
    double Low;
    double High;
};

// By NormGraph: height -6/+6, weight -6/+5, BMI and weight for height -5/+5, head, arm,
// abdomen and hip circumference -5/+5.
ZScoreLimits ImplausibleZScoreLimits(int graph);

// True when z lies outside the limits of the graph (the limits themselves are plausible).
bool IsImplausibleZScore(int graph, double z);

}  // namespace tavlin
