// The person dialog driven as a user would: creating, editing and refusing children, the field
// checks when a field is left, the parents' BMI and the checks before the dialog closes.
#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "AppTestSupport.h"
#include "DialogDriver.h"
#include "PersonTestSupport.h"
#include "app/PersForm.h"

using namespace tavlin;
using namespace tavlin::apptest;

namespace {

// The text of the date error box, compared exactly, line break included.
const QString kDateError = QStringLiteral("Chybně zadané nebo neplatné datum!\nOpakujte zadání!");
const double kBirth = 42037;  // 2.2.2015

QLineEdit* Edit(QDialog* d, const char* name)
{
    return Control<QLineEdit>(d, name);
}

// BitBtn1 confirms and BitBtn2 cancels (Storno). A mouse click also takes the focus from the
// current field, so its check on leaving runs first.
void Confirm(QDialog* d)
{
    QTest::mouseClick(Control<QPushButton>(d, "BitBtn1"), Qt::LeftButton);
}
void Cancel(QDialog* d)
{
    QTest::mouseClick(Control<QPushButton>(d, "BitBtn2"), Qt::LeftButton);
}

// LabeledEdit1 is the first name and LabeledEdit2 the surname. The closing Tab leaves the date
// field so its check and reformatting run before the step goes on.
void FillChild(QDialog* d, const QString& surname, const QString& firstName, const QString& birthDate)
{
    TypeInto(Edit(d, "LabeledEdit1"), firstName);
    TypeInto(Edit(d, "LabeledEdit2"), surname);
    TypeInto(Edit(d, "Edit1"), birthDate);
    PressKey(Qt::Key_Tab);
}

// Runs the command with `step` driving its dialog; the step must close it.
void Run(WindowUnderTest& t, const char* action, std::function<void(QDialog*)> step)
{
    // The step is registered before trigger because the dialog runs modally: trigger returns only
    // after the step closes it.
    WhenModal(std::move(step));
    t.Action(action)->trigger();
}

// Reads through a fresh ChildDatabase, so checks see what reached the file rather than the
// window's copy. In these tests positions count from zero in the order children were added.
PersonRecord StoredPerson(const QString& folder, int position)
{
    return ChildDatabase(folder).ReadPersonRecord(position);
}

}  // namespace

class TestPersonDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ApplyTestLocale(); }
    void init() { FailOnUnexpectedBoxes(); }
    // Runs after every test, failed ones included, so a dialog step that never ran cannot drive a
    // later test's dialog. The box counts are checked after that.
    void cleanup()
    {
        CancelPendingSteps();
        CheckExpectedBoxesCame();
    }

    void layoutAndLimits();
    void newChildIsStoredTrimmedAndSelected_data();
    void newChildIsStoredTrimmedAndSelected();
    void duplicateChildIsRefused_data();
    void duplicateChildIsRefused();
    void birthLengthTakesEitherMark_data();
    void birthLengthTakesEitherMark();
    void eventTextWithoutDateIsDropped();
    void parentBmiOnExitAndOnReopening();
    void stornoClosesSilentlyEscChecks();
    void refusedDateKeepsTheDialogOpen();
    void enterMovesToTheNextField();
    void ctrlEnterConfirmsWithTheChecks();
    void textFieldsTellTheirLimit();
    void longNameShowsItsStart();
    void outOfRangeNumbersWriteNothing_data();
    void outOfRangeNumbersWriteNothing();
    void renamingKeepsTheMeasurements();
    void gestationalAgeIsCheckedStoredAndKept();
};

void TestPersonDialogs::layoutAndLimits()
{
    QTemporaryDir dir;
    ChildDatabase db(dir.path());
    // The form is built directly against a database on an empty folder, so its controls are
    // inspected without any dialog running.
    TPersForm form(nullptr, db);
    form.CreateArrays();
    QCOMPARE(form.windowTitle(), QStringLiteral("Osobní data"));
    QCOMPARE(form.size(), QSize(592, 370));
    // The limits are 20 for the first name, 30 for the surname, 10 for every date and year field,
    // and 50 for event texts.
    QCOMPARE(EditOf(&form, "LabeledEdit1")->maxLength(), 20);
    QCOMPARE(EditOf(&form, "LabeledEdit2")->maxLength(), 30);
    for (QLineEdit* edit : {EditOf(&form, "Edit1"), EditOf(&form, "Edit4"), EditOf(&form, "Edit7")})
        QCOMPARE(edit->maxLength(), 10);
    for (int i = 1; i <= kLifeEventCount; ++i) {
        QCOMPARE(Control<QLineEdit>(&form, QStringLiteral("DE%1").arg(i))->maxLength(), 10);
        QCOMPARE(Control<QLineEdit>(&form, QStringLiteral("UE%1").arg(i))->maxLength(), 50);
    }
    // Edit10 and Edit11 only display the parents' BMI, so they are disabled and also drop out of
    // the tab order below.
    QVERIFY(!EditOf(&form, "Edit10")->isEnabled() && !EditOf(&form, "Edit11")->isEnabled());
    auto* sexGroup = Control<QGroupBox>(&form, QStringLiteral("RadioGroup1"));
    const QList<QRadioButton*> sexes = sexGroup->findChildren<QRadioButton*>();
    QCOMPARE(sexes.size(), 2);
    QCOMPARE(sexes[0]->text(), QStringLiteral("chlapec"));
    QCOMPARE(sexes[1]->text(), QStringLiteral("dívka"));
    QVERIFY(sexes[0]->isChecked());
    // Red marks the required entries: the surname, the birth date and the sex group; the "dívka"
    // button itself is not red.
    const auto red = [](QWidget* w) { return w->palette().color(QPalette::WindowText) == QColor(Qt::red); };
    QVERIFY(red(form.findChild<QWidget*>(QStringLiteral("LabeledEdit2Label"))));
    QVERIFY(red(form.findChild<QWidget*>(QStringLiteral("Edit1Label"))));
    QVERIFY(red(sexGroup));
    QVERIFY(!red(sexes[1]));

    // Tab order: the child, the mother, the father, the events row by row, the buttons.
    QStringList order;
    QWidget* w = EditOf(&form, "LabeledEdit1");
    // The walk follows the focus chain and skips widgets that take no Tab focus or are disabled.
    // Unnamed widgets, such as the two radio buttons, are recorded by class name.
    for (int n = 0; n < 25; ++n, w = w->nextInFocusChain()) {
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled()) w = w->nextInFocusChain();
        order << (w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName());
    }
    QCOMPARE(order,
             QStringList({"LabeledEdit1", "LabeledEdit2", "QRadioButton",  "QRadioButton", "Edit1",
                          "Edit2",        "Edit3",        "EditGestation", "Edit4",        "Edit5",
                          "Edit6",        "Edit7",        "Edit8",         "Edit9",        "DE1",
                          "UE1",          "DE2",          "UE2",           "DE3",          "UE3",
                          "DE4",          "UE4",          "DE5",           "UE5",          "BitBtn1"}));
}

void TestPersonDialogs::newChildIsStoredTrimmedAndSelected_data()
{
    QTest::addColumn<QString>("firstTyped");
    QTest::addColumn<QString>("surnameTyped");
    QTest::addColumn<QString>("firstStored");
    QTest::addColumn<QString>("surnameStored");
    // Typing 21 and 31 characters stores 20 and 30, because the fields' maxLength stops the extra
    // character.
    QTest::newRow("limits") << QString(21, u'á') << QString(31, u'Ž') << QString(20, u'á')
                            << QString(30, u'Ž');
    QTest::newRow("trimmed") << " Eva\t"
                             << "  Dvořáková  "
                             << "Eva"
                             << "Dvořáková";
    QTest::newRow("no first name") << ""
                                   << "Dvořáková"
                                   << ""
                                   << "Dvořáková";
}

void TestPersonDialogs::newChildIsStoredTrimmedAndSelected()
{
    QFETCH(QString, firstTyped);
    QFETCH(QString, surnameTyped);
    QFETCH(QString, firstStored);
    QFETCH(QString, surnameStored);
    QTemporaryDir dir;
    AddChild(dir.path(), QStringLiteral("Svoboda"), QStringLiteral("Petr"), 40000, {40100});
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    Run(*t, "NewRecord", [&](QDialog* d) {
        TypeInto(Edit(d, "LabeledEdit1"), firstTyped);
        TypeInto(Edit(d, "LabeledEdit2"), surnameTyped);
        // The second radio button is "dívka", stored below as sex 1.
        QTest::mouseClick(d->findChildren<QRadioButton*>()[1], Qt::LeftButton);
        TypeInto(Edit(d, "Edit1"), QStringLiteral("02.02.2015"));
        PressKey(Qt::Key_Tab);
        // On leaving the field the date loses its leading zeros: "02.02.2015" becomes "2.2.2015".
        QCOMPARE(Edit(d, "Edit1")->text(), QStringLiteral("2.2.2015"));
        Confirm(d);
    });
    QCOMPARE(ShownTexts(), QStringList());
    const PersonRecord stored = StoredPerson(dir.path(), 1);
    QCOMPARE(stored.FirstName, firstStored);
    QCOMPARE(stored.Surname, surnameStored);
    QCOMPARE(int(stored.Sex), 1);
    QCOMPARE(stored.BirthDate, kBirth);
    QVERIFY(stored.Id != PersonId{});
    // The new child is the selected one, without measurements.
    TTavlin_Main& w = *t->window;
    QVERIFY(w.Database().ChildSelected());
    QCOMPARE(w.Database().SelectedChildPosition(), 1);
    // The main window shows the surname, a space and the first name, so an empty first name leaves
    // a trailing space.
    QCOMPARE(w.LabeledEdit1()->text(), surnameStored + QLatin1Char(' ') + firstStored);
    QVERIFY(w.Database().Measurements().empty());
    CheckAgreement(w);
}

void TestPersonDialogs::duplicateChildIsRefused_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("birthDate");
    QTest::addColumn<bool>("created");
    // A child counts as a duplicate when surname, first name and birth date match regardless of
    // case. A day's difference or a different first name creates a new record.
    QTest::newRow("same") << "Čechová"
                          << "Šárka"
                          << "2.2.2015" << false;
    QTest::newRow("other case") << "čECHOVÁ"
                                << "šárka"
                                << "2.2.2015" << false;
    QTest::newRow("day later") << "čECHOVÁ"
                               << "šárka"
                               << "3.2.2015" << true;
    QTest::newRow("other first name") << "Čechová"
                                      << "Sára"
                                      << "2.2.2015" << true;
}

void TestPersonDialogs::duplicateChildIsRefused()
{
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, birthDate);
    QFETCH(bool, created);
    QTemporaryDir dir;
    AddChild(dir.path(), QStringLiteral("Čechová"), QStringLiteral("Šárka"), kBirth);
    // The file is read before start so a refusal can be shown to leave it unchanged byte for byte.
    const QByteArray before = FileBytes(dir.path(), "peda.tvl");
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    if (!created) ExpectBox();
    Run(*t, "NewRecord", [&](QDialog* d) {
        FillChild(d, surname, firstName, birthDate);
        Confirm(d);
    });
    // A refusal is told by a box, not by a beep.
    QCOMPARE(t->beeps, 0);
    if (created) {
        QCOMPARE(ShownTexts(), QStringList());
        QCOMPARE(PersonsInFile(dir.path()), 2);
        QVERIFY(t->window->Database().ChildSelected());
    } else {
        QCOMPARE(ShownTexts(), QStringList{QStringLiteral("Záznam dítěte již existuje!")});
        // A plain box: the program's title as caption and no icon.
        QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Tavlin"));
        QVERIFY(!MessageBox::shown()[0].icon);
        QCOMPARE(FileBytes(dir.path(), "peda.tvl"), before);
        QVERIFY(!t->window->Database().ChildSelected());
    }
    CheckAgreement(*t->window);
}

void TestPersonDialogs::birthLengthTakesEitherMark_data()
{
    QTest::addColumn<QString>("typed");
    // Both decimal marks are accepted. The length is stored in tenths, so 49.5 becomes 495.
    QTest::newRow("comma") << "49,5";
    QTest::newRow("point") << "49.5";
}

void TestPersonDialogs::birthLengthTakesEitherMark()
{
    QFETCH(QString, typed);
    QTemporaryDir dir;
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    Run(*t, "NewRecord", [&](QDialog* d) {
        FillChild(d, QStringLiteral("Malá"), QStringLiteral("Ema"), QStringLiteral("2.2.2015"));
        TypeInto(Edit(d, "Edit2"), typed);
        TypeInto(Edit(d, "Edit3"), QStringLiteral("3,45"));
        Confirm(d);
    });
    const PersonRecord stored = StoredPerson(dir.path(), 0);
    QCOMPARE(int(stored.BirthLength), 495);
    QCOMPARE(stored.BirthWeight, 3.45f);
    QString shownLength, shownWeight;
    Run(*t, "EditRecord", [&](QDialog* d) {
        shownLength = Edit(d, "Edit2")->text();
        shownWeight = Edit(d, "Edit3")->text();
        Cancel(d);
    });
    // Reopening shows the values with the locale's decimal mark, whatever mark was typed.
    QCOMPARE(shownLength, Localized(QStringLiteral("49.5")));
    QCOMPARE(shownWeight, Localized(QStringLiteral("3.45")));
}

void TestPersonDialogs::eventTextWithoutDateIsDropped()
{
    QTemporaryDir dir;
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    Run(*t, "NewRecord", [&](QDialog* d) {
        FillChild(d, QStringLiteral("Malá"), QStringLiteral("Ema"), QStringLiteral("2.2.2015"));
        // Row 1 has a date and a text, row 2 only a text, and row 4 only a date.
        TypeInto(Edit(d, "DE1"), QStringLiteral("01.03.2016"));
        TypeInto(Edit(d, "UE1"), QStringLiteral("jesle"));
        TypeInto(Edit(d, "UE2"), QStringLiteral("bez data"));
        TypeInto(Edit(d, "DE4"), QStringLiteral("5.5.2017"));
        Confirm(d);
    });
    const PersonRecord stored = StoredPerson(dir.path(), 0);
    QCOMPARE(stored.LifeEvents[0].Date, TextToDate(QStringLiteral("1.3.2016")));
    QCOMPARE(stored.LifeEvents[0].Text, QStringLiteral("jesle"));
    // A text without a date is dropped entirely; the date and text are zeroed.
    QCOMPARE(stored.LifeEvents[1].Date, 0.0);
    QCOMPARE(stored.LifeEvents[1].Text, QString());
    QCOMPARE(stored.LifeEvents[3].Text, QString());  // a date without a text stays
    QVERIFY(stored.LifeEvents[3].Date > 0);
    QStringList rows;
    Run(*t, "EditRecord", [&](QDialog* d) {
        for (int i = 1; i <= 2; ++i)
            rows << Edit(d, qPrintable(QStringLiteral("DE%1").arg(i)))->text()
                 << Edit(d, qPrintable(QStringLiteral("UE%1").arg(i)))->text();
        Cancel(d);
    });
    // Row 2 reopens empty because its text was never stored.
    QCOMPARE(rows, QStringList({"1.3.2016", "jesle", "", ""}));
}

void TestPersonDialogs::parentBmiOnExitAndOnReopening()
{
    ExpectBoxes(1);
    QTemporaryDir dir;
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    QString onExit, afterBadWeight, fatherBeforeWeight, fatherZeroHeight;
    Run(*t, "NewRecord", [&](QDialog* d) {
        // Edit4 to Edit6 are the mother, stored as Parents[1], and Edit7 to Edit9 the father,
        // Parents[0]; Edit10 and Edit11 show their BMI.
        FillChild(d, QStringLiteral("Malá"), QStringLiteral("Ema"), QStringLiteral("2.2.2015"));
        TypeInto(Edit(d, "Edit4"), QStringLiteral("1988"));
        TypeInto(Edit(d, "Edit5"), QStringLiteral("165"));
        TypeInto(Edit(d, "Edit6"), QStringLiteral("60"));
        // Leaving the weight computes the mother's index: 60 / 1.65² = 22.04, shown as 22.0.
        PressKey(Qt::Key_Tab);
        onExit = Edit(d, "Edit10")->text();
        TypeInto(Edit(d, "Edit6"), QStringLiteral("6o"));
        // The bad weight "6o" brings the one announced box, and the index from the valid weight
        // stays.
        PressKey(Qt::Key_Tab);  // reported; the index stays
        afterBadWeight = Edit(d, "Edit10")->text();
        TypeInto(Edit(d, "Edit6"), QStringLiteral("60"));
        TypeInto(Edit(d, "Edit8"), QStringLiteral("180"));
        PressKey(Qt::Key_Tab);
        fatherBeforeWeight = Edit(d, "Edit11")->text();  // only a height: nothing yet
        // A height of 0 with a weight gives no index either.
        TypeInto(Edit(d, "Edit8"), QStringLiteral("0"));
        TypeInto(Edit(d, "Edit9"), QStringLiteral("80,5"));
        PressKey(Qt::Key_Tab);
        fatherZeroHeight = Edit(d, "Edit11")->text();
        // Emptying the height before confirming stores it as 0 while the weight 80.5 is kept.
        TypeInto(Edit(d, "Edit8"), QString());
        Confirm(d);
    });
    // One decimal, as everywhere else: the long fraction did not fit the field.
    QCOMPARE(onExit, Localized(QStringLiteral("22.0")));
    QCOMPARE(fatherBeforeWeight, QString());
    QCOMPARE(fatherZeroHeight, QString());
    QCOMPARE(afterBadWeight, onExit);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Chyba"));
    QVERIFY2(MessageBox::shown()[0].text.contains(QStringLiteral("6o")), qPrintable(ShownTexts().join("")));
    const PersonRecord stored = StoredPerson(dir.path(), 0);
    QCOMPARE(int(stored.Parents[1].BirthYear), 1988);
    QCOMPARE(int(stored.Parents[1].Height), 165);
    QCOMPARE(stored.Parents[1].Weight, 60.0f);
    QCOMPARE(int(stored.Parents[0].Height), 0);
    QCOMPARE(stored.Parents[0].Weight, 80.5f);
    QStringList reopened;
    Run(*t, "EditRecord", [&](QDialog* d) {
        for (const char* name : {"Edit4", "Edit5", "Edit6", "Edit10", "Edit7", "Edit8", "Edit9", "Edit11"})
            reopened << Edit(d, name)->text();
        Cancel(d);
    });
    // On reopening the mother's index is computed again, and the father, without a height, has
    // none.
    QCOMPARE(reopened, QStringList({"1988", "165", "60", Localized(QStringLiteral("22.0")), "", "",
                                    Localized(QStringLiteral("80.5")), ""}));
}

void TestPersonDialogs::stornoClosesSilentlyEscChecks()
{
    ExpectBoxes(2);
    QTemporaryDir dir;
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    // Storno closes without any check, box or beep, even with required fields empty.
    Run(*t, "NewRecord", [&](QDialog* d) {
        TypeInto(Edit(d, "LabeledEdit1"), QStringLiteral("Ema"));
        Cancel(d);
    });
    QCOMPARE(ShownTexts(), QStringList());
    QCOMPARE(t->beeps, 0);

    QStringList focusAfter;
    Run(*t, "NewRecord", [&](QDialog* d) {
        TypeInto(Edit(d, "LabeledEdit1"), QStringLiteral("Ema"));
        // Escape runs the required-field checks instead of closing: the missing surname is
        // reported with a beep and the focus goes to it.
        PressKey(Qt::Key_Escape);
        focusAfter << (d->isVisible() ? QApplication::focusWidget()->objectName() : QString());
        TypeInto(Edit(d, "LabeledEdit2"), QStringLiteral("Malá"));
        // With the surname filled, the next Escape reports the missing birth date and focuses
        // Edit1.
        PressKey(Qt::Key_Escape);
        focusAfter << (d->isVisible() ? QApplication::focusWidget()->objectName() : QString());
        Cancel(d);
    });
    QCOMPARE(ShownTexts(), QStringList({QStringLiteral("Příjmení musí být vyplněno!"),
                                        QStringLiteral("Datum musí být vyplněno!")}));
    QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Varování"));
    QCOMPARE(focusAfter, QStringList({"LabeledEdit2", "Edit1"}));
    QCOMPARE(t->beeps, 2);
    QCOMPARE(PersonsInFile(dir.path()), 0);
    CheckAgreement(*t->window);
}

void TestPersonDialogs::refusedDateKeepsTheDialogOpen()
{
    ExpectBoxes(3);
    QTemporaryDir dir;
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    QStringList focus;
    QList<int> boxes;
    bool openAfterConfirm = false;
    Run(*t, "NewRecord", [&](QDialog* d) {
        TypeInto(Edit(d, "LabeledEdit2"), QStringLiteral("Malá"));
        // 30 February does not exist, so the date is refused on leaving, and the focus comes back
        // to Edit1.
        TypeInto(Edit(d, "Edit1"), QStringLiteral("30.2.2015"));
        PressKey(Qt::Key_Tab);
        focus << QApplication::focusWidget()->objectName();
        boxes << int(MessageBox::shown().size());
        Confirm(d);  // the check runs again on leaving the field; the dialog stays
        openAfterConfirm = d->isVisible();
        boxes << int(MessageBox::shown().size());
        // An event date left towards "Storno" is not checked; confirming checks it then.
        TypeInto(Edit(d, "Edit1"), QStringLiteral("1.2.2015"));
        TypeInto(Edit(d, "DE2"), QStringLiteral("dnes"));
        // Pressing on Storno and releasing outside it moves the focus without clicking, so DE2 is
        // left without a check and no box comes.
        QTest::mousePress(Control<QPushButton>(d, "BitBtn2"), Qt::LeftButton);
        QTest::mouseRelease(Control<QPushButton>(d, "BitBtn2"), Qt::LeftButton, {}, QPoint(-5, -5));
        boxes << int(MessageBox::shown().size());
        // Confirming checks DE2 then: the third box, with the focus on DE2.
        Confirm(d);
        focus << QApplication::focusWidget()->objectName();
        boxes << int(MessageBox::shown().size());
        Cancel(d);
    });
    QCOMPARE(focus, QStringList({"Edit1", "DE2"}));
    QVERIFY(openAfterConfirm);
    // Box counts after each step: 1 after the Tab, 2 after the first confirm, still 2 after
    // leaving towards Storno, 3 after the second confirm. Each box comes with one beep.
    QCOMPARE(boxes, QList<int>({1, 2, 2, 3}));
    QCOMPARE(ShownTexts(), QStringList({kDateError, kDateError, kDateError}));
    QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Chyba"));
    QCOMPARE(t->beeps, 3);
    QCOMPARE(PersonsInFile(dir.path()), 0);
}

void TestPersonDialogs::enterMovesToTheNextField()
{
    QTemporaryDir dir;
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    QStringList seen;
    Run(*t, "NewRecord", [&](QDialog* d) {
        TypeInto(Edit(d, "Edit1"), QStringLiteral("05.03.2015"));
        // Return acts like Tab: the date is checked and reformatted, and the focus moves on to
        // Edit2.
        PressKey(Qt::Key_Return);
        seen << QApplication::focusWidget()->objectName() << Edit(d, "Edit1")->text();
        TypeInto(Edit(d, "DE1"), QString());
        // Keypad Enter moves on from an empty event date to its text field without a box.
        PressKey(Qt::Key_Enter);  // an empty event date passes silently
        seen << QApplication::focusWidget()->objectName();
        Cancel(d);
    });
    QCOMPARE(seen, QStringList({"Edit2", "5.3.2015", "UE1"}));
    QCOMPARE(ShownTexts(), QStringList());
}

// A name longer than the record holds is not cut without a word: the field beeps at its limit
// and tells the limit.
void TestPersonDialogs::textFieldsTellTheirLimit()
{
    QTemporaryDir dir;
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    QString surname, tip, eventTip;
    int beepsAtLimit = -1, beepsBelow = -1;
    Run(*t, "NewRecord", [&](QDialog* d) {
        // 29 characters stay below the 30-character limit, so no beep yet.
        TypeInto(Edit(d, "LabeledEdit2"), QString(29, QLatin1Char('a')));
        beepsBelow = t->beeps;
        // "b" fills the field to 30, and "c" and "d" are each refused with a beep, giving 2 beeps
        // and a surname ending in "b".
        TypeText(Edit(d, "LabeledEdit2"), QStringLiteral("bcd"));
        beepsAtLimit = t->beeps;
        surname = Edit(d, "LabeledEdit2")->text();
        tip = Edit(d, "LabeledEdit2")->toolTip();
        eventTip = Edit(d, "UE1")->toolTip();
        Cancel(d);
    });
    QCOMPARE(surname, QString(29, QLatin1Char('a')) + QLatin1Char('b'));
    QCOMPARE(beepsBelow, 0);
    QCOMPARE(beepsAtLimit, 2);
    QCOMPARE(tip, QStringLiteral("Nejvýše 30 znaků"));
    QCOMPARE(eventTip, QStringLiteral("Nejvýše 50 znaků"));
}

// "Vybrané dítě" shows the start of a long name, also after a click put the cursor at its end and
// the name stayed as it was.
void TestPersonDialogs::longNameShowsItsStart()
{
    QTemporaryDir dir;
    AddChild(dir.path(), QStringLiteral("Vondráčková-Šťastná-Dvořáková"), QStringLiteral("Anna-Marie"),
             kBirth);
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    // The child is selected directly and the commands are updated from that selection before
    // EditRecord is used.
    t->window->Work().SelectChild(0);
    t->window->UpdateChartCommands();
    Run(*t, "EditRecord", [](QDialog* d) { Confirm(d); });
    QLineEdit* field = t->window->LabeledEdit1();
    QCOMPARE(field->text(), QStringLiteral("Vondráčková-Šťastná-Dvořáková Anna-Marie"));
    QCOMPARE(field->cursorPosition(), 0);
    // A click on this field opens a modal dialog, so a step that cancels it is registered before
    // the click.
    WhenModal([](QDialog* d) { Cancel(d); });
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 3, field->height() / 2));
    QCOMPARE(field->cursorPosition(), 0);
    Run(*t, "EditRecord", [](QDialog* d) { Confirm(d); });
    QCOMPARE(field->cursorPosition(), 0);
}

void TestPersonDialogs::ctrlEnterConfirmsWithTheChecks()
{
    ExpectBoxes(2);
    QTemporaryDir dir;
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    bool openAfterBadDate = false;
    QString focusAfterBadDate;
    Run(*t, "NewRecord", [&](QDialog* d) {
        TypeInto(Edit(d, "LabeledEdit2"), QStringLiteral("Malá"));
        TypeInto(Edit(d, "Edit1"), QStringLiteral("31.2.2015"));
        // The first Return leaves the bad date and is refused, so it brings the first of the two
        // boxes.
        PressKey(Qt::Key_Return);  // refused on leaving: the focus comes back
        TypeInto(Edit(d, "Edit1"), QStringLiteral("31.2.2015"));
        // Ctrl+Return confirms through the same checks, so the bad date brings the second box and
        // the dialog stays open with the focus on Edit1.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        openAfterBadDate = d->isVisible();
        focusAfterBadDate = QApplication::focusWidget()->objectName();
        TypeInto(Edit(d, "Edit1"), QStringLiteral("2.2.2015"));
        TypeInto(Edit(d, "UE1"), QStringLiteral("bez data"));
        // With a valid date the confirm goes through. The event text without a date is dropped
        // silently, and the dialog is closed, so the Cancel below is skipped.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        if (d->isVisible()) Cancel(d);
    });
    QVERIFY(openAfterBadDate);
    QCOMPARE(focusAfterBadDate, QStringLiteral("Edit1"));
    QCOMPARE(ShownTexts(), QStringList(2, kDateError));
    QCOMPARE(PersonsInFile(dir.path()), 1);
    QCOMPARE(StoredPerson(dir.path(), 0).Surname, QStringLiteral("Malá"));
    // The first name was never typed, so the main field holds the surname and a trailing space.
    QCOMPARE(t->window->LabeledEdit1()->text(), QStringLiteral("Malá "));
}

void TestPersonDialogs::outOfRangeNumbersWriteNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // Each row types a value the field cannot take. The message names the field, except for the
    // weight, where the message quotes the typed text.
    QTest::newRow("birth length") << "Edit2"
                                  << "6553,6"
                                  << "Porodní délka";
    QTest::newRow("mother's year") << "Edit4"
                                   << "70000"
                                   << "Rok narození matky";
    QTest::newRow("father's year") << "Edit7"
                                   << "19x0"
                                   << "Rok narození otce";
    QTest::newRow("father's height") << "Edit8"
                                     << "-180"
                                     << "Výška otce";
    QTest::newRow("weight") << "Edit3"
                            << "tři"
                            << "tři";
}

void TestPersonDialogs::outOfRangeNumbersWriteNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QTemporaryDir dir;
    AddChild(dir.path(), QStringLiteral("Svoboda"), QStringLiteral("Petr"), 40000);
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    // Taken after start, so only what the dialog might write is compared.
    const QByteArray before = FileBytes(dir.path(), "peda.tvl");
    ExpectBox();
    Run(*t, "NewRecord", [&](QDialog* d) {
        FillChild(d, QStringLiteral("Malá"), QStringLiteral("Ema"), QStringLiteral("2.2.2015"));
        QLineEdit* edit = Edit(d, qPrintable(field));
        TypeInto(edit, typed);
        Confirm(d);
        // The dialog stays open on the faulty field; cancelling stores nothing.
        QVERIFY(d->isVisible());
        QCOMPARE(QApplication::focusWidget(), edit);
        Cancel(d);
    });
    const QStringList shown = ShownTexts();
    QVERIFY2(!shown.isEmpty() && shown.last().contains(message), qPrintable(shown.join(" | ")));
    QCOMPARE(MessageBox::shown().last().caption, QStringLiteral("Chyba"));
    QCOMPARE(FileBytes(dir.path(), "peda.tvl"), before);
    // Nothing was created, so no child is selected.
    QVERIFY(!t->window->Database().ChildSelected());
    CheckAgreement(*t->window);
}

void TestPersonDialogs::renamingKeepsTheMeasurements()
{
    QTemporaryDir dir;
    AddChild(dir.path(), QStringLiteral("Svoboda"), QStringLiteral("Petr"), 40000, {40100, 40200});
    const PersonId id = AddChild(dir.path(), QStringLiteral("Malá"), QStringLiteral("Ema"), kBirth,
                                 {kBirth + 30, kBirth + 60, kBirth + 90});
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    TTavlin_Main& w = *t->window;
    // The second child is selected, and the main field is set to its name, before editing.
    w.Work().SelectChild(1);
    w.LabeledEdit1()->setText(w.Database().SelectedChild().DisplayName());
    w.UpdateChartCommands();
    Run(*t, "EditRecord", [&](QDialog* d) {
        TypeInto(Edit(d, "LabeledEdit2"), QStringLiteral("Velká"));
        TypeInto(Edit(d, "Edit1"), QStringLiteral("3.2.2015"));
        Confirm(d);
    });
    const PersonRecord stored = StoredPerson(dir.path(), 1);
    QCOMPARE(stored.DisplayName(), QStringLiteral("Velká Ema"));
    // The birth date moved one day later, to 3.2.2015.
    QCOMPARE(stored.BirthDate, kBirth + 1);
    // The identity and the three measurements stay with the renamed record, and the window's list
    // and field show the new name.
    QVERIFY(IdsEqual(stored.Id, id));
    QCOMPARE(int(stored.MeasurementCount), 3);
    QCOMPARE(w.LabeledEdit1()->text(), QStringLiteral("Velká Ema"));
    QCOMPARE(int(w.Database().Measurements().size()), 3);
    QCOMPARE(w.Database().PersonList()[1].Name, QStringLiteral("Velká Ema"));
    CheckAgreement(w);
}

void TestPersonDialogs::gestationalAgeIsCheckedStoredAndKept()
{
    const QString kWeeksError =
        QStringLiteral("Gestační týden musí být celé číslo od 22 do 44!\nOpakujte zadání!");
    QTemporaryDir dir;
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    QStringList focus;
    ExpectBoxes(4);
    Run(*t, "NewRecord", [&](QDialog* d) {
        FillChild(d, QStringLiteral("Malá"), QStringLiteral("Ema"), QStringLiteral("2.2.2015"));
        // 21 and 45 lie outside 22 to 44, and "3O" is not a number. Each is refused on leaving,
        // with the focus kept on the field.
        for (const QString& typed : {QStringLiteral("21"), QStringLiteral("45"), QStringLiteral("3O")}) {
            TypeInto(Edit(d, "EditGestation"), typed);
            PressKey(Qt::Key_Tab);  // refused on leaving: the focus comes back
            focus << QApplication::focusWidget()->objectName();
        }
        // Towards "Storno" nothing is checked; confirming checks again and keeps the dialog open.
        QTest::mousePress(Control<QPushButton>(d, "BitBtn2"), Qt::LeftButton);
        QTest::mouseRelease(Control<QPushButton>(d, "BitBtn2"), Qt::LeftButton, {}, QPoint(-5, -5));
        // Confirming checks the bad weeks again: the fourth box, with the focus still on
        // EditGestation.
        Confirm(d);
        focus << QApplication::focusWidget()->objectName();
        TypeInto(Edit(d, "EditGestation"), QStringLiteral("30"));
        PressKey(Qt::Key_Tab);
        Confirm(d);
    });
    QCOMPARE(focus, QStringList({"EditGestation", "EditGestation", "EditGestation", "EditGestation"}));
    QCOMPARE(ShownTexts(), QStringList({kWeeksError, kWeeksError, kWeeksError, kWeeksError}));
    QCOMPARE(int(StoredPerson(dir.path(), 0).GestationWeeks), 30);
    // The first byte of the raw file must hold the weeks as well, tying the stored value to the
    // file on disk.
    QCOMPARE(FileBytes(dir.path(), "peda.tvl").at(0), char(30));

    // Editing something else keeps the weeks; emptying the field makes them unknown again.
    QString shown;
    Run(*t, "EditRecord", [&](QDialog* d) {
        shown = Edit(d, "EditGestation")->text();
        TypeInto(Edit(d, "LabeledEdit1"), QStringLiteral("Eliška"));
        Confirm(d);
    });
    QCOMPARE(shown, QStringLiteral("30"));
    QCOMPARE(int(StoredPerson(dir.path(), 0).GestationWeeks), 30);
    Run(*t, "EditRecord", [&](QDialog* d) {
        TypeInto(Edit(d, "EditGestation"), QString());
        // Delete on the already emptied field leaves it empty. The empty field passes without a
        // box and stores 0, meaning unknown.
        PressKey(Qt::Key_Delete);  // an empty field is accepted silently
        PressKey(Qt::Key_Tab);
        Confirm(d);
    });
    QCOMPARE(int(StoredPerson(dir.path(), 0).GestationWeeks), 0);
    CheckAgreement(*t->window);
}

QTEST_MAIN(TestPersonDialogs)
#include "TestPersonDialogs.moc"
