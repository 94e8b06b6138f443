// Number and date conversions, run under a '.' locale and a ',' locale alike, and the
// Windows-1250 boundary.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "base/TextConvert.h"
#include "base/Win1250.h"
#include "support/TestSupport.h"

namespace tavlin {
namespace {

using test::ScopedLocale;

const QLocale kLocales[] = {test::DotLocale(), test::CommaLocale()};

// Replaces '.' in an expected text by the separator of the locale under test.
QString Localized(QString text)
{
    return text.replace(QLatin1Char('.'), DecimalSeparator());
}

TEST(DecimalSeparator, FollowsTheDefaultLocale)
{
    {
        ScopedLocale locale(test::DotLocale());
        EXPECT_EQ(DecimalSeparator(), QLatin1Char('.'));
    }
    ScopedLocale locale(test::CommaLocale());
    EXPECT_EQ(DecimalSeparator(), QLatin1Char(','));
}

TEST(TextToNumber, AcceptsEitherMarkInEveryLocale)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"3,5", 3.5},      {"3.5", 3.5},       {"-2", -2},       {"+1.25", 1.25}, {"1e3", 1000},
        {"1,5E-2", 0.015}, {" 7 ", 7},         {".5", 0.5},      {",5", 0.5},     {"5.", 5},
        {"0", 0},          {"-0,001", -0.001}, {"172.3", 172.3}, {"2.5e+1", 25},
    };
    for (const QLocale& l : kLocales) {
        ScopedLocale locale(l);
        for (const auto& c : cases)
            EXPECT_EQ(TextToNumber(QString::fromUtf8(c.text)), c.value)
                << c.text << " in " << l.name().toStdString();
    }
}

TEST(TextToNumber, RejectsWithAClearMessage)
{
    const char* const bad[] = {"",   " ",   "abc",   "1.5.3", "1,5,3", "1.5,3", "12a",  "e5",  "-", "+",
                               "1e", "1e+", "1 000", "inf",   "nan",   "1e999", "0x10", "--1", "٣", "3,5 kg"};
    for (const QLocale& l : kLocales) {
        ScopedLocale locale(l);
        for (const char* text : bad) {
            try {
                TextToNumber(QString::fromUtf8(text));
                ADD_FAILURE() << "'" << text << "' converted in " << l.name().toStdString();
            } catch (const ConversionError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("'%1' není platné číslo").arg(QString::fromUtf8(text)));
            }
        }
    }
}

TEST(NormalizeDecimalSeparators, EveryMark)
{
    for (const QLocale& l : kLocales) {
        ScopedLocale locale(l);
        EXPECT_EQ(NormalizeDecimalSeparators(QStringLiteral("1.5;2,25;3")),
                  Localized(QStringLiteral("1.5;2.25;3")));
        EXPECT_EQ(NormalizeDecimalSeparators(QStringLiteral("a.b,c")), Localized(QStringLiteral("a.b.c")));
    }
}

TEST(SplitToken, CallersLoop)
{
    const struct {
        const char* text;
        QStringList tokens;
    } cases[] = {
        {"12;;5", {"12", "", "5"}},
        {"abc", {"abc"}},
        {";x", {"", "x"}},
        {"5;", {"5"}},  // a separator at the end gives no empty last token
        {"", {}},
    };
    for (const auto& c : cases) {
        QString rest = QString::fromUtf8(c.text);
        QString token;
        QStringList tokens;
        while (!rest.isEmpty()) {
            SplitToken(rest, QLatin1Char(';'), token);
            tokens << token;
        }
        EXPECT_EQ(tokens, c.tokens) << c.text;
    }
    // An empty rest leaves both untouched.
    QString rest;
    QString token = QStringLiteral("keep");
    SplitToken(rest, QLatin1Char(';'), token);
    EXPECT_EQ(token, QStringLiteral("keep"));
    EXPECT_TRUE(rest.isEmpty());
}

TEST(DayNumber, CountedFromDecember30Of1899)
{
    const struct {
        QDate date;
        double day;
    } cases[] = {
        {QDate(1899, 12, 30), 0},   {QDate(1900, 1, 1), 2},    {QDate(2000, 1, 1), 36526},
        {QDate(2004, 3, 5), 38051}, {QDate(1899, 12, 29), -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DayNumber(c.date), c.day) << c.date.toString().toStdString();
        EXPECT_EQ(DateOfDayNumber(c.day), c.date) << c.day;
    }
    EXPECT_EQ(DateOfDayNumber(36526.75), QDate(2000, 1, 1));  // the time of day is not a day
    EXPECT_EQ(DayNumber(QDate()), 0.0);
    EXPECT_FALSE(DateOfDayNumber(NAN).isValid());
    EXPECT_FALSE(DateOfDayNumber(1e300).isValid());
    EXPECT_EQ(DateToText(1e300), QString());
}

TEST(TextToDate, DayMonthYearAsWritten)
{
    const struct {
        const char* text;
        QDate date;
    } cases[] = {
        {"7.10.2003", QDate(2003, 10, 7)},    {"1.2.05", QDate(5, 2, 1)},  // the year as written, not 2005
        {"29.2.2000", QDate(2000, 2, 29)},    {"07.03.2004", QDate(2004, 3, 7)},
        {"7.10.2003.99", QDate(2003, 10, 7)},  // after the third part nothing counts
        {"31.12.9999", QDate(9999, 12, 31)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateOfDayNumber(TextToDate(QString::fromUtf8(c.text))), c.date) << c.text;

    const char* const bad[] = {"7.10",      "29.2.2001", "32.1.2000",  "1.13.2000", "0.1.2000",
                               "a.1.2000",  "1..2000",   "",           "1.1.0",     "1.1.10000",
                               "-1.1.2000", "1.1.-5",    "1,5.1.2000", "7.10."};
    for (const char* text : bad) {
        try {
            TextToDate(QString::fromUtf8(text));
            ADD_FAILURE() << "'" << text << "' converted";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' není platné datum").arg(QString::fromUtf8(text)));
        }
    }
}

TEST(DateToText, NoLeadingZeros)
{
    EXPECT_EQ(DateToText(DayNumber(QDate(2004, 3, 5))), QStringLiteral("5.3.2004"));
    EXPECT_EQ(DateToText(DayNumber(QDate(2003, 10, 17))), QStringLiteral("17.10.2003"));
    EXPECT_EQ(DateToText(DayNumber(QDate(5, 2, 1))), QStringLiteral("1.2.5"));
    for (double day : {1.0, 36526.0, 40000.0, 2958465.0}) EXPECT_EQ(TextToDate(DateToText(day)), day);
}

TEST(FormatNumber, PrintfWithTheUserSeparator)
{
    const struct {
        const char* format;
        double value;
        const char* dotText;  // under the '.' locale; the ',' locale swaps the number's mark only
        const char* commaText;
    } cases[] = {
        {"%5.1f", 3.14159, "  3.1", "  3,1"},  {"%-5.2f", 2.5, "2.50 ", "2,50 "},
        {"%.1f cm.", 2, "2.0 cm.", "2,0 cm."}, {"%%%.0f", 5, "%5", "%5"},
        {"%g", 0.25, "0.25", "0,25"},          {"v=%.3f%%", -1.5, "v=-1.500%", "v=-1,500%"},
    };
    for (const auto& c : cases) {
        {
            ScopedLocale locale(test::DotLocale());
            EXPECT_EQ(FormatNumber(c.format, c.value), QString::fromUtf8(c.dotText)) << c.format;
        }
        ScopedLocale locale(test::CommaLocale());
        EXPECT_EQ(FormatNumber(c.format, c.value), QString::fromUtf8(c.commaText)) << c.format;
    }
    // A pattern that does not suit the value is refused instead of reading a wrong argument.
    for (const char* bad : {"%d", "%s", "%5.1Lf", "%*f", "%", "abc %"})
        EXPECT_THROW(FormatNumber(bad, 1.5), ConversionError) << bad;
    for (const char* bad : {"%f", "%s", "%ld", "%n"})
        EXPECT_THROW(FormatInteger(bad, 3), ConversionError) << bad;
    EXPECT_EQ(FormatNumber("no number", 1.5), QStringLiteral("no number"));
    for (const QLocale& l : kLocales) {
        ScopedLocale locale(l);
        EXPECT_EQ(FormatInteger("%3d", 7), QStringLiteral("  7"));
        EXPECT_EQ(FormatInteger("%-3d.", 42), QStringLiteral("42 ."));
    }
}

// A value that rounds to zero is shown as zero: "-0,00" in a Z-score reads as a fault.
TEST(FormatNumber, NoNegativeZero)
{
    const struct {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"%5.2f", -0.001, " 0.00"}, {"%-4.2f", -0.004, "0.00"},      {"%-6.2f", -0.0, "0.00  "},
        {"%.0f", -0.4, "0"},        {"%05.1f", -0.01, "000.0"},      {"Z: %4.2f", -1e-9, "Z: 0.00"},
        {"%g", -0.0, "0"},          {"%+.1f", -0.01, "+0.0"},        {"%.2e", -0.0, "0.00e+00"},
        {"%5.2f", -0.005, "-0.01"}, {"%.2e", -1e-300, "-1.00e-300"}, {"%5.1f", -0.05, " -0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.format, c.value, QLatin1Char('.')), QString::fromUtf8(c.text))
            << c.format << " " << c.value;
}

// The patterns the program uses take a path of their own; it must agree with printf to the last
// character, including halves that are not exact in binary and padding flags; only a negative
// zero loses its sign.
TEST(FormatNumber, SameTextAsPrintf)
{
    const auto printf = [](const char* format, auto value) {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, format, value);
        if constexpr (std::is_floating_point_v<decltype(value)>) {
            // A negative value that prints as zero is printed as zero.
            char magnitude[512], zero[512];
            std::snprintf(magnitude, sizeof magnitude, format, std::fabs(value));
            std::snprintf(zero, sizeof zero, format, 0.0);
            if (std::signbit(value) && std::string_view(magnitude) == zero)
                std::snprintf(buffer, sizeof buffer, "%s", zero);
        }
        QString text = QString::fromLatin1(buffer);
        const char point = *std::localeconv()->decimal_point;
        if (point != '.') text.replace(QLatin1Char(point), QLatin1Char('.'));
        return text;
    };
    std::vector<double> values{0.05,
                               0.15,
                               0.25,
                               2.675,
                               1.005,
                               -0.0,
                               -0.04,
                               999.95,
                               -3.25,
                               1e15 + 0.5,
                               1e300,
                               -1e-300,
                               0.5,
                               1.5,
                               2.5,
                               123456789.125,
                               4.0449999999999999};
    std::uint32_t state = 12345;
    for (int i = 0; i < 3000; ++i) {
        state = state * 1664525u + 1013904223u;
        values.push_back((static_cast<int>(state >> 8) % 400000 - 200000) / (i % 2 ? 1000.0 : 10000.0));
    }
    for (const char* format :
         {"%5.1f", "%-5.2f", "%05.1f", "%.0f", "%6.2f", "%.3f", "%-07.1f", "%f", "x%8.3f y"})
        for (double v : values)
            ASSERT_EQ(FormatNumber(format, v, QLatin1Char('.')), printf(format, v)) << format << v;
    for (const char* format : {"%3d", "%-3d.", "%03d", "%d"})
        for (int v :
             {0, 7, -7, 42, -123, 99999, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
            ASSERT_EQ(FormatInteger(format, v, QLatin1Char('.')), printf(format, v)) << format << v;
    EXPECT_EQ(FormatNumber("%05.1f", -2.25, QLatin1Char(',')), QStringLiteral("-02,2"));
}

TEST(FormatGeneral, ShortestWithSignificantDigits)
{
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {0, 15, "0"},
        {100, 15, "100"},
        {-2.5, 15, "-2.5"},
        {0.1 + 0.2, 15, "0.3"},
        {24 / 1.44, 15, "16.6666666666667"},
        {366 / 365.25, 15, "1.00205338809035"},
        {1234.5678, 6, "1234.57"},
        {123456789012345.0, 15, "123456789012345"},
        {1e15, 15, "1E15"},
        {1.5e20, 15, "1.5E20"},
        {0.00001, 15, "0.00001"},
        {0.000012345, 15, "0.000012345"},
        {1.5e-6, 15, "1.5E-6"},
        {999999.5, 6, "1E6"},
        {0.0999999, 3, "0.1"},
    };
    for (const QLocale& l : kLocales) {
        ScopedLocale locale(l);
        for (const auto& c : cases)
            EXPECT_EQ(FormatGeneral(c.value, c.digits), Localized(QString::fromUtf8(c.text))) << c.value;
    }
}

TEST(RoundHalfEven, HalvesToEven)
{
    const struct {
        double value;
        int rounded;
    } cases[] = {
        {0.5, 0},   {1.5, 2},       {2.5, 2},       {3.5, 4},   {-0.5, 0}, {-1.5, -2},
        {-2.5, -2}, {2.4999999, 2}, {2.5000001, 3}, {-2.6, -3}, {7.0, 7},  {2147483647.0, 2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
    for (double bad : {double(NAN), double(INFINITY), 3e9, -3e9})
        EXPECT_THROW(RoundHalfEven(bad), ArithmeticError) << bad;
}

TEST(ComponentNumber, NumberAtTheEndOfAName)
{
    const struct {
        const char* name;
        int number;
    } cases[] = {
        {"SB10", 10}, {"DE3", 3}, {"RGB_7", 7}, {"ChG12", 12}, {"LabeledEdit3", 3}, {"5", 5}, {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ComponentNumber(QString::fromUtf8(c.name)), c.number) << c.name;
    for (const char* bad : {"ABC", "A1B2", "SB", "X1.5"})
        EXPECT_THROW(ComponentNumber(QString::fromUtf8(bad)), ConversionError) << bad;
}

TEST(Win1250, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    const QString text = FromWin1250(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(ToWin1250(text), all);
}

TEST(Win1250, CzechLetters)
{
    const QString czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy ĚŠČŘŽÝÁÍÉÚŮŤĎŇ");
    EXPECT_EQ(FromWin1250(ToWin1250(czech)), czech);
    const struct {
        char16_t unicode;
        unsigned char byte;
    } cases[] = {{u'č', 0xE8}, {u'Ř', 0xD8}, {u'ů', 0xF9}, {u'ě', 0xEC},
                 {u'Š', 0x8A}, {u'€', 0x80}, {u'í', 0xED}};
    for (const auto& c : cases) {
        const QByteArray encoded = ToWin1250(QString(QChar(c.unicode)));
        ASSERT_EQ(encoded.size(), 1);
        EXPECT_EQ(static_cast<unsigned char>(encoded[0]), c.byte) << int(c.unicode);
    }
    EXPECT_EQ(ToWin1250(QStringLiteral("a中b")), QByteArray("a?b"));
}

}  // namespace
}  // namespace tavlin
