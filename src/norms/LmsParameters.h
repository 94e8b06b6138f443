// The three parameters of a growth reference at one age or height: Box-Cox power L, median M and
// coefficient of variation S.
#pragma once

namespace tavlin {

struct LmsParameters {
    float L = 0;
    float M = 0;
    float S = 0;
};

}  // namespace tavlin
