// The rules a dialog applies to a typed date or measured value before it accepts it.
#pragma once

#include <QString>

namespace tavlin {

// The earliest date a dialog takes: 1.1.1900. A two-digit year ("5.5.21") lies before it, so it is
// refused instead of being guessed.
double EarliestDialogDate();
// Today as a day number.
double TodayDayNumber();

enum class DateVerdict { Accepted, NotADate, BeforeEarliest, InFuture };

// Converts the trimmed text and judges it; `date` receives the day number when it converts.
// `latest` is the last day allowed (today for birth and measurement dates), 0 for no limit.
DateVerdict JudgeDialogDate(const QString& text, double latest, double& date);

// The message of a refused date: "what" names the date ("Datum narození", "Datum měření").
QString DateRefusal(DateVerdict verdict, const QString& what);

// The message for a measured value of 0 or less.
QString NonPositiveValueMessage();

}  // namespace tavlin
