// The methodology viewer and the commands that explain the program: every "Metodika" entry and
// "Info - kojené" with their pages, enabling by the files present, damaged and missing pages,
// the manual that "Zobrazit návod" opens, the about box's picture and link, and the folders of
// a portable and an installed copy.
#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "AppTestSupport.h"
#include "FakeDesktop.h"
#include "app/AboutForm.h"
#include "app/Methodic.h"
#include "cli/ProgramFolders.h"
#include "docs/Jpeg.h"
#include "docs/PageLayout.h"

using namespace tavlin;
using namespace tavlin::apptest;

namespace {

// One FakeXdgMime lives for the whole test program. Each test's init, and
// withoutAnApplicationTheUserLearnsWhere, change the MIME types it answers for through the static
// Register call.
const FakeXdgMime kFakeXdgMime;

// A program folder with the norms and all 26 staged pages, less the ones named.
void StagePages(const QString& folder, const QStringList& leaveOut = {})
{
    // On failure, QVERIFY returns only from this helper, so the calling test carries on with a
    // half-staged folder while the failure is still recorded. The tests call Start next, so a
    // failed copy usually shows up there as well.
    QVERIFY(CopyStagedNorms(folder));
    // leaveOut is matched against bare file names and is case-sensitive, so the breastfed pages
    // must be given with their capital ".JPG". An empty list copies all the pages.
    for (const QString& page : MethodologyPageFiles())
        if (!leaveOut.contains(page)) QVERIFY(QFile::copy(StageFile(page), QDir(folder).filePath(page)));
}

// An unreadable file and an empty file both give an empty array, so callers cannot tell them
// apart.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates an existing file. Success needs the whole buffer written, not just a
// successful open.
bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Keeping only the file names lets the viewer's full paths be compared with MethodologyPageFiles
// entries, whatever temporary folder was used.
QStringList FileNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths) names << QFileInfo(path).fileName();
    return names;
}

// A snapshot taken while the modal viewer is still open and compared after it closes. A current of
// -1 means the snapshot was never filled in.
struct ViewerState {
    QStringList pages;
    int current = -1;
    bool nextVisible = false, previousVisible = false, nextEnabled = false, previousEnabled = false;
};

// BitBtn2 is the forward button and BitBtn3 the back button, as the stepping tests use them.
// BitBtn1 closes the viewer.
ViewerState StateOf(const TMeth_form* viewer)
{
    return {FileNames(viewer->Pages()),
            viewer->CurrentPage(),
            ButtonOf(&*viewer, "BitBtn2")->isVisible(),
            ButtonOf(&*viewer, "BitBtn3")->isVisible(),
            ButtonOf(&*viewer, "BitBtn2")->isEnabled(),
            ButtonOf(&*viewer, "BitBtn3")->isEnabled()};
}

}  // namespace

class TestMethodology : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests, so every test, including the data functions, sees the same
    // locale for texts and number formats.
    void initTestCase() { ApplyTestLocale(); }
    // Each test starts with unannounced boxes counted as failures and with a desktop that can open
    // PDF, plain text and https addresses. A test that wants any of these missing must register
    // again after this.
    void init()
    {
        FailOnUnexpectedBoxes();
        FakeXdgMime::Register({QStringLiteral("application/pdf"), QStringLiteral("text/plain"),
                               QStringLiteral("x-scheme-handler/https")});
    }
    // Compares the boxes announced with ExpectBoxes against those that came, after every test
    // function.
    void cleanup() { CheckExpectedBoxesCame(); }

    void entriesShowTheirPages_data();
    void entriesShowTheirPages();
    void allPagesStepForwardAndBack();
    void pageTurnsKeepTheWindowServed();
    void infoButtonShowsTheFourBreastfedPages();
    void entriesFollowTheFilesPresent_data();
    void entriesFollowTheFilesPresent();
    void missingPageIsNamedAndTheViewerStays();
    void damagedOrMissingFirstPageIsNamed_data();
    void damagedOrMissingFirstPageIsNamed();
    void helpOpensTheManualOfTheRevealedCommands_data();
    void helpOpensTheManualOfTheRevealedCommands();
    void aboutPictureAndLink();
    void withoutAnApplicationTheUserLearnsWhere();
    void foldersOfPortableAndInstalledCopies();
};

// Each row pairs a "Met_" action name with the page files it must load, in viewing order. Met_all
// takes the whole list of 26, and Met_kojene's names keep the capital extension.
void TestMethodology::entriesShowTheirPages_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("pages");
    QTest::newRow("Met_all") << "Met_all" << MethodologyPageFiles();
    QTest::newRow("Met_Height") << "Met_Height" << QStringList{"vyska1.jpg", "vyska2.jpg"};
    QTest::newRow("Met_Length") << "Met_Length" << QStringList{"delka.jpg"};
    QTest::newRow("Met_Weight") << "Met_Weight" << QStringList{"hmotnost.jpg"};
    QTest::newRow("Met_Head") << "Met_Head" << QStringList{"obvod_hlavy.jpg"};
    QTest::newRow("Met_Brachium") << "Met_Brachium" << QStringList{"obvod_paze.jpg"};
    QTest::newRow("Met_Abdomen") << "Met_Abdomen" << QStringList{"obvod_bricha.jpg"};
    QTest::newRow("Met_Hip") << "Met_Hip" << QStringList{"obvod_boku.jpg"};
    QTest::newRow("Met_BMI") << "Met_BMI" << QStringList{"MkuTV.jpg"};
    QTest::newRow("Met_ageheight") << "Met_ageheight" << QStringList{"Vysk_vek.jpg"};
    QTest::newRow("Met_Zscore") << "Met_Zscore" << QStringList{"Z_skore.jpg"};
    QTest::newRow("Met_PercGraf") << "Met_PercGraf" << QStringList{"Perc_grafy.jpg"};
    QTest::newRow("Met_Interpretation")
        << "Met_Interpretation" << QStringList{"Hodnoceni_1.jpg", "Hodnoceni_2.jpg", "Hodnoceni_3.jpg",
                                               "Hodnoceni_4.jpg", "Hodnoceni_5.jpg", "Hodnoceni_6.jpg",
                                               "Hodnoceni_7.jpg", "Hodnoceni_8.jpg", "Hodnoceni_9.jpg"};
    QTest::newRow("Met_kojene") << "Met_kojene"
                                << QStringList{"Kojene_1.JPG", "Kojene_2.JPG", "Kojene_3.JPG",
                                               "Kojene_4.JPG"};
    QTest::newRow("Met_tiraz") << "Met_tiraz" << QStringList{"Tiraz.jpg"};
}

void TestMethodology::entriesShowTheirPages()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, pages);
    QTemporaryDir dir;
    StagePages(dir.path());
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    QAction* action = t.window->Action(entry);
    QVERIFY(action->isEnabled());

    // The viewer is fetched before triggering because the action shows it modally: trigger does
    // not return until something inside the viewer's own event loop closes it.
    TMeth_form* viewer = t.window->Help().MethForm();
    ViewerState shown;
    QSize picture;
    // A zero timer queued before trigger fires inside the viewer's loop. It captures the state
    // there and must click BitBtn1, or trigger would never return.
    QTimer::singleShot(0, viewer, [&] {
        shown = StateOf(viewer);
        picture = Control<QLabel>(&*viewer, QStringLiteral("Image1"))->pixmap().size();
        QTest::mouseClick(ButtonOf(&*viewer, "BitBtn1"), Qt::LeftButton);
    });
    action->trigger();
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(shown.pages, pages);
    QCOMPARE(shown.current, 0);
    // The picture has the 650 x 487 page size whatever entry is shown.
    QCOMPARE(picture, QSize(650, 487));
    // A single-page entry hides both step buttons. A multi-page one shows them with back disabled
    // on the first page; for example, Met_Height's two pages give both visible and only next
    // enabled.
    QCOMPARE(shown.nextVisible, pages.size() > 1);
    QCOMPARE(shown.previousVisible, pages.size() > 1);
    QVERIFY(!shown.previousEnabled);
    QCOMPARE(shown.nextEnabled, pages.size() > 1);
    QVERIFY(viewer->Pages().isEmpty());  // emptied when the viewer closes
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Metodika měření a metodické poznámky"));
    QCOMPARE(viewer->size(), QSize(660, 536));
}

void TestMethodology::allPagesStepForwardAndBack()
{
    QTemporaryDir dir;
    StagePages(dir.path());
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    TMeth_form* viewer = t.window->Help().MethForm();
    // 28 snapshots are taken: 1 at the start, 25 after the forward clicks, 1 after the click on
    // the disabled forward button, and 1 after a single step back.
    QList<ViewerState> states;
    QTimer::singleShot(0, viewer, [&] {
        states << StateOf(viewer);
        // 25 clicks walk from index 0 to 25, the last of the 26 pages.
        for (int i = 0; i < 25; ++i) {
            QTest::mouseClick(ButtonOf(&*viewer, "BitBtn2"), Qt::LeftButton);
            states << StateOf(viewer);
        }
        QTest::mouseClick(ButtonOf(&*viewer, "BitBtn2"), Qt::LeftButton);  // disabled: nothing happens
        states << StateOf(viewer);
        QTest::mouseClick(ButtonOf(&*viewer, "BitBtn3"), Qt::LeftButton);
        states << StateOf(viewer);
        // Escape closes the viewer from inside its loop so that trigger below can return.
        QTest::keyClick(viewer, Qt::Key_Escape);
    });
    t.Action("Met_all")->trigger();
    QCOMPARE(states.size(), 28);
    // In the first 26 snapshots the index equals the number of clicks. Back is enabled from page 1
    // onward and forward up to page 24.
    for (int i = 0; i < 26; ++i) {
        QCOMPARE(states[i].current, i);
        QCOMPARE(states[i].previousEnabled, i > 0);
        QCOMPARE(states[i].nextEnabled, i < 25);
    }
    // The extra forward click left the index at 25, and the one back click gave 24 with forward
    // enabled again.
    QCOMPARE(states[26].current, 25);
    QCOMPARE(states[27].current, 24);
    QVERIFY(states[27].nextEnabled);
    QVERIFY(!viewer->isVisible());
}

// A page is decoded away from the window: what is waiting in the window's queue is served while
// a page turn decodes, before the turn returns (a large page used to freeze the window).
void TestMethodology::pageTurnsKeepTheWindowServed()
{
    QTemporaryDir dir;
    StagePages(dir.path());
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    TMeth_form* viewer = t.window->Help().MethForm();
    bool servedDuringTurn = false;
    int page = -1;
    QTimer::singleShot(0, viewer, [&] {
        bool served = false;
        // This inner timer is queued before the click. It can have run by the time mouseClick
        // returns only if the page turn handed control back to the event loop while decoding.
        QTimer::singleShot(0, viewer, [&served] { served = true; });
        QTest::mouseClick(ButtonOf(&*viewer, "BitBtn2"), Qt::LeftButton);
        servedDuringTurn = served;
        page = viewer->CurrentPage();
        QTest::keyClick(viewer, Qt::Key_Escape);
    });
    t.Action("Met_all")->trigger();
    QVERIFY(servedDuringTurn);
    // One forward click from the first page gives index 1, so the turn completed as well as
    // serving the queue.
    QCOMPARE(page, 1);
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestMethodology::infoButtonShowsTheFourBreastfedPages()
{
    QTemporaryDir dir;
    StagePages(dir.path());
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    // Ticking CheckBox2 is what makes the info button visible; the test checks this before using
    // the button.
    t.window->CheckBox2()->click();
    QVERIFY(t.window->InfoButton()->isVisible());
    TMeth_form* viewer = t.window->Help().MethForm();
    QStringList pages;
    QList<QImage> shown;
    // The first two pages are captured as pixmaps, and BitBtn1 closes the viewer so that the mouse
    // click below returns.
    QTimer::singleShot(0, viewer, [&] {
        pages = FileNames(viewer->Pages());
        shown << Control<QLabel>(&*viewer, QStringLiteral("Image1"))->pixmap().toImage();
        ButtonOf(&*viewer, "BitBtn2")->click();
        shown << Control<QLabel>(&*viewer, QStringLiteral("Image1"))->pixmap().toImage();
        ButtonOf(&*viewer, "BitBtn1")->click();
    });
    QTest::mouseClick(t.window->InfoButton(), Qt::LeftButton);
    QCOMPARE(pages, (QStringList{"Kojene_1.JPG", "Kojene_2.JPG", "Kojene_3.JPG", "Kojene_4.JPG"}));
    // The pictures say "strana 23 z 26"; the viewer, holding four, numbers them 1 and 2 of 4.
    QCOMPARE(shown.size(), 2);
    // Each shown page must equal its file decoded and stamped with position i+1 of 4. The check
    // that the stamp changed the pixels keeps the comparison from passing on an unstamped picture.
    // Both sides are converted to RGB32 so pixel formats do not matter.
    for (int i = 0; i < 2; ++i) {
        const QImage file = ReadJpegFile(dir.filePath(pages[i])).convertToFormat(QImage::Format_RGB32);
        QImage expected = file;
        StampPageNumber(expected, i + 1, 4);
        QVERIFY(expected != file);
        QCOMPARE(shown[i].convertToFormat(QImage::Format_RGB32), expected);
    }
    // The colophon sends the reader to PROVENANCE.md in the program's data: it is there.
    QVERIFY(QFile::exists(StageFile(QStringLiteral("PROVENANCE.md"))));
}

// leftOut lists the page files removed before start; disabled lists the entries expected to be
// off. Missing vyska2.jpg turns Met_Height off, while missing Kojene_2 and Kojene_4 leaves
// Met_kojene on. Only a missing Kojene_1 turns the breastfed entry off.
void TestMethodology::entriesFollowTheFilesPresent_data()
{
    QTest::addColumn<QStringList>("leftOut");
    QTest::addColumn<QStringList>("disabled");
    const QStringList all = MethodologyPageFiles();
    QTest::newRow("all pages") << QStringList{} << QStringList{};
    // With no pages at all every entry is off except Met_all, which does not appear in any
    // disabled list.
    QTest::newRow("no pages") << all << QStringList{"Met_Height", "Met_Length",   "Met_Weight",
                                                    "Met_Head",   "Met_Brachium", "Met_Abdomen",
                                                    "Met_Hip",    "Met_BMI",      "Met_ageheight",
                                                    "Met_Zscore", "Met_PercGraf", "Met_Interpretation",
                                                    "Met_kojene", "Met_tiraz"};
    QTest::newRow("second height page") << QStringList{"vyska2.jpg"} << QStringList{"Met_Height"};
    QTest::newRow("a middle assessment page")
        << QStringList{"Hodnoceni_5.jpg"} << QStringList{"Met_Interpretation"};
    QTest::newRow("later breastfed pages") << QStringList{"Kojene_2.JPG", "Kojene_4.JPG"} << QStringList{};
    QTest::newRow("first breastfed page") << QStringList{"Kojene_1.JPG"} << QStringList{"Met_kojene"};
    QTest::newRow("colophon") << QStringList{"Tiraz.jpg"} << QStringList{"Met_tiraz"};
}

void TestMethodology::entriesFollowTheFilesPresent()
{
    QFETCH(QStringList, leftOut);
    QFETCH(QStringList, disabled);
    QTemporaryDir dir;
    StagePages(dir.path(), leftOut);
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    // Only actions named with the "Met_" prefix are checked; the window's other commands are
    // skipped.
    for (QAction* action : t.window->findChildren<QAction*>()) {
        const QString name = action->objectName();
        if (!name.startsWith(QLatin1String("Met_"))) continue;
        QCOMPARE(action->isEnabled(), !disabled.contains(name));  // "Vše" is always enabled
    }
}

void TestMethodology::missingPageIsNamedAndTheViewerStays()
{
    // The one announced box is the error for the missing page; it is checked in cleanup as well as
    // below.
    ExpectBoxes(1);
    QTemporaryDir dir;
    StagePages(dir.path(), {QStringLiteral("Hodnoceni_3.jpg")});
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    TMeth_form* viewer = t.window->Help().MethForm();
    int before = -1, after = -1;
    QTimer::singleShot(0, viewer, [&] {
        // Fourteen clicks reach index 14. The next click tries the following page, which this test
        // expects to be the one left out, so the index stays at 14.
        for (int i = 0; i < 14; ++i) ButtonOf(&*viewer, "BitBtn2")->click();
        before = viewer->CurrentPage();
        ButtonOf(&*viewer, "BitBtn2")->click();
        after = viewer->CurrentPage();
        ButtonOf(&*viewer, "BitBtn3")->click();  // the viewer still works
        ButtonOf(&*viewer, "BitBtn1")->click();
    });
    t.Action("Met_all")->trigger();
    // The refused turn leaves the index where it was, and the back click afterwards shows the
    // viewer still answers.
    QCOMPARE(before, 14);
    QCOMPARE(after, 14);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Chyba"));
    QVERIFY2(MessageBox::shown()[0].text.contains(QStringLiteral("Hodnoceni_3.jpg")),
             qPrintable(MessageBox::shown()[0].text));
}

void TestMethodology::damagedOrMissingFirstPageIsNamed_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("page");
    // Each row damages one page of the entry it opens. In "missing colophon, all", Tiraz.jpg is
    // treated as the first page of Met_all.
    QTest::addColumn<QByteArray>("bytes");  // empty: the file is missing
    QTest::newRow("missing colophon, all") << "Met_all"
                                           << "Tiraz.jpg" << QByteArray();
    QTest::newRow("not a picture") << "Met_Length"
                                   << "delka.jpg" << QByteArray("this is text, not a JPEG");
    // The staged page is read while the rows are built, so "cut short" writes the first half of
    // the same bytes on every run.
    const QByteArray staged = ReadBytes(StageFile(QStringLiteral("hmotnost.jpg")));
    QTest::newRow("cut short") << "Met_Weight"
                               << "hmotnost.jpg" << staged.left(staged.size() / 2);
}

void TestMethodology::damagedOrMissingFirstPageIsNamed()
{
    ExpectBoxes(1);
    QFETCH(QString, entry);
    QFETCH(QString, page);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    StagePages(dir.path());
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    // The page is damaged after Start, so the entry was enabled from the files present at start.
    // The failure can only come when the viewer loads the page.
    QFile::remove(dir.filePath(page));
    if (!bytes.isEmpty()) QVERIFY(WriteBytes(dir.filePath(page), bytes));
    bool shown = false;
    bool looked = false;
    // If the viewer never opens, this timer fires in the main loop after trigger returns, which is
    // why the test waits for it. If the viewer does open, reject closes it.
    QTimer::singleShot(0, t.window->Help().MethForm(), [&] {
        shown = t.window->Help().MethForm()->isVisible();
        t.window->Help().MethForm()->reject();
        looked = true;
    });
    t.window->Action(entry)->trigger();
    QVERIFY(WaitUntil([&] { return looked; }));
    // The bad first page must be reported before the viewer shows, so it was never visible.
    QVERIFY(!shown);
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY2(MessageBox::shown()[0].text.contains(page), qPrintable(MessageBox::shown()[0].text));
}

void TestMethodology::helpOpensTheManualOfTheRevealedCommands_data()
{
    // Rows give the manuals present, whether the extended commands are revealed, and the manual
    // expected to open. With both present the revealed state chooses; the file with the "1" opens
    // only when revealed.
    QTest::addColumn<QStringList>("manuals");
    QTest::addColumn<bool>("revealed");
    QTest::addColumn<QString>("opened");  // empty: nothing
    QTest::newRow("both, revealed") << QStringList{"Program Tavlin.pdf", "Program Tavlin1.pdf"} << true
                                    << "Program Tavlin1.pdf";
    QTest::newRow("both, hidden") << QStringList{"Program Tavlin.pdf", "Program Tavlin1.pdf"} << false
                                  << "Program Tavlin.pdf";
    QTest::newRow("basic only, revealed")
        << QStringList{"Program Tavlin.pdf"} << true << "Program Tavlin.pdf";
    QTest::newRow("extended only, revealed")
        << QStringList{"Program Tavlin1.pdf"} << true << "Program Tavlin1.pdf";
    QTest::newRow("extended only, hidden") << QStringList{"Program Tavlin1.pdf"} << false << "";
    QTest::newRow("none") << QStringList{} << true << "";
}

void TestMethodology::helpOpensTheManualOfTheRevealedCommands()
{
    QFETCH(QStringList, manuals);
    QFETCH(bool, revealed);
    QFETCH(QString, opened);
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    // Only a PDF header is written; the test checks just the address handed to the desktop, never
    // the content.
    for (const QString& manual : manuals) QVERIFY(WriteBytes(dir.filePath(manual), "%PDF-1.4\n"));
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    // The help command is enabled only when the manual without the "1" exists. Help_listClick is
    // called directly below, so the "extended only" rows run even when the command is disabled.
    QCOMPARE(t.Action("Help_list")->isEnabled(), manuals.contains(QStringLiteral("Program Tavlin.pdf")));
    if (revealed) t.window->MsgShowExtData();
    OpenedUrls desktop;
    // File addresses are routed to OpenedUrls::open instead of the system. The handler is removed
    // straight after so that later tests reach the desktop again.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    t.window->Help().Help_listClick();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    if (opened.isEmpty()) {
        QVERIFY(desktop.urls.isEmpty());
    } else {
        QCOMPARE(desktop.urls.size(), 1);
        QCOMPARE(desktop.urls[0], QUrl::fromLocalFile(dir.filePath(opened)));
    }
}

void TestMethodology::aboutPictureAndLink()
{
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    TAboutForm* about = t.window->Help().AboutForm();
    // The about picture is 400 x 400.
    QCOMPARE(Control<QLabel>(&*about, QStringLiteral("Image3"))->pixmap().size(), QSize(400, 400));
    // Defaults: the program's own name and its README beside the reference files.
    QCOMPARE(about->WebAddress(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("README.md"))).toString());
    // An https address passes through ResolveAddress unchanged.
    QCOMPARE(TAboutForm::ResolveAddress(QStringLiteral("https://example.org/tavlin"), dir.path()),
             QStringLiteral("https://example.org/tavlin"));

    QStringList opened;
    // The link's opener is replaced by a recorder, so presses on the link never reach the desktop.
    about->openUrl = [&](const QString& address) { opened << address; };
    about->SetPublisher(QStringLiteral("Vydavatel"), QStringLiteral("https://example.org/tavlin"));
    QList<bool> hints;
    QTimer::singleShot(0, about, [&] {
        // The points sit one pixel apart across the link's edges. At x 57 the hint is off and at
        // 58 on; at x 157 on and at 158 off; at y 307 on and at 308 off. The last point is inside.
        for (const QPoint& at : {QPoint(57, 250), QPoint(58, 228), QPoint(157, 307), QPoint(158, 300),
                                 QPoint(100, 308), QPoint(100, 260)}) {
            about->FormMouseMove(at);
            hints << about->LinkHintShown();
        }
        // Only the press inside the link opens the publisher's address. The press at (10, 10),
        // after moving there, adds nothing, so opened holds a single entry.
        about->FormMouseDown(QPoint(100, 260));
        about->FormMouseMove(QPoint(10, 10));
        about->FormMouseDown(QPoint(10, 10));  // outside: nothing
        ButtonOf(&*about, "BitBtn1")->click();
    });
    t.Action("AboutApplication")->trigger();
    QCOMPARE(hints, (QList<bool>{false, true, true, false, false, true}));
    QCOMPARE(opened, QStringList{QStringLiteral("https://example.org/tavlin")});
}

// xdg-open starts and reports success even when nothing takes the file: the program asks the
// desktop first and otherwise says where the file is.
void TestMethodology::withoutAnApplicationTheUserLearnsWhere()
{
    QTemporaryDir dir;
    QVERIFY(CopyStagedNorms(dir.path()));
    QVERIFY(WriteBytes(dir.filePath(QStringLiteral("Program Tavlin.pdf")), "%PDF-1.4\n"));
    WindowUnderTest t(dir.path());
    QVERIFY(t.Start());
    OpenedUrls desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &desktop, "open");
    // Registering only plain text removes the PDF viewer and browser set up by init, while
    // README.md, being text, can still be opened.
    FakeXdgMime::Register({QStringLiteral("text/plain")});  // no PDF viewer, no browser
    // Boxes from start-up are dropped so that the two expected ones are shown[0] and shown[1].
    MessageBox::clearShown();
    ExpectBoxes(2);
    t.window->Help().Help_listClick();
    TAboutForm* about = t.window->Help().AboutForm();
    about->openUrl(QStringLiteral("https://example.org/tavlin"));
    about->openUrl(QUrl::fromLocalFile(dir.filePath(QStringLiteral("README.md"))).toString());  // opens
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    // Only the README reached the desktop. The manual and the web address were reported in the two
    // boxes instead.
    QCOMPARE(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(dir.filePath(QStringLiteral("README.md")))});
    QCOMPARE(MessageBox::shown().size(), 2);
    QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Informace"));
    // The manual's box names the absolute path with the platform's separators.
    QCOMPARE(MessageBox::shown()[0].text,
             QStringLiteral("Návod je v souboru „%1“. Program, který by jej otevřel, není nastaven.")
                 .arg(QDir::toNativeSeparators(
                     QFileInfo(dir.filePath(QStringLiteral("Program Tavlin.pdf"))).absoluteFilePath())));
    QCOMPARE(
        MessageBox::shown()[1].text,
        QStringLiteral("Stránky programu: https://example.org/tavlin\nProgram, který by je otevřel, není "
                       "nastaven."));
}

void TestMethodology::foldersOfPortableAndInstalledCopies()
{
    QTemporaryDir root;
    const QString user = root.filePath(QStringLiteral("user"));
    const QString portable = root.filePath(QStringLiteral("portable"));
    const QString bin = root.filePath(QStringLiteral("prefix/bin"));
    const QString share = root.filePath(QStringLiteral("prefix/share/tavlin"));
    const QString chosen = root.filePath(QStringLiteral("chosen"));
    for (const QString& folder : {portable, bin, share, chosen}) QVERIFY(QDir().mkpath(folder));
    QVERIFY(CopyStagedNorms(portable));
    QVERIFY(CopyStagedNorms(share));

    // Each case gives the --dir folder, the executable's folder, and the data and reference
    // folders expected. Only the portable folder and the share folder hold the norms.
    struct Case {
        QString dirOption;  // the folder given with --dir
        QString executable, data, reference;
    };
    // Cases in order: a portable copy uses its own folder for both. An installed copy keeps data
    // in the user folder and reference files in prefix/share/tavlin. --dir moves only the data for
    // an installed copy. --dir naming the portable folder gives that folder for both. --dir beside
    // a portable executable gives the chosen folder for both.
    const Case cases[] = {
        {{}, portable, portable, portable}, {{}, bin, user, share},
        {chosen, bin, chosen, share},       {portable, bin, portable, portable},
        {chosen, portable, chosen, chosen},
    };
    for (const Case& c : cases) {
        const ProgramFolders folders = ResolveProgramFolders(c.dirOption, c.executable, user);
        // cleanPath on both sides removes ".." and doubled separators, so a path derived as
        // bin/../share still matches.
        QCOMPARE(QDir::cleanPath(folders.data), QDir::cleanPath(c.data));
        QCOMPARE(QDir::cleanPath(folders.reference), QDir::cleanPath(c.reference));
    }
}

QTEST_MAIN(TestMethodology)
#include "TestMethodology.moc"
