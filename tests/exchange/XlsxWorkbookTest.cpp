// The workbook container itself: a sheet far larger than one compression chunk survives the
// zip's checks and reads back cell for cell, and texts XML cannot hold are made safe.
#include <gtest/gtest.h>

#include <QProcess>
#include <string>
#include <vector>

#include "ExchangeTestSupport.h"
#include "base/Errors.h"
#include "exchange/XlsxWorkbook.h"

namespace tavlin {
namespace {

// unzip's own test of every member's CRC and sizes; empty when all is well.
QString ZipProblems(const QString& archive)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive});
    if (!unzip.waitForFinished(60000)) return QStringLiteral("unzip did not finish");
    return unzip.exitCode() == 0 ? QString() : QString::fromLocal8Bit(unzip.readAll());
}

TEST(XlsxWorkbook, LargeSheetsReadBackWhole)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed: the workbook cannot be read back";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xlsx"));
    constexpr int kRows = 5000;  // megabytes of sheet XML, many compression chunks
    {
        XlsxWorkbook book(path);
        book.BeginSheet(QStringLiteral("První"), 30);
        std::vector<std::string> texts(30);
        std::vector<Cell> cells(30);
        for (int r = 1; r <= kRows; ++r) {
            for (int c = 0; c < 30; ++c) {
                texts[c] = c % 3 == 0 ? "Jméno " + std::to_string(r * 31 + c)
                                      : std::to_string(r) + "," + std::to_string(c % 10);
                cells[c] = c % 3 == 0 ? Cell::Text(texts[c]) : Cell::Number(texts[c], 1);
            }
            cells[29] = r % 7 == 0 ? Cell{} : Cell::Date("", 40000 + r);
            book.WriteRow(cells);
        }
        book.BeginSheet(QStringLiteral("Druhý & <poslední>"), 1);
        const Cell one = Cell::Number("-99", 0);
        book.WriteRow({&one, 1});
        EXPECT_FALSE(QFile::exists(path));  // nothing at the target before the end
        book.Finish();
    }
    EXPECT_EQ(ZipProblems(path), QString());
    const QByteArray workbook = test::ZipEntry(path, QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(workbook.contains("name=\"Druhý &amp; &lt;poslední&gt;\"")) << workbook.constData();

    const auto cells = test::SheetCells(test::ZipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    for (const int r : {1, 4096, kRows}) {
        const QString row = QString::number(r);
        EXPECT_EQ(cells.at(QStringLiteral("A") + row), QStringLiteral("s:Jméno %1").arg(r * 31));
        EXPECT_EQ(cells.at(QStringLiteral("AC") + row), QStringLiteral("n:%1.8@2").arg(r));
    }
    EXPECT_EQ(cells.at(QStringLiteral("AD1")), QStringLiteral("n:40001@1"));
    EXPECT_EQ(cells.count(QStringLiteral("AD7")), 0u);  // the empty cell stays empty
    EXPECT_EQ(cells.size(), std::size_t(kRows) * 30 - kRows / 7);
    EXPECT_EQ(test::SheetCells(test::ZipEntry(path, QStringLiteral("xl/worksheets/sheet2.xml")))
                  .at(QStringLiteral("A1")),
              QStringLiteral("n:-99"));
}

TEST(XlsxWorkbook, TextsXmlCannotHoldAreMadeSafe)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed: the workbook cannot be read back";
    const struct {
        const char* text;
        const char* stored;  // as the sheet XML holds it
    } cases[] = {
        {"a\x01"
         "b\x1f",
         "a?b?"},
        {"tab\there", "tab\there"},
        {"x\xEF\xBF\xBEy\xEF\xBF\xBF", "x?y?"},  // U+FFFE, U+FFFF
        {"\xEF\xBF\xBD ok", "\xEF\xBF\xBD ok"},  // U+FFFD is a character like any other
        {"<a href=\"&\">", "&lt;a href=\"&amp;\"&gt;"},
        {" 12,5", " 12,5"},  // a text cell stays text, blanks kept
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.xlsx"));
    XlsxWorkbook book(path);
    book.BeginSheet(QStringLiteral("List"), 1);
    for (const auto& c : cases) {
        const Cell cell = Cell::Text(c.text);
        book.WriteRow({&cell, 1});
    }
    book.Finish();
    const QByteArray xml = test::ZipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    int row = 0;
    for (const auto& c : cases) {
        const QByteArray expected =
            QByteArray("<c r=\"A") + QByteArray::number(++row) + "\" t=\"inlineStr\"><is>";
        const qsizetype at = xml.indexOf(expected);
        ASSERT_GE(at, 0) << row;
        const qsizetype open = xml.indexOf('>', at + expected.size()) + 1;
        EXPECT_EQ(xml.mid(open, xml.indexOf("</t>", open) - open), QByteArray(c.stored)) << c.text;
    }
}

TEST(XlsxWorkbook, AbandonedOrUnwritableLeavesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.xlsx"));
    {
        XlsxWorkbook book(path);
        book.BeginSheet(QStringLiteral("List"), 1);
        const Cell cell = Cell::Number("1", 0);
        book.WriteRow({&cell, 1});
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_THROW(XlsxWorkbook(dir.filePath(QStringLiteral("no such folder/x.xlsx"))), FileError);
}

}  // namespace
}  // namespace tavlin
