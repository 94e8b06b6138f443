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
    text_.resize(static_cast<std::size_t>(LineReader::kMaxLineLength) * 3 + 4096);
}

void RowBuilder::Clear()
{
    used_ = 0;
    for (Slot& s : slots_) s = Slot{};
}

RowBuilder::Slot& RowBuilder::Begin(int column, CellKind kind, int decimals)
{
    Slot& s = slots_[static_cast<std::size_t>(column - 1)];
    s = Slot{kind, static_cast<std::int8_t>(decimals), 0, static_cast<std::uint32_t>(used_), 0, nullptr};
    return s;
}

void RowBuilder::End(Slot& slot)
{
    slot.length = static_cast<std::uint32_t>(used_) - slot.offset;
}

// Most texts are a few bytes: a plain loop beats a call to memcpy.
void RowBuilder::Put(const char* bytes, std::size_t size)
{
    char* out = Room(size);
    if (size <= 16)
        for (std::size_t i = 0; i < size; ++i) out[i] = bytes[i];
    else
        std::memcpy(out, bytes, size);
    used_ += size;
}

void RowBuilder::AppendDigits(const char* begin, const char* end, int width)
{
    const int padding = width - static_cast<int>(end - begin);
    if (padding > 0) {
        std::memset(Room(static_cast<std::size_t>(padding)), ' ', static_cast<std::size_t>(padding));
        used_ += static_cast<std::size_t>(padding);
    }
    const char* point =
        static_cast<const char*>(std::memchr(begin, '.', static_cast<std::size_t>(end - begin)));
    if (!point || separator_ == ".") {
        Put(begin, static_cast<std::size_t>(end - begin));
        return;
    }
    Put(begin, static_cast<std::size_t>(point - begin));
    Put(separator_.data(), separator_.size());
    Put(point + 1, static_cast<std::size_t>(end - (point + 1)));
}

namespace {

// The decimal digits of `units` written backwards so that they end at `end`, with `separator`
// before the last `precision` of them and at least one digit in front of it. Returns the start.
char* PutDigitsBefore(char* end, unsigned long long units, int precision, std::string_view separator)
{
    char* p = end;
    int written = 0;
    do {
        if (written == precision && precision > 0)
            for (auto c = separator.rbegin(); c != separator.rend(); ++c) *--p = *c;
        *--p = static_cast<char>('0' + units % 10);
        units /= 10;
        ++written;
    } while (units != 0 || written <= precision);
    return p;
}

// printf's "%.<precision>f" for precision 0 ... 3 while |value| * 10^precision < 2^51, written
// backwards to end at `end`: the product is held exactly as hi + lo (fma gives the rounding
// error of the multiplication), and rounding it to the nearest integer, halves to even, is
// exactly what printf does with the decimal expansion, all in double arithmetic (no long double
// conversions). Returns the start of the text, or nullptr outside that range.
char* FastFixedBefore(char* end, double value, int precision, std::string_view separator)
{
    static constexpr double kScale[4] = {1.0, 10.0, 100.0, 1000.0};
    if (precision < 0 || precision > 3) return nullptr;
    const double magnitude = std::fabs(value);
    const double hi = magnitude * kScale[precision];
    if (!(hi < 0x1p51)) return nullptr;
    const double lo = std::fma(magnitude, kScale[precision], -hi);  // |lo| <= ulp(hi) / 2 <= 1/4
    const double whole = std::floor(hi);
    const double fraction = hi - whole;  // exact
    auto units = static_cast<unsigned long long>(whole);
    // Below 1/4 the exact fraction stays under 1/2. Above, fraction - 1/2 is exact and the sum's
    // sign is the sign of the exact difference from the half.
    if (fraction >= 0.25) {
        const double beyondHalf = (fraction - 0.5) + lo;
        if (beyondHalf > 0 || (beyondHalf == 0 && (units & 1))) ++units;
    }
    char* p = PutDigitsBefore(end, units, precision, separator);
    if (std::signbit(value) && units != 0) *--p = '-';  // never "-0.00"
    return p;
}

}  // namespace

void RowBuilder::Text(int column, std::string_view utf8)
{
    Slot& s = Begin(column, CellKind::Text, 0);
    Put(utf8.data(), utf8.size());
    End(s);
}

void RowBuilder::Text(int column, std::string_view bytes, TextEncoding encoding)
{
    Slot& s = Begin(column, CellKind::Text, 0);
    used_ = static_cast<std::size_t>(PutUtf8(Room(3 * bytes.size()), bytes, encoding) - text_.data());
    End(s);
}

void RowBuilder::NumberText(int column, std::string_view text, int decimals)
{
    Slot& s = Begin(column, CellKind::Number, decimals);
    Put(text.data(), text.size());
    End(s);
}

// A short number is built backwards in a small buffer and goes over with one fixed-size copy,
// which the compiler makes a pair of register moves.
void RowBuilder::PutShort(char* start, const char* end, int width, const char* bufferStart)
{
    while (end - start < width && start != bufferStart) *--start = ' ';
    std::memcpy(Room(std::size_t{kShortCopy}), start, std::size_t{kShortCopy});
    used_ += static_cast<std::size_t>(end - start);
}

void RowBuilder::Fixed(int column, double value, int width, int precision, int decimals)
{
    Slot& s = Begin(column, CellKind::Number, decimals);
    // The short text ends in the middle, so kShortCopy bytes from its start stay inside.
    char buffer[2 * kShortCopy + 16];
    char* const end = buffer + kShortCopy + 16;
    char* start = nullptr;
    if (width <= kShortCopy - 8 && separator_.size() <= 4)
        start = FastFixedBefore(end, value, precision, separator_);
    if (start) {
        PutShort(start, end, width, buffer + 16);
    } else {
        char digits[400];  // the longest double in fixed notation fits
        char* const last =
            std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision).ptr;
        const char* first = digits;
        if (*first == '-' && std::all_of(first + 1, static_cast<const char*>(last),
                                         [](char c) { return c == '0' || c == '.'; }))
            ++first;  // never "-0.00"
        AppendDigits(first, last, width);
    }
    End(s);
}

void RowBuilder::Integer(int column, long long value, int width, int decimals)
{
    Slot& s = Begin(column, CellKind::Number, decimals);
    if (width <= kShortCopy - 8) {
        char buffer[2 * kShortCopy + 16];
        char* const end = buffer + kShortCopy + 16;
        const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                       : static_cast<unsigned long long>(value);
        char* start = PutDigitsBefore(end, magnitude, 0, {});
        if (value < 0) *--start = '-';
        PutShort(start, end, width, buffer + 16);
    } else {
        char digits[32];
        const auto r = std::to_chars(digits, digits + sizeof digits, value);
        AppendDigits(digits, r.ptr, width);
    }
    End(s);
}

void RowBuilder::Date(int column, std::string_view text, double day)
{
    Slot& s = Begin(column, CellKind::Date, 0);
    s.date = day;
    Put(text.data(), text.size());
    End(s);
}

void RowBuilder::DayCount(int column, double day)
{
    const long long whole = static_cast<long long>(day);
    Slot& s = Begin(column, CellKind::Date, 0);
    s.date = static_cast<double>(whole);
    char digits[32];
    const auto r = std::to_chars(digits, digits + sizeof digits, whole);
    Put(digits, static_cast<std::size_t>(r.ptr - digits));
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
                                                 : std::string_view(text_.data() + s.offset, s.length);
        cells_[c] = Cell{s.kind, s.decimals, s.date, text};
    }
    return cells_;
}

}  // namespace tavlin
