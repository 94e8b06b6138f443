// A workbook file written with libxlsxwriter in constant-memory mode: rows go to disk as they
// come, and the finished file takes its name only when it is complete.
#pragma once

#include <QString>
#include <array>
#include <memory>
#include <string>

#include "exchange/Table.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace tavlin {

// Whether this build can write workbooks at all.
bool WorkbooksAvailable();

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
    void WriteRow(std::span<const Cell> cells) override;
    void Finish() override;

private:
    [[noreturn]] void Fail(int error) const;
    lxw_format* NumberFormat(int decimals);
    const char* Terminated(std::string_view text);

    QString path_;
    QString tempPath_;
    QByteArray tempDir_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* dateFormat_ = nullptr;
    std::array<lxw_format*, 8> numberFormats_{};
    int row_ = 0;
    int columns_ = 0;
    std::string scratch_;
};

}  // namespace tavlin
