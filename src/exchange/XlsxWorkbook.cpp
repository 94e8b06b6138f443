// The workbook sink over libxlsxwriter. Strings are always written as strings, so a name like
// "=HYPERLINK(...)" stays text; numbers and dates get their display formats.
#include "exchange/XlsxWorkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>

#include "norms/Errors.h"
#include "norms/TextConvert.h"

#ifdef TAVLIN_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace tavlin {

namespace {

QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Day 61 is 1 March 1900: from there on the spreadsheet's day numbers are the program's.
constexpr double kFirstSpreadsheetDay = 61;

}  // namespace

bool WorkbooksAvailable()
{
#ifdef TAVLIN_HAVE_XLSXWRITER
    return true;
#else
    return false;
#endif
}

#ifdef TAVLIN_HAVE_XLSXWRITER

XlsxWorkbook::XlsxWorkbook(const QString& path) : path_(QFileInfo(path).absoluteFilePath())
{
    const QFileInfo target(path_);
    // The name is taken in the target folder, so the final rename never crosses file systems;
    // created like any new file, so the finished workbook gets the user's usual permissions.
    QString error;
    for (int attempt = 0; attempt < 16 && tempPath_.isEmpty(); ++attempt) {
        const QString candidate =
            target.dir().filePath(QStringLiteral(".%1.%2.tmp")
                                      .arg(target.fileName())
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            tempPath_ = candidate;
        else
            error = file.errorString();
    }
    if (tempPath_.isEmpty())
        throw FileError(QStringLiteral("Sešit „%1“ nelze vytvořit: %2").arg(Shown(path_), error));
    tempDir_ = QFile::encodeName(target.absolutePath());

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tempDir_.data();
    options.use_zip64 = LXW_TRUE;
    workbook_ = workbook_new_opt(QFile::encodeName(tempPath_).constData(), &options);
    if (!workbook_) {
        QFile::remove(tempPath_);
        throw FileError(QStringLiteral("Sešit „%1“ nelze vytvořit.").arg(Shown(path_)));
    }
    dateFormat_ = workbook_add_format(workbook_);
    format_set_num_format(dateFormat_, "d.m.yyyy");
}

XlsxWorkbook::~XlsxWorkbook()
{
    if (workbook_) {
        lxw_workbook_free(workbook_);
        QFile::remove(tempPath_);
    }
}

void XlsxWorkbook::Fail(int error) const
{
    throw FileError(QStringLiteral("Sešit „%1“ nelze zapsat (řádka %2): %3")
                        .arg(Shown(path_))
                        .arg(row_ + 1)
                        .arg(QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(error)))));
}

lxw_format* XlsxWorkbook::NumberFormat(int decimals)
{
    if (decimals <= 0) return nullptr;
    if (decimals >= static_cast<int>(numberFormats_.size()))
        decimals = static_cast<int>(numberFormats_.size()) - 1;
    lxw_format*& format = numberFormats_[static_cast<std::size_t>(decimals)];
    if (!format) {
        format = workbook_add_format(workbook_);
        const std::string code = "0." + std::string(static_cast<std::size_t>(decimals), '0');
        format_set_num_format(format, code.c_str());
    }
    return format;
}

// A NUL-terminated copy; control characters that XML cannot hold become '?'.
const char* XlsxWorkbook::Terminated(std::string_view text)
{
    scratch_.assign(text.data(), text.size());
    for (char& c : scratch_)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') c = '?';
    return scratch_.c_str();
}

void XlsxWorkbook::BeginSheet(const QString& name, int columns)
{
    sheet_ = workbook_add_worksheet(workbook_, name.toUtf8().constData());
    if (!sheet_)
        throw FileError(QStringLiteral("Do sešitu „%1“ nelze přidat list „%2“.").arg(Shown(path_), name));
    row_ = 0;
    columns_ = columns;
}

void XlsxWorkbook::WriteRow(std::span<const Cell> cells)
{
    if (row_ >= kMaxRows)
        throw FileError(QStringLiteral("Sešit „%1“: list má víc než %2 řádek, které sešit pojme.")
                            .arg(Shown(path_))
                            .arg(kMaxRows));
    const auto row = static_cast<lxw_row_t>(row_);
    lxw_col_t column = 0;
    for (const Cell& cell : cells) {
        lxw_error error = LXW_NO_ERROR;
        switch (cell.kind) {
            case CellKind::Empty:
                break;
            case CellKind::Text:
                if (!cell.text.empty())
                    error = worksheet_write_string(sheet_, row, column, Terminated(cell.text), nullptr);
                break;
            case CellKind::Number: {
                double value = 0;
                if (NumberTextValue(cell.text, value))
                    error = worksheet_write_number(sheet_, row, column, value, NumberFormat(cell.decimals));
                else if (!cell.text.empty())
                    error = worksheet_write_string(sheet_, row, column, Terminated(cell.text), nullptr);
                break;
            }
            case CellKind::Date:
                if (cell.date >= kFirstSpreadsheetDay)
                    error = worksheet_write_number(sheet_, row, column, cell.date, dateFormat_);
                else  // before March 1900 the spreadsheet counts days differently: the date as text
                    error = worksheet_write_string(sheet_, row, column,
                                                   Terminated(DateToText(cell.date).toStdString()), nullptr);
                break;
        }
        if (error != LXW_NO_ERROR) Fail(error);
        ++column;
    }
    ++row_;
}

void XlsxWorkbook::Finish()
{
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        QFile::remove(tempPath_);
        throw FileError(QStringLiteral("Sešit „%1“ nelze zapsat: %2")
                            .arg(Shown(path_), QString::fromUtf8(lxw_strerror(error))));
    }
    // rename() replaces an existing file in one step.
    if (std::rename(QFile::encodeName(tempPath_).constData(), QFile::encodeName(path_).constData()) != 0) {
        QFile::remove(tempPath_);
        throw FileError(QStringLiteral("Sešit „%1“ nelze uložit pod jeho jménem.").arg(Shown(path_)));
    }
}

#else

XlsxWorkbook::XlsxWorkbook(const QString& path) : path_(path)
{
    throw FileError(QStringLiteral("Tento program neumí zapisovat sešity (.xlsx); zvolte výstup CSV."));
}
XlsxWorkbook::~XlsxWorkbook() = default;
void XlsxWorkbook::Fail(int) const
{
    throw FileError(QString());
}
lxw_format* XlsxWorkbook::NumberFormat(int)
{
    return nullptr;
}
const char* XlsxWorkbook::Terminated(std::string_view)
{
    return "";
}
void XlsxWorkbook::BeginSheet(const QString&, int) {}
void XlsxWorkbook::WriteRow(std::span<const Cell>) {}
void XlsxWorkbook::Finish() {}

#endif

}  // namespace tavlin
