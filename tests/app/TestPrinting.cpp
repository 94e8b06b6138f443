// Printing from the window and from the command line: one PDF per command with its jobs as
// pages, the summary table viewer, the table bytes on the command line, and bad targets.
#include <QAction>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "AppTestSupport.h"
#include "app/TabDis.h"
#include "norms/Norms.h"
#include "reports/DataTable.h"

using namespace tavlin;
using namespace tavlin::apptest;

namespace {

constexpr double kBirth = 42073;  // 10.3.2015

// A boy with height, weight and head measured five times, and a name and an event holding
// characters the document must escape.
int WriteChild(const QString& folder)
{
    ChildDatabase db(folder);
    const int position = db.LoadPersonList();
    PersonRecord child;
    child.Surname = QStringLiteral("Nový\\par{x}");
    child.FirstName = QStringLiteral("Jan");
    child.BirthDate = kBirth;
    child.BirthLength = 505;
    child.BirthWeight = 3.4f;
    child.Parents[0] = {1980, 181, 82.5f};
    child.LifeEvents[0] = {kBirth + 200, QStringLiteral("Očkování {MMR} \\ 1. dávka")};
    child.Id = MakePersonId(QStringLiteral("Nový %1").arg(position));
    const double rows[][4] = {
        {0.5, 67, 7.8, 43}, {1, 76, 10.1, 46}, {2.5, 92, 13.6, 49}, {4, 104, 17, 50.5}, {6, 118, 21.5, 51.5}};
    child.MeasurementCount = std::uint16_t(std::size(rows));
    db.WritePersonRecord(child, -1);
    for (const auto& r : rows) {
        MeasurementRecord m;
        m.Id = child.Id;
        m.Date = kBirth + std::round(r[0] * 365.25);
        m.SetValue(MeasureHeight, float(r[1]));
        m.SetValue(MeasureWeight, float(r[2]));
        m.SetValue(MeasureHead, float(r[3]));
        db.WriteMeasurementRecord(m, -1);
    }
    return position;
}

QString PdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfPages(const QString& path)
{
    return static_cast<int>(PdfText(path).count(QChar('\f')));
}

struct Run {
    int exitCode;
    QString error;
};
Run Tavlin(const QStringList& arguments)
{
    QProcess process;
    process.start(StageFile(QStringLiteral("tavlin")), arguments);
    if (!process.waitForFinished(60000)) return {-1, QStringLiteral("timeout")};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace

class TestPrinting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ApplyTestLocale(); }
    void init();
    void cleanup() { w.reset(); }

    void totalDocumentationIsOnePdf();
    void cancelledSaveDialogPrintsNothing();
    void viewerShowsTheTableReadOnly();
    void viewerOpensLargeEnoughForTheTable();
    void commandLineTableIsTheDocumentBytes();
    void commandLinePrints_data();
    void commandLinePrints();
    void commandLineErrorsLeaveNoFile_data();
    void commandLineErrorsLeaveNoFile();

private:
    void StartWithChild();

    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<WindowUnderTest> w;
    QStringList saveDialogPresets;
    QStringList opened;
    QString saveAnswer;
};

void TestPrinting::init()
{
    QuietMessageBoxes();
    folder = dir.filePath(QStringLiteral("f%1").arg(QRandomGenerator::global()->generate()));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(CopyStagedNorms(folder));
    saveDialogPresets.clear();
    opened.clear();
}

void TestPrinting::StartWithChild()
{
    const int position = WriteChild(folder);
    w = std::make_unique<WindowUnderTest>(folder);
    w->window->savePdfDialog = [this](const QString&, const QString& preset) {
        saveDialogPresets << preset;
        return saveAnswer;
    };
    w->window->openDocument = [this](const QString& path) { opened << path; };
    QVERIFY(w->Start());
    w->window->Work().Reload();
    w->window->Work().SelectChild(position);
    w->window->UpdateChartCommands();
}

void TestPrinting::totalDocumentationIsOnePdf()
{
    StartWithChild();
    if (!w->window->PrinterName().isEmpty()) QSKIP("a system printer is installed");
    QVERIFY(w->Action("TotalDocumentation")->isEnabled());
    int enabledCharts = 0;
    for (QToolButton* button : w->window->SB()) enabledCharts += button->isEnabled() ? 1 : 0;

    saveAnswer = QDir(folder).filePath(QStringLiteral("vše.pdf"));
    w->Action("TotalDocumentation")->trigger();
    QCOMPARE(MessageBox::shown().size(), 0);
    QCOMPARE(saveDialogPresets.size(), 1);  // one file for the whole command
    QCOMPARE(QFileInfo(saveDialogPresets[0]).fileName(),
             QStringLiteral("Tavlin Nový_par{x} Jan %1.pdf").arg(QDate::currentDate().toString(Qt::ISODate)));
    QCOMPARE(opened, QStringList{saveAnswer});
    const QString text = PdfText(saveAnswer);
    QCOMPARE(PdfPages(saveAnswer), enabledCharts + 1);
    QVERIFY(text.contains(QStringLiteral("Růstový graf")) == false);  // titles are not page text
    QVERIFY(text.contains(QStringLiteral("NOVÝ\\PAR{X} Jan")));
    QVERIFY(text.contains(QStringLiteral("Očkování {MMR} \\ 1. dávka")));
    QVERIFY(text.contains(QStringLiteral("Souhrnná tabulka antropometrických dat")));

    // The next command's dialog starts in the folder used last.
    saveAnswer.clear();
    w->Action("RGG0")->trigger();
    QCOMPARE(saveDialogPresets.size(), 2);
    QCOMPARE(QFileInfo(saveDialogPresets[1]).absolutePath(), QFileInfo(folder).absoluteFilePath());
    QVERIFY(saveDialogPresets[1].contains(QStringLiteral("referenční grafy dívky")));
}

void TestPrinting::cancelledSaveDialogPrintsNothing()
{
    StartWithChild();
    if (!w->window->PrinterName().isEmpty()) QSKIP("a system printer is installed");
    saveAnswer.clear();
    w->Action("DataTable")->trigger();
    QCOMPARE(saveDialogPresets.size(), 1);
    QVERIFY(opened.isEmpty());
    QVERIFY(w->window->TabDis->RichEdit1->document()->isEmpty());
    QCOMPARE(MessageBox::shown().size(), 0);
}

void TestPrinting::viewerShowsTheTableReadOnly()
{
    StartWithChild();
    TTabDis* view = w->window->TabDis;
    QCOMPARE(view->windowTitle(), QStringLiteral("Tabulka měření"));
    QCOMPARE(view->BitBtn1->text(), QStringLiteral("&Zavřít"));
    QCOMPARE(view->BitBtn2->text(), QStringLiteral("Tisknout"));
    bool checked = false;
    QTimer::singleShot(0, this, [&] {
        QVERIFY(view->isVisible());
        const QTextEdit* edit = view->RichEdit1;
        checked = edit->isReadOnly() && edit->lineWrapMode() == QTextEdit::NoWrap &&
                  edit->textCursor().position() == 0 &&
                  edit->toPlainText().contains(QStringLiteral("NOVÝ\\PAR{X} Jan")) &&
                  view->BitBtn2->isEnabled();
        // The view follows the dialog's size, the buttons its bottom right corner.
        view->resize(view->width() + 100, view->height() + 50);
        checked = checked && view->BitBtn1->geometry().right() == view->width() - 9 &&
                  edit->geometry().bottom() == view->BitBtn1->geometry().top() - 5;
        QTest::mouseClick(view->BitBtn1, Qt::LeftButton);
    });
    QTest::mouseClick(w->window->SpeedButton5(), Qt::LeftButton);
    QVERIFY(checked);
    QVERIFY(!view->isVisible());
    QVERIFY(view->RichEdit1->document()->isEmpty());
    QCOMPARE(w->window->TabDis, view);  // kept for the next time
}

// The table opens without scrolling where the screen has the room, and never beyond the screen.
void TestPrinting::viewerOpensLargeEnoughForTheTable()
{
    StartWithChild();
    TTabDis* view = w->window->TabDis;
    QSize size;
    int horizontal = -1, vertical = -1;
    QRect frame;
    QTimer::singleShot(0, this, [&] {
        size = view->size();
        horizontal = view->RichEdit1->horizontalScrollBar()->maximum();
        vertical = view->RichEdit1->verticalScrollBar()->maximum();
        frame = view->geometry();
        QTest::mouseClick(view->BitBtn1, Qt::LeftButton);
    });
    QTest::mouseClick(w->window->SpeedButton5(), Qt::LeftButton);
    const QRect available = view->screen()->availableGeometry();
    QVERIFY2(available.contains(frame),
             qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
    QVERIFY(size.width() >= 746 && size.height() >= 446);
    if (size.width() < available.width() - 16) QCOMPARE(horizontal, 0);
    if (size.height() < available.height() - 48) QCOMPARE(vertical, 0);
    QVERIFY2(size != QSize(746, 446), "the designed size, whatever the table");
}

void TestPrinting::commandLineTableIsTheDocumentBytes()
{
    const int position = WriteChild(folder);
    const QString out = QDir(folder).filePath(QStringLiteral("tabulka.rtf"));
    const Run run = Tavlin({"--dir", folder, "--select", QString::number(position), "--table", out});
    QVERIFY2(run.exitCode == 0, qPrintable(run.error));

    NormTables norms;
    QVERIFY(LoadNorms(norms, folder));
    ChildDatabase db(folder);
    PersonRecord child = db.ReadPersonRecord(position);
    db.LoadMeasurements(child);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The program's locale decides the separator; this test's locale may differ from the child process.
    if (QLocale().decimalPoint() == QStringLiteral("."))
        QCOMPARE(bytes, BuildDataTable(child, db.Measurements, norms));
    QVERIFY(bytes.contains("NOV\xDD\\\\PAR\\{X\\} Jan"));
}

void TestPrinting::commandLinePrints_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("text");
    QTest::newRow("one chart") << QStringList{"--print", "0"} << 1 << QStringLiteral("Strana: 1/1");
    QTest::newRow("one chart by name")
        << QStringList{"--print", "HeadTo3"} << 1 << QStringLiteral("Obvod hlavy");
    QTest::newRow("table") << QStringList{"--print", "table", "--page-size", "A5"} << -1
                           << QStringLiteral("Souhrnná tabulka");
    QTest::newRow("reference girls") << QStringList{"--reference", "1", "--print", "charts"} << 12
                                     << QStringLiteral("dívky");
}

void TestPrinting::commandLinePrints()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, pages);
    QFETCH(QString, text);
    const int position = WriteChild(folder);
    const QString out = QDir(folder).filePath(QStringLiteral("tisk.pdf"));
    QStringList all{"--dir", folder, "--pdf", out};
    if (!arguments.contains(QStringLiteral("--reference"))) all << "--select" << QString::number(position);
    const Run run = Tavlin(all + arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.error));
    if (pages > 0) QCOMPARE(PdfPages(out), pages);
    QVERIFY2(PdfText(out).contains(text), qPrintable(PdfText(out)));
}

void TestPrinting::commandLineErrorsLeaveNoFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unwritable") << QStringList{"--select", "0", "--print", "all", "--pdf", "chybí/tisk.pdf"}
                                << QStringLiteral("chybí/tisk.pdf");
    QTest::newRow("chart without data")
        << QStringList{"--select", "0", "--print", "9", "--pdf", "tisk.pdf"} << QStringLiteral("graf 9");
    QTest::newRow("unknown print") << QStringList{"--select", "0", "--print", "vše", "--pdf", "tisk.pdf"}
                                   << QStringLiteral("vše");
    QTest::newRow("reference table") << QStringList{"--reference", "0",     "--print",
                                                    "table",       "--pdf", "tisk.pdf"}
                                     << QStringLiteral("bez tabulky");
    QTest::newRow("page size") << QStringList{"--select", "0",        "--print",     "all",
                                              "--pdf",    "tisk.pdf", "--page-size", "A9x"}
                               << QStringLiteral("A9x");
    QTest::newRow("no child") << QStringList{"--select", "7", "--table", "tisk.pdf"} << QString();
}

void TestPrinting::commandLineErrorsLeaveNoFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    WriteChild(folder);
    for (QString& argument : arguments)
        if (argument.endsWith(QStringLiteral(".pdf"))) argument = QDir(folder).filePath(argument);
    const Run run = Tavlin(QStringList{"--dir", folder} + arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(!run.error.trimmed().isEmpty() && run.error.contains(message), qPrintable(run.error));
    QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("tisk.pdf"))));
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.pdf"), QStringLiteral("*.pdf.*")}, QDir::Files).size(),
             0);
}

QTEST_MAIN(TestPrinting)
#include "TestPrinting.moc"
