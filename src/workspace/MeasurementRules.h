// The rules of one measurement as the measurement dialog records it: its date against the child
// and the other measurements, a date given as the child's age ("2r6"), and the band outside which
// a measured value is asked about. The dialog only shows the verdicts.
#pragma once

#include <QChar>
#include <QString>
#include <array>
#include <vector>

#include "norms/Norms.h"
#include "records/Records.h"

namespace tavlin {

// How a dialog shows a rule's verdict: nothing, a warning, an error, or a yes/no question whose
// "yes" accepts the value.
enum class VerdictKind { Accepted, Warning, Error, Question };

struct Verdict {
    VerdictKind kind = VerdictKind::Accepted;
    QString message;

    bool Accepted() const { return kind == VerdictKind::Accepted; }
    friend bool operator==(const Verdict&, const Verdict&) = default;
};

// Every refusal of a measurement date, in the order the dialog shows them (each after a beep):
// a new measurement within a day of another one, a date before birth, a date after `today`.
// Empty when the date is accepted.
std::vector<Verdict> JudgeMeasurementDate(double date, const PersonRecord& child,
                                          const std::vector<MeasurementEntry>& measurements, bool isNew,
                                          double today);

// A measurement is confirmed with its date or with the child's age at it: a warning when both are
// empty.
Verdict JudgeDateOrAge(const QString& dateText, const QString& ageText);

// The record of the dialog's texts for the child `id`: the date and the six values by
// MeasureKind, a blank value not measured. Throws ConversionError for a text that is not a date
// or a number.
MeasurementRecord MeasurementFromTexts(const QString& dateText,
                                       const std::array<QString, kMeasureKindCount>& valueTexts,
                                       const PersonId& id);

// An age typed in place of a date. Years and months ("2r6") count on the calendar, as a person
// means them; a decimal age ("2,5") counts in years of 365.25 days, as every computed age does.
struct TypedAge {
    double years = 0;         // the age in decimal years
    int calendarMonths = -1;  // whole years and months as months; -1 for a decimal age
};

// "2,5", or years and months around an 'r' ("2r6", "r6", "2r"). Throws ConversionError for a
// part that is not a number. Parts with a fraction ("2r6,5") make a decimal age.
TypedAge AgeTextToYears(const QString& text);
// The date of a measurement made at `years` of age (365.25-day years).
double DateAtAge(double birthDate, double years);
// The date of a measurement at a typed age: years and months added to the birth date, a month
// from the 31st ending on the last day of a shorter month (31.1. + 1 month is 28. or 29.2.).
double DateAtAge(double birthDate, const TypedAge& age);

// A key typed into the age field: true when it is taken, `key` then lower case. Digits, one 'r'
// or one decimal separator (not both), and Backspace are taken.
bool AgeKeyAccepted(QChar& key, const QString& text, QChar separator);

// The graph of the norm file that holds the reference of a MeasureKind.
int ReferenceGraph(int kind);

// Values outside [Low, High] are implausible: the 3rd and 97th percentile moved out by their
// distance from the median. Known is false when the child's sex has no such graph.
struct PlausibilityBand {
    bool Known = false;
    double Low = 0;
    double High = 0;
};
PlausibilityBand PlausibilityBandAt(const NormTables& norms, int sex, int kind, double ageYears);

// The question on a measured value above 0 outside the plausibility band of the child's age at
// `date` (the corrected age when `correctAge`); `shown` is the value as the user sees it. It names
// the field, the unit and the age: "Obvod hlavy 30 cm je pro věk 0 r 11 m nepravděpodobný."
Verdict JudgePlausibility(double value, const QString& shown, int kind, const PersonRecord& child,
                          double date, const NormTables& norms, bool correctAge);

// The verdict on a typed value of a MeasureKind measured on the date in `dateText`: an error for a text that
// is not a number or a value of 0 or less, a question for a value outside the plausibility band (at the
// corrected age when `correctAge`). An empty text is accepted (not measured). The date is read
// only when the band is known; a date that does not convert throws ConversionError.
Verdict JudgeMeasuredValue(const QString& text, int kind, const PersonRecord& child, const QString& dateText,
                           const NormTables& norms, bool correctAge);

}  // namespace tavlin
