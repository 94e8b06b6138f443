// Number and date conversions shared by every dialog, import and export, and the one place
// that decides the decimal separator shown to the user.
#pragma once

#include <QChar>
#include <QDate>
#include <QString>

namespace tavlin {

// The user's decimal separator: QLocale()'s decimal point (tests switch it with QLocale::setDefault).
QChar DecimalSeparator();

// Replaces the first '.' or ',' by the locale separator, then converts; throws ConversionError.
double TextToNumber(const QString& text);
// Every '.' and ',' replaced by the locale separator.
QString NormalizeDecimalSeparators(const QString& text);
// Cuts the text before the first separator into token; see the callers' loops (while !rest.isEmpty()).
void SplitToken(QString& rest, QChar separator, QString& token);

// Dates are day numbers counted from 30 December 1899 (day 0); 0 means no date.
double DayNumber(const QDate& date);
QDate DateOfDayNumber(double dayNumber);
// "d.m.yyyy" without leading zeros; throws ConversionError for an impossible date.
double TextToDate(const QString& text);
QString DateToText(double dayNumber);

// printf-style formatting ("%5.1f", "%-3d", ...) with the user's decimal separator.
QString FormatNumber(const char* format, double value);
QString FormatInteger(const char* format, int value);
// The same with a separator the caller took from DecimalSeparator() once for a whole report.
QString FormatNumber(const char* format, double value, QChar separator);
QString FormatInteger(const char* format, int value, QChar separator);
// General number format: at most `digits` significant digits, no trailing zeros, locale separator.
QString FormatGeneral(double value, int digits = 15);

// Rounding to the nearest integer with halves to even, as every rounding in the program does.
int RoundHalfEven(double value);

// The number written at the end of a component name: "SB10" -> 10, "RGB_7" -> 7, "" -> -1.
// Throws ConversionError when the tail is not a number.
int ComponentNumber(const QString& name);

}  // namespace tavlin
