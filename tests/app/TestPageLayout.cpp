// Laying out the program's own documents: the Markdown dialect becomes the HTML the pages are
// drawn from, a page whose text does not fit (or names a figure that does not exist) is refused
// with the page's name, and every shipped page source fits its 650 x 487 page.
#include <QDir>
#include <QTest>

#include "base/Errors.h"
#include "docs/Markup.h"
#include "docs/PageLayout.h"
#include "docs/Pages.h"

using namespace tavlin;

// Each slot checks one part of the page pipeline: markup to HTML, the title split, drawing with
// its refusals, and the set of page sources.
class TestPageLayout : public QObject {
    Q_OBJECT

private slots:
    void markupBecomesHtml_data();
    void markupBecomesHtml();
    void titleIsTheFirstHeading();
    void pageRefusesWhatDoesNotFit_data();
    void pageRefusesWhatDoesNotFit();
    void everyPageHasASource();
};

// Joined paragraph lines are separated by a space, and each paragraph's text ends with a trailing
// space; the comparison is exact, so these spaces matter. An indented line continues the previous
// list item, and a heading closes an open list.
void TestPageLayout::markupBecomesHtml_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("html");
    QTest::newRow("paragraph lines join") << "a\nb\n\nc"
                                          << "<p>a b </p>\n<p>c </p>\n";
    QTest::newRow("inline") << "**tučně** a *kurzíva* a `kód`"
                            << "<p><b>tučně</b> a <i>kurzíva</i> a <code>kód</code> </p>\n";
    QTest::newRow("markup characters are text") << "a < b & c > d"
                                                << "<p>a &lt; b &amp; c &gt; d </p>\n";
    QTest::newRow("bullets with a continued item") << "- one\n  more\n- two"
                                                   << "<ul>\n<li>one more</li>\n<li>two</li>\n</ul>\n";
    QTest::newRow("numbers then a paragraph") << "1. a\n2. b\ntext"
                                              << "<ol>\n<li>a</li>\n<li>b</li>\n</ol>\n<p>text </p>\n";
    QTest::newRow("table") << "| a | b |\n|---|---|\n| 1 | 2 |"
                           << "<table class=\"data\" cellspacing=\"0\" cellpadding=\"3\">\n"
                              "<tr><th align=\"left\">a</th><th align=\"left\">b</th></tr>\n"
                              "<tr><td align=\"left\">1</td><td align=\"left\">2</td></tr>\n</table>\n";
    QTest::newRow("figure with caption")
        << "![Obr. 1](fig:bell)"
        << "<p align=\"center\"><img src=\"fig:bell\"/><br/><i>Obr. 1</i></p>\n";
    // A figure marked {right} floats into the paragraph of the following block. At the end of the
    // text it gets a paragraph of its own.
    QTest::newRow("figure beside the next block") << "![](fig:bell){right}\nText"
                                                  << "<p><img src=\"fig:bell\" align=\"right\"/>Text </p>\n";
    QTest::newRow("figure at the end") << "![](fig:bell){right}"
                                       << "<p><img src=\"fig:bell\" align=\"right\"/></p>\n";
    QTest::newRow("note") << "> pozor"
                          << "<table class=\"note\" width=\"100%\" cellpadding=\"6\"><tr><td>pozor "
                             "</td></tr></table>\n";
    QTest::newRow("heading closes a list") << "- a\n## H"
                                           << "<ul>\n<li>a</li>\n</ul>\n<h2>H</h2>\n";
}

void TestPageLayout::markupBecomesHtml()
{
    QFETCH(QString, source);
    QFETCH(QString, html);
    QCOMPARE(MarkupToHtml(source), html);
}

// The title is the first "#" heading even after intro text. Only that heading is removed; a later
// "# Druhý" stays in the body.
void TestPageLayout::titleIsTheFirstHeading()
{
    const QString source = QStringLiteral("intro\n# Název strany\ntext\n# Druhý");
    QCOMPARE(MarkupTitle(source), QStringLiteral("Název strany"));
    QVERIFY(!MarkupWithoutTitle(source).contains(QStringLiteral("Název strany")));
    QVERIFY(MarkupWithoutTitle(source).contains(QStringLiteral("# Druhý")));
}

void TestPageLayout::pageRefusesWhatDoesNotFit_data()
{
    QTest::addColumn<QString>("source");
    // Each reason is a fragment the refusal message must contain. For example, 10 paragraphs fit
    // the page while 40 are refused as "přesahuje".
    QTest::addColumn<QString>("reason");  // empty: the page is drawn
    const QString line = QStringLiteral("Řádek textu, který se na stranu vejde bez potíží.\n\n");
    QTest::newRow("fits") << "# Strana\n" + line.repeated(10) << "";
    QTest::newRow("too long") << "# Strana\n" + line.repeated(40) << "přesahuje";
    // Twelve copies of one word without spaces form a single unbreakable table cell that is wider
    // than the page.
    QTest::newRow("too wide") << "# Strana\n| " + QString(QStringLiteral("dlouhéslovo")).repeated(12) + " |"
                              << "širší";
    QTest::newRow("long title") << "# " + QStringLiteral("Velmi dlouhý nadpis ").repeated(6) << "nadpis";
    QTest::newRow("unknown figure") << "# Strana\n![](fig:nic)"
                                    << "nic";
}

void TestPageLayout::pageRefusesWhatDoesNotFit()
{
    QFETCH(QString, source);
    QFETCH(QString, reason);
    try {
        // Pages are drawn as page 1 of 26. The name passed here is what a refusal must quote.
        const QImage page = RenderMethodologyPage(source, QStringLiteral("strana.md"), {}, 1, 26);
        QVERIFY2(reason.isEmpty(), "a page that should be refused was drawn");
        QCOMPARE(page.size(), QSize(kPageWidth, kPageHeight));
    } catch (const TavlinError& error) {
        QVERIFY2(!reason.isEmpty(), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("strana.md")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
}

void TestPageLayout::everyPageHasASource()
{
    // The build renders the pages from these sources; each page picture has its own.
    const QDir sources(
        QDir(QString::fromLocal8Bit(qgetenv("TAVLIN_SOURCE_DIR"))).filePath("data/methodology"));
    QCOMPARE(MethodologyPageFiles().size(), 26);
    // The source name is the page name up to its first dot, so "Kojene_1.JPG" needs "Kojene_1.md".
    for (const QString& page : MethodologyPageFiles())
        QVERIFY2(sources.exists(page.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".md")),
                 qPrintable(page));
    // Exactly 26 Markdown files, so there is no source without a page.
    QCOMPARE(sources.entryList({QStringLiteral("*.md")}, QDir::Files).size(), 26);
}

QTEST_MAIN(TestPageLayout)
#include "TestPageLayout.moc"
