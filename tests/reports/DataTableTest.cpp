// The summary document byte for byte: expected texts laid out by hand from the column rules,
// with '~' standing for the decimal separator of the running locale.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <memory>

#include "ReportTestData.h"
#include "base/TextConvert.h"
#include "base/Win1250.h"
#include "reports/DataTable.h"
#include "reports/RtfReader.h"

namespace tavlin {
namespace {
using test::U;


// Builds a run of n spaces, so each expected line can be checked by counting the gap between its
// cells.
QString S(int n)
{
    return QString(n, QLatin1Char(' '));
}
// Turns a hand-written expected document into the bytes that BuildDataTable returns. Every '~'
// becomes the running locale's decimal separator, then the text goes through ToWin1250, matching
// the \ansicpg1250 that the prologue declares. The comparisons are therefore byte for byte and do
// not depend on the locale.
QByteArray Expected(const QString& document)
{
    QString text = document;
    text.replace(QLatin1Char('~'), DecimalSeparator());
    return ToWin1250(text);
}

// The RTF paragraph break with its trailing space, written after every line of the expected
// documents. It is also the separator used to split documents into lines for the failure report.
const QString kPar = QStringLiteral("\\par ");

// The fixed header that every summary starts with: a font table, the bold centred title in font 0,
// then the body in font 1 at \fs22 (half-points, so 11 pt), ending at the bold name that each test
// appends. The body font is monospaced, which is why column positions in these tests are plain
// character counts.
QString Prologue()
{
    return U(
        "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1029\\deflangfe1029\\deftab708{\\fonttbl{\\f0\\froman"
        "\\fprq2\\fcharset238{\\*\\fname Times New Roman;}Times New Roman "
        "CE;}{\\f1\\fmodern\\fprq1\\fcharset238"
        "{\\*\\fname Courier New;}Courier New CE;}}\\viewkind4\\uc1\\pard\\nowidctlpar"
        "\\qc\\b\\f0\\fs32 Souhrnná tabulka antropometrických dat "
        "\\par\\pard\\nowidctlpar\\b0\\f1\\fs22\\par "
        "Příjmení a jméno: \\b ");
}

TEST(PadToColumn, PlacesCellsByCharacterColumn)
{
    // One layout case: the existing line, the cell text, whether it is centred, the target column,
    // and the line expected after padding.
    struct Case {
        const char* line;
        const char* text;
        bool centred;
        int column;
        const char* result;
    };
    // Columns count from 1. Plain text starts at the column, so column 4 gets three spaces.
    // Centred text puts its character at index length / 2 on the column, so "abc" starts at 3 (b
    // at 4) and "abcd" starts at 2 (c at 4).
    const Case cases[] = {
        {"", "ab", false, 4, "   ab"},           // starts at column 4
        {"", "abc", true, 4, "  abc"},           // middle character at column 4
        {"", "abcd", true, 4, " abcd"},          // half of an even length rounds down
        {"xxxxxx", "ab", false, 4, "xxxxxxab"},  // past the column: no separating space
        {"xx", "", false, 5, "xx  "},            // an empty text still pads
        {"", "ab", false, 0, "ab"},              // column 0 and 1 both start at once
        {"\\b x", "y", false, 6, "\\b x y"},     // control words count as characters
    };
    for (const Case& c : cases) {
        QString line = U(c.line);
        PadToColumn(line, U(c.text), c.centred, c.column);
        EXPECT_EQ(line, U(c.result)) << c.line << " | " << c.text << " @" << c.column;
    }
}

TEST(EscapeRtfText, EscapesOnlyBackslashAndBraces)
{
    // Only the three characters that would open a control word or a group are escaped. Czech
    // letters, quotes and dashes pass through unchanged and are left to the Windows-1250 encoding.
    EXPECT_EQ(EscapeRtfText(U("Nový\\par{x}")), U("Nový\\\\par\\{x\\}"));
    EXPECT_EQ(EscapeRtfText(U("Šťastný; „dítě“ – 100 %")), U("Šťastný; „dítě“ – 100 %"));
}

TEST(BuildDataTable, FullChildWithEveryKindOfRow)
{
    const NormTables norms = test::StraightNorms();
    PersonRecord child;
    std::vector<MeasurementEntry> m;
    test::FullChild(child, m);

    // The superscript 2 is written with RTF control words. Since PadToColumn counts those as
    // characters, this unit takes more columns in the source than it shows on paper.
    const QString bmiUnit = QStringLiteral("[kg/m\\super 2\\nosupersub ]");
    QString doc = Prologue() + U("NOVÁK Jan\\b0\\par ");
    // The second item of a header line starts at column 36: "Datum narození: 1.1.2000" is 24
    // characters plus 11 spaces. The lines below with 24-character items and with S(35) keep the
    // same column.
    doc += U("Datum narození: 1.1.2000") + S(11) + U("Pohlaví: chlapec") + kPar;
    doc += U("Porodní délka: 50~5 [cm]") + S(11) + U("Porodní hmotnost: 3~40 [kg]") + kPar + kPar;
    doc += U("\\b\\i Otec \\b0\\i0\\par ");
    doc += U("Nar: 1970 Výška: 180 [cm] Hmotnost:  80~0 [kg] BMI: 24~7 ") + bmiUnit + kPar;
    doc += U("\\b\\i Matka \\b0\\i0\\par ");
    // Empty values keep the labels in place. "Nar: 1975 Výška:  [cm]" is 22 characters plus 4
    // spaces, so "Hmotnost:" starts at column 27, the same as after the father's "180 [cm] ".
    doc += U("Nar: 1975 Výška:  [cm]") + S(4) + U("Hmotnost:  [kg]") + S(6) + U("BMI:  ") + bmiUnit + kPar;
    doc += kPar + U("\\b\\i Důležité události pro vývoj dítěte \\b0\\i0\\par ");
    doc += U("\\b Věk dítěte [roky]    Událost \\b0\\par ");
    // The event text is expected already escaped, so user text cannot inject RTF into the summary.
    doc += S(7) + U("2~00") + S(9) + U("Nový\\\\par\\{x\\}") + kPar;
    doc += S(7) + U("4~00") + S(9) + U("Škola") + kPar;
    doc += kPar;
    doc += U("\\b\\i Naměřené a vypočtené hodnoty \\b0\\i0\\par ");

    // Age and height-age columns with height at offset 41.
    doc += U("\\b\\fs18 ");
    doc += U("  Věk") + S(8) + U("Výškový") + S(32) + U("Výška") + S(2) + U("Perc.") + S(1) + U("Z skóre") +
           S(3) + U("Perc.") + S(2) + U("Z skóre") + kPar;
    doc += S(12) + U("věk (VV)") + S(55) + U("na VV") + S(3) + U("na VV") + kPar;
    doc += U("[roky]") + S(7) + U("[roky]") + S(33) + U("[cm]") + S(4) + U("[%]") + S(4) + U("[1]") + S(6) +
           U("[%]") + S(5) + U("[1]") + kPar;
    doc += U("\\b0 ");
    doc += U("  4~00") + S(8) + U(" 5~90") + S(32) + U(" 99~0") + S(4) + U(" 84") + S(3) + U(" 1~00") + S(5) +
           U(" 18") + S(4) + U("-0~92") + kPar;
    // A row without a height stops after the height-age cell; no trailing spaces or dashes follow.
    doc += U("  8~00") + S(8) + U(" ----") + kPar;  // no height: nothing of the height group
    doc += U(" 12~00") + S(8) + U(" ----") + S(32) + U(" 35~0") + S(4) + U(" <1") + S(3) + U("-7~94") + S(5) +
           U("---") + S(5) + U("---") + kPar;
    doc += kPar;

    // Weight and BMI; the BMI unit is superscripted after its group was placed.
    doc += U("\\b\\fs18 ");
    doc += U("  Věk") + S(4) + U("Hmotnost") + S(1) + U("Perc.") + S(1) + U("Z skóre") + S(3) + U("Perc.") +
           S(2) + U("Z skóre") + S(5) + U("BMI") + S(3) + U("Perc.") + S(1) + U("Z skóre") + S(3) +
           U("Perc.") + S(2) + U("Z skóre") + kPar;
    doc += S(34) + U("na VV") + S(3) + U("na VV") + S(28) + U("na VV") + S(3) + U("na VV") + kPar;
    doc += U("[roky]") + S(5) + U("[kg]") + S(4) + U("[%]") + S(4) + U("[1]") + S(6) + U("[%]") + S(5) +
           U("[1]") + S(5) + U("[kg/m\\super 2\\nosupersub ] ") + S(2) + U("[%]") + S(4) + U("[1]") + S(6) +
           U("[%]") + S(5) + U("[1]") + kPar;
    doc += U("\\b0 ");
    doc += U("  4~00") + S(4) + U(" 12~1") + S(4) + U(" 84") + S(3) + U(" 1~00") + S(5) + U("  3") + S(4) +
           U("-1~82") + S(4) + U(" 12~3") + S(4) + U(" <1") + S(3) + U("-2~74") + S(5) + U(" <1") + S(4) +
           U("-2~94") + kPar;
    doc += U("  8~00") + S(4) + U(" 20~0") + S(4) + U(" 70") + S(3) + U(" 0~53") + S(5) + U("---") + S(5) +
           U("---") + kPar;
    // An over-long Z-score touches the cell before it.
    doc += U(" 12~00") + S(4) + U(" 30~0") + S(4) + U(" 87") + S(3) + U(" 1~11") + S(5) + U("---") + S(5) +
           U("---") + S(5) + U("244~9") + S(4) + U(">99") + S(2) + U("118~89") + S(5) + U("---") + S(5) +
           U("---") + kPar;
    doc += kPar;

    // Head and arm.
    doc += U("\\b\\fs18 ");
    doc += U("  Věk") + S(6) + U("Obvod") + S(2) + U("Perc.") + S(1) + U("Z skóre") + S(3) + U("Perc.") +
           S(2) + U("Z skóre") + S(4) + U("Obvod") + S(2) + U("Perc.") + S(1) + U("Z skóre") + S(3) +
           U("Perc.") + S(2) + U("Z skóre") + kPar;
    doc += S(11) + U("hlavy") + S(18) + U("na VV") + S(3) + U("na VV") + S(5) + U("paže") + S(19) +
           U("na VV") + S(3) + U("na VV") + kPar;
    doc += U("[roky]") + S(5) + U("[cm]") + S(4) + U("[%]") + S(4) + U("[1]") + S(6) + U("[%]") + S(5) +
           U("[1]") + S(6) + U("[cm]") + S(4) + U("[%]") + S(4) + U("[1]") + S(6) + U("[%]") + S(5) +
           U("[1]") + kPar;
    doc += U("\\b0 ");
    doc += U("  4~00") + S(4) + U(" 50~0") + S(4) + U(" 95") + S(3) + U(" 1~63") + S(5) + U(" 75") + S(4) +
           U(" 0~68") + kPar;
    doc += U(" 12~00") + S(45) + U(" 20~0") + S(4) + U(" 32") + S(3) + U("-0~48") + S(5) + U("---") + S(5) +
           U("---") + kPar;
    doc += kPar + U("}");

    // The whole document is compared first. Because one long byte array is hard to read on
    // failure, both sides are then decoded, split on kPar, and only the first differing line is
    // reported; the loop breaks there.
    const QByteArray built = BuildDataTable(child, m, norms);
    EXPECT_EQ(built, Expected(doc));
    const QStringList got = FromWin1250(built).split(kPar), want = FromWin1250(Expected(doc)).split(kPar);
    for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
        if (got[i] != want[i]) {
            ADD_FAILURE() << "line " << i << "\n got: " << got[i].toStdString()
                          << "\nwant: " << want[i].toStdString();
            break;
        }
}

// Groups without data are dropped, and the remaining groups move up into the first block. Here
// weight takes the place that height has in the full child.
TEST(BuildDataTable, DroppedGroupsMoveUpAndEmptyPartsAreLeftOut)
{
    const NormTables norms = test::StraightNorms();
    PersonRecord child;
    std::vector<MeasurementEntry> m;
    test::WeightOnlyChild(child, m);

    QString doc = Prologue() + U("SVOBODOVÁ Eva\\b0\\par ");
    // With no birth values, the line that would hold them is an empty paragraph.
    doc += U("Datum narození: 1.1.2000") + S(11) + U("Pohlaví: dívka") + kPar + kPar;  // no birth values
    // A single empty paragraph stands where the parents and events would be.
    doc += kPar;  // no parents, no events
    doc += U("\\b\\i Naměřené a vypočtené hodnoty \\b0\\i0\\par ");
    doc += U("\\b\\fs18 ");
    // "Hmotnost" gets 30 spaces where "Výška" gets 32 because headings are centred. Výška starts
    // at column 53 and Hmotnost at 51, and 53 + 5/2 = 51 + 8/2 = 55 puts both middles at column
    // 55.
    doc += U("  Věk") + S(8) + U("Výškový") + S(30) + U("Hmotnost") + S(1) + U("Perc.") + S(1) +
           U("Z skóre") + S(3) + U("Perc.") + S(2) + U("Z skóre") + kPar;
    doc += S(12) + U("věk (VV)") + S(55) + U("na VV") + S(3) + U("na VV") + kPar;
    doc += U("[roky]") + S(7) + U("[roky]") + S(33) + U("[kg]") + S(4) + U("[%]") + S(4) + U("[1]") + S(6) +
           U("[%]") + S(5) + U("[1]") + kPar;
    doc += U("\\b0 ");
    doc += U("  4~00") + S(8) + U(" ----") + S(32) + U(" 15~0") + S(4) + U(">99") + S(3) + U(" 3~64") + S(5) +
           U("---") + S(5) + U("---") + kPar;
    doc += U("  8~00") + S(8) + U(" ----") + S(32) + U(" 25~0") + S(4) + U(">99") + S(3) + U(" 3~16") + S(5) +
           U("---") + S(5) + U("---") + kPar;
    doc += kPar;
    doc += U("\\b\\fs18 ");
    doc += U("  Věk") + S(6) + U("Obvod") + S(2) + U("Perc.") + S(1) + U("Z skóre") + S(3) + U("Perc.") +
           S(2) + U("Z skóre") + kPar;
    doc += S(11) + U("hlavy") + S(18) + U("na VV") + S(3) + U("na VV") + kPar;
    doc += U("[roky]") + S(5) + U("[cm]") + S(4) + U("[%]") + S(4) + U("[1]") + S(6) + U("[%]") + S(5) +
           U("[1]") + kPar;
    doc += U("\\b0 ");
    doc += U("  8~00") + S(4) + U(" 52~0") + S(4) + U(" 58") + S(3) + U(" 0~20") + S(5) + U("---") + S(5) +
           U("---") + kPar;
    doc += kPar + U("}");

    EXPECT_EQ(BuildDataTable(child, m, norms), Expected(doc));
}

// When no measurement can be plotted, the document ends after the events part, with none of the
// value blocks or their title.
TEST(BuildDataTable, NoPlottableMeasurementEndsAfterTheEvents)
{
    const NormTables norms = test::StraightNorms();
    PersonRecord child;
    std::vector<MeasurementEntry> m;
    test::WeightOnlyChild(child, m);
    child.Sex = 0;
    child.Surname = U("Nový\\par{x}");
    child.FirstName = U("Petr");
    // With only the birth weight set, that line starts with 35 spaces, so the weight keeps its
    // usual column 36.
    child.BirthWeight = 2.9f;  // only the second item of the second line
    // The surname is escaped and upper-cased as text, so the escaped "\\par" appears in capitals
    // and is not an RTF control word.
    const QString expected = Prologue() + U("NOVÝ\\\\PAR\\{X\\} Petr\\b0\\par ") +
                             U("Datum narození: 1.1.2000") + S(11) + U("Pohlaví: chlapec") + kPar + S(35) +
                             U("Porodní hmotnost: 2~90 [kg]") + kPar + kPar + kPar + U("}");
    // No measurements at all, and measurements without any plottable value.
    EXPECT_EQ(BuildDataTable(child, {}, norms), Expected(expected));
    // A measurement with zero height and zero weight counts as not plottable and gives exactly the
    // same document as an empty list.
    EXPECT_EQ(BuildDataTable(child, {test::At(100, 0, 0)}, norms), Expected(expected));
}

TEST(BuildDataTable, HeightAgeOfExactlyZeroComputesWithAgeZero)
{
    const NormTables norms = test::StraightNorms();
    PersonRecord child;
    std::vector<MeasurementEntry> m;
    test::WeightOnlyChild(child, m);
    // Height 32 is the first median height: height age 0 shows " ----" in its own column while
    // the height-age cells of every group use age 0. (32 and 64 make the interpolation exact.)
    NormTables zeroNorms = norms;
    zeroNorms.medianHeights[1][0] = 32;
    zeroNorms.medianHeights[1][1] = 64;
    m = {test::At(1461, 32, 6)};
    // Only the two rows are under test here, so the decoded document is searched for them rather
    // than compared whole.
    const QString doc = FromWin1250(BuildDataTable(child, m, zeroNorms));
    const QString rows[] = {
        U("  4~00") + S(8) + U(" ----") + S(32) + U(" 32~0") + S(4) + U(" <1") + S(3) + U("-6~44") + S(5) +
            U(" <1") + S(4) + U("-3~60") + kPar,
        U("  4~00") + S(4) + U("  6~0") + S(4) + U(" <1") + S(3) + U("-4~55") + S(5) + U(">99") + S(4) +
            U("10~00") + S(4) + U(" 58~6") + S(4) + U(">99") + S(3) + U("24~47") + S(5) + U(">99") + S(4) +
            U("26~62") + kPar,
    };
    // Each row is taken by value so that '~' can be replaced before searching.
    for (QString row : rows) {
        row.replace(QLatin1Char('~'), DecimalSeparator());
        EXPECT_TRUE(doc.contains(row)) << row.toStdString() << "\n" << doc.toStdString();
    }
}

// Laid out on pages of any height, each page after the first that begins among the measured
// values begins with the name and its block's three heading lines; no row is lost or doubled
// and no page is left empty.
TEST(RepeatTableHeadings, EveryContinuedPageStartsWithNameAndHeadings)
{
    const NormTables norms = test::StraightNorms();
    PersonRecord child;
    std::vector<MeasurementEntry> m;
    test::OftenMeasuredChild(child, m, 40);
    QTextDocument original;
    ASSERT_TRUE(ReadRtf(BuildDataTable(child, m, norms), original));
    const QString name = U("Příjmení a jméno: NOVÁK Jan");
    // Keeps only measurement rows: optional spaces, then an age with two decimals and either
    // separator, then a space. Names, headings and units never match. Comparing these lists before
    // and after shows that no row is lost or doubled, whatever headings were inserted.
    const auto rows = [](const QStringList& blocks) {
        QStringList out;
        for (const QString& b : blocks)
            if (QRegularExpression(QStringLiteral("^ *\\d+[.,]\\d\\d ")).match(b).hasMatch()) out << b;
        return out;
    };
    QStringList before;
    // The block texts of the unpaged document are the reference for the rows.
    for (QTextBlock b = original.begin(); b.isValid(); b = b.next()) before << b.text();

    // Stepping the page height by 7 from 150 to 700 puts page breaks at many offsets within the
    // name, headings and rows.
    for (int height = 150; height <= 700; height += 7) {
        SCOPED_TRACE(height);
        // Each height works on a fresh clone, because RepeatTableHeadings inserts blocks into the
        // document it is given.
        std::unique_ptr<QTextDocument> paged(original.clone());
        // With no margin, page k covers exactly y from k * height to (k + 1) * height, so the page
        // index is found by division.
        paged->setDocumentMargin(0);
        paged->setPageSize(QSizeF(700, height));
        RepeatTableHeadings(*paged);
        std::vector<QStringList> pages(static_cast<std::size_t>(paged->pageCount()));
        QStringList after;
        for (QTextBlock b = paged->begin(); b.isValid(); b = b.next()) {
            // Where its first line is drawn (a line moves to the next page, not its block).
            paged->documentLayout()->blockBoundingRect(b);
            const QTextLayout* layout = b.layout();
            // The top of the first line decides the page. For example, with a height of 150 and a
            // top of 320, the block belongs to page 2.
            const double top = layout->position().y() + (layout->lineCount() > 0 ? layout->lineAt(0).y() : 0);
            const auto page = static_cast<std::size_t>(top / height);
            ASSERT_LT(page, pages.size());
            // Blank blocks are not counted as page content, but they still go into "after" so that
            // every block is accounted for.
            if (!b.text().trimmed().isEmpty()) pages[page] << b.text();
            after << b.text();
        }
        EXPECT_EQ(rows(after), rows(before));
        // Set only after the page that holds the values title has been checked. That page itself
        // is not required to start with the name; every later page is.
        bool inValues = false;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            // The document's closing empty paragraphs may make a page of their own.
            if (pages[p].isEmpty() && p + 1 == pages.size()) break;
            ASSERT_FALSE(pages[p].isEmpty()) << p;
            if (inValues) {
                EXPECT_EQ(pages[p].front(), name) << p;
                // A continued page needs at least five blocks: the name, the three heading lines,
                // and a first value row.
                ASSERT_GE(pages[p].size(), 5) << p;
                EXPECT_TRUE(pages[p][1].contains(U("Věk"))) << p;
                EXPECT_TRUE(pages[p][3].startsWith(U("[roky]"))) << p;
                // The fifth block must be a data row, so the headings are never left alone at the
                // bottom of a page.
                EXPECT_EQ(rows({pages[p][4]}).size(), 1) << p;
            }
            inValues = inValues || pages[p].filter(U("Naměřené a vypočtené hodnoty")).size() > 0;
        }
    }
}

}  // namespace
}  // namespace tavlin
