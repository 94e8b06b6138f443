// Choosing a child from the list, the measurement list of the selected child, and deleting
// children with their measurements, driven through the list dialogs as a user would.
#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTest>

#include "AppTestSupport.h"
#include "DialogDriver.h"
#include "PersonTestSupport.h"

using namespace tavlin;
using namespace tavlin::apptest;

namespace {

// Finds the list control of any of the list dialogs by its object name; the child list, the
// measurement list and the deletion list all use "ListView1".
QTableWidget* List(QDialog* d)
{
    return Control<QTableWidget>(d, "ListView1");
}
// Presses the dialog's "BitBtn1" button, which the tests use to accept the list as it stands.
void Confirm(QDialog* d)
{
    QTest::mouseClick(Control<QPushButton>(d, "BitBtn1"), Qt::LeftButton);
}
// Presses "BitBtn2", which the tests use to leave the list without taking the clicked rows.
void Cancel(QDialog* d)
{
    QTest::mouseClick(Control<QPushButton>(d, "BitBtn2"), Qt::LeftButton);
}

// Looks a child up by the exact text of column 0, "surname first name", for example "Bárta Eva".
// It returns -1 when no row matches, so a misspelt name reaches ClickRow as -1 rather than failing
// here.
int RowOf(QTableWidget* list, const QString& name)
{
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->item(row, 0)->text() == name) return row;
    return -1;
}

// Chooses the child through "Výběr dítěte".
void Choose(WindowUnderTest& t, const QString& name)
{
    // The handler is set up before the action is triggered, because the action opens the modal
    // dialog and the handler is what clicks inside it.
    WhenModal([name](QDialog* d) {
        ClickRow(List(d), RowOf(List(d), name));
        Confirm(d);
    });
    t.Action("ChildSelect")->trigger();
}

// Three children: Adam with two measurements, Bárta with three, Cibulka with one.
struct Family {
    // Declared before t, so it is destroyed after it: the window closes before the temporary
    // folder and its data files are removed.
    QTemporaryDir dir;
    std::unique_ptr<WindowUnderTest> t;
    Family()
    {
        // Children are added in file order Adam, Bárta, Cibulka, so Bárta sits at position 1 both
        // in the file and in the sorted list. Some tests rely on that.
        AddChild(dir.path(), QStringLiteral("Adam"), QStringLiteral("Jan"), 40000, {40100, 40200});
        AddChild(dir.path(), QStringLiteral("Bárta"), QStringLiteral("Eva"), 41000, {41100, 41200, 41300});
        AddChild(dir.path(), QStringLiteral("Cibulka"), QStringLiteral("Ota"), 42000, {42100});
        // The window is started only after all three children are on disk, so it loads them at
        // start.
        t = StartWindow(dir.path());
    }
    TTavlin_Main& w() { return *t->window; }
    QString folder() const { return dir.path(); }
};

}  // namespace

class TestChildSelection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ApplyTestLocale(); }
    // Each test starts with unexpected message boxes treated as failures. A test that expects one
    // calls ExpectBox first.
    void init() { FailOnUnexpectedBoxes(); }
    void cleanup()
    {
        // Handlers that no dialog consumed are dropped first, so a test that never opened its
        // dialog cannot leave a handler behind for the next test.
        CancelPendingSteps();
        CheckExpectedBoxesCame();
    }

    void childListColumnsAndOrder();
    void choosingLoadsTheChild();
    void doubleClickChoosesAtOnce();
    void leavingWithoutAChoiceKeepsTheSelection_data();
    void leavingWithoutAChoiceKeepsTheSelection();
    void selectedChildFieldOpensTheList();
    void listStartsAtTheSelectedChild();
    void selectedChildComesBackAtStart();
    void homeAndEndReachTheEndsOfTheList();
    void anotherChildKeepsTheChartKindItHas();

    void measurementListRows();
    void measurementListChoice_data();
    void measurementListChoice();
    void noMeasurementsShowsNothing();

    void deletingTwoChildrenKeepsBackups();
    void deletingTheSelectedChildDropsIt();
    void deletingWithoutMeasurementFile();
    void doubleClickInDeletionListOnlySelects();
};

void TestChildSelection::childListColumnsAndOrder()
{
    QTemporaryDir dir;
    // The surnames differ only in case and diacritics, and all share one first name and birth
    // date. Only the order of the list then tells which collation is used.
    for (const char* surname : {"Zeman", "Novák", "novák", "Čermák", "adam"})
        AddChild(dir.path(), QString::fromUtf8(surname), QStringLiteral("Jana"), 43000);
    // The duplicate box is declared before the start, since the window raises it while loading.
    ExpectBox();  // the two Nováks share name and birth date, which the start names
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    QCOMPARE(t->startupBoxes.size(), 1);
    QVERIFY2(t->startupBoxes[0].text.contains(QStringLiteral("stejné jméno a datum narození (novák Jana")),
             qPrintable(t->startupBoxes[0].text));
    QStringList names, dates, headers;
    QList<int> widths;
    bool fixed = false;
    WhenModal([&](QDialog* d) {
        QTableWidget* list = List(d);
        names = Column(list, 0);
        dates = Column(list, 1);
        for (int c = 0; c < list->columnCount(); ++c) {
            headers << list->horizontalHeaderItem(c)->text();
            widths << list->columnWidth(c);
        }
        // Only the first column's resize mode is read; the test checks that it is Fixed.
        fixed = list->horizontalHeader()->sectionResizeMode(0) == QHeaderView::Fixed;
        QCOMPARE(d->windowTitle(), QStringLiteral("Výběr dítěte"));
        // Cancel closes the list without choosing, so the reading has no side effect on the
        // selection.
        Cancel(d);
    });
    t->Action("ChildSelect")->trigger();
    // Locale collation with letter case counting: not the file order, not the code order.
    QCOMPARE(names, QStringList({"adam Jana", "Čermák Jana", "novák Jana", "Novák Jana", "Zeman Jana"}));
    // All five rows carry the same birth date 43000, shown through the same DateToText conversion
    // the test uses.
    QCOMPARE(dates, QStringList(5, DateToText(43000)));
    QCOMPARE(headers, QStringList({"Příjmení a jméno", "Datum narození"}));
    QCOMPARE(widths, QList<int>({215, 92}));
    QVERIFY(fixed);
}

void TestChildSelection::choosingLoadsTheChild()
{
    Family f;
    QVERIFY(f.t);
    Choose(*f.t, QStringLiteral("Bárta Eva"));
    // Bárta is at position 1, and her three measurements must match both the loaded list and the
    // MeasurementCount stored in her record.
    QVERIFY(f.w().Database().ChildSelected());
    QCOMPARE(f.w().Database().SelectedChildPosition(), 1);
    QCOMPARE(int(f.w().Database().Measurements().size()), 3);
    QCOMPARE(int(f.w().Database().SelectedChild().MeasurementCount), 3);
    CheckAgreement(f.w());
}

void TestChildSelection::doubleClickChoosesAtOnce()
{
    Family f;
    QVERIFY(f.t);
    // No Confirm here: the double click alone must close the list and take Cibulka.
    WhenModal([](QDialog* d) { DoubleClickRow(List(d), RowOf(List(d), QStringLiteral("Cibulka Ota"))); });
    f.t->Action("ChildSelect")->trigger();
    QCOMPARE(f.w().LabeledEdit1()->text(), QStringLiteral("Cibulka Ota"));
    QCOMPARE(int(f.w().Database().Measurements().size()), 1);
    CheckAgreement(f.w());
}

void TestChildSelection::leavingWithoutAChoiceKeepsTheSelection_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("Potvrď without a row") << true;
    QTest::newRow("Storno") << false;
}

void TestChildSelection::leavingWithoutAChoiceKeepsTheSelection()
{
    // Both rows leave the list without clicking a row. One accepts an empty choice, the other
    // cancels.
    QFETCH(bool, confirm);
    Family f;
    QVERIFY(f.t);
    Choose(*f.t, QStringLiteral("Adam Jan"));
    TTavlin_Main& w = f.w();
    // The first SB() button is enabled by hand so that the click can check it. The later checks
    // then show what leaving the list does to that state.
    w.SB()[0]->setEnabled(true);
    QTest::mouseClick(w.SB()[0], Qt::LeftButton);
    QVERIFY(w.SB()[0]->isChecked());
    WhenModal([confirm](QDialog* d) { confirm ? Confirm(d) : Cancel(d); });
    f.t->Action("ChildSelect")->trigger();
    // Adam and his two measurements stay. Even so, DownChartButton ends at -1 and BitBtn1 is off,
    // so the list resets the chart button state even when no child is chosen.
    QCOMPARE(w.LabeledEdit1()->text(), QStringLiteral("Adam Jan"));
    QCOMPARE(int(w.Database().Measurements().size()), 2);
    QCOMPARE(w.Chart().DownChartButton(), -1);
    QVERIFY(!w.BitBtn1()->isEnabled());
    CheckAgreement(w);
}

void TestChildSelection::selectedChildFieldOpensTheList()
{
    QTemporaryDir dir;
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    bool shown = false;
    // With an empty folder there is no person, so the click opens no dialog and the field does not
    // keep focus.
    QTest::mouseClick(t->window->LabeledEdit1(), Qt::LeftButton);  // no persons: nothing happens
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!t->window->LabeledEdit1()->hasFocus());

    // The first window stays alive while the family's window starts. The handler below is consumed
    // by whichever dialog opens next.
    Family f;
    QVERIFY(f.t);
    WhenModal([&](QDialog* d) {
        shown = true;
        ClickRow(List(d), 0);
        Confirm(d);
    });
    // A click on the field itself, not the menu action, must open the list.
    QTest::mouseClick(f.w().LabeledEdit1(), Qt::LeftButton);
    QVERIFY(shown);
    QCOMPARE(f.w().LabeledEdit1()->text(), QStringLiteral("Adam Jan"));
    // After the choice, focus does not stay in the field.
    QVERIFY(!f.w().LabeledEdit1()->hasFocus());
    CheckAgreement(f.w());
}

// The arrow keys go on from the child being worked with, not from the top of the list.
void TestChildSelection::listStartsAtTheSelectedChild()
{
    Family f;
    QVERIFY(f.t);
    QList<int> selectedBefore;
    WhenModal([&](QDialog* d) {
        for (const QModelIndex& index : List(d)->selectionModel()->selectedRows())
            selectedBefore << index.row();
        Cancel(d);
    });
    f.t->Action("ChildSelect")->trigger();
    // Before any choice the list opens with no row selected.
    QCOMPARE(selectedBefore, QList<int>());  // nobody selected yet: no row

    Choose(*f.t, QStringLiteral("Bárta Eva"));
    QList<int> selected;
    int current = -1;
    WhenModal([&](QDialog* d) {
        for (const QModelIndex& index : List(d)->selectionModel()->selectedRows()) selected << index.row();
        current = List(d)->currentRow();
        List(d)->setFocus();
        // Down starts from the preselected row 1 (Bárta) and moves to row 2. Confirm with no click
        // then takes Cibulka.
        QTest::keyClick(List(d), Qt::Key_Down);
        Confirm(d);
    });
    f.t->Action("ChildSelect")->trigger();
    QCOMPARE(selected, QList<int>{1});
    QCOMPARE(current, 1);
    QCOMPARE(f.w().LabeledEdit1()->text(), QStringLiteral("Cibulka Ota"));
    CheckAgreement(f.w());
}

// The child selected when the program ended is selected again at the next start; one that is no
// longer there leaves none selected.
void TestChildSelection::selectedChildComesBackAtStart()
{
    Family f;
    QVERIFY(f.t);
    Choose(*f.t, QStringLiteral("Bárta Eva"));
    // Resetting the pointer closes the window. The later restart then reads what that window left
    // in the folder.
    f.t.reset();
    f.t = StartWindow(f.folder());
    QVERIFY(f.t);
    QVERIFY(f.w().Database().ChildSelected());
    QCOMPARE(f.w().Database().SelectedChildPosition(), 1);
    QCOMPARE(f.w().LabeledEdit1()->text(), QStringLiteral("Bárta Eva"));
    QCOMPARE(int(f.w().Database().Measurements().size()), 3);
    // A child restored at start raises no message box.
    QVERIFY(MessageBox::shown().isEmpty());
    CheckAgreement(f.w());

    // Deleted in between (another copy of the folder, a restore): nothing selected, no message.
    f.t.reset();
    QFile settings(QDir(f.folder()).filePath(QStringLiteral("tavlin.ini")));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QByteArray bytes = settings.readAll();
    settings.close();
    QVERIFY(bytes.contains("Selected child="));
    // 15 is the length of "Selected child=", so at points at the first byte of the stored value,
    // and the next four bytes are overwritten. The stored entry then names no child in the list.
    const int at = bytes.indexOf("Selected child=") + 15;
    bytes.replace(at, 4, "ffff");
    WriteSettings(f.folder(), bytes);
    f.t = StartWindow(f.folder());
    QVERIFY(f.t);
    QVERIFY(!f.w().Database().ChildSelected());
    // The name field stays empty when the stored child is not found.
    QCOMPARE(f.w().LabeledEdit1()->text(), QString());
    QVERIFY(MessageBox::shown().isEmpty());
}

// Home and End move to the first and the last child, not to a cell of the same row.
void TestChildSelection::homeAndEndReachTheEndsOfTheList()
{
    Family f;
    QVERIFY(f.t);
    // End runs first and Home second. Each pass opens the list anew and starts from row 1, so each
    // key is tested from the middle of the list.
    for (const auto& [key, expected] : {std::pair{Qt::Key_End, QStringLiteral("Cibulka Ota")},
                                        std::pair{Qt::Key_Home, QStringLiteral("Adam Jan")}}) {
        WhenModal([key](QDialog* d) {
            ClickRow(List(d), 1);
            List(d)->setFocus();
            QTest::keyClick(List(d), key);
            Confirm(d);
        });
        f.t->Action("ChildSelect")->trigger();
        QCOMPARE(f.w().LabeledEdit1()->text(), expected);
    }
}

// The chart shown stays for the next child when it has points on it; a child without
// measurements gets the empty area with the next step named.
void TestChildSelection::anotherChildKeepsTheChartKindItHas()
{
    Family f;
    QVERIFY(f.t);
    // Dvořák is written after the window started, so ReloadData is needed for the window to list
    // him.
    AddChild(f.folder(), QStringLiteral("Dvořák"), QStringLiteral("Petr"), 42500);
    f.w().ReloadData();
    Choose(*f.t, QStringLiteral("Adam Jan"));
    TTavlin_Main& w = f.w();
    // Adam has measurements, so there is no empty-chart hint and the WeightTo2 chart can be
    // pressed.
    QCOMPARE(w.Chart().EmptyChartHint(), QString());
    QVERIFY(w.SB()[WeightTo2]->isEnabled());
    QTest::mouseClick(w.SB()[WeightTo2], Qt::LeftButton);
    QCOMPARE(w.Chart().DownChartButton(), int(WeightTo2));

    Choose(*f.t, QStringLiteral("Bárta Eva"));
    QCOMPARE(w.LabeledEdit1()->text(), QStringLiteral("Bárta Eva"));
    QCOMPARE(w.Chart().DownChartButton(), int(WeightTo2));
    QVERIFY(w.SB()[WeightTo2]->isChecked());
    // BitBtn1 follows printer availability once a child with measurements is shown, so the test
    // compares against PrinterAvailable() rather than a fixed value.
    QCOMPARE(w.BitBtn1()->isEnabled(), w.Work().PrinterAvailable());
    // Drawing is waited for, since the hints of the new child's chart are not present right after
    // the choice.
    QVERIFY(WaitUntil([&] { return !w.Chart().Hints().Empty(); }));  // the new child's chart is drawn

    Choose(*f.t, QStringLiteral("Dvořák Petr"));
    // Dvořák has no measurements: the pressed chart is dropped, BitBtn1 turns off, and the hint
    // names both the shortcut and the menu path to a new measurement.
    QCOMPARE(w.Chart().DownChartButton(), -1);
    QVERIFY(!w.BitBtn1()->isEnabled());
    const QString hint = w.Chart().EmptyChartHint();
    QVERIFY2(hint.contains(QStringLiteral("Ctrl+N")) && hint.contains(QStringLiteral("Měření → Nové měření")),
             qPrintable(hint));
    CheckAgreement(w);
}

void TestChildSelection::measurementListRows()
{
    QTemporaryDir dir;
    const double birth = 42000;
    const PersonId id = AddChild(dir.path(), QStringLiteral("Malá"), QStringLiteral("Ema"), birth);
    {
        // The database is opened in its own block, so it is closed before the window starts and
        // reads the files.
        ChildDatabase db(dir.path());
        MeasurementRecord m;
        m.Id = id;
        m.Date = birth + 1187;  // 3.2498 years
        m.SetValue(MeasureHeight, 98.5f);
        m.SetValue(MeasureHead, 50);
        m.SetValue(MeasureArm, 16.3f);
        m.SetValue(MeasureHip, 105.25f);
        // Two records are written directly. The first has height, head, arm and hip; the later one
        // has weight and abdomen. This leaves empty cells in different columns of each row.
        db.WriteMeasurementRecord(m, -1);
        MeasurementRecord later;
        later.Id = id;
        later.Date = birth + 4000;
        later.SetValue(MeasureWeight, 21.04f);
        later.SetValue(MeasureAbdomen, 55);
        db.WriteMeasurementRecord(later, -1);
        db.LoadPersonList();
        PersonRecord child = db.ReadPersonRecord(0);
        // The count in the person record is set by hand to match the two written records.
        child.MeasurementCount = 2;
        db.WritePersonRecord(child, 0);
    }
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    Choose(*t, QStringLiteral("Malá Ema"));
    QList<QStringList> rows;
    QStringList headers;
    QList<int> widths;
    QString title;
    WhenModal([&](QDialog* d) {
        QTableWidget* list = List(d);
        title = d->windowTitle();
        for (int r = 0; r < list->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c) cells << list->item(r, c)->text();
            rows << cells;
        }
        for (int c = 0; c < list->columnCount(); ++c) {
            headers << list->horizontalHeaderItem(c)->text();
            widths << list->columnWidth(c);
        }
        Cancel(d);
    });
    // The vector starts non-empty, so the check below shows that Cancel clears it and does not
    // merely leave it as it was.
    std::vector<int> chosen{7};
    QCOMPARE(t->window->Measurements().ShowMeasurementList(false, chosen), -1);
    QVERIFY(chosen.empty());
    QCOMPARE(title, QStringLiteral("Seznam měření"));
    QCOMPARE(headers, QStringList({"Datum", "Věk", "Výška", "Hmotnost", "Obv. hlavy", "Obv. paže",
                                   "Obv. břicha", "Obv. boků"}));
    QCOMPARE(widths, QList<int>({70, 45, 50, 60, 75, 70, 70, 85}));
    QCOMPARE(rows.size(), 2);
    // Age is days from birth over a year. 1187 days comes out to 3.2498 years and is shown as "
    // 3.25". Values are padded to five characters with one decimal, so 98.5 gives " 98.5" and
    // 105.25 gives "105.2". Unset values give empty cells.
    QCOMPARE(rows[0], QStringList({DateToText(birth + 1187), Localized(" 3.25"), Localized(" 98.5"), "",
                                   Localized(" 50.0"), Localized(" 16.3"), "", Localized("105.2")}));
    // 4000 days comes out to 10.95 years. Weight 21.04 rounds to " 21.0", and abdomen 55 is shown
    // as " 55.0".
    QCOMPARE(rows[1], QStringList({DateToText(birth + 4000), Localized("10.95"), "", Localized(" 21.0"), "",
                                   "", Localized(" 55.0"), ""}));
}

void TestChildSelection::measurementListChoice_data()
{
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<QList<int>>("clicked");  // rows clicked, the later ones with Ctrl
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<bool>("doubleClick");  // the last row is double-clicked instead
    // Rows that are clicked, confirmed or double-clicked return the chosen row. When the list is
    // left without a choice, the result is -1 and the vector is empty.
    QTest::newRow("single") << false << QList<int>{1} << true << 1 << QList<int>{1} << false;
    QTest::newRow("single double click") << false << QList<int>{2} << false << 2 << QList<int>{2} << true;
    QTest::newRow("multiple double click stays open")
        << true << QList<int>{2} << false << -1 << QList<int>{} << true;
    QTest::newRow("single keeps the last click")
        << false << QList<int>{2, 0} << true << 0 << QList<int>{0} << false;
    // In multiple mode the rows come back in ascending order, whatever the order of the clicks.
    QTest::newRow("multiple ascending") << true << QList<int>{2, 0} << true << 0 << QList<int>{0, 2} << false;
    QTest::newRow("no row") << true << QList<int>{} << true << -1 << QList<int>{} << false;
    QTest::newRow("Storno") << true << QList<int>{1} << false << -1 << QList<int>{} << false;
}

void TestChildSelection::measurementListChoice()
{
    QFETCH(bool, multiple);
    QFETCH(QList<int>, clicked);
    QFETCH(bool, confirm);
    QFETCH(int, result);
    QFETCH(QList<int>, chosen);
    QFETCH(bool, doubleClick);
    Family f;
    QVERIFY(f.t);
    Choose(*f.t, QStringLiteral("Bárta Eva"));
    WhenModal([&](QDialog* d) {
        for (int i = 0; i < clicked.size(); ++i) {
            // Only the last listed row is double-clicked. Earlier rows get plain clicks, with Ctrl
            // from the second click on.
            if (doubleClick && i == clicked.size() - 1)
                DoubleClickRow(List(d), clicked[i]);
            else
                ClickRow(List(d), clicked[i], i > 0 ? Qt::ControlModifier : Qt::NoModifier);
        }
        // In single mode a double click has already closed the dialog, so the buttons are pressed
        // only while it is still shown.
        if (d->isVisible()) confirm ? Confirm(d) : Cancel(d);
    });
    std::vector<int> rows;
    QCOMPARE(f.w().Measurements().ShowMeasurementList(multiple, rows), result);
    QCOMPARE(QList<int>(rows.begin(), rows.end()), chosen);
}

void TestChildSelection::noMeasurementsShowsNothing()
{
    QTemporaryDir dir;
    AddChild(dir.path(), QStringLiteral("Malá"), QStringLiteral("Ema"), 42000);
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    Choose(*t, QStringLiteral("Malá Ema"));
    bool shown = false;
    WhenModal([&shown](QDialog* d) {
        shown = true;
        d->reject();
    });
    std::vector<int> chosen{3};
    // With no measurements the call returns -1 at once and clears the vector. The handler would
    // record any dialog it saw.
    QCOMPARE(t->window->Measurements().ShowMeasurementList(true, chosen), -1);
    QVERIFY(chosen.empty());
    // Whatever the call queued has run (a dialog it queued would be up and answered by now).
    QCoreApplication::processEvents();
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!shown);
}

void TestChildSelection::deletingTwoChildrenKeepsBackups()
{
    Family f;
    QVERIFY(f.t);
    // Cibulka is selected at position 2 while the two children before him are deleted.
    Choose(*f.t, QStringLiteral("Cibulka Ota"));
    // The files are read before the deletion, so they can be compared with the backups the
    // deletion writes.
    const QByteArray persons = FileBytes(f.folder(), "peda.tvl");
    const QByteArray measurements = FileBytes(f.folder(), "meda.tvl");
    WhenModal([](QDialog* d) {
        ClickRow(List(d), 0);
        ClickRow(List(d), 1, Qt::ControlModifier);
        QCOMPARE(d->windowTitle(), QStringLiteral("Smazání záznamů dětí"));
        Confirm(d);
    });
    // One Yes is queued for each confirmation box, one per chosen child. A missing answer would
    // leave a box unanswered.
    MessageBox::setNextAnswer(MessageBox::Yes);
    MessageBox::setNextAnswer(MessageBox::Yes);
    f.t->Action("DeletePersRecord")->trigger();
    // Each chosen child is confirmed with the number of its measurements.
    QCOMPARE(MessageBox::shown().size(), 2);
    for (const auto& box : MessageBox::shown()) {
        QCOMPARE(box.caption, QStringLiteral("Potvrzení"));
        QCOMPARE(box.defaultButton, MessageBox::No);  // a child and its measurements go only on "Ano"
        QVERIFY2(box.text.startsWith(QStringLiteral("Smazat záznam dítěte ")) &&
                     box.text.endsWith(QStringLiteral(" měření?")),
                 qPrintable(box.text));
    }
    QCOMPARE(FileBytes(f.folder(), "peda.~tvl"), persons);
    QCOMPARE(FileBytes(f.folder(), "meda.~tvl"), measurements);
    QVERIFY(f.t->Action("ReturnToPreviousData")->isEnabled());
    ChildDatabase db(f.folder());
    QCOMPARE(db.LoadPersonList(), 1);
    // Only Cibulka's single measurement remains, so the file is exactly one record long.
    QCOMPARE(FileBytes(f.folder(), "meda.tvl").size(), qsizetype(kMeasurementRecordSize));
    // The selected child survived at another position and is found again.
    TTavlin_Main& w = f.w();
    QVERIFY(w.Database().ChildSelected());
    // The selected child moved from position 2 to 0 and is still the selected one.
    QCOMPARE(w.Database().SelectedChildPosition(), 0);
    QCOMPARE(w.LabeledEdit1()->text(), QStringLiteral("Cibulka Ota"));
    QCOMPARE(int(w.Database().Measurements().size()), 1);
    CheckAgreement(w);
}

void TestChildSelection::deletingTheSelectedChildDropsIt()
{
    Family f;
    QVERIFY(f.t);
    Choose(*f.t, QStringLiteral("Bárta Eva"));
    WhenModal([](QDialog* d) {
        ClickRow(List(d), RowOf(List(d), QStringLiteral("Bárta Eva")));
        Confirm(d);
    });
    MessageBox::setNextAnswer(MessageBox::Yes);
    f.t->Action("DeletePersRecord")->trigger();
    // Deleting the child being worked with leaves none selected. Its three measurements go along
    // with it.
    QVERIFY(!f.w().Database().ChildSelected());
    QCOMPARE(f.w().Database().PersonCount(), 2);
    QCOMPARE(f.w().Database().CountMeasurements(f.w().Database().SelectedChild().Id), 0);
    CheckAgreement(f.w());
}

void TestChildSelection::deletingWithoutMeasurementFile()
{
    QTemporaryDir dir;
    AddChild(dir.path(), QStringLiteral("Adam"), QStringLiteral("Jan"), 40000);
    AddChild(dir.path(), QStringLiteral("Bárta"), QStringLiteral("Eva"), 41000);
    // Children without measurements leave no measurement file. A stale one-record backup is laid
    // beside it.
    QVERIFY(!QFile::exists(dir.filePath("meda.tvl")));
    {
        QFile old(dir.filePath("meda.~tvl"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(kMeasurementRecordSize, 'x'));
    }
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    WhenModal([](QDialog* d) {
        ClickRow(List(d), 0);
        Confirm(d);
    });
    MessageBox::setNextAnswer(MessageBox::Yes);
    t->Action("DeletePersRecord")->trigger();
    QCOMPARE(MessageBox::shown().size(), 1);
    // The box still names the measurement count, here 0.
    QCOMPARE(MessageBox::shown()[0].text, QStringLiteral("Smazat záznam dítěte Adam Jan a jeho 0 měření?"));
    QCOMPARE(t->window->Database().PersonCount(), 1);
    QCOMPARE(t->window->Database().PersonList()[0].Name, QStringLiteral("Bárta Eva"));
    // The backups are one pair from before the deletion, which had no measurement file; the
    // older measurement backup is not part of it.
    QCOMPARE(FileBytes(dir.path(), "meda.tvl"), QByteArray());
    QVERIFY(!QFile::exists(dir.filePath("meda.~tvl")));
    QVERIFY(QFile::exists(dir.filePath("peda.~tvl")));
    CheckAgreement(*t->window);
}

void TestChildSelection::doubleClickInDeletionListOnlySelects()
{
    Family f;
    QVERIFY(f.t);
    const QByteArray persons = FileBytes(f.folder(), "peda.tvl");
    bool open = false;
    QList<int> selected;
    WhenModal([&](QDialog* d) {
        // Unlike in the choice list, a double click in the deletion list only selects row 1 and
        // leaves the dialog open.
        DoubleClickRow(List(d), 1);
        open = d->isVisible();
        for (const QModelIndex& index : List(d)->selectionModel()->selectedRows()) selected << index.row();
        Cancel(d);
    });
    f.t->Action("DeletePersRecord")->trigger();
    QVERIFY(open);
    QCOMPARE(selected, QList<int>{1});
    // Cancel deletes nothing: the person file is unchanged and no backup is written.
    QCOMPARE(FileBytes(f.folder(), "peda.tvl"), persons);
    QVERIFY(!QFile::exists(f.folder() + "/peda.~tvl"));
    CheckAgreement(f.w());
}

// This creates the application and runs every private slot in declaration order. For each
// data-driven test it runs the slot once per row of its _data slot.
QTEST_MAIN(TestChildSelection)
#include "TestChildSelection.moc"
