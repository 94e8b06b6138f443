// The cells of an exported table and the sinks that store them (workbook, CSV, tests).
#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavlin {

// A cell as the exporting code hands it over. `text` (UTF-8) is exactly the text the program
// would type into the spreadsheet; the kind says how a workbook stores it:
// - Text: always a string cell, never a formula, whatever it starts with;
// - Number: the value of the text, shown with `decimals` decimals (0: general format);
// - Date: the day number `date` (days from 30 December 1899), shown as d.m.yyyy.
enum class CellKind : std::uint8_t { Empty, Text, Number, Date };

struct Cell {
    CellKind kind = CellKind::Empty;
    std::int8_t decimals = 0;
    double date = 0;
    std::string_view text;

    static Cell Text(std::string_view t) { return {CellKind::Text, 0, 0, t}; }
    static Cell Number(std::string_view t, int decimals)
    {
        return {CellKind::Number, std::int8_t(decimals), 0, t};
    }
    static Cell Date(std::string_view t, double day) { return {CellKind::Date, 0, day, t}; }
};

// Receives sheets row by row, in order. Nothing is visible at the target until Finish();
// a sink destroyed without Finish() leaves no file behind.
class TableSink {
public:
    virtual ~TableSink() = default;
    virtual void BeginSheet(const QString& name, int columns) = 0;
    // Widths of the sheet's columns in characters, from column 1; only between BeginSheet and
    // the sheet's first row. Sinks without column widths ignore them.
    virtual void SetColumnWidths(std::span<const double> /*widths*/) {}
    virtual void WriteRow(std::span<const Cell> cells) = 0;
    virtual void Finish() = 0;
};

// A1 name of a cell: "A1" for (1, 1), "Z3" for (3, 26), "AA3" for (3, 27). Columns up to 702.
QString CellReference(int row, int column);
// The letters of a column of the A1 names: "A" for 1, "AA" for 27, "ZZ" for 702.
std::string ColumnLetters(int column);

// The numeric value of a number text as the spreadsheet reads it: blanks around, '.' or ',' as
// the decimal mark. False when the text is no plain decimal number.
bool NumberTextValue(std::string_view text, double& value);

}  // namespace tavlin
