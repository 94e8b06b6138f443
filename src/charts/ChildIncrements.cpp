// A child's increments between visits and their texts.
#include "charts/ChildIncrements.h"

#include <cmath>

#include "base/TextConvert.h"
#include "charts/ChartCatalogue.h"
#include "charts/Hints.h"
#include "norms/CorrectedAge.h"
#include "norms/DerivedMeasures.h"
#include "records/ChildAge.h"

namespace tavlin {

std::vector<ChildIncrement> ChildIncrements(const NormTables& norms, const PersonRecord& child,
                                            const std::vector<MeasurementEntry>& measurements,
                                            bool correctAge)
{
    std::vector<DatedMeasurement> dated;
    dated.reserve(measurements.size());
    for (const MeasurementEntry& entry : measurements) {
        const MeasurementRecord& m = entry.Record;
        dated.push_back({m.Date, m.Value(MeasureWeight), m.Value(MeasureHeight), m.Value(MeasureHead)});
    }
    const int sex = child.SexIndex();
    const std::vector<MeasurementIncrements> plain = Increments(norms.velocity, sex, child.BirthDate, dated);
    // While the age is corrected the ages count from the term date: the same pairs from a later birth.
    const int weeks = CorrectionWeeks(child, correctAge);
    const int shiftDays = CorrectionYears(weeks) > 0 ? (40 - weeks) * 7 : 0;
    std::vector<MeasurementIncrements> corrected;
    if (shiftDays > 0) corrected = Increments(norms.velocity, sex, child.BirthDate + shiftDays, dated);

    std::vector<ChildIncrement> result(measurements.size());
    for (std::size_t i = 0; i < measurements.size(); ++i) {
        const double date = measurements[i].Record.Date;
        if (!(AgeInYears(child.BirthDate, date) < 2.0)) continue;
        for (std::size_t q = 0; q < kVelocityMeasureCount; ++q) {
            const Increment& increment = plain[i][q];
            if (!increment.present) continue;
            const double from = date - increment.days;
            const bool atCorrectedAge = shiftDays > 0 && IsAgeCorrectedOn(child, from, correctAge);
            result[i].increments[q] = atCorrectedAge ? corrected[i][q] : increment;
            result[i].fromDay[q] =
                static_cast<int>(std::lround(from - child.BirthDate)) - (atCorrectedAge ? shiftDays : 0);
        }
    }
    return result;
}

int IncrementMeasureOfChart(int kind)
{
    switch (kind) {
        case HeightTo18:
        case LengthTo2:
            return VelocityLength;
        case WeightTo18:
        case WeightTo2:
            return VelocityWeight;
        case HeadTo3:
        case HeadTo18:
            return VelocityHead;
        default:
            return -1;
    }
}

QString IncrementAmountText(double amount, VelocityMeasure measure)
{
    if (measure == VelocityWeight) {
        const long grams = std::lround(amount);
        return (grams > 0 ? QStringLiteral("+") : QString()) + QString::number(grams) + QStringLiteral(" g");
    }
    // Rounded first, so that a loss of 0.04 cm reads "0,0 cm", not "-0,0 cm".
    double tenths = std::round(amount * 10) / 10;
    if (tenths == 0) tenths = 0;
    return (tenths > 0 ? QStringLiteral("+") : QString()) + FormatNumber("%.1f", tenths) +
           QStringLiteral(" cm");
}

QString DaysText(int days)
{
    const char* noun = "dní";
    if (days == 1) noun = "den";
    if (days >= 2 && days <= 4) noun = "dny";
    return QString::number(days) + QLatin1Char(' ') + QString::fromUtf8(noun);
}

QString IncrementText(const Increment& increment, VelocityMeasure measure)
{
    QString text = QStringLiteral("Přírůstek: ") + IncrementAmountText(increment.amount, measure) +
                   QStringLiteral(" za ") + DaysText(increment.days);
    const IncrementScore& score = increment.score;
    if (score.months == 0) return text;
    const QString table = score.months == 1 ? QStringLiteral("1 měsíc") : QStringLiteral("2 měsíce");
    // At or below minus the table's shift the model has no percentile to give.
    if (!score.scored) return text + QStringLiteral(", pod rozsahem WHO (") + table + QLatin1Char(')');
    return text + QStringLiteral(", percentil ") + PercentileText(score.z) + QStringLiteral(" (WHO, ") +
           table + QLatin1Char(')');
}

}  // namespace tavlin
