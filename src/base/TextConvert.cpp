// Number and date conversions of dialogs, imports and exports. Typed numbers accept '.' or ','
// as the decimal mark; shown numbers use the user's separator.
#include "base/TextConvert.h"

#include <QLocale>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/Errors.h"

#if defined(__unix__) || defined(__APPLE__)
#include <locale.h>
#define TAVLIN_HAVE_USELOCALE 1
#endif

namespace tavlin {
namespace {

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

ConversionError NotANumber(const QString& text)
{
    return ConversionError(QStringLiteral("'%1' není platné číslo").arg(text));
}

// Optional sign, digits with at most one `separator`, optional exponent; blanks around are
// allowed. Returns the number in C notation ('.' as the mark), or empty when the text is no number.
std::string ToCNotation(const QString& text, QChar separator)
{
    const QString t = text.trimmed();
    std::string out;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        if (t[i] == QLatin1Char('-')) out += '-';
        ++i;
    }
    int digits = 0;
    bool seenSeparator = false;
    for (; i < t.size(); ++i) {
        if (IsAsciiDigit(t[i])) {
            out += static_cast<char>(t[i].unicode());
            ++digits;
        } else if (t[i] == separator && !seenSeparator) {
            out += '.';
            seenSeparator = true;
        } else {
            break;
        }
    }
    if (digits == 0) return {};
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        out += 'e';
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
            out += static_cast<char>(t[i].unicode());
            ++i;
        }
        int exponentDigits = 0;
        for (; i < t.size() && IsAsciiDigit(t[i]); ++i, ++exponentDigits)
            out += static_cast<char>(t[i].unicode());
        if (exponentDigits == 0) return {};
    }
    return i == t.size() ? out : std::string();
}

// A whole number: blanks around, optional sign, decimal digits only.
bool ToInteger(const QString& text, int& value)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    qsizetype i = (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) ? 1 : 0;
    if (i == t.size()) return false;
    for (qsizetype k = i; k < t.size(); ++k)
        if (!IsAsciiDigit(t[k])) return false;
    const std::string s = t.mid(i).toStdString();
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    if (t[0] == QLatin1Char('-')) v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(v);
    return true;
}

// 30 December 1899 as a Julian day, constant so that dates work during static initialisation too.
constexpr qint64 kDayZeroJulian = 2415019;

// snprintf of one value in the C locale, whatever the process locale is.
template <typename... T>
std::string FormatC(const char* format, T... value)
{
#ifdef TAVLIN_HAVE_USELOCALE
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const locale_t previous = uselocale(cLocale);
#endif
    char buffer[512];
    int n = std::snprintf(buffer, sizeof buffer, format, value...);
    std::string out;
    if (n >= static_cast<int>(sizeof buffer)) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::snprintf(out.data(), out.size(), format, value...);
        out.resize(static_cast<std::size_t>(n));
    } else if (n > 0) {
        out.assign(buffer, static_cast<std::size_t>(n));
    }
#ifdef TAVLIN_HAVE_USELOCALE
    uselocale(previous);
#endif
    return out;
}

// A number that rounded to zero but kept the sign of a tiny negative value ("-0.00", "-0"):
// shown, printed or exported it reads as an error, so it loses the sign.
bool NegativeZero(const char* begin, const char* end)
{
    const char* p = begin;
    while (p != end && *p == ' ') ++p;
    if (p == end || *p != '-') return false;
    bool digit = false;
    for (++p; p != end && *p != 'e' && *p != 'E' && *p != ' '; ++p) {
        if (*p == '0')
            digit = true;
        else if (*p != '.')
            return false;
    }
    return digit;
}

// The patterns the program itself uses ("%5.1f", "%-5.2f", "%3d", ...) are built without
// snprintf: tables and batch files format millions of numbers, and std::to_chars rounds exactly
// as printf does without consulting a locale. Returns false for anything else (other flags or
// letters, "%%", not finite), which then takes the general path.
template <typename T>
bool FormatQuick(const char* format, T value, QChar separator, QString& out)
{
    const char* p = format;
    while (*p != '\0' && *p != '%') ++p;
    if (*p == '\0') return false;
    const char* const headEnd = p++;
    bool left = false;
    bool zero = false;
    for (;; ++p) {
        if (*p == '-')
            left = true;
        else if (*p == '0')
            zero = true;
        else
            break;
    }
    int width = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if ((width = width * 10 + (*p - '0')) > 64) return false;
    int precision = -1;
    if (*p == '.') {
        precision = 0;
        for (++p; *p >= '0' && *p <= '9'; ++p)
            if ((precision = precision * 10 + (*p - '0')) > 30) return false;
    }
    if constexpr (std::is_floating_point_v<T>) {
        if (*p != 'f' || !std::isfinite(value)) return false;
        if (precision < 0) precision = 6;
    } else {
        if ((*p != 'd' && *p != 'i') || precision >= 0) return false;
    }
    const char* const tail = p + 1;
    std::size_t tailSize = 0;
    for (; tail[tailSize] != '\0'; ++tailSize)
        if (tail[tailSize] == '%') return false;

    char number[400];  // the longest fixed double: sign, 309 digits, point, 30 decimals
    std::to_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
        r = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, precision);
    else
        r = std::to_chars(number, number + sizeof number, value);
    if (r.ec != std::errc()) return false;
    if constexpr (std::is_floating_point_v<T>)
        if (NegativeZero(number, r.ptr))
            r = std::to_chars(number, number + sizeof number, T(0), std::chars_format::fixed, precision);
    const qsizetype length = r.ptr - number;
    const qsizetype pad = width > length ? width - length : 0;
    const qsizetype headSize = headEnd - format;

    out = QString(headSize + length + pad + static_cast<qsizetype>(tailSize), Qt::Uninitialized);
    QChar* d = out.data();
    for (const char* c = format; c != headEnd; ++c) *d++ = QLatin1Char(*c);
    const char* digits = number;
    if (!left && zero && pad > 0) {
        if (*digits == '-') *d++ = QLatin1Char(*digits++);  // zeros go after the sign
        for (qsizetype k = 0; k < pad; ++k) *d++ = QLatin1Char('0');
    } else if (!left) {
        for (qsizetype k = 0; k < pad; ++k) *d++ = QLatin1Char(' ');
    }
    for (; digits != r.ptr; ++digits) *d++ = *digits == '.' ? separator : QLatin1Char(*digits);
    if (left)
        for (qsizetype k = 0; k < pad; ++k) *d++ = QLatin1Char(' ');
    for (std::size_t k = 0; k < tailSize; ++k) *d++ = QLatin1Char(tail[k]);
    return true;
}

// Formats a pattern holding one conversion: the literal text around it is copied as written
// ("%%" as '%'), only the converted number gets the decimal separator.
template <typename T>
QString FormatWithSeparator(const char* format, T value, QChar separator)
{
    if (QString quick; FormatQuick(format, value, separator, quick)) return quick;
    const std::string f(format);
    std::string head;
    std::size_t i = 0;
    for (; i < f.size(); ++i) {
        if (f[i] != '%')
            head += f[i];
        else if (i + 1 < f.size() && f[i + 1] == '%')
            head += f[i++];
        else
            break;
    }
    if (i == f.size()) return QString::fromLatin1(head);
    // The conversion runs over flags, width and precision to its letter, which must suit the
    // value's type: a mismatch would make snprintf read the wrong argument.
    std::size_t end = i + 1;
    while (end < f.size() && std::string_view("-+ #0123456789.").find(f[end]) != std::string_view::npos)
        ++end;
    const std::string_view letters = std::is_floating_point_v<T> ? "fFeEgGaA" : "dixXou";
    if (end == f.size() || letters.find(f[end]) == std::string_view::npos)
        throw ConversionError(
            QStringLiteral("Neplatný formát čísla \"%1\"").arg(QString::fromLatin1(format)));
    const std::string conversion = f.substr(i, end - i + 1);
    std::string tail;
    for (std::size_t k = i + conversion.size(); k < f.size(); ++k) {
        tail += f[k];
        if (f[k] == '%' && k + 1 < f.size() && f[k + 1] == '%') ++k;
    }
    std::string number = FormatC(conversion.c_str(), value);
    if constexpr (std::is_floating_point_v<T>)
        if (NegativeZero(number.data(), number.data() + number.size()))
            number = FormatC(conversion.c_str(), T(0));
    // One string, built in place: reports format thousands of numbers.
    QString out;
    out.reserve(static_cast<qsizetype>(head.size() + number.size() + tail.size()));
    out += QLatin1String(head.data(), static_cast<qsizetype>(head.size()));
    const qsizetype at = out.size();
    out += QLatin1String(number.data(), static_cast<qsizetype>(number.size()));
    if (separator != QLatin1Char('.'))
        for (qsizetype k = at; k < out.size(); ++k)
            if (out[k] == QLatin1Char('.')) out[k] = separator;
    out += QLatin1String(tail.data(), static_cast<qsizetype>(tail.size()));
    return out;
}

}  // namespace

QChar DecimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

double TextToNumber(const QString& text)
{
    const QChar separator = DecimalSeparator();
    QString t = text;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('.') || t[i] == QLatin1Char(',')) {
            t[i] = separator;
            break;
        }
    }
    const std::string c = ToCNotation(t, separator);
    if (c.empty()) throw NotANumber(text);
    double value = 0;
    const auto [end, ec] = std::from_chars(c.data(), c.data() + c.size(), value);
    if (ec != std::errc() || end != c.data() + c.size() || !std::isfinite(value)) throw NotANumber(text);
    return value;
}

QString NormalizeDecimalSeparators(const QString& text)
{
    const QChar separator = DecimalSeparator();
    QString t = text;
    for (QChar& c : t)
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) c = separator;
    return t;
}

void SplitToken(QString& rest, QChar separator, QString& token)
{
    if (rest.isEmpty()) return;
    const qsizetype p = rest.indexOf(separator);
    if (p >= 0) {
        token = rest.left(p);
        rest = rest.mid(p + 1);
    } else {
        token = rest;
        rest.clear();
    }
}

double DayNumber(const QDate& date)
{
    return date.isValid() ? static_cast<double>(date.toJulianDay() - kDayZeroJulian) : 0.0;
}

QDate DateOfDayNumber(double dayNumber)
{
    // Far outside any calendar date; also keeps the conversion to an integer defined.
    if (!(std::fabs(dayNumber) < 1e9)) return {};
    return QDate::fromJulianDay(kDayZeroJulian + static_cast<qint64>(std::floor(dayNumber)));
}

double TextToDate(const QString& text)
{
    int parts[3] = {0, 0, 0};
    QString rest = text;
    QString token;
    for (int k = 0; k < 3 && !rest.isEmpty(); ++k) {
        SplitToken(rest, QLatin1Char('.'), token);
        if (!ToInteger(token, parts[k]))
            throw ConversionError(QStringLiteral("'%1' není platné datum").arg(text));
    }
    const int day = parts[0], month = parts[1], year = parts[2];
    // Years 1 ... 9999 as written; Qt would also take year 0 or negative years.
    const QDate date = (year >= 1 && year <= 9999) ? QDate(year, month, day) : QDate();
    if (!date.isValid()) throw ConversionError(QStringLiteral("'%1' není platné datum").arg(text));
    return DayNumber(date);
}

QString DateToText(double dayNumber)
{
    const QDate d = DateOfDayNumber(dayNumber);
    if (!d.isValid()) return {};
    return QStringLiteral("%1.%2.%3").arg(d.day()).arg(d.month()).arg(d.year());
}

QString FormatNumber(const char* format, double value)
{
    return FormatWithSeparator(format, value, DecimalSeparator());
}

QString FormatInteger(const char* format, int value)
{
    return FormatWithSeparator(format, value, DecimalSeparator());
}

QString FormatNumber(const char* format, double value, QChar separator)
{
    return FormatWithSeparator(format, value, separator);
}

QString FormatInteger(const char* format, int value, QChar separator)
{
    return FormatWithSeparator(format, value, separator);
}

QString FormatGeneral(double value, int digits)
{
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (digits < 1) digits = 1;
    if (digits > 18) digits = 18;
    if (value == 0) return QStringLiteral("0");

    // Rounded to `digits` significant digits first: "d.ddde[+-]x".
    const std::string e = FormatC("%.*e", digits - 1, std::fabs(value));
    const std::size_t ePos = e.find('e');
    std::string mantissa;
    for (std::size_t i = 0; i < ePos; ++i)
        if (e[i] != '.') mantissa += e[i];
    const int exponent = std::stoi(e.substr(ePos + 1));
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();

    const QChar separator = DecimalSeparator();
    QString out = value < 0 ? QStringLiteral("-") : QString();
    if (exponent >= digits || exponent < -5) {
        out += QLatin1Char(mantissa[0]);
        if (mantissa.size() > 1) out += separator + QString::fromLatin1(mantissa.substr(1));
        out += QStringLiteral("E%1").arg(exponent);
        return out;
    }
    if (exponent < 0) {
        out += QLatin1Char('0') + QString(separator) + QString(-exponent - 1, QLatin1Char('0')) +
               QString::fromLatin1(mantissa);
        return out;
    }
    const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
    if (mantissa.size() <= intDigits) {
        out += QString::fromLatin1(mantissa) + QString(int(intDigits - mantissa.size()), QLatin1Char('0'));
    } else {
        out += QString::fromLatin1(mantissa.substr(0, intDigits)) + separator +
               QString::fromLatin1(mantissa.substr(intDigits));
    }
    return out;
}

int RoundHalfEven(double value)
{
    if (!(std::fabs(value) < 2147483648.0))
        throw ArithmeticError(QStringLiteral("Číslo %1 nelze zaokrouhlit na celé číslo.").arg(value));
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    if (whole > std::numeric_limits<int>::max())
        throw ArithmeticError(QStringLiteral("Číslo %1 nelze zaokrouhlit na celé číslo.").arg(value));
    return static_cast<int>(whole);
}

int ComponentNumber(const QString& name)
{
    if (name.isEmpty()) return -1;
    qsizetype p = name.size() - 1;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (IsAsciiDigit(name[i])) {
            p = i;
            break;
        }
    }
    int number = 0;
    if (!ToInteger(name.mid(p), number))
        throw ConversionError(QStringLiteral("'%1' není platné celé číslo").arg(name.mid(p)));
    return number;
}

}  // namespace tavlin
