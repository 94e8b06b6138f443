// The settings file: its text format and encoding, and the window state it carries from one run
// to the next.
#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "AppTestSupport.h"
#include "app/WindowPlacement.h"
#include "base/Errors.h"
#include "workspace/IniFile.h"

using namespace tavlin;
using namespace tavlin::apptest;

namespace {

// Returns the raw bytes of tavlin.ini in the folder, so tests can check exact CR LF line ends,
// encoding and key order; a file that can't be opened gives an empty array, on which every
// contains() or startsWith() check fails.
QByteArray SettingsBytes(const QString& folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("tavlin.ini")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Every test first arms FailOnUnexpectedBoxes and at cleanup runs CheckExpectedBoxesCame, so a
// test that should produce a message box must call ExpectBox beforehand. The first five slots
// drive IniFile alone; the rest start a whole window with WindowUnderTest in a temporary program
// folder and read back what it writes on close.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ApplyTestLocale(); }
    void init() { FailOnUnexpectedBoxes(); }
    void cleanup() { CheckExpectedBoxesCame(); }

    void readsValuesAndDefaults_data();
    void readsValuesAndDefaults();
    void keepsUnknownLinesAndWritesCrLf();
    void storesWindows1250();
    void saveFailureThrowsAndKeepsTheOldFile();

    void firstStartUsesDefaults();
    void normalWindowRoundTrip();
    void maximisedWindowKeepsOldBounds();
    void boundsFromALargerMonitorAreKeptOnScreen_data();
    void boundsFromALargerMonitorAreKeptOnScreen();
    void checkBoxesAndBackupFolderRoundTrip();
    void unwritableSettingsAreReported();
    void correctedAgeIsOnUntilTurnedOff();
    void aChoiceTurnedBackKeepsItsKey();
};

// Each row gives settings text and the Lines, Width and Folder values expected from it; false, 0
// and "D" are the defaults passed to the readers, so they show whenever the key is missing,
// malformed, commented out or in another section.
void TestSettings::readsValuesAndDefaults_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("lines");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("folder");
    QTest::newRow("missing keys give defaults") << "" << false << 0 << "D";
    QTest::newRow("values")
        << "[Basic]\r\nLines=1\r\n[Window sizes]\r\nWidth=800\r\n[Backup]\r\nFolder=/z\r\n"
        << true << 800 << "/z";
    // The value -3 is not 1 but still reads as true, since any non-zero number counts.
    QTest::newRow("any non-zero is true") << "[Basic]\nLines=-3\n" << true << 0 << "D";
    QTest::newRow("names ignore case, blanks trimmed")
        << "[basic]\r\n  lines = 1 \r\n[WINDOW SIZES]\r\nwidth= 640\r\n"
        << true << 640 << "D";
    // "8x" yields the default 0, not the leading 8: the whole value must be a number.
    QTest::newRow("not a number gives the default") << "[Basic]\nLines=ano\n[Window sizes]\nWidth=8x\n"
                                                    << false << 0 << "D";
    // Lookup is per section, so Lines and Width under [Backup] don't count for [Basic] or [Window
    // sizes].
    QTest::newRow("key in another section") << "[Backup]\nLines=1\nWidth=5\n" << false << 0 << "D";
    QTest::newRow("commented key") << "[Basic]\n;Lines=1\n" << false << 0 << "D";
}

void TestSettings::readsValuesAndDefaults()
{
    QFETCH(QString, text);
    QFETCH(bool, lines);
    QFETCH(int, width);
    QFETCH(QString, folder);
    IniFile ini;
    ini.Parse(text);
    QCOMPARE(ini.ReadBool(QStringLiteral("Basic"), QStringLiteral("Lines"), false), lines);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Window sizes"), QStringLiteral("Width"), 0), width);
    QCOMPARE(ini.ReadString(QStringLiteral("Backup"), QStringLiteral("Folder"), QStringLiteral("D")), folder);
}

// A key that already exists is rewritten in place, a new key in an existing section goes after
// that section's last key and before its blank line, and a section not yet present is appended at
// the end. The comment, the blank lines and the unknown sections survive, and ToText ends every
// line with CR LF although the input used LF.
void TestSettings::keepsUnknownLinesAndWritesCrLf()
{
    IniFile ini;
    ini.Parse(
        QStringLiteral("; comment\n[Other]\nKey=Value with blanks\n\n[Basic]\nLines=0\n\n[Tail]\nX=1\n"));
    ini.WriteBool(QStringLiteral("Basic"), QStringLiteral("Lines"), true);
    ini.WriteBool(QStringLiteral("Basic"), QStringLiteral("Infants"), false);
    ini.WriteInteger(QStringLiteral("Window sizes"), QStringLiteral("Width"), 800);
    QCOMPARE(ini.ToText(), QStringLiteral("; comment\r\n[Other]\r\nKey=Value with blanks\r\n\r\n"
                                          "[Basic]\r\nLines=1\r\nInfants=0\r\n\r\n[Tail]\r\nX=1\r\n"
                                          "[Window sizes]\r\nWidth=800\r\n"));
}

// The expected bytes are the file's single-byte Windows-1250 form; loading them again must give
// back the same text.
void TestSettings::storesWindows1250()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tavlin.ini"));
    IniFile ini(path);
    ini.WriteString(QStringLiteral("Backup"), QStringLiteral("Folder"), QStringLiteral("/data/Záloha dětí"));
    ini.Save();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[Backup]\r\nFolder=/data/Z\xe1loha d\xec"
                                        "t\xed\r\n"));
    IniFile again(path);
    again.Load();
    QCOMPARE(again.ReadString(QStringLiteral("Backup"), QStringLiteral("Folder"), {}),
             QStringLiteral("/data/Záloha dětí"));
}

// A folder at the file's path makes Save fail: it must throw FileError, leave the folder as it
// was, and leave no file of any name in the directory.
void TestSettings::saveFailureThrowsAndKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tavlin.ini"));
    QVERIFY(QDir().mkpath(path));  // a folder where the file should be
    IniFile ini(path);
    ini.WriteBool(QStringLiteral("Basic"), QStringLiteral("Lines"), true);
    QVERIFY_THROWS_EXCEPTION(FileError, ini.Save());
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);  // no stray temporary file
}

// Without tavlin.ini both boxes are off, the info button hidden, the backup folder is home and the
// window maximised. The file appears only on close, with Normal size=0 and no Width key.
void TestSettings::firstStartUsesDefaults()
{
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    QVERIFY(!t.window->CheckBox1()->isChecked());
    QVERIFY(!t.window->CheckBox2()->isChecked());
    QVERIFY(!t.window->InfoButton()->isVisible());
    QCOMPARE(t.window->BackupFolder(), QDir::homePath());
    QVERIFY(t.window->windowState() & Qt::WindowMaximized);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("tavlin.ini"))));  // written only at the end
    t.window->close();
    const QByteArray text = SettingsBytes(dir.path());
    QVERIFY(text.contains("[Window sizes]\r\nNormal size=0\r\n"));
    QVERIFY(!text.contains("Width="));
}

// The bounds fit the offscreen screen (800 x 800): a restored window is kept on its screen.
void TestSettings::normalWindowRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    {
        WindowUnderTest t(dir.path());
        QVERIFY(t.Start());
        // Leaving the maximised state lets resize and move set the bounds that get saved; the QTRY
        // waits for the platform to apply the size before closing.
        t.window->setWindowState(Qt::WindowNoState);
        t.window->resize(720, 570);
        t.window->move(10, 20);
        QTRY_COMPARE_WITH_TIMEOUT(t.window->size(), QSize(720, 570), kPatienceMs);
        t.window->close();
    }
    const QByteArray text = SettingsBytes(dir.path());
    // The message prints the written file, so a mismatch shows what was actually saved.
    QVERIFY2(
        text.contains("[Window sizes]\r\nNormal size=1\r\nWidth=720\r\nHeight=570\r\nLeft=10\r\nTop=20\r\n"),
        text.constData());
    QVERIFY(text.contains("[Basic]\r\nLines=0\r\nInfants=0\r\n"));

    WindowUnderTest again(dir.path());
    QVERIFY(again.Start());
    QVERIFY(!(again.window->windowState() & Qt::WindowMaximized));
    QCOMPARE(again.window->size(), QSize(720, 570));
    QCOMPARE(again.window->pos(), QPoint(10, 20));
}

void TestSettings::maximisedWindowKeepsOldBounds()
{
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    // Maximising and closing must write Normal size=0 yet keep the earlier Width, Height, Left and
    // Top values. The whole file is compared, which also fixes the order Window sizes, Basic,
    // Backup and the home folder written as the default backup folder.
    WriteSettings(dir.path(),
                  "[Window sizes]\r\nNormal size=1\r\nWidth=720\r\nHeight=570\r\nLeft=10\r\nTop=20\r\n");
    {
        WindowUnderTest t(dir.path());
        QVERIFY(t.Start());
        t.window->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(t.window->windowState() & Qt::WindowMaximized, kPatienceMs);
        t.window->close();
    }
    QCOMPARE(SettingsBytes(dir.path()),
             QByteArray("[Window sizes]\r\nNormal size=0\r\nWidth=720\r\nHeight=570\r\nLeft=10\r\nTop=20\r\n"
                        "[Basic]\r\nLines=0\r\nInfants=0\r\n[Backup]\r\nFolder=") +
                 QDir::homePath().toUtf8() + "\r\n");

    // The next start restores those bounds, then maximises.
    WindowUnderTest again(dir.path());
    QVERIFY(again.Start());
    QVERIFY(again.window->windowState() & Qt::WindowMaximized);
    // normalGeometry holds the bounds behind the maximised state, so its size shows that the saved
    // values were applied.
    QCOMPARE(again.window->normalGeometry().size(), QSize(720, 570));
}

// The area is 1280 x 800. A frame at 2500,1400 of 720 x 600 moves to 1280 - 720 = 560 and 800 -
// 600 = 200; negative coordinates move to 0; a frame larger than the area becomes the whole area.
void TestSettings::boundsFromALargerMonitorAreKeptOnScreen_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("expected");
    const QRect area(0, 0, 1280, 800);
    QTest::newRow("inside stays") << QRect(200, 150, 720, 600) << QRect(200, 150, 720, 600);
    QTest::newRow("beyond the right and bottom") << QRect(2500, 1400, 720, 600) << QRect(560, 200, 720, 600);
    QTest::newRow("above and left of the screen") << QRect(-300, -50, 720, 600) << QRect(0, 0, 720, 600);
    QTest::newRow("larger than the screen") << QRect(100, 100, 1920, 1200) << QRect(0, 0, 1280, 800);
    QTest::newRow("exactly the screen") << area << area;
}

void TestSettings::boundsFromALargerMonitorAreKeptOnScreen()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, expected);
    QCOMPARE(FitIntoArea(frame, QRect(0, 0, 1280, 800)), expected);
    // Only this row also starts a window. Its bounds are checked against the available geometry of
    // the window's own screen, not the 1280 x 800 area, and on failure the frame and screen size
    // are printed.
    if (QTest::currentDataTag() != QByteArray("beyond the right and bottom")) return;

    // The window itself, started with bounds saved on a larger monitor, opens wholly on its screen.
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    WriteSettings(dir.path(),
                  "[Window sizes]\r\nNormal size=1\r\nWidth=720\r\nHeight=570\r\nLeft=2500\r\nTop=1400\r\n");
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    const QRect screen = t.window->screen()->availableGeometry();
    QTRY_VERIFY2_WITH_TIMEOUT(screen.contains(t.window->frameGeometry()),
                              qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                             .arg(t.window->frameGeometry().x())
                                             .arg(t.window->frameGeometry().y())
                                             .arg(t.window->frameGeometry().width())
                                             .arg(t.window->frameGeometry().height())
                                             .arg(screen.width())
                                             .arg(screen.height())),
                              kPatienceMs);
    // The window is moved onto the screen without changing its 720 x 570 size.
    QCOMPARE(t.window->size(), QSize(720, 570));
}

// Lines and Infants set the two boxes, and the info button is visible only while the second box is
// checked. Unticking it hides the button, and on close Infants=0 is written while the empty pass
// phrase line and the backup folder stay where they were.
void TestSettings::checkBoxesAndBackupFolderRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    WriteSettings(
        dir.path(),
        "[Basic]\r\nLines=1\r\nInfants=1\r\nBreastfed pass phrase=\r\n[Backup]\r\nFolder=/mnt/usb\r\n");
    {
        WindowUnderTest t(dir.path());
        QVERIFY(t.Start());
        QVERIFY(t.window->CheckBox1()->isChecked());
        QVERIFY(t.window->CheckBox2()->isChecked());
        QVERIFY(t.window->InfoButton()->isVisible());
        QCOMPARE(t.window->BackupFolder(), QStringLiteral("/mnt/usb"));
        t.window->CheckBox2()->click();
        QVERIFY(!t.window->InfoButton()->isVisible());
        t.window->close();
    }
    const QByteArray text = SettingsBytes(dir.path());
    QVERIFY(text.startsWith(
        "[Basic]\r\nLines=1\r\nInfants=0\r\nBreastfed pass phrase=\r\n[Backup]\r\nFolder=/mnt/usb\r\n"));
}

void TestSettings::unwritableSettingsAreReported()
{
    ExpectBox();
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    // A folder put in the settings file's place after start makes the save on close fail; the
    // failure must come out as one "Chyba" box naming tavlin.ini.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("tavlin.ini"))));
    t.window->close();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Chyba"));
    QVERIFY(MessageBox::shown()[0].text.contains(QStringLiteral("tavlin.ini")));
}

// With no Corrected age key the chart corrects age and a close leaves the Basic lines as they
// were, with Backup right after. Turning it off writes Corrected age=0 after the existing Basic
// keys, and turning it on again writes 1 rather than dropping the key.
void TestSettings::correctedAgeIsOnUntilTurnedOff()
{
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    const QByteArray before = "[Basic]\r\nLines=1\r\nInfants=0\r\n";
    WriteSettings(dir.path(), before);
    {
        // Never touched: on, and the settings file keeps its old lines.
        WindowUnderTest t(dir.path());
        QVERIFY(t.Start());
        QVERIFY(t.window->Chart().CorrectAge());
        t.window->close();
    }
    // Backup following directly shows that no Corrected age line was added while the choice stayed
    // untouched.
    QVERIFY(SettingsBytes(dir.path()).startsWith(before + "[Backup]"));
    {
        WindowUnderTest t(dir.path());
        QVERIFY(t.Start());
        QAction* entry = t.window->Action(QStringLiteral("CorrectedAge"));
        QVERIFY(entry && entry->isCheckable() && entry->isChecked());
        entry->trigger();
        QVERIFY(!t.window->Chart().CorrectAge());
        t.window->close();
    }
    QVERIFY(SettingsBytes(dir.path()).startsWith(before + "Corrected age=0\r\n"));
    {
        WindowUnderTest t(dir.path());
        QVERIFY(t.Start());
        QVERIFY(!t.window->Chart().CorrectAge());
        t.window->Action(QStringLiteral("CorrectedAge"))->trigger();
        t.window->close();
    }
    QVERIFY(SettingsBytes(dir.path()).startsWith(before + "Corrected age=1\r\n"));
}

// A switch turned on and off again keeps its key, before the keys every save writes.
void TestSettings::aChoiceTurnedBackKeepsItsKey()
{
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    WriteSettings(dir.path(), "[Basic]\r\nLines=1\r\n");
    {
        WindowUnderTest t(dir.path());
        QVERIFY(t.Start());
        // The second trigger returns the choice to off, yet Print preview=0 must stay in the file,
        // after Lines and before Infants.
        t.Action("PrintPreview")->trigger();
        t.Action("PrintPreview")->trigger();
        t.window->close();
    }
    QVERIFY(SettingsBytes(dir.path())
                .startsWith("[Basic]\r\nLines=1\r\nPrint preview=0\r\nInfants=0\r\n[Backup]"));
}

QTEST_MAIN(TestSettings)
#include "TestSettings.moc"
