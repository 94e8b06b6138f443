// One table row being built: every text in one reused buffer, printf-style numbers formatted
// with std::to_chars (exactly printf's rounding, no locale lookup per number), and the cells
// handed out when the row is complete. No allocation per row once the buffer has grown.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/Table.h"
#include "exchange/TextInput.h"

namespace tavlin {

class RowBuilder {
public:
    // `separator`: the user's decimal separator as UTF-8.
    RowBuilder(int columns, std::string separator);

    int Columns() const { return static_cast<int>(slots_.size()); }
    // Empties every cell.
    void Clear();

    // Columns count from 1.
    void Text(int column, std::string_view utf8);
    void Text(int column, std::string_view bytes, TextEncoding encoding);
    // A number cell holding the given text as it is.
    void NumberText(int column, std::string_view text, int decimals);
    // printf "%<width>.<precision>f" / "%<width>d"; `decimals` is what the cell shows.
    void Fixed(int column, double value, int width, int precision, int decimals);
    void Integer(int column, long long value, int width, int decimals);
    void Date(int column, std::string_view text, double day);
    // A date cell whose text is the day count.
    void DayCount(int column, double day);
    // A cell that points at a constant text (no copy).
    void Constant(int column, CellKind kind, std::string_view text, int decimals);

    void SetKind(int column, CellKind kind, int decimals);

    std::span<const Cell> Cells();

private:
    struct Slot {
        CellKind kind = CellKind::Empty;
        std::int8_t decimals = 0;
        double date = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        const char* constant = nullptr;
    };
    Slot& Begin(int column, CellKind kind, int decimals);
    void End(Slot& slot);
    // Room for `bytes` more bytes of text. The buffer only grows (a row's texts are views into
    // it until the next Clear()), and it is sized at the start for the longest line, so normally
    // never.
    char* Room(std::size_t bytes)
    {
        if (used_ + bytes > text_.size()) text_.resize(std::max(text_.size() * 2, used_ + bytes));
        return text_.data() + used_;
    }
    void Put(const char* bytes, std::size_t size);
    void AppendDigits(const char* begin, const char* end, int width);
    static constexpr int kShortCopy = 32;
    void PutShort(char* start, const char* end, int width, const char* bufferStart);

    std::string separator_;
    std::string text_;  // sized once; used_ bytes of it hold the row
    std::size_t used_ = 0;
    std::vector<Slot> slots_;
    std::vector<Cell> cells_;
};

}  // namespace tavlin
