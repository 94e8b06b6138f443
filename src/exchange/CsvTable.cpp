// The CSV sink: a large buffer, written out in blocks through a save file.
#include "exchange/CsvTable.h"

#include <QDir>
#include <cstring>

#include "norms/Errors.h"

namespace tavlin {

namespace {

constexpr std::size_t kBlock = 1 << 20;

bool NeedsQuotes(std::string_view text)
{
    for (const char c : text)
        if (c == ';' || c == '"' || c == '\n' || c == '\r') return true;
    return false;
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
    for (const Cell& cell : cells) bound += 2 * cell.text.size() + 2;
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
        if (cell.kind == CellKind::Text && NeedsQuotes(cell.text)) {
            *at++ = '"';
            for (const char c : cell.text) {
                if (c == '"') *at++ = '"';
                *at++ = c;
            }
            *at++ = '"';
        } else {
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
