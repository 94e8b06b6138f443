// The main window: layout and menus, start-up with and without the norm file, the state of the
// commands after start-up, the splash and the version in the caption.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

#include "AppTestSupport.h"
#include "app/AboutForm.h"
#include "cli/Version.h"

using namespace tavlin;
using namespace tavlin::apptest;

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ApplyTestLocale(); }
    void init() { FailOnUnexpectedBoxes(); }
    void cleanup() { CheckExpectedBoxesCame(); }

    void menuEntries_data();
    void menuEntries();
    void topLevelCaptionsArePadded();
    void printMenusCarryNamesAndTags();
    void menuEntriesHaveMnemonicsOfTheirOwn();
    void chartButtonsAllowAllUp();
    void enterAndSpacePressAFocusedButton();
    void emptyFolderShowsHowToBegin();
    void rightColumnFollowsTheRightEdge();

    void startupWithNormFile();
    void startupAsksForMissingNormFile_data();
    void startupAsksForMissingNormFile();
    void shortNormFileIsReportedAndTheChildrenStay();
    void breastfedTablesFollowThePassPhrase_data();
    void breastfedTablesFollowThePassPhrase();
    void childSelectFollowsThePersonFile();
    void returnToPreviousDataFollowsBackups_data();
    void returnToPreviousDataFollowsBackups();

    void splashClickRevealsExternalData();
    void aboutFromMenuDoesNotReveal();
    void shortVersion_data();
    void shortVersion();
    void captionCarriesTheVersion();
};

// States of the menu entries right after construction. Most data commands start disabled,
// ExtDataProcessing starts hidden, and an empty shortcut means none. The trailing spaces in
// "&Konec " and "Růst kojených dětí " belong to the compared text.
void TestMainWindow::menuEntries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    QTest::newRow("ChildSelect") << "ChildSelect"
                                 << "&Výběr dítěte"
                                 << "Ctrl+S" << false << true;
    QTest::newRow("NewRecord") << "NewRecord"
                               << "&Nový záznam osobních dat"
                               << "F2" << true << true;
    QTest::newRow("EditRecord") << "EditRecord"
                                << "&Oprava záznamu osobních dat"
                                << "" << false << true;
    QTest::newRow("DeletePersRecord") << "DeletePersRecord"
                                      << "O&dstranění záznamu(ů)"
                                      << "" << false << true;
    QTest::newRow("Exportdat") << "Exportdat"
                               << "&Export dat"
                               << "" << false << true;
    QTest::newRow("ExtDataProcessing") << "ExtDataProcessing"
                                       << "Zpracování e&xterních dat"
                                       << "" << false << false;
    QTest::newRow("ReturnToPreviousData") << "ReturnToPreviousData"
                                          << "Náv&rat k předchozím datovým souborům"
                                          << "" << false << true;
    QTest::newRow("DataBackup") << "DataBackup"
                                << "&Zálohování datových souborů"
                                << "" << true << true;
    QTest::newRow("DataRestoration") << "DataRestoration"
                                     << "O&bnova datových souborů"
                                     << "" << true << true;
    QTest::newRow("EndofProgram") << "EndofProgram"
                                  << "&Konec "
                                  << "Alt+F4" << true << true;
    QTest::newRow("NewMeasurement") << "NewMeasurement"
                                    << "&Nové měření"
                                    << "Ctrl+N" << false << true;
    QTest::newRow("NewMeasSeries") << "NewMeasSeries"
                                   << "&Série nových měření"
                                   << "" << false << true;
    QTest::newRow("EditMeasurement") << "EditMeasurement"
                                     << "&Oprava měření"
                                     << "Ctrl+O" << false << true;
    QTest::newRow("DeleteMeasurement") << "DeleteMeasurement"
                                       << "O&dstranění měření"
                                       << "Ctrl+D" << false << true;
    QTest::newRow("Met_all") << "Met_all"
                             << "Vše"
                             << "" << true << true;
    QTest::newRow("Met_kojene") << "Met_kojene"
                                << "Růst kojených dětí "
                                << "" << false << true;
    QTest::newRow("PrinterSetup") << "PrinterSetup"
                                  << "&Nastavení tiskárny"
                                  << "" << true << true;
    QTest::newRow("TotalDocumentation") << "TotalDocumentation"
                                        << "&Všechny grafy a tabulka"
                                        << "" << false << true;
    QTest::newRow("DataTable") << "DataTable"
                               << "&Tabulka dat"
                               << "" << false << true;
    QTest::newRow("Help_list") << "Help_list"
                               << "Zobrazit návod"
                               << "" << false << true;
    QTest::newRow("AboutApplication") << "AboutApplication"
                                      << "O aplikaci"
                                      << "" << true << true;
}

void TestMainWindow::menuEntries()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    QTemporaryDir dir;
    TTavlin_Main window(dir.path());  // as created, before FormShow
    QAction* entry = window.Action(name);
    QVERIFY(entry);
    QCOMPARE(entry->text(), caption);
    // QKeySequence of an empty string is the empty sequence, so rows without a shortcut expect
    // none.
    QCOMPARE(entry->shortcut(), QKeySequence(shortcut));
    QCOMPARE(entry->isEnabled(), enabled);
    QCOMPARE(entry->isVisible(), visible);
}

void TestMainWindow::topLevelCaptionsArePadded()
{
    QTemporaryDir dir;
    TTavlin_Main window(dir.path());
    QStringList captions;
    for (QAction* top : window.menuBar()->actions()) captions << top->text();
    // Trailing spaces pad the first four captions by different counts; the last caption,
    // &Nápověda, has no padding.
    QCOMPARE(captions,
             (QStringList{QStringLiteral("&Databáze") + QString(9, u' '),
                          QStringLiteral("&Měření") + QString(13, u' '),
                          QStringLiteral("Me&todika") + QString(14, u' '),
                          QStringLiteral("T&isk") + QString(18, u' '), QStringLiteral("&Nápověda")}));
    // Every menu opens with Alt and a letter of its own.
    QSet<QChar> letters;
    // The letter after the first & is taken in lower case: d, m, t, i and n here, five letters for
    // five captions. The set size equals the caption count only when no letter repeats.
    for (const QString& caption : captions) {
        const qsizetype at = caption.indexOf(QLatin1Char('&'));
        QVERIFY2(at >= 0 && at + 1 < caption.size(), qPrintable(caption));
        letters.insert(caption.at(at + 1).toLower());
    }
    QCOMPARE(letters.size(), captions.size());
}

void TestMainWindow::printMenusCarryNamesAndTags()
{
    QTemporaryDir dir;
    TTavlin_Main window(dir.path());
    // The boys' entries 7 to 9 are named with an underscore (RGB_7, RGB_8, RGB_9), while the
    // girls' entries follow RGG%1 throughout. A plain RGB7 must not exist.
    const QStringList boys = {"RGB0",  "RGB1",  "RGB2",  "RGB3",  "RGB4",  "RGB5", "RGB6",
                              "RGB_7", "RGB_8", "RGB_9", "RGB10", "RGB11", "RGB12"};
    // tags[n] is the tag property that both the boys' and the girls' entry n must carry; for
    // example, RGB10 and RGG10 both carry 8. Entries 0, 7 and 9 carry 0.
    const int tags[13] = {0, 1, 1, 2, 2, 3, 4, 0, 5, 0, 8, 6, 7};
    for (QMenu* menu : {window.ChildGraph(), window.RefGraphBoys(), window.RefGraphGirls()}) {
        const QList<QAction*> entries = menu->actions();
        QCOMPARE(entries.size(), 14);  // "Všechny grafy", a separator, twelve charts
        QCOMPARE(entries[0]->text(), QStringLiteral("&Všechny grafy"));
        QVERIFY(entries[1]->isSeparator());
        // Index 2 is the first chart and index 13 the last of the twelve.
        QCOMPARE(entries[2]->text(), QStringLiteral("Vý&ška do 18 let"));
        QCOMPARE(entries[7]->text(), QStringLiteral("Hmotnost/TV do &100 cm"));
        QCOMPARE(entries[13]->text(), QStringLiteral("&Obvod boků"));
    }
    for (int n = 0; n <= 12; ++n) {
        QAction* boy = window.Action(boys[n]);
        QAction* girl = window.Action(QStringLiteral("RGG%1").arg(n));
        QVERIFY2(boy && girl, qPrintable(boys[n]));
        QCOMPARE(boy->property("tag").toInt(), tags[n]);
        QCOMPARE(girl->property("tag").toInt(), tags[n]);
        // The child graph entries ChG0 to ChG12 only have to exist.
        QVERIFY(window.Action(QStringLiteral("ChG%1").arg(n)));
    }
    QVERIFY(!window.Action(QStringLiteral("RGB7")));
}

// Alt, the menu's letter and the entry's letter reach every entry of "Tisk" and the data file
// entries of "Databáze"; within one menu no letter is taken twice.
void TestMainWindow::menuEntriesHaveMnemonicsOfTheirOwn()
{
    QTemporaryDir dir;
    TTavlin_Main window(dir.path());
    window.MsgShowExtData();  // the hidden entries count too
    const QStringList required = {"Exportdat", "ExtDataProcessing", "ReturnToPreviousData", "DataBackup",
                                  "DataRestoration"};
    auto* database = window.menuBar()->findChild<QMenu*>(QStringLiteral("Database"));
    auto* print = window.menuBar()->findChild<QMenu*>(QStringLiteral("Print"));
    QVERIFY(database && print);
    for (QMenu* menu :
         {database, print, window.ChildGraph(), window.RefGraphBoys(), window.RefGraphGirls()}) {
        QMap<QString, QString> byLetter;
        for (QAction* entry : menu->actions()) {
            if (entry->isSeparator()) continue;
            // QKeySequence::mnemonic gives Alt plus the letter after &, and an empty sequence when
            // the text has no & letter.
            const QString letter = QKeySequence::mnemonic(entry->text()).toString();
            // In Databáze only the data file entries listed in required must have a letter; in the
            // other menus every entry must.
            const bool needed = menu != database || required.contains(entry->objectName());
            QVERIFY2(!needed || !letter.isEmpty(), qPrintable(entry->text()));
            if (letter.isEmpty()) continue;
            // A repeated letter fails the test, reporting both entries' texts.
            QVERIFY2(!byLetter.contains(letter), qPrintable(byLetter.value(letter) + " / " + entry->text()));
            byLetter.insert(letter, entry->text());
        }
    }
}

void TestMainWindow::chartButtonsAllowAllUp()
{
    QTemporaryDir dir;
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    TTavlin_Main& window = *t.window;
    // The buttons are enabled by hand so that clicks reach them whatever state the start left them
    // in. The loop also checks each one is named SB followed by its index.
    for (int k = 0; k < TTavlin_Main::kChartButtonCount; ++k) {
        QVERIFY(window.SB()[k]);
        QCOMPARE(window.SB()[k]->objectName(), QStringLiteral("SB%1").arg(k));
        window.SB()[k]->setEnabled(true);
    }
    QCOMPARE(window.SB()[10]->text(), QStringLiteral("Obvod břicha"));

    // Only one button is down at a time: pressing 7 after 0 releases 0, and BitBtn1 is enabled
    // only while some button is down.
    QTest::mouseClick(window.SB()[0], Qt::LeftButton);
    QCOMPARE(window.Chart().DownChartButton(), 0);
    QTest::mouseClick(window.SB()[7], Qt::LeftButton);
    QCOMPARE(window.Chart().DownChartButton(), 7);
    QVERIFY(!window.SB()[0]->isChecked());
    QVERIFY(window.BitBtn1()->isEnabled());
    QTest::mouseClick(window.SB()[7], Qt::LeftButton);  // the down button releases
    QCOMPARE(window.Chart().DownChartButton(), -1);
    QVERIFY(!window.BitBtn1()->isEnabled());
}

// Keyboard users reach the chart buttons with Tab; Enter must press them as Space does.
void TestMainWindow::enterAndSpacePressAFocusedButton()
{
    QTemporaryDir dir;
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    TTavlin_Main& window = *t.window;
    // The window is activated and awaited so that key clicks reach the focused button.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window, kPatienceMs));
    for (QToolButton* button : window.SB()) button->setEnabled(true);
    // Both Return and the keypad Enter press the button. Space then releases it, so each pass
    // starts with no button down (-1).
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        window.SB()[2]->setFocus();
        QTest::keyClick(window.SB()[2], key);
        QCOMPARE(window.Chart().DownChartButton(), 2);
        QTest::keyClick(window.SB()[2], Qt::Key_Space);
        QCOMPARE(window.Chart().DownChartButton(), -1);
    }
    // A check box keeps Space alone.
    window.CheckBox1()->setFocus();
    // The state is read first, so the comparison holds whether the check box started checked or
    // not.
    const bool lines = window.CheckBox1()->isChecked();
    QTest::keyClick(window.CheckBox1(), Qt::Key_Return);
    QCOMPARE(window.CheckBox1()->isChecked(), lines);
}

// A first start in an empty folder: the grey chart area says how the first child is created.
void TestMainWindow::emptyFolderShowsHowToBegin()
{
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    TTavlin_Main& window = *t.window;
    // Counts pixels of the chart area that differ from the palette's button colour. Over 100 means
    // something is drawn there; 0 means the area is plain.
    const auto textPixels = [&] {
        const QImage image = window.PaintBox1()->grab().toImage();
        const QColor face = window.palette().color(QPalette::Button);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) != face;
        return count;
    };
    QVERIFY(window.Chart().EmptyChartHint().contains(QStringLiteral("F2")));
    QVERIFY(window.Chart().EmptyChartHint().contains(QStringLiteral("Databáze → Nový záznam")));
    QVERIFY(textPixels() > 100);

    // Writing one person to the folder and reloading removes the hint.
    WritePersons(dir.path(), {QStringLiteral("Malá")});
    window.ReloadData();
    QCOMPARE(window.Chart().EmptyChartHint(), QString());
    QCOMPARE(textPixels(), 0);
}

void TestMainWindow::rightColumnFollowsTheRightEdge()
{
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    // With Normal size=1 the window starts at the client size 690 x 553 checked next, not
    // maximised as on a first start without settings.
    WriteSettings(dir.path(), "[Window sizes]\r\nNormal size=1\r\n");
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    TTavlin_Main& window = *t.window;
    QWidget* client = window.centralWidget();
    QCOMPARE(client->size(), QSize(690, 553));
    QCOMPARE(window.SB()[3]->geometry(), QRect(575, 144, 105, 22));
    QCOMPARE(window.PaintBox1()->geometry(), QRect(2, 4, 566, 488));

    // Growing the window by 200 x 100 grows the chart area by the same amounts, from 566 x 488 to
    // 766 x 588. The right column moves 200 pixels right at unchanged size; for example, SB3 goes
    // from x 575 to 775.
    window.resize(window.width() + 200, window.height() + 100);
    // The client size follows the resize through events, so the check waits for it.
    QTRY_COMPARE_WITH_TIMEOUT(client->size(), QSize(890, 653), kPatienceMs);
    QCOMPARE(window.PaintBox1()->geometry(), QRect(2, 4, 766, 588));
    QCOMPARE(window.SB()[3]->geometry(), QRect(775, 144, 105, 22));
    QCOMPARE(window.SpeedButton4()->geometry(), QRect(851, 4, 25, 25));
    QCOMPARE(window.LabeledEdit1()->geometry(), QRect(775, 40, 105, 21));
    QCOMPARE(window.InfoButton()->geometry(), QRect(775, 529, 105, 25));
    QCOMPARE(window.CheckBox2()->geometry(), QRect(770, 577, 106, 15));
    // The window cannot be shrunk below the width of the normal layout.
    QVERIFY(window.minimumSizeHint().width() >= 690);
}

void TestMainWindow::startupWithNormFile()
{
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    // With the norm file beside the data, start-up opens no file dialog, shows no box and beeps
    // once.
    QVERIFY(t.openDialogCalls.isEmpty());
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(MessageBox::shown().value(0).text));
    QCOMPARE(t.beeps, 1);
    // First start: no person file yet (starting writes nothing), a maximised window.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("peda.tvl"))));
    QVERIFY(t.window->windowState() & Qt::WindowMaximized);
    QCOMPARE(QDir::currentPath(), QDir(dir.path()).canonicalPath());
    // Graph entries are enabled because the norms loaded. ChildSelect and Exportdat stay off
    // because there is no person file.
    for (const char* name : {"RGB1", "RGB6", "RGB10", "RGG12", "RGB_7", "RGB0"})
        QVERIFY2(t.Action(name)->isEnabled(), name);
    QVERIFY(!t.Action("ChildSelect")->isEnabled());
    QVERIFY(!t.Action("Exportdat")->isEnabled());
    QVERIFY(t.window->LabeledEdit1()->text().isEmpty());
    // A printer or, without one, a PDF file: printing is always offered, and the tooltip says which.
    QVERIFY(t.window->Work().PrinterAvailable());
    for (const char* name : {"ChildGraph", "RefGraphBoys", "RefGraphGirls"})
        QVERIFY2(t.Action(name)->isEnabled(), name);
    const QString tip = t.Action("PrinterSetup")->toolTip();
    QVERIFY2(tip == QStringLiteral("Bez tiskárny: tisk do souboru PDF") ||
                 tip == QStringLiteral("Tiskárna: ") + t.window->Printing().PrinterName(),
             qPrintable(tip));
}

void TestMainWindow::startupAsksForMissingNormFile_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("cancelled") << false;
    QTest::newRow("answered with a path") << true;
}

void TestMainWindow::startupAsksForMissingNormFile()
{
    QFETCH(bool, answer);
    QTemporaryDir dir;
    WritePersons(dir.path(), {QStringLiteral("Nováková"), QStringLiteral("Dvořáková")});
    WindowUnderTest t(dir.path());
    // openAnswers supplies the file dialog's answer; the cancelled row leaves it empty.
    if (answer) t.openAnswers.push_back(StageFile(QStringLiteral("normy.bin")));
    QVERIFY(t.Start());

    QCOMPARE(t.openDialogCalls.size(), 1);
    // The dialog is called with caption, starting folder, proposed file name and filter, in that
    // order.
    QCOMPARE(t.openDialogCalls[0],
             (QStringList{QStringLiteral("Určení souboru růstových norem "), dir.path(),
                          QStringLiteral("normy.bin"), QStringLiteral("binární soubor norem (*.bin)")}));
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(t.window->Database().PersonCount(), 2);  // the person list loads either way
    QVERIFY(t.Action("ChildSelect")->isEnabled());
    QCOMPARE(t.beeps, 1);
    // Entries bound to a graph follow the norm file; the others never depend on it.
    for (const char* name : {"RGB1", "RGB3", "RGB_8", "RGB10", "RGG5", "RGG12"})
        QCOMPARE(t.Action(name)->isEnabled(), answer);
    // These are the entries with tag 0 in printMenusCarryNamesAndTags (0, 7 and 9 for both sexes),
    // which stay enabled without norms.
    for (const char* name : {"RGB0", "RGB_7", "RGB_9", "RGG0", "RGG7", "RGG9"})
        QVERIFY(t.Action(name)->isEnabled());
}

void TestMainWindow::shortNormFileIsReportedAndTheChildrenStay()
{
    QTemporaryDir dir;
    QFile norms(dir.filePath(QStringLiteral("normy.bin")));
    QVERIFY(norms.open(QIODevice::WriteOnly));
    // 1000 zero bytes: a norm file too short to be read.
    norms.write(QByteArray(1000, '\0'));
    norms.close();
    WritePersons(dir.path(), {QStringLiteral("Nováková"), QStringLiteral("Dvořáková")});
    WindowUnderTest t(dir.path());
    // The report about normy.bin is announced before start-up, which shows it.
    ExpectBox();
    QVERIFY(t.Start());
    // Reported, after the data were loaded: the children are there, the charts are not.
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY2(MessageBox::shown()[0].text.contains(QStringLiteral("normy.bin")),
             qPrintable(MessageBox::shown()[0].text));
    QCOMPARE(t.beeps, 1);
    QCOMPARE(t.window->Database().PersonCount(), 2);
    QVERIFY(t.Action("ChildSelect")->isEnabled());
    // Graph entries stay disabled after the failed read.
    for (const char* name : {"RGB1", "RGB3", "RGG5", "RGG12"}) QVERIFY2(!t.Action(name)->isEnabled(), name);
    QVERIFY(t.window->isVisible());
}

void TestMainWindow::breastfedTablesFollowThePassPhrase_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("loaded");
    // No setting and an empty setting both fall back to the shipped phrase and load the tables. A
    // phrase that does not fit is reported.
    QTest::newRow("no setting: the shipped phrase") << QByteArray() << true;
    QTest::newRow("empty setting: the shipped phrase")
        << QByteArray("[Basic]\r\nBreastfed pass phrase=\r\n") << true;
    QTest::newRow("wrong phrase") << QByteArray("[Basic]\r\nBreastfed pass phrase=nespravne heslo\r\n")
                                  << false;
}

void TestMainWindow::breastfedTablesFollowThePassPhrase()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, loaded);
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    // Copies the four breastfed table files (two sexes by two kinds) next to the norms.
    for (int sex = 0; sex < 2; ++sex)
        for (int kind = 0; kind < 2; ++kind)
            QVERIFY(QFile::copy(StageFile(BreastfedFileName(sex, kind)),
                                dir.filePath(BreastfedFileName(sex, kind))));
    // Only the rows that have a setting write a settings file.
    if (!settings.isEmpty()) WriteSettings(dir.path(), settings);
    WindowUnderTest t(dir.path());
    if (!loaded) ExpectBox();
    QVERIFY(t.Start());
    if (loaded) {
        QVERIFY(MessageBox::shown().isEmpty());
        // A non-empty weight-for-age table at index 1 shows the tables were read.
        QVERIFY(!t.window->Work().Breastfed()[1][BreastfedWeightForAge].empty());
        QCOMPARE(t.beeps, 1);
    } else {
        // Reported; the start-up goes on without the breastfed tables, the norms stay.
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(t.beeps, 1);
        QVERIFY(t.window->Work().Breastfed()[1][BreastfedWeightForAge].empty());
        QVERIFY(t.window->Work().Norms().IsAvailable(0, 0));
        // The failed read still leaves the folder without a person file.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("peda.tvl"))));
    }
}

void TestMainWindow::childSelectFollowsThePersonFile()
{
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    WritePersons(dir.path(), {QStringLiteral("Svoboda")});
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    // With one person in the file, ChildSelect and the person-level commands are on.
    QVERIFY(t.Action("ChildSelect")->isEnabled());
    QVERIFY(t.Action("DeletePersRecord")->isEnabled());
    QVERIFY(t.Action("Exportdat")->isEnabled());
    // No child chosen yet: nothing that needs one.
    for (const char* name :
         {"EditRecord", "NewMeasurement", "NewMeasSeries", "EditMeasurement", "DeleteMeasurement"})
        QVERIFY2(!t.Action(name)->isEnabled(), name);
    QVERIFY(!t.window->SpeedButton5()->isEnabled());
    for (QToolButton* button : t.window->SB()) QVERIFY(!button->isEnabled());
}

void TestMainWindow::returnToPreviousDataFollowsBackups_data()
{
    QTest::addColumn<QString>("backup");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("none") << QString() << false;
    QTest::newRow("persons") << "peda.~tvl" << true;
    QTest::newRow("measurements") << "meda.~tvl" << true;
}

void TestMainWindow::returnToPreviousDataFollowsBackups()
{
    QFETCH(QString, backup);
    QFETCH(bool, enabled);
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    if (!backup.isEmpty()) {
        // Creates an empty backup file; the QFile closes it when the block ends.
        QFile file(dir.filePath(backup));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Without "peda.tvl" beside its backup the start asks whether to go back to it; declined, it
    // says the file is missing.
    const bool personsMissing = backup == QLatin1String("peda.~tvl");
    if (personsMissing) {
        // Boxes are announced in the order they come: first the question, answered No, then the
        // warning.
        ExpectBox(MessageBox::No);
        ExpectBox();
    }
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    QCOMPARE(MessageBox::shown().size(), personsMissing ? 2 : 0);
    if (personsMissing) {
        QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Potvrzení"));
        const QString warning = MessageBox::shown()[1].text;
        QVERIFY2(warning.startsWith(QStringLiteral("Soubor „peda.tvl“ s daty dětí chybí.")),
                 qPrintable(warning));
    }
    // Either backup alone enables the entry.
    QCOMPARE(t.Action("ReturnToPreviousData")->isEnabled(), enabled);
}

void TestMainWindow::splashClickRevealsExternalData()
{
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    WindowUnderTest t(dir.path());
    // A one-minute interval keeps the splash up for the whole test.
    t.window->Lifecycle().SetSplashInterval(60000);
    QVERIFY(t.Start());
    TAboutForm* about = t.window->Help().AboutForm();
    QVERIFY(about->IsSplash());
    QVERIFY(Control<QTimer>(&*about, QStringLiteral("Timer1"))->isActive());
    QVERIFY(!ButtonOf(&*about, "BitBtn1")->isVisible());
    QVERIFY(!t.Action("ExtDataProcessing")->isVisible());

    // A click on the picture at (200, 200) reveals the hidden ExtDataProcessing entry without
    // closing the splash.
    QTest::mouseClick(Control<QLabel>(&*about, QStringLiteral("Image3")), Qt::LeftButton, Qt::NoModifier,
                      QPoint(200, 200));
    QVERIFY(t.Action("ExtDataProcessing")->isVisible());
    QVERIFY(about->isVisible());  // the splash stays open

    // Shortening and restarting the timer lets the splash close by itself; WaitUntil waits until
    // it has.
    Control<QTimer>(&*about, QStringLiteral("Timer1"))->setInterval(10);
    Control<QTimer>(&*about, QStringLiteral("Timer1"))->start();
    QVERIFY(WaitUntil([about] { return !about->isVisible(); }));
}

void TestMainWindow::aboutFromMenuDoesNotReveal()
{
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    WindowUnderTest t(dir.path());
    t.window->Lifecycle().SetSplashInterval(60000);
    QVERIFY(t.Start());
    TAboutForm* about = t.window->Help().AboutForm();
    bool closeButtonShown = false;
    bool timerStopped = false;
    // Queued before the modal trigger, this runs inside the about box's own event loop. It records
    // the close button and timer state, clicks the box at (10, 450), then presses BitBtn1 so the
    // modal run ends and trigger returns.
    QTimer::singleShot(0, about, [&] {
        closeButtonShown = ButtonOf(&*about, "BitBtn1")->isVisible();
        timerStopped = !Control<QTimer>(&*about, QStringLiteral("Timer1"))->isActive();
        QTest::mouseClick(about, Qt::LeftButton, Qt::NoModifier, QPoint(10, 450));
        QTest::mouseClick(ButtonOf(&*about, "BitBtn1"), Qt::LeftButton);
    });
    t.Action("AboutApplication")->trigger();  // modal until the close button
    QVERIFY(closeButtonShown);
    QVERIFY(timerStopped);
    QVERIFY(!about->isVisible());
    // Opened from the menu, a click on the box does not reveal ExtDataProcessing.
    QVERIFY(!t.Action("ExtDataProcessing")->isVisible());
    QCOMPARE(about->windowTitle(), QStringLiteral("O programu Tavlin"));
    QCOMPARE(about->size(), QSize(415, 484));
}

void TestMainWindow::shortVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("four parts") << "2.3.0.0"
                                << "2.3.";
    QTest::newRow("program's own") << "1.0.0.0"
                                   << "1.0.";
    QTest::newRow("two-digit parts") << "10.12.7"
                                     << "10.12.";
    QTest::newRow("exactly two dots") << "4.5."
                                      << "4.5.";
    QTest::newRow("one dot") << "2.3"
                             << "";
    QTest::newRow("no version") << ""
                                << "";
}

void TestMainWindow::shortVersion()
{
    QFETCH(QString, version);
    QFETCH(QString, expected);
    QCOMPARE(ShortVersion(version), expected);
}

void TestMainWindow::captionCarriesTheVersion()
{
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    WindowUnderTest t(dir.path());
    // Before Start the caption has no version. Start appends two spaces, Ver. and the short
    // version.
    QCOMPARE(t.window->windowTitle(), QStringLiteral("Posuzování růstu dětí"));
    QVERIFY(t.Start());
    QCOMPARE(t.window->windowTitle(),
             QStringLiteral("Posuzování růstu dětí  Ver. ") + ShortVersion(ProgramVersion()));
    // A non-empty short version means the program's own version has at least two dots.
    QVERIFY(!ShortVersion(ProgramVersion()).isEmpty());
}

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
