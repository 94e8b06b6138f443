// One table as ';'-separated UTF-8 text: the cells' texts exactly as handed over, quoted only
// where a text holds a separator, a quote or a line break; dates as they are typed, d.m.yyyy.
// Written whole or not at all.
#pragma once

#include <QSaveFile>
#include <memory>

#include "exchange/Table.h"

namespace tavlin {

class CsvTable : public TableSink {
public:
    // Throws FileError when the file cannot be created.
    explicit CsvTable(const QString& path);
    ~CsvTable() override;

    void BeginSheet(const QString& name, int columns) override;
    void WriteRow(std::span<const Cell> cells) override;
    void Finish() override;

private:
    void Flush();

    QSaveFile file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    int sheets_ = 0;
};

}  // namespace tavlin
