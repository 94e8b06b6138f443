// "Export dat" and "Zpracování externích dat" through the menu: the options dialog and its
// lasting choices, the save dialog, opening the result, the empty set, the checking messages,
// and the selected child's measurements read again after an export, even a failed one.
#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QDesktopServices>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "DialogDriver.h"
#include "FakeDesktop.h"
#include "PersonTestSupport.h"
#include "app/ExpForm.h"

using namespace tavlin;
using namespace tavlin::apptest;

class TestExchangeCommands : public QObject {
    Q_OBJECT

private slots:
    // The test locale fixes the decimal separator and the wording the checks expect.
    void initTestCase() { ApplyTestLocale(); }
    void init();
    void cleanup()
    {
        // The window goes first, while the program and output folders it uses still exist; the
        // folders are removed after it.
        t_.reset();
        program_.reset();
        out_.reset();
        CheckExpectedBoxesCame();
    }

    void exportSavesOpensAndKeepsTheChoices();
    void exportOfAnEmptySetOnlyTellsSo();
    void failedExportStillReloadsTheSelectedChild();
    void evaluationChecksWithItsOwnMessages();
    void evaluationSavesAndOpens();
    void evaluationMessageIsNotUnderTheProgress();
    void evaluationOpensDataBesideTheLastInput();
    void savedTableOpensOnlyWithARegisteredProgram();

private:
    // Answers the options dialog once it is shown: `change` runs on it, then `button` is clicked.
    void AnswerOptions(std::function<void(TExp_form&)> change, bool confirm = true)
    {
        // The zero-delay timer runs once the event loop turns inside the modal options dialog that
        // the triggered action opens. A failed check ends only this callable, not the test.
        QTimer::singleShot(0, t_->window.get(), [this, change, confirm] {
            TExp_form* form = t_->window->Exchange().ExpForm();
            QVERIFY(QTest::qWaitFor([form] { return form->isVisible(); }, kPatienceMs));
            // An empty `change` leaves the dialog as it opens; `confirm` picks BitBtn2, otherwise
            // BitBtn1 cancels.
            if (change) change(*form);
            (confirm ? ButtonOf(&*form, "BitBtn2") : ButtonOf(&*form, "BitBtn1"))->click();
        });
    }

    std::unique_ptr<QTemporaryDir> program_;
    std::unique_ptr<QTemporaryDir> out_;
    std::unique_ptr<WindowUnderTest> t_;
};

void TestExchangeCommands::init()
{
    FailOnUnexpectedBoxes();
    // Every test gets fresh program and output folders, so saved choices and files from one test
    // never reach the next.
    program_ = std::make_unique<QTemporaryDir>();
    out_ = std::make_unique<QTemporaryDir>();
    QVERIFY(CopyStagedNorms(program_->path()));
    // Two children with day-number birth dates: the first has two measurements, the second one.
    AddChild(program_->path(), QStringLiteral("Novák"), QStringLiteral("Jan"), 42000, {42500, 43000});
    AddChild(program_->path(), QStringLiteral("Svoboda"), QStringLiteral("Petr"), 41000, {42600});
    t_ = std::make_unique<WindowUnderTest>(program_->path());
    // With opening refused, a successful export is followed by the "no program" box.
    t_->dialogs->desktopOpens = false;
    QVERIFY(t_->Start());
}

void TestExchangeCommands::exportSavesOpensAndKeepsTheChoices()
{
    const QString path = out_->filePath(QStringLiteral("export.xlsx"));
    // The fake save dialog answers with the queued paths in order.
    t_->dialogs->saveAnswers.queue.push_back(path);
    t_->dialogs->desktopOpens = false;
    AnswerOptions([](TExp_form& form) {
        QCOMPARE(form.windowTitle(), QStringLiteral("Export personálních a metrických dat"));
        QCOMPARE(form.size(), QSize(563, 344));
        for (QCheckBox* box : form.findChildren<QCheckBox*>())
            QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
        QVERIFY(Control<QRadioButton>(&form, QStringLiteral("RadioGroup1_2"))->isChecked());
        QCOMPARE(Control<QRadioButton>(&form, QStringLiteral("RadioGroup1_0"))->text(),
                 QStringLiteral("hoši"));
        // Unchecking one box here lets the second run show whether the choice was kept.
        form.findChild<QCheckBox*>(QStringLiteral("CheckBox8"))->setChecked(false);
    });
    ExpectBox();
    t_->Action("Exportdat")->trigger();
    QVERIFY(QFile::exists(path));
    // Index 1 of a recorded save call is the path the dialog starts from.
    QCOMPARE(t_->dialogs->saveCalls.size(), 1);
    // Starts in the home folder the first time, named after today.
    QCOMPARE(
        t_->dialogs->saveCalls[0][1],
        QDir(QDir::homePath())
            .filePath(
                QStringLiteral("Tavlin export %1.xlsx").arg(QDate::currentDate().toString(Qt::ISODate))));
    QCOMPARE(t_->dialogs->opened, QStringList{path});
    // No program for the file: the box names it.
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY(MessageBox::shown()[0].text.contains(QDir::toNativeSeparators(path)));

    // The second time the dialog shows the last choices and the save dialog the last folder.
    t_->dialogs->saveAnswers.queue.push_back(QString());  // cancelled
    AnswerOptions([](TExp_form& form) {
        QVERIFY(!form.findChild<QCheckBox*>(QStringLiteral("CheckBox8"))->isChecked());
        QVERIFY(form.findChild<QCheckBox*>(QStringLiteral("CheckBox7"))->isChecked());
    });
    t_->Action("Exportdat")->trigger();
    QCOMPARE(t_->dialogs->saveCalls.size(), 2);
    // The second save dialog starts in the folder of the previous export, not in the home folder.
    QCOMPARE(QFileInfo(t_->dialogs->saveCalls[1][1]).absolutePath(), out_->path());

    // "Zruš" does nothing at all.
    AnswerOptions({}, false);
    t_->Action("Exportdat")->trigger();
    QCOMPARE(t_->dialogs->saveCalls.size(), 2);
}

void TestExchangeCommands::exportOfAnEmptySetOnlyTellsSo()
{
    AnswerOptions([](TExp_form& form) {
        Control<QRadioButton>(&form, QStringLiteral("RadioGroup1_1"))->setChecked(true);
    });  // girls; both children are boys
    ExpectBox();
    t_->Action("Exportdat")->trigger();
    QCOMPARE(t_->dialogs->saveCalls.size(), 0);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Informace"));
    QCOMPARE(MessageBox::shown()[0].text, QStringLiteral("Exportovaná množina dat je prázdná!"));
}

void TestExchangeCommands::failedExportStillReloadsTheSelectedChild()
{
    t_->window->Work().SelectChild(0);
    QCOMPARE(t_->window->Work().Measurements().size(), std::size_t(2));
    // A measurement stored meanwhile shows up once the measurements are read again.
    {
        // A second database on the same folder writes the measurement, and its scope closes it
        // before the export runs.
        ChildDatabase other(program_->path());
        MeasurementRecord m;
        m.Id = t_->window->Work().SelectedChild().Id;
        m.Date = 43100;
        m.SetValue(MeasureWeight, 12);
        other.WriteMeasurementRecord(m, -1);
    }
    // The save path is in a folder that does not exist, so writing fails.
    t_->dialogs->saveAnswers.queue.push_back(out_->filePath(QStringLiteral("no such folder/export.xlsx")));
    AnswerOptions({});
    ExpectBox();
    t_->Action("Exportdat")->trigger();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Chyba"));
    QVERIFY(t_->window->Work().ChildSelected());
    // Three measurements mean they were read again from the folder even though the export failed,
    // and the child stays selected.
    QCOMPARE(t_->window->Work().Measurements().size(), std::size_t(3));
    QCOMPARE(t_->dialogs->opened.size(), 0);
}

void TestExchangeCommands::evaluationChecksWithItsOwnMessages()
{
    const struct {
        QByteArray bytes;
        QString caption;
        QString text;
    } cases[] = {
        {"h\r\n1;a;1;1.1.2010;1.1.2015\r\n2;b;1;2.1.2015;1.1.2015\r\n", QStringLiteral("Chyba věku"),
         QStringLiteral("Špatný věk v řádce 3")},
        {"h\r\n\r\n", QStringLiteral("Chyba data"), QStringLiteral("Chybné datum na řádce 2")},
    };
    for (const auto& c : cases) {
        MessageBox::clearShown();
        const QString input = out_->filePath(QStringLiteral("in.csv"));
        QFile file(input);
        // Truncate gives each case the same file holding only its own bytes.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        t_->openAnswers.push_back(input);
        ExpectBox();
        t_->window->Exchange().ExtDataProcessingClick();
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].caption, c.caption);
        QCOMPARE(MessageBox::shown()[0].text, c.text);
        // A failed check ends before the save dialog is opened.
        QCOMPARE(t_->dialogs->saveCalls.size(), 0);
    }
    // A name that is no file ends silently.
    MessageBox::clearShown();
    // No box is expected for a missing file, so any box that came would fail the test.
    t_->openAnswers.push_back(out_->filePath(QStringLiteral("none.csv")));
    t_->window->Exchange().ExtDataProcessingClick();
    QCOMPARE(MessageBox::shown().size(), 0);
}

void TestExchangeCommands::evaluationSavesAndOpens()
{
    // The action is not shown in the menu, yet the click handler still runs when called directly.
    QVERIFY(!t_->Action("ExtDataProcessing")->isVisible());
    const QString input = out_->filePath(QStringLiteral("mereni.csv"));
    const auto writeInput = [&](const QByteArray& bytes) {
        QFile file(input);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // The input evaluated into `name` in the output folder, as the dialogs answer.
    const auto evaluateInto = [&](const char* name) {
        const QString output = out_->filePath(QString::fromLatin1(name));
        t_->openAnswers.push_back(input);
        t_->dialogs->saveAnswers.queue.push_back(output);
        t_->window->Exchange().ExtDataProcessingClick();
        return output;
    };
    QVERIFY(writeInput("h\r\n1;a;1;1.1.2010;1.1.2015;110;18\r\n"));
    t_->dialogs->desktopOpens = true;
    const QString output = evaluateInto("vysledky.csv");
    QCOMPARE(MessageBox::shown().size(), 0);
    QCOMPARE(t_->dialogs->saveCalls.size(), 1);
    // The save dialog proposes the input's base name with .xlsx: mereni.csv becomes mereni.xlsx.
    QCOMPARE(QFileInfo(t_->dialogs->saveCalls[0][1]).fileName(), QStringLiteral("mereni.xlsx"));
    QVERIFY(QFile::exists(output));
    QCOMPARE(t_->dialogs->opened, QStringList{output});
    const auto readAll = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // With "Příznaky" off, no flag columns are written.
    QVERIFY(!readAll(output).contains("VyskaF"));

    // "Příznaky" adds WHO's flags after the table's columns.
    QAction* flags = t_->Action("ExtDataFlags");
    QCOMPARE(flags->text(), QStringLiteral("Příznaky"));
    QVERIFY(flags->isCheckable());
    flags->setChecked(true);
    const QString flagged = evaluateInto("priznaky.csv");
    QCOMPARE(MessageBox::shown().size(), 0);
    const QList<QByteArray> lines = readAll(flagged).split('\n');
    QVERIFY(lines.value(0).contains(
        "VyskaZ;Hmot;HmotP;HmotZ;BMI;BMIP;BMIZ;HmvyskP;HmvyskZ;VyskaF;HmotF;BMIF;HmvyskF"));
    // The four flag columns of the single data row are all 0.
    QVERIFY(lines.value(1).trimmed().endsWith(";0;0;0;0"));

    // "Souhrn populace" writes the survey's summary beside a CSV table, named after it.
    QAction* summary = t_->Action("ExtDataSummary");
    QCOMPARE(summary->text(), QStringLiteral("Souhrn populace"));
    QVERIFY(summary->isCheckable());
    summary->setChecked(true);
    const QString surveyed = evaluateInto("pruzkum.csv");
    QCOMPARE(MessageBox::shown().size(), 0);
    QVERIFY(QFile::exists(surveyed));
    // The summary file takes the output's base name plus " souhrn.csv": pruzkum.csv gives "pruzkum
    // souhrn.csv".
    const QString table = QString::fromUtf8(readAll(out_->filePath(QStringLiteral("pruzkum souhrn.csv"))));
    QVERIFY2(table.startsWith(
                 QStringLiteral("Skupina;Ukazatel;Mez;N;Vážené N;Odhad;SE;Dolní mez 95 %;Horní mez 95 %")),
             qPrintable(table.left(200)));
    QVERIFY(table.contains(QStringLiteral("\nvše;výška/věk;< -2;1;")));

    // "Přírůstky" adds the gains since each child's previous line, the lines in any order.
    summary->setChecked(false);
    flags->setChecked(false);
    QAction* velocity = t_->Action("ExtDataVelocity");
    QCOMPARE(velocity->text(), QStringLiteral("Přírůstky"));
    velocity->setChecked(true);
    // The same child twice, the later visit first: 1.2.2020 at 4,5 and 1.1.2020 at 3,5.
    QVERIFY(writeInput("h\r\nK;a;1;1.1.2020;1.2.2020;54;4,5;37\r\nK;a;1;1.1.2020;1.1.2020;50;3,5;35\r\n"));
    const QString gains = evaluateInto("prirustky.csv");
    QCOMPARE(MessageBox::shown().size(), 0);
    const QList<QByteArray> rows = readAll(gains).split('\n');
    QVERIFY2(rows.value(0).endsWith("PrirOh;PrirOhDny;PrirOhInt;PrirOhP;PrirOhZ"), rows.value(0).constData());
    // The gain and the days; the interval and its score where WHO's tables are staged.
    QVERIFY2(rows.value(1).contains(";1000;31;"), rows.value(1).constData());
    // The earliest line has no previous visit, so its gains stay empty and the scores are −99.
    QVERIFY2(rows.value(2).endsWith(";;;;-99;-99;;;;-99;-99;;;;-99;-99"), rows.value(2).constData());
}

// Real boxes: the refusal must be the window on top, with no progress window coming up over it
// while it waits (the progress shows itself half a second after it starts).
void TestExchangeCommands::evaluationMessageIsNotUnderTheProgress()
{
    const QString input = out_->filePath(QStringLiteral("bad.csv"));
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "h\r\n1;a;1;1.1.2010;1.1.2015\r\n1;a;1;1.1.2010;1.1.2015\r\n1;a;1;1.1.2010;1.1.2015\r\n"
        "1;a;1;1.1.2010;x.1.2015\r\n");
    file.close();
    t_->openAnswers.push_back(input);
    QString text;
    // Starts true so that a box that never comes still fails the check.
    bool progressSeen = true;
    bool boxOnTop = false;
    WhenModal([&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        QVERIFY(box);
        text = box->text();
        // A progress window that still exists could come up over the box in its own time.
        progressSeen = false;
        // Any progress dialog still among the top-level windows counts, shown or not, because it
        // could show itself while the box waits.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QProgressDialog*>(w)) progressSeen = true;
        boxOnTop = QApplication::activeModalWidget() == box;
        // Ok is clicked where the box has it; otherwise its first button.
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click()
                                     : box->buttons().first()->click();
    });
    {
        // Real message boxes only for this block; afterwards the test's recorded boxes are back.
        RealMessageBoxes real;
        t_->window->Exchange().ExtDataProcessingClick();
    }
    QCOMPARE(text, QStringLiteral("Chybné datum na řádce 5"));
    QVERIFY(!progressSeen);
    QVERIFY(boxOnTop);
}

// The open dialog offers data files first and starts where the last input was; the progress
// window is wide enough for its title.
void TestExchangeCommands::evaluationOpensDataBesideTheLastInput()
{
    struct TitleWatch : QObject {
        QStringList titles;
        QList<int> widths;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Records each title change of a progress dialog together with its minimum width at
            // that moment.
            if (event->type() == QEvent::WindowTitleChange)
                if (auto* progress = qobject_cast<QProgressDialog*>(watched)) {
                    titles << progress->windowTitle();
                    widths << progress->minimumWidth();
                }
            // Returning false lets every event go on to its object unchanged.
            return false;
        }
    } watch;
    // Installed on the application, the filter sees events of progress dialogs created anywhere.
    qApp->installEventFilter(&watch);
    QTemporaryDir inputs;
    const QString input = inputs.filePath(QStringLiteral("mereni.txt"));
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("h\r\n1;a;1;1.1.2010;1.1.2015;110;18\r\n");
    file.close();
    t_->openAnswers.push_back(input);
    t_->dialogs->saveAnswers.queue.push_back(out_->filePath(QStringLiteral("vysledky.csv")));
    ExpectBox();  // no program opens the table
    t_->window->Exchange().ExtDataProcessingClick();
    // No open answer is queued for this second call, so its open dialog is taken as cancelled.
    t_->window->Exchange().ExtDataProcessingClick();  // cancelled in the open dialog
    qApp->removeEventFilter(&watch);
    QCOMPARE(ShownTexts().size(), 1);
    QVERIFY2(ShownTexts()[0].contains(QStringLiteral("vysledky.csv")), qPrintable(ShownTexts()[0]));

    QCOMPARE(t_->openDialogCalls.size(), 2);
    const QString filter = QStringLiteral("Data (*.csv *.txt);;Všechny soubory (*)");
    // Index 3 of a recorded open call is the filter, index 1 the start folder.
    QCOMPARE(t_->openDialogCalls[0][3], filter);
    QCOMPARE(t_->openDialogCalls[1][3], filter);
    // The second open dialog starts in the folder of the previous input.
    QCOMPARE(t_->openDialogCalls[1][1], inputs.path());
    // The first save dialog starts in the home folder, not beside the input.
    QCOMPARE(QFileInfo(t_->dialogs->saveCalls.value(0).value(1)).absolutePath(), QDir::homePath());

    QCOMPARE(watch.titles.size(), 2);  // checking and evaluating
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    for (int i = 0; i < watch.titles.size(); ++i) {
        QCOMPARE(watch.titles[i], QStringLiteral("Zpracování externích dat"));
        // At least the title's width plus three line heights of the title-bar font.
        QVERIFY2(watch.widths[i] >= metrics.horizontalAdvance(watch.titles[i]) + 3 * metrics.height(),
                 qPrintable(QString::number(watch.widths[i])));
    }
}

namespace {

// One object at file scope for the whole run; the test below sets the types it reports with
// Register.
const FakeXdgMime kFakeXdgMime;

}  // namespace

// The desktop's own opening: without a program registered for the type the user is told where
// the table was saved; with one it is opened.
void TestExchangeCommands::savedTableOpensOnlyWithARegisteredProgram()
{
    const QString input = out_->filePath(QStringLiteral("mereni.csv"));
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("h\r\n1;a;1;1.1.2010;1.1.2015;110;18\r\n");
    file.close();
    // The real desktop path is taken, so whether a program is registered for the type decides what
    // happens.
    t_->dialogs->realDesktop = true;  // asks xdg-mime
    OpenedUrls desktop;
    // File URLs go to the recording object's "open" slot, so nothing is launched and the opened
    // URLs can be checked.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    const QString output = out_->filePath(QStringLiteral("vysledky.xlsx"));
    const QString xlsx = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    // First with no type registered, then with the xlsx type registered.
    for (const QStringList& registered : {QStringList{}, QStringList{xlsx}}) {
        FakeXdgMime::Register(registered);
        MessageBox::clearShown();
        desktop.urls.clear();
        t_->openAnswers.push_back(input);
        t_->dialogs->saveAnswers.queue.push_back(output);
        // The box is expected only when no program is registered.
        if (registered.isEmpty()) ExpectBox();
        t_->window->Exchange().ExtDataProcessingClick();
        QVERIFY(QFile::exists(output));
        if (registered.isEmpty()) {
            QCOMPARE(desktop.urls, QList<QUrl>());
            QCOMPARE(ShownTexts(), QStringList{QStringLiteral("Data byla uložena do souboru „%1“. Program, "
                                                              "který by jej otevřel, není nastaven.")
                                                   .arg(QDir::toNativeSeparators(output))});
        } else {
            QCOMPARE(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(output)});
            QCOMPARE(ShownTexts(), QStringList());
        }
    }
    // The handler is removed so file URLs are no longer sent to the recording object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

QTEST_MAIN(TestExchangeCommands)
#include "TestExchangeCommands.moc"
