// A workbook file (.xlsx) written as it comes: each sheet's XML is compressed straight into the
// zip container, so memory stays flat however many rows there are, and the finished file takes
// its name only when it is complete.
#pragma once

#include <QSaveFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exchange/Table.h"

struct z_stream_s;

namespace tavlin {

class XlsxWorkbook : public TableSink {
public:
    // The most rows a worksheet holds.
    static constexpr int kMaxRows = 1048576;

    // Throws FileError when the target folder cannot take a file.
    explicit XlsxWorkbook(const QString& path);
    ~XlsxWorkbook() override;
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    void BeginSheet(const QString& name, int columns) override;
    void SetColumnWidths(std::span<const double> widths) override;
    void WriteRow(std::span<const Cell> cells) override;
    void Finish() override;

private:
    // One member of the zip container, for its central directory record.
    struct Entry {
        std::string name;
        std::uint32_t crc = 0;
        std::uint64_t compressed = 0;
        std::uint64_t size = 0;
        std::uint64_t offset = 0;
    };

    void StartEntry(std::string name);
    void EndEntry();
    void WholeEntry(std::string name, std::string_view content);
    char* Room(std::size_t bytes);
    void Put(std::string_view bytes);
    void Compress(bool finish);
    void Store(const char* data, std::size_t size);
    void EndSheet();
    void OpenSheetData();
    void WriteDirectoryParts();
    void NameColumns(std::size_t count);
    [[noreturn]] void WriteFailed() const;

    QSaveFile file_;
    std::unique_ptr<z_stream_s> zip_;
    std::unique_ptr<char[]> xml_;  // uncompressed bytes waiting for the compressor
    std::size_t xmlSize_ = 0;
    std::size_t xmlCapacity_ = 0;
    std::vector<char> packed_;  // the compressor's output
    std::vector<Entry> entries_;
    std::vector<QString> sheetNames_;
    std::vector<std::string> columnNames_;  // "A", "B", ... as far as needed
    std::uint64_t written_ = 0;
    std::uint16_t dosTime_ = 0;
    std::uint16_t dosDate_ = 0;
    bool inSheet_ = false;
    bool sheetDataOpen_ = false;  // "<sheetData>" written: the column widths come before it
    int row_ = 0;
};

}  // namespace tavlin
