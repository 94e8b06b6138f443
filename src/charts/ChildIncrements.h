// The gains of a child's weight, length and head circumference between visits under 2 years,
// scored against WHO's velocity standards, and the text the hints and the growth report show.
#pragma once

#include <QString>
#include <vector>

#include "norms/Norms.h"
#include "norms/Velocity.h"
#include "records/Records.h"

namespace tavlin {

// One measurement's increments with the age day (from birth, or from the term date while the
// age is corrected) each increment starts on.
struct ChildIncrement {
    MeasurementIncrements increments;
    std::array<int, kVelocityMeasureCount> fromDay{};
};

// For each of the measurements (same order), the increments since the previous measurement of
// each quantity by date. A measurement at 2 years or older has none. A preterm child whose age is
// corrected on the first visit of a pair is scored at the corrected ages.
std::vector<ChildIncrement> ChildIncrements(const NormTables& norms, const PersonRecord& child,
                                            const std::vector<MeasurementEntry>& measurements,
                                            bool correctAge);

// The quantity a chart of this kind shows, or -1 for a chart without increments.
int IncrementMeasureOfChart(int kind);

// "Přírůstek: +820 g za 31 dní, percentil 45 (WHO, 1 měsíc)"; outside the rule without the score.
QString IncrementText(const Increment& increment, VelocityMeasure measure);
// The gain alone: "+820 g", "+2,1 cm".
QString IncrementAmountText(double amount, VelocityMeasure measure);
// "1 den", "3 dny", "31 dní".
QString DaysText(int days);

}  // namespace tavlin
