// Row texts and number formatting for the exported tables.
#include "exchange/RowBuilder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tavlin {

RowBuilder::RowBuilder(int columns, std::string separator)
    : separator_(std::move(separator)), slots_(static_cast<std::size_t>(columns)), cells_(slots_.size())
{
    text_.reserve(static_cast<std::size_t>(LineReader::kMaxLineLength) * 3 + 4096);
}

void RowBuilder::Clear()
{
    text_.clear();
    for (Slot& s : slots_) s = Slot{};
}

RowBuilder::Slot& RowBuilder::Begin(int column, CellKind kind, int decimals)
{
    Slot& s = slots_[static_cast<std::size_t>(column - 1)];
    s = Slot{kind,   static_cast<std::int8_t>(decimals), 0, static_cast<std::uint32_t>(text_.size()), 0,
             nullptr};
    return s;
}

void RowBuilder::End(Slot& slot)
{
    slot.length = static_cast<std::uint32_t>(text_.size()) - slot.offset;
}

void RowBuilder::AppendDigits(const char* begin, const char* end, int width)
{
    const int padding = width - static_cast<int>(end - begin);
    if (padding > 0) text_.append(static_cast<std::size_t>(padding), ' ');
    const char* point =
        static_cast<const char*>(std::memchr(begin, '.', static_cast<std::size_t>(end - begin)));
    if (!point || separator_ == ".") {
        text_.append(begin, end);
        return;
    }
    text_.append(begin, point);
    text_.append(separator_);
    text_.append(point + 1, end);
}

namespace {

// printf's "%.<precision>f" for precision 0 ... 3 and |value| < 1e15: the value times 10^precision
// is exact in extended precision (53 + 7 significant bits), and rounding it to the nearest
// integer, halves to even, is exactly what printf does with the decimal expansion.
// Returns the end of the text, or nullptr when the value is outside that range.
char* FastFixed(char* out, double value, int precision, std::string_view separator)
{
    static constexpr long double kScale[4] = {1.0L, 10.0L, 100.0L, 1000.0L};
    if (precision < 0 || precision > 3 || !(std::fabs(value) < 1e15)) return nullptr;
    const long double scaled = std::fabs(static_cast<long double>(value) * kScale[precision]);
    auto units = static_cast<unsigned long long>(scaled);                   // below 2^63, truncated
    const long double fraction = scaled - static_cast<long double>(units);  // exact
    if (fraction > 0.5L || (fraction == 0.5L && (units & 1))) ++units;
    char digits[32];
    char* d = digits + sizeof digits;
    int written = 0;
    do {
        *--d = static_cast<char>('0' + units % 10);
        units /= 10;
        ++written;
    } while (units != 0 || written <= precision);
    if (std::signbit(value)) *out++ = '-';
    char* const end = digits + sizeof digits;
    const long long whole = (end - d) - precision;
    out = std::copy(d, d + whole, out);
    if (precision > 0) {
        out = std::copy(separator.begin(), separator.end(), out);
        out = std::copy(d + whole, end, out);
    }
    return out;
}

}  // namespace

void RowBuilder::Text(int column, std::string_view utf8)
{
    Slot& s = Begin(column, CellKind::Text, 0);
    text_.append(utf8);
    End(s);
}

void RowBuilder::Text(int column, std::string_view bytes, TextEncoding encoding)
{
    Slot& s = Begin(column, CellKind::Text, 0);
    AppendUtf8(text_, bytes, encoding);
    End(s);
}

void RowBuilder::NumberText(int column, std::string_view text, int decimals)
{
    Slot& s = Begin(column, CellKind::Number, decimals);
    text_.append(text);
    End(s);
}

void RowBuilder::Fixed(int column, double value, int width, int precision, int decimals)
{
    Slot& s = Begin(column, CellKind::Number, decimals);
    char digits[400];  // the longest double in fixed notation fits
    if (char* end = FastFixed(digits, value, precision, separator_)) {
        const int padding = width - static_cast<int>(end - digits);
        if (padding > 0) text_.append(static_cast<std::size_t>(padding), ' ');
        text_.append(digits, end);
    } else {
        end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision).ptr;
        AppendDigits(digits, end, width);
    }
    End(s);
}

void RowBuilder::Integer(int column, long long value, int width, int decimals)
{
    Slot& s = Begin(column, CellKind::Number, decimals);
    char digits[32];
    const auto r = std::to_chars(digits, digits + sizeof digits, value);
    AppendDigits(digits, r.ptr, width);
    End(s);
}

void RowBuilder::Date(int column, std::string_view text, double day)
{
    Slot& s = Begin(column, CellKind::Date, 0);
    s.date = day;
    text_.append(text);
    End(s);
}

void RowBuilder::DayCount(int column, double day)
{
    const long long whole = static_cast<long long>(day);
    Slot& s = Begin(column, CellKind::Date, 0);
    s.date = static_cast<double>(whole);
    char digits[32];
    const auto r = std::to_chars(digits, digits + sizeof digits, whole);
    text_.append(digits, r.ptr);
    End(s);
}

void RowBuilder::Constant(int column, CellKind kind, std::string_view text, int decimals)
{
    Slot& s = slots_[static_cast<std::size_t>(column - 1)];
    s = Slot{kind, static_cast<std::int8_t>(decimals),      0,
             0,    static_cast<std::uint32_t>(text.size()), text.data()};
}

void RowBuilder::SetKind(int column, CellKind kind, int decimals)
{
    Slot& s = slots_[static_cast<std::size_t>(column - 1)];
    s.kind = kind;
    s.decimals = static_cast<std::int8_t>(decimals);
}

std::span<const Cell> RowBuilder::Cells()
{
    for (std::size_t c = 0; c < slots_.size(); ++c) {
        const Slot& s = slots_[c];
        const std::string_view text = s.constant ? std::string_view(s.constant, s.length)
                                                 : std::string_view(text_).substr(s.offset, s.length);
        cells_[c] = Cell{s.kind, s.decimals, s.date, text};
    }
    return cells_;
}

}  // namespace tavlin
