// The CSV sink: a large buffer, written out in blocks through a save file.
#include "exchange/CsvTable.h"

#include <QDir>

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
    buffer_.reserve(kBlock + 4096);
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
    bool first = true;
    for (const Cell& cell : cells) {
        if (!first) buffer_ += ';';
        first = false;
        if (cell.kind == CellKind::Text && NeedsQuotes(cell.text)) {
            buffer_ += '"';
            for (const char c : cell.text) {
                if (c == '"') buffer_ += '"';
                buffer_ += c;
            }
            buffer_ += '"';
        } else {
            buffer_.append(cell.text);
        }
    }
    buffer_ += '\n';
    if (buffer_.size() >= kBlock) Flush();
}

void CsvTable::Flush()
{
    if (!buffer_.empty() && file_.write(buffer_.data(), static_cast<qint64>(buffer_.size())) !=
                                static_cast<qint64>(buffer_.size()))
        throw FileError(QStringLiteral("Soubor „%1“ nelze zapsat: %2")
                            .arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString()));
    buffer_.clear();
}

void CsvTable::Finish()
{
    Flush();
    if (!file_.commit())
        throw FileError(QStringLiteral("Soubor „%1“ nelze uložit: %2")
                            .arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString()));
}

}  // namespace tavlin
