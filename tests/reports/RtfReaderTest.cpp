// The RTF reader: the summary table reads back as typed with its fonts, weights and the
// superscript, and damaged input shows what was read.
#include <gtest/gtest.h>

#include <QDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include "ReportTestData.h"
#include "base/TextConvert.h"
#include "base/Win1250.h"
#include "reports/DataTable.h"
#include "reports/RtfReader.h"
#include "support/TestSupport.h"

namespace tavlin {
namespace {
using test::U;


// The character format at the first occurrence of `text`.
QTextCharFormat FormatAt(const QTextDocument& doc, const QString& text)
{
    const QTextCursor found = doc.find(text);
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor at(found);
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

TEST(RtfReader, SummaryTableReadsBackAsTyped)
{
    const NormTables norms = test::StraightNorms();
    PersonRecord child;
    std::vector<MeasurementEntry> m;
    test::FullChild(child, m);
    child.FirstName = U("Jan\\par{x}");
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(BuildDataTable(child, m, norms), doc));

    const QStringList lines = doc.toPlainText().split(QChar('\n'));
    ASSERT_GT(lines.size(), 10);
    EXPECT_EQ(lines[0], U("Souhrnná tabulka antropometrických dat "));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], U("Příjmení a jméno: NOVÁK Jan\\par{x}"));
    EXPECT_TRUE(lines.contains(U("       2") + DecimalSeparator() + U("00         Nový\\par{x}")));
    EXPECT_TRUE(doc.toPlainText().contains(U("BMI: 24") + DecimalSeparator() + U("7 [kg/m2]")));

    // Title: centred, bold, 16 pt serif; table: 11 pt monospaced; headings bold italic.
    EXPECT_EQ(doc.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(doc.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    const QTextCharFormat title = FormatAt(doc, U("Souhrnná"));
    EXPECT_EQ(title.fontFamilies().toStringList(), QStringList{U("Liberation Serif")});
    EXPECT_EQ(title.fontPointSize(), 16);
    EXPECT_EQ(title.fontWeight(), QFont::Bold);
    const QTextCharFormat label = FormatAt(doc, U("Příjmení"));
    EXPECT_EQ(label.fontFamilies().toStringList(), QStringList{U("Liberation Mono")});
    EXPECT_EQ(label.fontPointSize(), 11);
    EXPECT_EQ(label.fontWeight(), QFont::Normal);
    EXPECT_EQ(FormatAt(doc, U("NOVÁK")).fontWeight(), QFont::Bold);
    const QTextCharFormat father = FormatAt(doc, U("Otec"));
    EXPECT_TRUE(father.fontItalic());
    EXPECT_EQ(father.fontWeight(), QFont::Bold);
    EXPECT_FALSE(FormatAt(doc, U("Nar: 1970")).fontItalic());
    const QTextCharFormat tableHeading = FormatAt(doc, U("Výškový"));
    EXPECT_EQ(tableHeading.fontPointSize(), 9);
    EXPECT_EQ(tableHeading.fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatAt(doc, U("99")).fontWeight(), QFont::Normal);

    // The 2 of the BMI unit is raised, the bracket after it is not.
    const QTextCursor unit = doc.find(U("[kg/m2"));
    QTextCursor two(&doc);
    two.setPosition(unit.selectionEnd());
    EXPECT_EQ(two.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
    two.setPosition(unit.selectionEnd() + 1);
    EXPECT_EQ(two.charFormat().verticalAlignment(), QTextCharFormat::AlignNormal);
}

TEST(RtfReader, StoredBytesOfTheUpperControlRangeSurviveTheRoundTrip)
{
    // An event text read from a person file holding every byte 0x80 ... 0x9F.
    QByteArray stored;
    for (int b = 0x80; b <= 0x9F; ++b) stored.append(static_cast<char>(b));
    PersonRecord child;
    std::vector<MeasurementEntry> m;
    test::WeightOnlyChild(child, m);
    child.LifeEvents[0] = {test::Birth() + 10, FromWin1250(stored)};
    const QByteArray document = BuildDataTable(child, m, test::StraightNorms());
    EXPECT_TRUE(document.contains(stored));
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(document, doc));
    EXPECT_TRUE(doc.toPlainText().contains(FromWin1250(stored)));
}

TEST(RtfReader, DamagedOrForeignInputShowsWhatWasRead)
{
    struct Case {
        const char* rtf;
        const char* text;
        bool wellFormed;
    };
    const Case cases[] = {
        {"{\\rtf1 abc}", "abc", true},
        {"{\\rtf1\\b abc", "abc", false},                      // closing brace missing
        {"{\\rtf1 abc}}}def", "abcdef", false},                // braces too many
        {"{\\rtf1 a\\'e8b\\'8a}", "ačbŠ", true},               // Windows-1250 escapes
        {"{\\rtf1 a\\'4", "a", false},                         // truncated escape
        {"{\\rtf1 a\\'zzb}", "azzb", false},                   // not hexadecimal
        {"{\\rtf1 a\\", "a", false},                           // backslash at the end
        {"{\\rtf1 \\unknownword123 x\\foo-5 y}", "xy", true},  // unknown words are skipped
        {"{\\rtf1 {\\*\\generatorx hidden}{\\info {\\title t}}shown}", "shown", true},
        {"{\\rtf1\\uc1 \\u268?e\\u-3913?}",
         "\xC4\x8C"
         "e\xEF\x82\xB7",
         true},
        {"{\\rtf1 a\\par b\\line c\\tab d}", "a\nb\nc\td", true},
        {"{\\rtf1\\fs999999999999999999 big\\fs-4 small}", "bigsmall", true},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        EXPECT_EQ(ReadRtf(QByteArray(c.rtf), doc), c.wellFormed) << c.rtf;
        EXPECT_EQ(doc.toPlainText().replace(QChar::ParagraphSeparator, QChar('\n')), U(c.text)) << c.rtf;
    }
}

// A paragraph of many format changes once re-laid out the whole paragraph at each one, in
// quadratic time: the document now changes once, whatever the length of the input.
TEST(RtfReader, ManyFormatChangesInOneParagraphAreOneChange)
{
    const QByteArray rtf = test::ReadFile(
        QDir(test::SourceDir()).filePath(QStringLiteral("tests/fixtures/hostile/many-format-changes.rtf")));
    ASSERT_FALSE(rtf.isEmpty());
    QTextDocument doc;
    int changes = 0;
    QObject::connect(&doc, &QTextDocument::contentsChange, [&changes](int, int, int) { ++changes; });
    ASSERT_TRUE(ReadRtf(rtf, doc));
    EXPECT_LE(changes, 2);  // the clearing, and the whole text in one edit
    QString expected;
    for (int i = 0; i < 600; ++i) expected += QStringLiteral("%1 xyz").arg(i);
    EXPECT_EQ(doc.toPlainText(), expected + QLatin1Char('\n'));
    // Every run kept its own format.
    EXPECT_TRUE(FormatAt(doc, QStringLiteral("599")).font().bold());
    EXPECT_TRUE(FormatAt(doc, QStringLiteral(" x")).font().italic());
    EXPECT_FALSE(FormatAt(doc, QStringLiteral(" x")).font().bold());
    EXPECT_EQ(FormatAt(doc, QStringLiteral("y")).fontFamilies().toStringList().value(0),
              QStringLiteral("Liberation Sans"));
    EXPECT_EQ(FormatAt(doc, QStringLiteral("z")).fontPointSize(), 8.0);
}

TEST(RtfReader, FontNamesMapToMetricCompatibleFaces)
{
    EXPECT_EQ(SubstituteFontFamily(U("Times New Roman CE")), U("Liberation Serif"));
    EXPECT_EQ(SubstituteFontFamily(U("Courier New")), U("Liberation Mono"));
    EXPECT_EQ(SubstituteFontFamily(U("Arial CE")), U("Liberation Sans"));
    EXPECT_EQ(SubstituteFontFamily(U("DejaVu Sans")), U("DejaVu Sans"));
}

}  // namespace
}  // namespace tavlin
