// The workbook sink: SpreadsheetML parts in a zip container, deflated with zlib. Strings are
// always inline string cells, so a name like "=HYPERLINK(...)" stays text; numbers and dates
// get their display formats.
#include "exchange/XlsxWorkbook.h"

#include <zlib.h>

#include <QDateTime>
#include <QDir>
#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "base/Errors.h"
#include "base/TextConvert.h"

namespace tavlin {

namespace {

QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Day 61 is 1 March 1900: from there on the spreadsheet's day numbers are the program's.
constexpr double kFirstSpreadsheetDay = 61;

// The compressor takes the sheet XML in pieces of this size.
constexpr std::size_t kChunk = 1 << 18;

// Without zip64 records every size and offset must stay below this.
constexpr std::uint64_t kZipLimit = 0xFFFFFFFFu;

// Cell styles: 0 general, 1 the date, 1 + n a number with n decimals (1 to 7).
constexpr int kDateStyle = 1;
constexpr int kMostDecimals = 7;

// Speed over size: level 1 makes the sheet XML about a fifth of its size, at a third of the
// time the default level takes (which gets it to a seventh).
constexpr int kCompression = 1;

const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char kMainNamespace[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRelationships[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char kPackageRelationships[] = "http://schemas.openxmlformats.org/package/2006/relationships";

std::string StylesPart()
{
    std::string formats = "<numFmt numFmtId=\"164\" formatCode=\"d.m.yyyy\"/>";
    std::string styles =
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
        "applyNumberFormat=\"1\"/>";
    for (int decimals = 1; decimals <= kMostDecimals; ++decimals) {
        const std::string id = std::to_string(164 + decimals);
        formats += "<numFmt numFmtId=\"" + id + "\" formatCode=\"0." +
                   std::string(std::size_t(decimals), '0') + "\"/>";
        styles += "<xf numFmtId=\"" + id +
                  "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
    }
    return std::string(kXmlHead) + "<styleSheet xmlns=\"" + kMainNamespace + "\"><numFmts count=\"" +
           std::to_string(kMostDecimals + 1) + "\">" + formats +
           "</numFmts><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/>"
           "</font></fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill>"
           "<patternFill patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border><left/>"
           "<right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count=\"1\"><xf "
           "numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs count=\"" +
           std::to_string(kMostDecimals + 2) + "\">" + styles +
           "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
           "</cellStyles></styleSheet>";
}

void Put16(char*& at, std::uint16_t value)
{
    qToLittleEndian(value, at);
    at += 2;
}

void Put32(char*& at, std::uint32_t value)
{
    qToLittleEndian(value, at);
    at += 4;
}

// Text escaped for XML content, and with `quotes` for an attribute value too. Control
// characters and the two non-characters that XML cannot hold become '?'. Returns the end of what
// was written; `at` has room for six bytes per byte of text.
char* PutXmlText(char* at, std::string_view text, bool quotes = false)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '"':
                if (!quotes) break;
                std::memcpy(at, "&quot;", 6);
                at += 6;
                continue;
            case '&':
                std::memcpy(at, "&amp;", 5);
                at += 5;
                continue;
            case '<':
                std::memcpy(at, "&lt;", 4);
                at += 4;
                continue;
            case '>':
                std::memcpy(at, "&gt;", 4);
                at += 4;
                continue;
            default:
                break;
        }
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            *at++ = '?';
        } else if (u == 0xEF && i + 2 < text.size() && text[i + 1] == '\xBF' &&
                   (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
            *at++ = '?';  // U+FFFE, U+FFFF
            i += 2;
        } else {
            *at++ = c;
        }
    }
    return at;
}

std::string AttributeText(std::string_view text)
{
    std::string out(6 * text.size(), '\0');
    out.resize(static_cast<std::size_t>(PutXmlText(out.data(), text, true) - out.data()));
    return out;
}

}  // namespace

XlsxWorkbook::XlsxWorkbook(const QString& path) : file_(path), zip_(std::make_unique<z_stream_s>())
{
    if (!file_.open(QIODevice::WriteOnly))
        throw FileError(
            QStringLiteral("Sešit „%1“ nelze vytvořit: %2").arg(Shown(path), file_.errorString()));
    *zip_ = z_stream_s{};
    if (deflateInit2(zip_.get(), kCompression, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        zip_.reset();
        file_.cancelWriting();
        throw FileError(QStringLiteral("Sešit „%1“ nelze vytvořit: nedostatek paměti.").arg(Shown(path)));
    }
    xmlCapacity_ = kChunk * 2;
    xml_ = std::make_unique<char[]>(xmlCapacity_);
    packed_.resize(kChunk);

    const QDateTime now = QDateTime::currentDateTime();
    const QDate day = now.date();
    const QTime time = now.time();
    dosDate_ = static_cast<std::uint16_t>(((std::max(day.year(), 1980) - 1980) << 9) | (day.month() << 5) |
                                          day.day());
    dosTime_ = static_cast<std::uint16_t>((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));

    // The package's directory parts first, as desktop file-type checks expect: every .xml part
    // not named otherwise is a worksheet, so they need not know how many sheets will follow.
    try {
        WriteDirectoryParts();
    } catch (...) {
        deflateEnd(zip_.get());
        throw;
    }
}

void XlsxWorkbook::WriteDirectoryParts()
{
    WholeEntry(
        "[Content_Types].xml",
        std::string(kXmlHead) +
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "<Override PartName=\"/xl/styles.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
            "</Types>");
    WholeEntry("_rels/.rels", std::string(kXmlHead) + "<Relationships xmlns=\"" + kPackageRelationships +
                                  "\"><Relationship Id=\"rId1\" Type=\"" + kRelationships +
                                  "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
}

XlsxWorkbook::~XlsxWorkbook()
{
    if (zip_) deflateEnd(zip_.get());
    if (file_.isOpen()) file_.cancelWriting();
}

void XlsxWorkbook::WriteFailed() const
{
    throw FileError(QStringLiteral("Sešit „%1“ nelze zapsat (řádka %2): %3")
                        .arg(Shown(file_.fileName()))
                        .arg(row_ + 1)
                        .arg(file_.errorString()));
}

void XlsxWorkbook::Store(const char* data, std::size_t size)
{
    if (file_.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size)) WriteFailed();
    written_ += size;
}

void XlsxWorkbook::StartEntry(std::string name)
{
    if (written_ >= kZipLimit)
        throw FileError(QStringLiteral("Sešit „%1“ by byl větší než 4 GB; zvolte výstup CSV.")
                            .arg(Shown(file_.fileName())));
    Entry entry;
    entry.offset = written_;
    entry.name = std::move(name);
    char header[30];
    char* at = header;
    Put32(at, 0x04034b50);
    Put16(at, 20);      // version needed: deflate
    Put16(at, 1 << 3);  // crc and sizes follow the data
    Put16(at, Z_DEFLATED);
    Put16(at, dosTime_);
    Put16(at, dosDate_);
    Put32(at, 0);
    Put32(at, 0);
    Put32(at, 0);
    Put16(at, static_cast<std::uint16_t>(entry.name.size()));
    Put16(at, 0);
    Store(header, sizeof header);
    Store(entry.name.data(), entry.name.size());
    entries_.push_back(std::move(entry));
    deflateReset(zip_.get());
}

void XlsxWorkbook::Compress(bool finish)
{
    Entry& entry = entries_.back();
    entry.crc = static_cast<std::uint32_t>(
        crc32_z(entry.crc, reinterpret_cast<const Bytef*>(xml_.get()), static_cast<z_size_t>(xmlSize_)));
    entry.size += xmlSize_;
    zip_->next_in = reinterpret_cast<Bytef*>(xml_.get());
    zip_->avail_in = static_cast<uInt>(xmlSize_);
    int result = Z_OK;
    do {
        zip_->next_out = reinterpret_cast<Bytef*>(packed_.data());
        zip_->avail_out = static_cast<uInt>(packed_.size());
        result = deflate(zip_.get(), finish ? Z_FINISH : Z_NO_FLUSH);
        const std::size_t produced = packed_.size() - zip_->avail_out;
        Store(packed_.data(), produced);
        entry.compressed += produced;
    } while (zip_->avail_out == 0 || (finish && result != Z_STREAM_END));
    xmlSize_ = 0;
}

void XlsxWorkbook::EndEntry()
{
    Compress(true);
    const Entry& entry = entries_.back();
    if (entry.size >= kZipLimit || entry.compressed >= kZipLimit)
        throw FileError(QStringLiteral("Sešit „%1“ by byl větší než 4 GB; zvolte výstup CSV.")
                            .arg(Shown(file_.fileName())));
    char descriptor[16];
    char* at = descriptor;
    Put32(at, 0x08074b50);
    Put32(at, entry.crc);
    Put32(at, static_cast<std::uint32_t>(entry.compressed));
    Put32(at, static_cast<std::uint32_t>(entry.size));
    Store(descriptor, sizeof descriptor);
}

void XlsxWorkbook::WholeEntry(std::string name, std::string_view content)
{
    StartEntry(std::move(name));
    Put(content);
    EndEntry();
}

// Room for `bytes` more bytes of XML, compressing what waits when the chunk is full.
char* XlsxWorkbook::Room(std::size_t bytes)
{
    if (xmlSize_ + bytes > xmlCapacity_ || xmlSize_ >= kChunk) Compress(false);
    if (bytes > xmlCapacity_) {
        xmlCapacity_ = bytes;
        xml_ = std::make_unique<char[]>(xmlCapacity_);
    }
    return xml_.get() + xmlSize_;
}

void XlsxWorkbook::Put(std::string_view bytes)
{
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    xmlSize_ += bytes.size();
}

// The A1 names of the first `count` columns; two letters reach column 702 ("ZZ").
void XlsxWorkbook::NameColumns(std::size_t count)
{
    if (count > 702)
        throw FileError(
            QStringLiteral("Sešit „%1“: řádka má víc než 702 sloupců.").arg(Shown(file_.fileName())));
    while (columnNames_.size() < count)
        columnNames_.push_back(ColumnLetters(static_cast<int>(columnNames_.size()) + 1));
}

void XlsxWorkbook::EndSheet()
{
    if (!inSheet_) return;
    OpenSheetData();
    Put("</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
        "footer=\"0.3\"/></worksheet>");
    EndEntry();
    inSheet_ = false;
}

void XlsxWorkbook::BeginSheet(const QString& name, int columns)
{
    EndSheet();
    sheetNames_.push_back(name);
    StartEntry("xl/worksheets/sheet" + std::to_string(sheetNames_.size()) + ".xml");
    inSheet_ = true;
    row_ = 0;
    Put(kXmlHead);
    Put("<worksheet xmlns=\"");
    Put(kMainNamespace);
    Put("\" xmlns:r=\"");
    Put(kRelationships);
    Put(sheetNames_.size() == 1 ? "\"><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/>"
                                : "\"><sheetViews><sheetView workbookViewId=\"0\"/>");
    Put("</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>");
    sheetDataOpen_ = false;
    NameColumns(static_cast<std::size_t>(std::max(columns, 0)));
}

void XlsxWorkbook::OpenSheetData()
{
    if (sheetDataOpen_) return;
    Put("<sheetData>");
    sheetDataOpen_ = true;
}

void XlsxWorkbook::SetColumnWidths(std::span<const double> widths)
{
    if (!inSheet_ || sheetDataOpen_ || widths.empty()) return;
    std::string cols = "<cols>";
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (!(widths[i] > 0)) continue;
        const std::string n = std::to_string(i + 1);
        char width[32];
        const auto end = std::to_chars(width, width + sizeof width, std::min(widths[i], 255.0),
                                       std::chars_format::fixed, 2)
                             .ptr;
        cols += "<col min=\"" + n + "\" max=\"" + n + "\" width=\"" + std::string(width, end) +
                "\" customWidth=\"1\"/>";
    }
    if (cols.size() == 6) return;
    Put(cols + "</cols>");
}

void XlsxWorkbook::WriteRow(std::span<const Cell> cells)
{
    OpenSheetData();
    if (row_ >= kMaxRows)
        throw FileError(QStringLiteral("Sešit „%1“: list má víc než %2 řádek, které sešit pojme.")
                            .arg(Shown(file_.fileName()))
                            .arg(kMaxRows));
    NameColumns(cells.size());
    ++row_;
    char rowName[16];
    const std::size_t rowLength =
        static_cast<std::size_t>(std::to_chars(rowName, rowName + 16, row_).ptr - rowName);

    std::size_t bound = 32;
    std::string dateText;  // a date before March 1900 goes as its text
    for (const Cell& cell : cells) {
        bound += 80 + 6 * cell.text.size();
        if (cell.kind == CellKind::Date && cell.date < kFirstSpreadsheetDay)
            bound += 6 * DateToText(cell.date).toUtf8().size();
    }
    char* const start = Room(bound);
    char* at = start;
    const auto put = [&at](std::string_view s) {
        std::memcpy(at, s.data(), s.size());
        at += s.size();
    };
    const auto putText = [&](std::string_view text) {
        put("\" t=\"inlineStr\"><is>");
        const bool blankAtEnds = text.front() == ' ' || text.back() == ' ' || text.front() == '\t' ||
                                 text.back() == '\t' || text.front() == '\n' || text.back() == '\n';
        put(blankAtEnds ? "<t xml:space=\"preserve\">" : "<t>");
        at = PutXmlText(at, text);
        put("</t></is></c>");
    };
    const auto putNumber = [&](double value, int style) {
        if (style > 0) {
            put("\" s=\"");
            at = std::to_chars(at, at + 4, style).ptr;
        }
        put("\"><v>");
        at = std::to_chars(at, at + 32, value).ptr;
        put("</v></c>");
    };

    put("<row r=\"");
    put({rowName, rowLength});
    put("\">");
    bool any = false;
    for (std::size_t column = 0; column < cells.size(); ++column) {
        const Cell& cell = cells[column];
        double value = 0;
        const bool number = cell.kind == CellKind::Number && NumberTextValue(cell.text, value);
        const bool date = cell.kind == CellKind::Date && cell.date >= kFirstSpreadsheetDay;
        if (cell.kind == CellKind::Date && !date) dateText = DateToText(cell.date).toStdString();
        const std::string_view text = cell.kind == CellKind::Date ? std::string_view(dateText) : cell.text;
        if (cell.kind == CellKind::Empty || (!number && !date && text.empty())) continue;
        any = true;
        put("<c r=\"");
        put(columnNames_[column]);
        put({rowName, rowLength});
        if (number)
            putNumber(value,
                      cell.decimals > 0 ? 1 + std::min(static_cast<int>(cell.decimals), kMostDecimals) : 0);
        else if (date)
            putNumber(cell.date, kDateStyle);
        else
            putText(text);
    }
    if (any) {
        put("</row>");
        xmlSize_ += static_cast<std::size_t>(at - start);
    }
}

void XlsxWorkbook::Finish()
{
    if (sheetNames_.empty()) BeginSheet(QStringLiteral("Sheet1"), 0);
    EndSheet();

    std::string sheets;
    std::string links = std::string(kXmlHead) + "<Relationships xmlns=\"" + kPackageRelationships + "\">";
    for (std::size_t i = 1; i <= sheetNames_.size(); ++i) {
        const std::string n = std::to_string(i);
        sheets += "<sheet name=\"" + AttributeText(sheetNames_[i - 1].toStdString()) + "\" sheetId=\"" + n +
                  "\" r:id=\"rId" + n + "\"/>";
        links += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRelationships +
                 "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    }
    links += "<Relationship Id=\"rId" + std::to_string(sheetNames_.size() + 1) + "\" Type=\"" +
             kRelationships + "/styles\" Target=\"styles.xml\"/></Relationships>";

    WholeEntry("xl/workbook.xml", std::string(kXmlHead) + "<workbook xmlns=\"" + kMainNamespace +
                                      "\" xmlns:r=\"" + kRelationships +
                                      "\"><bookViews><workbookView/></bookViews><sheets>" + sheets +
                                      "</sheets></workbook>");
    WholeEntry("xl/_rels/workbook.xml.rels", links);
    WholeEntry("xl/styles.xml", StylesPart());

    const std::uint64_t directory = written_;
    for (const Entry& entry : entries_) {
        char record[46];
        char* at = record;
        Put32(at, 0x02014b50);
        Put16(at, 20);  // made by
        Put16(at, 20);  // needed
        Put16(at, 1 << 3);
        Put16(at, Z_DEFLATED);
        Put16(at, dosTime_);
        Put16(at, dosDate_);
        Put32(at, entry.crc);
        Put32(at, static_cast<std::uint32_t>(entry.compressed));
        Put32(at, static_cast<std::uint32_t>(entry.size));
        Put16(at, static_cast<std::uint16_t>(entry.name.size()));
        Put16(at, 0);  // extra
        Put16(at, 0);  // comment
        Put16(at, 0);  // disk
        Put16(at, 0);  // internal attributes
        Put32(at, 0);  // external attributes
        Put32(at, static_cast<std::uint32_t>(entry.offset));
        Store(record, sizeof record);
        Store(entry.name.data(), entry.name.size());
    }
    if (written_ >= kZipLimit)
        throw FileError(QStringLiteral("Sešit „%1“ by byl větší než 4 GB; zvolte výstup CSV.")
                            .arg(Shown(file_.fileName())));
    char end[22];
    char* at = end;
    Put32(at, 0x06054b50);
    Put16(at, 0);
    Put16(at, 0);
    Put16(at, static_cast<std::uint16_t>(entries_.size()));
    Put16(at, static_cast<std::uint16_t>(entries_.size()));
    Put32(at, static_cast<std::uint32_t>(written_ - directory));
    Put32(at, static_cast<std::uint32_t>(directory));
    Put16(at, 0);
    Store(end, sizeof end);

    if (!file_.commit())
        throw FileError(
            QStringLiteral("Sešit „%1“ nelze uložit: %2").arg(Shown(file_.fileName()), file_.errorString()));
}

}  // namespace tavlin
