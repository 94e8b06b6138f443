// The CSV sink: a large buffer, written out in blocks through a save file.
#include "exchange/CsvTable.h"

#include <QDir>
#include <charconv>
#include <cstring>

#include "base/Errors.h"

namespace tavlin {

namespace {

constexpr std::size_t kBlock = 1 << 20;

bool NeedsQuotes(std::string_view text)
{
    for (const char c : text)
        if (c == ';' || c == '"' || c == '\n' || c == '\r') return true;
    return false;
}

// A day number (days from 30 December 1899) as d.m.yyyy, the way dates are typed; the civil
// calendar from a day count without a QDate per cell, since this runs for every line.
char* PutDate(char* at, double day)
{
    const long long z = static_cast<long long>(day) - 25569 + 719468;  // days from 1.3.0000
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    const long long d = dayOfYear - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = yearOfEra + era * 400 + (m <= 2);
    at = std::to_chars(at, at + 4, d).ptr;
    *at++ = '.';
    at = std::to_chars(at, at + 4, m).ptr;
    *at++ = '.';
    return std::to_chars(at, at + 24, y).ptr;
}

}  // namespace

CsvTable::CsvTable(const QString& path) : file_(path)
{
    if (!file_.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Soubor „%1“ nelze vytvořit: %2")
                            .arg(QDir::toNativeSeparators(path), file_.errorString()));
    capacity_ = kBlock + (1 << 16);
    buffer_ = std::make_unique<char[]>(capacity_);
}

CsvTable::~CsvTable()
{
    if (file_.isOpen()) file_.cancelWriting();
}

void CsvTable::BeginSheet(const QString& name, int)
{
    if (++sheets_ > 1)
        throw FileError(
            QStringLiteral("Soubor CSV pojme jen jednu tabulku; list „%1“ se do něj nevejde.").arg(name));
}

void CsvTable::WriteRow(std::span<const Cell> cells)
{
    // Room for the whole row first (a quoted text at most doubles), then plain stores: this
    // runs once per line of million-line files.
    std::size_t bound = cells.size() + 1;
    for (const Cell& cell : cells) bound += 2 * cell.text.size() + 2 + (cell.kind == CellKind::Date ? 32 : 0);
    if (used_ + bound > capacity_) {
        Flush();
        if (bound > capacity_) {
            capacity_ = bound;
            buffer_ = std::make_unique<char[]>(capacity_);
        }
    }
    char* at = buffer_.get() + used_;
    bool first = true;
    for (const Cell& cell : cells) {
        if (!first) *at++ = ';';
        first = false;
        if (cell.kind == CellKind::Date) {
            at = PutDate(at, cell.date);
        } else if (cell.kind == CellKind::Text && NeedsQuotes(cell.text)) {
            *at++ = '"';
            for (const char c : cell.text) {
                if (c == '"') *at++ = '"';
                *at++ = c;
            }
            *at++ = '"';
        } else if (!cell.text.empty()) {  // empty cells are common: no call for them
            std::memcpy(at, cell.text.data(), cell.text.size());
            at += cell.text.size();
        }
    }
    *at++ = '\n';
    used_ = static_cast<std::size_t>(at - buffer_.get());
    if (used_ >= kBlock) Flush();
}

void CsvTable::Flush()
{
    if (used_ > 0 && file_.write(buffer_.get(), static_cast<qint64>(used_)) != static_cast<qint64>(used_))
        throw FileError(QStringLiteral("Soubor „%1“ nelze zapsat: %2")
                            .arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString()));
    used_ = 0;
}

void CsvTable::Finish()
{
    Flush();
    if (!file_.commit())
        throw FileError(QStringLiteral("Soubor „%1“ nelze uložit: %2")
                            .arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString()));
}

}  // namespace tavlin
