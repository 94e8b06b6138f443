// Shared pieces of the exchange tests: a sink that keeps the table, the staged norms, and the
// reading of a written workbook (its sheet XML, and LibreOffice's view of it).
#pragma once

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exchange/ExternalData.h"
#include "exchange/Table.h"
#include "norms/Norms.h"
#include "records/ChildDatabase.h"
#include "support/TestSupport.h"

namespace tavlin::test {

struct StoredCell {
    CellKind kind = CellKind::Empty;
    std::string text;
    double date = 0;
    int decimals = 0;
};

// The header of a batch file with every measure.
inline const QString kHeader = QStringLiteral("Ident;Jmeno;Sex;Datnar;Datmer;Vyska;Hmot;OHL;OP;OBR;OBK");

struct StoredSheet {
    QString name;
    int columns = 0;
    std::vector<std::vector<StoredCell>> rows;

    // Row and column from 1, as the spreadsheet counts them.
    const StoredCell& At(int row, int column) const { return rows.at(row - 1).at(column - 1); }
    std::string Text(int row, int column) const { return At(row, column).text; }
};

class RecordingSink : public TableSink {
public:
    void BeginSheet(const QString& name, int columns) override { sheets.push_back({name, columns, {}}); }
    void WriteRow(std::span<const Cell> cells) override
    {
        std::vector<StoredCell> row;
        for (const Cell& c : cells) row.push_back({c.kind, std::string(c.text), c.date, c.decimals});
        sheets.back().rows.push_back(std::move(row));
    }
    void Finish() override { finished = true; }

    std::vector<StoredSheet> sheets;
    bool finished = false;
};

inline std::unique_ptr<NormTables> StagedNorms()
{
    auto norms = std::make_unique<NormTables>();
    const QString stage = StageDir();
    if (stage.isEmpty() || !LoadNorms(*norms, stage)) return nullptr;
    return norms;
}

// An empty database folder of its own beside the staged norms; the test skips where none are
// staged. Fixtures add their children in their own SetUp after this one.
// The batch evaluation of `path` into a recorded sheet (one sheet expected).
inline StoredSheet EvaluateToSheet(const QString& path, const NormTables& norms)
{
    RecordingSink sink;
    EvaluateExternalFile(path, CheckExternalFile(path), norms, sink);
    EXPECT_EQ(sink.sheets.size(), 1u);
    return sink.sheets.at(0);
}

class DatabaseFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        norms = StagedNorms();
        if (!norms) GTEST_SKIP() << "no staged normy.bin";
        db = std::make_unique<ChildDatabase>(dir.path());
        db->LoadPersonList();
    }

    std::unique_ptr<NormTables> norms;
    QTemporaryDir dir;
    std::unique_ptr<ChildDatabase> db;
};

// One file of a zip archive, through the unzip program; empty when it cannot be read.
inline QByteArray ZipEntry(const QString& archive, const QString& entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, entry});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0) return {};
    return unzip.readAllStandardOutput();
}

inline std::vector<std::string> Texts(const std::vector<StoredCell>& row)
{
    std::vector<std::string> out;
    for (const auto& c : row) out.push_back(c.text);
    return out;
}

// The cells of a sheet XML by A1 name: a string cell gives "s:<text>", a number "n:<value>",
// with "@<style>" appended when the cell has a style.
inline std::map<QString, QString> SheetCells(const QByteArray& xml)
{
    std::map<QString, QString> cells;
    static const QRegularExpression cell(QStringLiteral(
        R"re(<c r="([A-Z]+[0-9]+)"( s="([0-9]+)")?( t="inlineStr")?>(<is><t[^>]*>(.*?)</t></is>|<v>(.*?)</v>)</c>)re"));
    const QString text = QString::fromUtf8(xml);
    for (auto it = cell.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        QString value = m.captured(4).isEmpty() ? QStringLiteral("n:") + m.captured(7)
                                                : QStringLiteral("s:") + m.captured(6);
        value.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        if (!m.captured(3).isEmpty()) value += QStringLiteral("@") + m.captured(3);
        cells[m.captured(1)] = value;
    }
    return cells;
}

// The workbook's bytes with its entries' modification times cleared, so that the same cells
// written at another moment give the same bytes.
inline QByteArray WithoutZipTimes(QByteArray zip)
{
    const auto u16 = [&](qsizetype at) {
        return at >= 0 && at + 2 <= zip.size() ? quint32(uchar(zip[at]) | uchar(zip[at + 1]) << 8) : 0u;
    };
    const auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > zip.size()) return zip;
    qsizetype at = u32(end + 16);
    for (quint32 i = 0, n = u16(end + 10); i < n && at + 46 <= zip.size() && u32(at) == 0x02014b50; ++i) {
        const qsizetype local = u32(at + 42);
        std::fill_n(zip.data() + at + 12, 4, '\0');
        if (local + 30 <= zip.size() && u32(local) == 0x04034b50) std::fill_n(zip.data() + local + 10, 4, '\0');
        at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    }
    return zip;
}

// Converts the workbook with headless LibreOffice to `filter`, giving the text of the file it
// wrote (with extension `suffix`), or false with the reason. With TAVLIN_PEER_CACHE set, what
// LibreOffice made of the same bytes before (in the other locale's run, or the other build) is
// taken from there: each start of LibreOffice costs seconds.
inline bool LibreOfficeConvert(const QString& workbook, const QString& filter, const QString& suffix,
                               QString& text, QString& why)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        why = QStringLiteral("LibreOffice (soffice) is not installed");
        return false;
    }
    QString cached;
    if (const QString cache = qEnvironmentVariable("TAVLIN_PEER_CACHE"); !cache.isEmpty()) {
        // Another LibreOffice may read the same bytes otherwise: its program file is in the key.
        const QFileInfo program(QFileInfo(soffice).canonicalFilePath());
        QCryptographicHash key(QCryptographicHash::Sha256);
        key.addData(program.filePath().toUtf8());
        key.addData(QByteArray::number(program.size()) + ' ' +
                    QByteArray::number(program.lastModified().toMSecsSinceEpoch()));
        key.addData(filter.toUtf8());
        key.addData(QByteArray(1, '\0'));
        key.addData(WithoutZipTimes(ReadFile(workbook)));
        cached = QDir(cache).filePath(QStringLiteral("libreoffice-") + QString::fromLatin1(key.result().toHex()) +
                                      QLatin1Char('.') + suffix);
        if (QFile::exists(cached)) {
            text = QString::fromUtf8(ReadFile(cached));
            if (!text.isEmpty()) return true;
        }
    }
    QTemporaryDir out;
    QTemporaryDir profile;
    QProcess process;
    process.start(soffice,
                  {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                   QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter,
                   QStringLiteral("--outdir"), out.path(), workbook});
    if (!process.waitForFinished(180000)) {
        why = QStringLiteral("LibreOffice did not finish");
        return false;
    }
    const QString name = QFileInfo(workbook).completeBaseName() + QLatin1Char('.') + suffix;
    text = QString::fromUtf8(ReadFile(QDir(out.path()).filePath(name)));
    if (text.isEmpty()) {
        why = QStringLiteral("LibreOffice wrote nothing: ") +
              QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    if (!cached.isEmpty() && QDir().mkpath(QFileInfo(cached).path())) {
        QSaveFile save(cached);  // whole or not at all: the two locales' runs may race
        if (save.open(QIODevice::WriteOnly)) {
            save.write(text.toUtf8());
            save.commit();
        }
    }
    return true;
}

// LibreOffice's CSV of the first sheet (UTF-8, ';', text cells quoted), or why there is none.
inline bool LibreOfficeCsv(const QString& workbook, QString& csv, QString& why)
{
    return LibreOfficeConvert(workbook, QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1"),
                              QStringLiteral("csv"), csv, why);
}

// The widths LibreOffice gives the first sheet's columns, in centimetres, by converting the
// workbook to a flat OpenDocument file; false with the reason when that is not possible.
inline bool LibreOfficeColumnWidths(const QString& workbook, std::vector<double>& widths, QString& why)
{
    QString fods;
    if (!LibreOfficeConvert(workbook, QStringLiteral("fods"), QStringLiteral("fods"), fods, why)) return false;
    // Column styles, then the first table's columns in order (a style may repeat).
    std::map<QString, double> styleWidth;
    static const QRegularExpression style(QStringLiteral(
        R"re(<style:style style:name="([^"]+)" style:family="table-column">\s*<style:table-column-properties[^>]*style:column-width="([0-9.]+)(cm|in)")re"));
    for (auto it = style.globalMatch(fods); it.hasNext();) {
        const auto m = it.next();
        styleWidth[m.captured(1)] =
            m.captured(2).toDouble() * (m.captured(3) == QLatin1String("in") ? 2.54 : 1);
    }
    const qsizetype table = fods.indexOf(QStringLiteral("<table:table "));
    const qsizetype firstRow = fods.indexOf(QStringLiteral("<table:table-row"), table);
    static const QRegularExpression column(QStringLiteral(
        R"re(<table:table-column table:style-name="([^"]+)"(?: table:number-columns-repeated="([0-9]+)")?)re"));
    widths.clear();
    for (auto it = column.globalMatch(fods.mid(table, firstRow - table)); it.hasNext();) {
        const auto m = it.next();
        const int repeat = m.captured(2).isEmpty() ? 1 : std::min(m.captured(2).toInt(), 64);
        for (int i = 0; i < repeat; ++i) widths.push_back(styleWidth[m.captured(1)]);
    }
    if (widths.empty()) why = QStringLiteral("no column widths found in LibreOffice's file");
    return !widths.empty();
}

}  // namespace tavlin::test
