// Printing from the window and from the command line: one PDF per command with its jobs as
// pages, the summary table viewer, the table bytes on the command line, and bad targets.
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QRandomGenerator>
#include <QTest>

#include "AppTestSupport.h"
#include "app/TabDis.h"
#include "norms/Norms.h"
#include "reports/DataTable.h"
#include "reports/PrintJobs.h"

using namespace tavlin;
using namespace tavlin::apptest;

namespace {

// Dates in this file are this value plus a whole number of days, as the measurement dates below
// show.
constexpr double kBirth = 42073;  // 10.3.2015

// A boy with height, weight and head measured five times, and a name and an event holding
// characters the document must escape.
int WriteChild(const QString& folder)
{
    ChildDatabase db(folder);
    // The position returned here is what the tests later use to select the new child, both in the
    // window and with --select.
    const int position = db.LoadPersonList();
    PersonRecord child;
    // The backslash and braces in the surname and event must be escaped in the table document and
    // stay literal in the PDF text; later checks look for both forms.
    child.Surname = QStringLiteral("Nový\\par{x}");
    child.FirstName = QStringLiteral("Jan");
    child.BirthDate = kBirth;
    child.BirthLength = 505;
    child.BirthWeight = 3.4f;
    child.Parents[0] = {1980, 181, 82.5f};
    // The event falls 200 days after birth and carries the same kind of characters as the surname.
    child.LifeEvents[0] = {kBirth + 200, QStringLiteral("Očkování {MMR} \\ 1. dávka")};
    // The id links each measurement record below to this child, so it is copied into every one of
    // them.
    child.Id = MakePersonId(QStringLiteral("Nový %1").arg(position));
    // Each row holds age in years, then height, weight and head circumference, in the order the
    // SetValue calls read them.
    const double rows[][4] = {
        {0.5, 67, 7.8, 43}, {1, 76, 10.1, 46}, {2.5, 92, 13.6, 49}, {4, 104, 17, 50.5}, {6, 118, 21.5, 51.5}};
    // The count is set from the table, so it is five, and it is stored before the person record is
    // written.
    child.MeasurementCount = std::uint16_t(std::size(rows));
    db.WritePersonRecord(child, -1);
    for (const auto& r : rows) {
        MeasurementRecord m;
        m.Id = child.Id;
        // Years become whole days after birth. For example, 2.5 × 365.25 = 913.125, which rounds
        // to 913, and 0.5 × 365.25 = 182.625, which rounds to 183.
        m.Date = kBirth + std::round(r[0] * 365.25);
        m.SetValue(MeasureHeight, float(r[1]));
        m.SetValue(MeasureWeight, float(r[2]));
        m.SetValue(MeasureHead, float(r[3]));
        db.WriteMeasurementRecord(m, -1);
    }
    return position;
}

// Extracts the PDF's text with the external pdftotext tool. If the tool cannot start or the 120 s
// wait runs out, the result is empty and every content check on it fails.
QString PdfText(const QString& path)
{
    QProcess process;
    // "-layout" keeps the columns in their places and "-" sends the text to standard output, which
    // is read below.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(120000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfPages(const QString& path)
{
    // pdftotext ends each page with a form feed, so the count of '\f' is the page count. Empty
    // output gives 0.
    return static_cast<int>(PdfText(path).count(QChar('\f')));
}

// The result of one run of the staged program: the exit code, and the standard error text that
// carries its messages.
struct Run {
    int exitCode;
    QString error;
};
// Runs the staged tavlin binary as a separate process with the given arguments, so the
// command-line paths are tested as they run outside the test.
Run Tavlin(const QStringList& arguments)
{
    QProcess process;
    process.start(StageFile(QStringLiteral("tavlin")), arguments);
    // A hang becomes exit code -1, which matches neither the 0 of success nor the 1 that the error
    // tests expect.
    if (!process.waitForFinished(60000)) return {-1, QStringLiteral("timeout")};
    // A crash also maps to -1, so a crashed run can never pass as a success or as a clean error.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace

// Each slot builds a fresh window over a fresh folder (init and StartWithChild) and drives the
// print commands through the faked dialogs in WindowUnderTest. The command-line slots run the
// staged binary instead.
class TestPrinting : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before any window or dialog is made, because the expected captions and messages
    // below are compared as exact strings.
    void initTestCase() { ApplyTestLocale(); }
    void init();
    void cleanup()
    {
        // The window is destroyed before the box check, so boxes shown while closing are counted
        // too.
        w.reset();
        CheckExpectedBoxesCame();
    }

    void totalDocumentationIsOnePdf();
    void cancelledSaveDialogPrintsNothing();
    void viewerShowsTheTableReadOnly();
    void viewerOpensLargeEnoughForTheTable();
    void printerChoicesAreUsedAndRemembered();
    void printerAddedWhileRunningIsUsed();
    void printerSetupConfirmsWithoutPrinting();
    void previewShowsThePagesBeforePrinting();
    void growthReportFromTheMenu();
    void commandLineTableIsTheDocumentBytes();
    void commandLinePrints_data();
    void commandLinePrints();
    void commandLineErrorsLeaveNoFile_data();
    void commandLineErrorsLeaveNoFile();

private:
    void StartWithChild();

    // One temporary directory holds every test's folder and is removed with the test object.
    QTemporaryDir dir;
    QString folder;
    // Created per test in StartWithChild or inside a test, and reset in cleanup.
    // printerChoicesAreUsedAndRemembered also resets it to restart the program.
    std::unique_ptr<WindowUnderTest> w;
    // The path the faked PDF save dialog answers with. An empty answer acts as a cancelled dialog.
    // It must be set before StartWithChild, which copies it into the dialogs.
    QString saveAnswer;
};

void TestPrinting::init()
{
    FailOnUnexpectedBoxes();
    // A random subfolder keeps each test's files and settings apart from the others in the shared
    // directory.
    folder = dir.filePath(QStringLiteral("f%1").arg(QRandomGenerator::global()->generate()));
    QVERIFY(QDir().mkpath(folder));
    // The charts and the summary table are computed against the norm tables, so each folder gets
    // its own copy.
    QVERIFY(CopyStagedNorms(folder));
}

void TestPrinting::StartWithChild()
{
    // The child is written before the window starts, so it is in the list the window loads.
    const int position = WriteChild(folder);
    w = std::make_unique<WindowUnderTest>(folder);
    w->dialogs->pdfAnswers.otherwise = saveAnswer;
    QVERIFY(w->Start());
    // Reload, then select, then refresh the chart commands: their enabled state depends on the
    // selected child's data, and the tests count enabled chart buttons.
    w->window->Work().Reload();
    w->window->Work().SelectChild(position);
    w->window->UpdateChartCommands();
}

void TestPrinting::totalDocumentationIsOnePdf()
{
    StartWithChild();
    // With a real printer installed, the print commands go to the printer and never reach the PDF
    // dialog this test answers.
    if (!w->window->Printing().PrinterName().isEmpty()) QSKIP("a system printer is installed");
    QVERIFY(w->Action("TotalDocumentation")->isEnabled());
    int enabledCharts = 0;
    // Each enabled chart button prints one page. The summary table adds one more, hence
    // enabledCharts + 1 below.
    for (QToolButton* button : w->window->SB()) enabledCharts += button->isEnabled() ? 1 : 0;

    saveAnswer = QDir(folder).filePath(QStringLiteral("vše.pdf"));
    w->dialogs->pdfAnswers.otherwise = saveAnswer;
    w->Action("TotalDocumentation")->trigger();
    QCOMPARE(MessageBox::shown().size(), 0);
    // The suggested name is built from the surname with its backslash turned into an underscore
    // and its braces kept, followed by the first name and today's ISO date.
    QCOMPARE(w->dialogs->pdfPresets.size(), 1);  // one file for the whole command
    QCOMPARE(QFileInfo(w->dialogs->pdfPresets[0]).fileName(),
             QStringLiteral("Tavlin Nový_par{x} Jan %1.pdf").arg(QDate::currentDate().toString(Qt::ISODate)));
    // The written file is then opened, and it is the only file opened.
    QCOMPARE(w->dialogs->opened, QStringList{saveAnswer});
    const QString text = PdfText(saveAnswer);
    QCOMPARE(PdfPages(saveAnswer), enabledCharts + 1);
    QVERIFY(text.contains(QStringLiteral("Růstový graf")) == false);  // titles are not page text
    // The surname is printed in capitals with its backslash and braces kept as text.
    QVERIFY(text.contains(QStringLiteral("NOVÝ\\PAR{X} Jan")));
    QVERIFY(text.contains(QStringLiteral("Očkování {MMR} \\ 1. dávka")));
    QVERIFY(text.contains(QStringLiteral("Souhrnná tabulka antropometrických dat")));
    // Every chart a job of its own, and the table: the status bar counts them.
    QVERIFY(enabledCharts + 1 >= 5);
    // The job count and page count fill the same placeholder because every job here is one page.
    QCOMPARE(w->window->statusBar()->currentMessage(),
             QStringLiteral("Uloženo do souboru %1: %2 tiskových úloh, %2 stran")
                 .arg(QDir::toNativeSeparators(saveAnswer))
                 .arg(enabledCharts + 1));

    // The next command's dialog starts in the folder used last.
    saveAnswer.clear();
    w->dialogs->pdfAnswers.otherwise = saveAnswer;
    // An empty answer cancels this save, so only the suggested path is checked. That path lies in
    // the folder of the previous save.
    w->Action("RGG0")->trigger();
    QCOMPARE(w->dialogs->pdfPresets.size(), 2);
    QCOMPARE(QFileInfo(w->dialogs->pdfPresets[1]).absolutePath(), QFileInfo(folder).absoluteFilePath());
    QVERIFY(w->dialogs->pdfPresets[1].contains(QStringLiteral("referenční grafy dívky")));
    // Each reference entry prints the charts of its own menu's sex, whatever its name.
    w->Action("RGB_7")->trigger();
    w->Action("RGG12")->trigger();
    QCOMPARE(w->dialogs->pdfPresets.size(), 4);
    QVERIFY(w->dialogs->pdfPresets[2].contains(QStringLiteral("referenční grafy chlapci")));
    QVERIFY(w->dialogs->pdfPresets[3].contains(QStringLiteral("referenční grafy dívky")));
}

void TestPrinting::cancelledSaveDialogPrintsNothing()
{
    StartWithChild();
    if (!w->window->Printing().PrinterName().isEmpty()) QSKIP("a system printer is installed");
    saveAnswer.clear();
    w->dialogs->pdfAnswers.otherwise = saveAnswer;
    // The summary table with a cancelled save dialog: no file is opened and no message box
    // appears.
    w->Action("DataTable")->trigger();
    QCOMPARE(w->dialogs->pdfPresets.size(), 1);
    QVERIFY(w->dialogs->opened.isEmpty());
    // The viewer's edit stays empty, so the cancelled print left no table behind in it.
    QVERIFY(Control<QTextEdit>(&*w->window->Printing().TabDis(), QStringLiteral("RichEdit1"))
                ->document()
                ->isEmpty());
    QCOMPARE(MessageBox::shown().size(), 0);
}

void TestPrinting::viewerShowsTheTableReadOnly()
{
    StartWithChild();
    TTabDis* view = w->window->Printing().TabDis();
    QCOMPARE(view->windowTitle(), QStringLiteral("Tabulka měření"));
    QCOMPARE(ButtonOf(&*view, "BitBtn1")->text(), QStringLiteral("&Zavřít"));
    QCOMPARE(ButtonOf(&*view, "BitBtn2")->text(), QStringLiteral("Tisknout"));
    bool checked = false;
    // The timer fires only once the viewer opened by the click below is running. The click returns
    // after the lambda's own click on BitBtn1 closes the viewer, so the lambda must close it.
    QTimer::singleShot(0, this, [&] {
        QVERIFY(view->isVisible());
        const QTextEdit* edit = Control<QTextEdit>(&*view, QStringLiteral("RichEdit1"));
        checked = edit->isReadOnly() && edit->lineWrapMode() == QTextEdit::NoWrap &&
                  edit->textCursor().position() == 0 &&
                  edit->toPlainText().contains(QStringLiteral("NOVÝ\\PAR{X} Jan")) &&
                  ButtonOf(&*view, "BitBtn2")->isEnabled();
        // The view follows the dialog's size, the buttons its bottom right corner.
        view->resize(view->width() + 100, view->height() + 50);
        // After the resize, BitBtn1 keeps its right edge 9 pixels inside the view's width, and the
        // edit ends 5 pixels above that button's top.
        checked = checked && ButtonOf(&*view, "BitBtn1")->geometry().right() == view->width() - 9 &&
                  edit->geometry().bottom() == ButtonOf(&*view, "BitBtn1")->geometry().top() - 5;
        QTest::mouseClick(ButtonOf(&*view, "BitBtn1"), Qt::LeftButton);
    });
    QTest::mouseClick(w->window->SpeedButton5(), Qt::LeftButton);
    QVERIFY(checked);
    QVERIFY(!view->isVisible());
    // Closing empties the table text, while the viewer object is kept and the same one is reused.
    QVERIFY(Control<QTextEdit>(&*view, QStringLiteral("RichEdit1"))->document()->isEmpty());
    QCOMPARE(w->window->Printing().TabDis(), view);  // kept for the next time
}

// The table opens without scrolling where the screen has the room, and never beyond the screen.
void TestPrinting::viewerOpensLargeEnoughForTheTable()
{
    StartWithChild();
    TTabDis* view = w->window->Printing().TabDis();
    QSize size;
    int horizontal = -1, vertical = -1;
    QRect frame;
    // Size, scroll ranges and frame are read while the viewer is shown, because it is closed
    // before the click below returns.
    QTimer::singleShot(0, this, [&] {
        size = view->size();
        horizontal =
            Control<QTextEdit>(&*view, QStringLiteral("RichEdit1"))->horizontalScrollBar()->maximum();
        vertical = Control<QTextEdit>(&*view, QStringLiteral("RichEdit1"))->verticalScrollBar()->maximum();
        frame = view->geometry();
        QTest::mouseClick(ButtonOf(&*view, "BitBtn1"), Qt::LeftButton);
    });
    QTest::mouseClick(w->window->SpeedButton5(), Qt::LeftButton);
    const QRect available = view->screen()->availableGeometry();
    // On failure, the message gives the size the viewer opened with.
    QVERIFY2(available.contains(frame),
             qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
    // The viewer is never smaller than 746×446.
    QVERIFY(size.width() >= 746 && size.height() >= 446);
    // Scrolling is only required to be absent where the screen leaves room: 16 pixels across and
    // 48 down below the available area. Otherwise the screen limit wins.
    if (size.width() < available.width() - 16) QCOMPARE(horizontal, 0);
    if (size.height() < available.height() - 48) QCOMPARE(vertical, 0);
    // If the size is exactly 746×446, the viewer did not size itself to its table.
    QVERIFY2(size != QSize(746, 446), "the designed size, whatever the table");
}

void TestPrinting::printerChoicesAreUsedAndRemembered()
{
    StartWithChild();
    const QString printerName = QStringLiteral("Tiskarna 1");
    // Makes the window believe this printer exists, so the commands choose the printer path
    // instead of the PDF dialog.
    w->window->Printing().SetDetectedPrinter(printerName);
    QList<PrinterChoice> jobs;  // every print command's printer
    // Every printer job is redirected into a PDF file in the test folder, and the choice it was
    // made with is recorded. One entry is added per command, not per page.
    w->dialogs->printerJobs = [&](const PrinterChoice& choice) -> std::unique_ptr<PrintJobs> {
        jobs << choice;
        return std::make_unique<PdfPrintJobs>(QDir(folder).filePath(QStringLiteral("printer.pdf")),
                                              QPageSize(QPageSize::A4));
    };
    QStringList setups;  // "page" or "printer", and the page size the dialog was opened with
    // The faked set-up records which dialog opened and its page size. It then picks A5, two copies
    // and landscape, and accepts.
    const auto chooseA5TwoCopies = [&](QPrinter& printer, bool pageOnly) {
        setups << (pageOnly ? QStringLiteral("page ") : QStringLiteral("printer ")) +
                      QPageSize::key(printer.pageLayout().pageSize().id());
        printer.setPageSize(QPageSize(QPageSize::A5));
        printer.setCopyCount(2);
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    w->dialogs->printerSetup = chooseA5TwoCopies;

    // The choices of the set-up reach every later print, and a chart stays portrait.
    w->Action("PrinterSetup")->trigger();
    QCOMPARE(setups.size(), 1);
    QVERIFY(setups[0].startsWith(QStringLiteral("printer ")));
    w->Action("ChG1")->trigger();
    QCOMPARE(w->window->statusBar()->currentMessage(),
             QStringLiteral("Odesláno na tiskárnu Tiskarna 1: 1 tisková úloha"));
    w->Action("RGB0")->trigger();
    // Two commands were issued, so there are two entries, although the second printed 12 jobs.
    QCOMPARE(jobs.size(), 2);
    QCOMPARE(w->window->statusBar()->currentMessage(),
             QStringLiteral("Odesláno na tiskárnu Tiskarna 1: 12 tiskových úloh"));
    for (const PrinterChoice& choice : jobs) {
        QCOMPARE(choice.printerName, printerName);
        QCOMPARE(choice.pageSize, QStringLiteral("A5"));
        QCOMPARE(choice.copies, 2);
    }
    QVERIFY(w->dialogs->pdfPresets.isEmpty());
    {
        // A printer built from the recorded choice keeps A5 and two copies, but it stays portrait
        // although landscape was chosen. The block ends its life before the test goes on.
        PrinterPrintJobs printer(jobs[0]);
        QCOMPARE(printer.Printer().pageLayout().pageSize().id(), QPageSize::A5);
        QCOMPARE(printer.Printer().copyCount(), 2);
        QCOMPARE(printer.Printer().pageLayout().orientation(), QPageLayout::Portrait);
    }

    // "Tisk do souboru PDF" sends the next command to one PDF, although a printer exists.
    QAction* toPdf = w->Action("PrintToPdf");
    // The switch can only be turned on because a printer is detected, and it starts off.
    QVERIFY(toPdf->isCheckable() && toPdf->isEnabled() && !toPdf->isChecked());
    toPdf->trigger();
    QVERIFY(toPdf->isChecked());
    saveAnswer = QDir(folder).filePath(QStringLiteral("graf.pdf"));
    w->dialogs->pdfAnswers.otherwise = saveAnswer;
    w->Action("ChG1")->trigger();
    // The PDF switch bypasses the printer factory, so no third choice is recorded.
    QCOMPARE(jobs.size(), 2);
    QCOMPARE(w->dialogs->pdfPresets.size(), 1);
    QCOMPARE(PdfPages(saveAnswer), 1);
    // The set-up then sets the PDF's page.
    w->Action("PrinterSetup")->trigger();
    // While printing to PDF, the set-up opens the page-only dialog with the PDF page size, A4. The
    // fake then sets A5, which is the "PDF page size=A5" found in the settings below.
    QCOMPARE(setups.last(), QStringLiteral("page A4"));

    // The next run remembers the paper and the PDF switch; the copies were for this run.
    w.reset();
    QFile settings(QDir(folder).filePath(QStringLiteral("tavlin.ini")));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QByteArray ini = settings.readAll();
    // (A test printer is unknown to the system, so the dialog cannot hand its name back.)
    QVERIFY2(ini.contains("Paper size=A5\r\n") && ini.contains("Print to PDF=1\r\n") &&
                 ini.contains("PDF page size=A5\r\n") && !ini.contains("Printer=\r\n"),
             ini.constData());
    w = std::make_unique<WindowUnderTest>(folder);
    QVERIFY(w->Start());
    w->window->Printing().SetDetectedPrinter(printerName);
    // This set-up records how it opened and then cancels, so it changes nothing.
    w->dialogs->printerSetup = [&](QPrinter& printer, bool pageOnly) {
        setups << (pageOnly ? QStringLiteral("page ") : QStringLiteral("printer ")) +
                      QPageSize::key(printer.pageLayout().pageSize().id());
        return false;
    };
    QVERIFY(w->window->Printing().PrintsToPdf());
    w->Action("PrintToPdf")->trigger();  // back to the printer
    QVERIFY(!w->window->Printing().PrintsToPdf());
    w->Action("PrinterSetup")->trigger();
    // The printer dialog reopens with the remembered A5, while the copy count is back to 1 because
    // copies are not stored.
    QCOMPARE(setups.last(), QStringLiteral("printer A5"));
    QCOMPARE(w->window->Printing().ChosenPrinter().copies, 1);

    // Without any printer every print is a PDF, and the switch shows it.
    w->window->Printing().SetDetectedPrinter(QString());
    // With no printer, PDF is used even though the switch was just turned off.
    QVERIFY(w->window->Printing().PrintsToPdf());
    // The menu updates the switch when it is about to show, so emitting that signal runs the
    // update without opening the menu.
    emit w->window->menuBar()->findChild<QMenu*>(QStringLiteral("Print"))->aboutToShow();
    QVERIFY(w->Action("PrintToPdf")->isChecked() && !w->Action("PrintToPdf")->isEnabled());
}

// A print queue added while the program runs is used by the next print, without a restart.
void TestPrinting::printerAddedWhileRunningIsUsed()
{
    StartWithChild();
    QString system;  // no printer at first
    // The finder reads the local variable by reference, so changing it later changes what the
    // window finds at its next print.
    w->window->Printing().SetPrinterFinder([&] { return system; });
    QVERIFY(w->window->Printing().PrintsToPdf());
    QList<PrinterChoice> jobs;
    w->dialogs->printerJobs = [&](const PrinterChoice& choice) -> std::unique_ptr<PrintJobs> {
        jobs << choice;
        return std::make_unique<PdfPrintJobs>(QDir(folder).filePath(QStringLiteral("printer.pdf")),
                                              QPageSize(QPageSize::A4));
    };
    system = QStringLiteral("Nová tiskárna");  // nobody tells the window
    w->Action("ChG1")->trigger();
    QCOMPARE(jobs.size(), 1);
    // The printer appeared after start-up and is used, so the window looks for a printer at print
    // time.
    QCOMPARE(jobs[0].printerName, system);
    QVERIFY(w->dialogs->pdfPresets.isEmpty());
    QCOMPARE(w->window->statusBar()->currentMessage(),
             QStringLiteral("Odesláno na tiskárnu Nová tiskárna: 1 tisková úloha"));
}

// The printer set-up only chooses: its confirm button does not say "Tisk".
void TestPrinting::printerSetupConfirmsWithoutPrinting()
{
    QPrinter printer;
    QPrintDialog dialog(&printer);
    // This call decides the caption of the confirm button, which must read "OK" instead of a print
    // caption.
    NameSetupConfirmation(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, kPatienceMs));
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons && buttons->button(QDialogButtonBox::Ok));
    QCOMPARE(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
    // Rejecting closes the dialog without changing the printer.
    dialog.reject();
}

void TestPrinting::previewShowsThePagesBeforePrinting()
{
    StartWithChild();
    if (!w->window->Printing().PrinterName().isEmpty()) QSKIP("a system printer is installed");
    QAction* preview = w->Action("PrintPreview");
    // The preview is a switch that stays on for later commands until it is triggered again.
    QVERIFY(preview->isCheckable() && !preview->isChecked());
    preview->trigger();
    QVERIFY(preview->isChecked());
    int enabledCharts = 0;
    for (QToolButton* button : w->window->SB()) enabledCharts += button->isEnabled() ? 1 : 0;

    // Qt's preview shows every page of the command; "Zavřít" prints nothing.
    int previewPages = -1;
    QString goCaption;
    // Runs inside the preview's modal loop. If no modal dialog is found, the values stay -1 and
    // empty, and the comparisons below fail.
    QTimer::singleShot(0, this, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        auto* widget = dialog->findChild<QPrintPreviewWidget*>();
        if (widget) {
            // Lays out the pages before counting them, so the count reflects the whole document.
            widget->updatePreview();
            previewPages = widget->pageCount();
        }
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text().startsWith(QStringLiteral("Uložit"))) goCaption = button->text();
        }
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Náhled před tiskem"));
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Zavřít")) button->click();
    });
    saveAnswer = QDir(folder).filePath(QStringLiteral("vše.pdf"));
    w->dialogs->pdfAnswers.otherwise = saveAnswer;
    w->Action("TotalDocumentation")->trigger();
    // The preview holds the same pages the PDF would: one per enabled chart plus the table.
    QCOMPARE(previewPages, enabledCharts + 1);
    QCOMPARE(goCaption, QStringLiteral("Uložit do PDF…"));
    // "Zavřít" ends the command before the save dialog, so nothing is asked and no file exists.
    QVERIFY(w->dialogs->pdfPresets.isEmpty());
    QVERIFY(!QFile::exists(saveAnswer));

    // Going on from the preview asks for the file and writes the same pages.
    int painted = -1;
    // The faked preview paints into its own file, counts the pages, and answers true so that the
    // command goes on to the save dialog.
    w->dialogs->preview = [&](QPrinter& printer, const std::function<void(QPrinter*)>& paint) {
        printer.setOutputFileName(QDir(folder).filePath(QStringLiteral("náhled.pdf")));
        paint(&printer);
        painted = PdfPages(printer.outputFileName());
        return true;
    };
    w->Action("TotalDocumentation")->trigger();
    QCOMPARE(painted, enabledCharts + 1);
    QCOMPARE(w->dialogs->pdfPresets.size(), 1);
    // The file saved after the preview has as many pages as the preview painted.
    QCOMPARE(PdfPages(saveAnswer), enabledCharts + 1);
    QCOMPARE(MessageBox::shown().size(), 0);
}

void TestPrinting::growthReportFromTheMenu()
{
    StartWithChild();
    if (!w->window->Printing().PrinterName().isEmpty()) QSKIP("a system printer is installed");
    // Right after the summary table in "Tisk", with the print check entries below the set-up.
    const QList<QAction*> entries =
        w->window->menuBar()->findChild<QMenu*>(QStringLiteral("Print"))->actions();
    QStringList names;
    for (QAction* entry : entries) names << entry->objectName();
    // The set-up, the PDF switch and the preview switch open the "Print" menu, in that order.
    QCOMPARE(names.mid(0, 3), (QStringList{"PrinterSetup", "PrintToPdf", "PrintPreview"}));
    // The growth report entry comes directly after the summary table entry.
    QCOMPARE(names.indexOf(QStringLiteral("GrowthReport")), names.indexOf(QStringLiteral("DataTable")) + 1);
    QAction* report = w->Action("GrowthReport");
    QCOMPARE(report->text(), QStringLiteral("&Zpráva o růstu"));
    QVERIFY(report->isEnabled());

    saveAnswer = QDir(folder).filePath(QStringLiteral("zpráva.pdf"));
    w->dialogs->pdfAnswers.otherwise = saveAnswer;
    report->trigger();
    // value(0) gives an empty name instead of failing if no dialog was shown, so the comparison
    // reports the mismatch.
    QCOMPARE(QFileInfo(w->dialogs->pdfPresets.value(0)).fileName(),
             QStringLiteral("Tavlin zpráva o růstu Nový_par{x} Jan %1.pdf")
                 .arg(QDate::currentDate().toString(Qt::ISODate)));
    // The report is two pages for this child and carries the same escaped name and event as the
    // other prints.
    QCOMPARE(PdfPages(saveAnswer), 2);
    const QString text = PdfText(saveAnswer);
    QVERIFY(text.contains(QStringLiteral("NOVÝ\\PAR{X} Jan")));
    QVERIFY(text.contains(QStringLiteral("Očkování {MMR} \\ 1. dávka")));
    QCOMPARE(MessageBox::shown().size(), 0);

    // Without a child there is nothing to report.
    w->window->ReloadData();  // clears the selection
    QVERIFY(!report->isEnabled());
}

void TestPrinting::commandLineTableIsTheDocumentBytes()
{
    const int position = WriteChild(folder);
    const QString out = QDir(folder).filePath(QStringLiteral("tabulka.rtf"));
    // The summary table is written by the separate program to an RTF file for the child at this
    // position.
    const Run run = Tavlin({"--dir", folder, "--select", QString::number(position), "--table", out});
    QVERIFY2(run.exitCode == 0, qPrintable(run.error));

    // The same table is built in this process from the same folder, so its bytes can be compared
    // with the file.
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
        QCOMPARE(bytes, BuildDataTable(child, db.Measurements(), norms));
    // In the table bytes, the surname is in capitals, its backslash is doubled and its braces are
    // escaped.
    QVERIFY(bytes.contains("NOV\xDD\\\\PAR\\{X\\} Jan"));
}

void TestPrinting::commandLinePrints_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("text");
    // A pages value of -1 means the page count is not checked, as for the table on A5.
    QTest::newRow("one chart") << QStringList{"--print", "0"} << 1 << QStringLiteral("Strana: 1/1");
    QTest::newRow("one chart by name")
        << QStringList{"--print", "HeadTo3"} << 1 << QStringLiteral("Obvod hlavy");
    QTest::newRow("table") << QStringList{"--print", "table", "--page-size", "A5"} << -1
                           << QStringLiteral("Souhrnná tabulka");
    // Reference charts for girls need no child, so commandLinePrints adds no --select for this
    // row.
    QTest::newRow("reference girls") << QStringList{"--reference", "1", "--print", "charts"} << 12
                                     << QStringLiteral("dívky");
    QTest::newRow("growth report") << QStringList{"--print", "report"} << 2
                                   << QStringLiteral("Zpráva o růstu");
}

void TestPrinting::commandLinePrints()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, pages);
    QFETCH(QString, text);
    const int position = WriteChild(folder);
    const QString out = QDir(folder).filePath(QStringLiteral("tisk.pdf"));
    QStringList all{"--dir", folder, "--pdf", out};
    // Reference prints belong to no child, so --select is added only without --reference.
    if (!arguments.contains(QStringLiteral("--reference"))) all << "--select" << QString::number(position);
    const Run run = Tavlin(all + arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.error));
    if (pages > 0) QCOMPARE(PdfPages(out), pages);
    // On failure, the message shows the whole extracted text.
    QVERIFY2(PdfText(out).contains(text), qPrintable(PdfText(out)));
}

void TestPrinting::commandLineErrorsLeaveNoFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // The relative path is joined to the test folder, where the subfolder does not exist, so the
    // PDF cannot be written.
    QTest::newRow("unwritable") << QStringList{"--select", "0", "--print", "all", "--pdf", "chybí/tisk.pdf"}
                                << QStringLiteral("chybí/tisk.pdf");
    QTest::newRow("chart without data")
        << QStringList{"--select", "0", "--print", "9", "--pdf", "tisk.pdf"} << QStringLiteral("graf 9");
    QTest::newRow("unknown print") << QStringList{"--select", "0", "--print", "vše", "--pdf", "tisk.pdf"}
                                   << QStringLiteral("vše");
    QTest::newRow("reference table") << QStringList{"--reference", "0",     "--print",
                                                    "table",       "--pdf", "tisk.pdf"}
                                     << QStringLiteral("bez tabulky");
    QTest::newRow("reference report")
        << QStringList{"--reference", "0", "--print", "report", "--pdf", "tisk.pdf"}
        << QStringLiteral("patří k dítěti");
    QTest::newRow("page size") << QStringList{"--select", "0",        "--print",     "all",
                                              "--pdf",    "tisk.pdf", "--page-size", "A9x"}
                               << QStringLiteral("A9x");
    // Only one child is written, so position 7 does not exist. The empty message matches any text,
    // so only a non-empty error is required.
    QTest::newRow("no child") << QStringList{"--select", "7", "--table", "tisk.pdf"} << QString();
}

void TestPrinting::commandLineErrorsLeaveNoFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    WriteChild(folder);
    // Every .pdf argument is placed inside the test folder, so the checks below look in the right
    // place.
    for (QString& argument : arguments)
        if (argument.endsWith(QStringLiteral(".pdf"))) argument = QDir(folder).filePath(argument);
    const Run run = Tavlin(QStringList{"--dir", folder} + arguments);
    // Every error case here ends with exit code 1.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(!run.error.trimmed().isEmpty() && run.error.contains(message), qPrintable(run.error));
    QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("tisk.pdf"))));
    // No PDF may remain, and neither may any file whose name continues a .pdf name.
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.pdf"), QStringLiteral("*.pdf.*")}, QDir::Files).size(),
             0);
}

// Creates the application object and runs every private slot, with init and cleanup around each
// one.
QTEST_MAIN(TestPrinting)
#include "TestPrinting.moc"
