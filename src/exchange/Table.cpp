// A1 cell names and the reading of number texts as a spreadsheet does.
#include "exchange/Table.h"

#include <charconv>

namespace tavlin {

std::string ColumnLetters(int column)
{
    if (column <= 26) return std::string(1, static_cast<char>(64 + column));
    return {static_cast<char>((column - 1) / 26 + 64), static_cast<char>((column - 1) % 26 + 65)};
}

QString CellReference(int row, int column)
{
    return QString::fromLatin1(ColumnLetters(column)) + QString::number(row);
}

bool NumberTextValue(std::string_view text, double& value)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty() || text.size() > 64) return false;
    char buffer[64];
    std::size_t n = 0;
    bool mark = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == ',' || c == '.') {
            if (mark) return false;
            mark = true;
            c = '.';
        } else if (!(c >= '0' && c <= '9') && !(i == 0 && c == '-')) {
            return false;
        }
        buffer[n++] = c;
    }
    const auto [end, ec] = std::from_chars(buffer, buffer + n, value);
    return ec == std::errc() && end == buffer + n;
}

}  // namespace tavlin
