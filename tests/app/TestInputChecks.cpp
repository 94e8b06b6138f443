// Plainly wrong input in the person and measurement dialogs is refused where it is typed: dates
// before 1900 or in the future, values of 0 or less, conversion errors on confirming, empty
// dates left on the way, and an age that no longer belongs to its date.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "AppTestSupport.h"
#include "DialogDriver.h"
#include "app/MeasForm.h"
#include "app/PersForm.h"
#include "base/TextConvert.h"
#include "workspace/InputChecks.h"

using namespace tavlin;
using namespace tavlin::apptest;

namespace {

// A day number on the same scale as DateToText and TodayDayNumber, so adding to it moves by days.
// staleAgeIsCleared expects kBirth + 90 as the date three months on, and 1.1.2006, four years
// earlier, as an age of -4.
constexpr double kBirth = 40179;  // 1.1.2010

// Where the dialog left the keyboard focus. After a refusal the tests expect it back on the faulty
// field; after an accepted value they expect it on the next field.
QWidget* Focus()
{
    return QApplication::focusWidget();
}

// Texts of all recorded boxes in the order they appeared, so one comparison checks both count and
// order. QStringList(2, message) means the same refusal came twice.
QStringList ShownTexts()
{
    QStringList texts;
    for (const MessageBox::Shown& box : MessageBox::shown()) texts << box.text;
    return texts;
}

// Clicks into the field, replaces its text by typing, and leaves it with Tab.
void TypeAndLeave(QLineEdit* field, const QString& text)
{
    // Selecting all and pressing Delete empties the field first, so the typed text replaces the
    // old text instead of being inserted into it. The final Tab is the leaving that runs the
    // field's own check.
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

// Counted from today's day number, so the date is in the future on whatever day the tests run.
QString Tomorrow()
{
    return DateToText(TodayDayNumber() + 1);
}

// Members are built in declaration order and destroyed in reverse. dir exists before db is opened
// on its path, and form, declared last, is destroyed before db and dir.
struct PersonDialog {
    QTemporaryDir dir;
    ChildDatabase db{dir.path()};
    int beeps = 0;
    std::unique_ptr<TPersForm> form;

    // The beep hook only counts, so tests can assert how many refusals beeped. The result is
    // whether the form became the active window within kPatienceMs; the tests rely on Focus(),
    // which follows the active window.
    bool Open()
    {
        form = std::make_unique<TPersForm>(nullptr, db);
        form->beep = [this] { ++beeps; };
        form->CreateArrays();
        form->show();
        return QTest::qWaitForWindowActive(form.get(), kPatienceMs);
    }
    // A surname and a birth date that pass the checks, so on confirming only the field under test
    // can fail.
    void FillValid()
    {
        EditOf(&*form, "LabeledEdit2")->setText(QStringLiteral("Malá"));
        EditOf(&*form, "Edit1")->setText(QStringLiteral("2.2.2015"));
    }
    void Confirm() { QTest::mouseClick(ButtonOf(&*form, "BitBtn1"), Qt::LeftButton); }
};

// The child, measurement list and norms are declared before form, so they exist while the form is
// built with them and outlive it.
struct MeasurementDialog {
    PersonRecord child;
    std::vector<MeasurementEntry> measurements;
    NormTables norms;
    int beeps = 0;
    std::unique_ptr<TMeasForm> form;

    // The child is born on kBirth, which the age and date checks of this dialog count from.
    bool Open()
    {
        child.Surname = QStringLiteral("Novák");
        child.BirthDate = kBirth;
        ReadNormFile(norms, StageFile(QStringLiteral("normy.bin")));
        form = std::make_unique<TMeasForm>(nullptr, child, measurements, norms, [this] { ++beeps; });
        form->IsNew = true;
        form->show();
        return QTest::qWaitForWindowActive(form.get(), kPatienceMs);
    }
};

}  // namespace

class TestInputChecks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ApplyTestLocale(); }
    // init and cleanup run around each test function. Tests call ExpectBox before any action that
    // should show a box.
    void init() { FailOnUnexpectedBoxes(); }
    void cleanup() { CheckExpectedBoxesCame(); }

    void personDates_data();
    void personDates();
    void emptyBirthDateMayBeLeft();
    void confirmingKeepsTheDialogOnAFaultyField_data();
    void confirmingKeepsTheDialogOnAFaultyField();
    void measurementDates_data();
    void measurementDates();
    void ageGivingAFutureDateIsRefused();
    void valuesAboveZero_data();
    void valuesAboveZero();
    void staleAgeIsCleared();
};

// An empty message marks a date that must be accepted. 5.5.21 is refused as before the earliest
// date, so a two-digit year is not read as a recent one. The future check belongs to the birth
// date Edit1, and tomorrow typed into DE2 passes.
void TestInputChecks::personDates_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");  // empty: accepted
    const QString earliest = DateRefusal(DateVerdict::BeforeEarliest, {});
    const QString future = DateRefusal(DateVerdict::InFuture, QStringLiteral("Datum narození"));
    QTest::newRow("two-digit year") << "Edit1"
                                    << "5.5.21" << earliest;
    QTest::newRow("born tomorrow") << "Edit1" << Tomorrow() << future;
    QTest::newRow("event still to come") << "DE2" << Tomorrow() << QString();
}

void TestInputChecks::personDates()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    PersonDialog d;
    QVERIFY(d.Open());
    auto* edit = d.form->findChild<QLineEdit*>(field);
    QVERIFY(edit);
    // The box is announced before typing because leaving the field with Tab is what shows it.
    if (!message.isEmpty()) ExpectBox();
    TypeAndLeave(edit, typed);
    if (message.isEmpty()) {
        QCOMPARE(ShownTexts(), QStringList());
        QVERIFY(Focus() != edit);
        return;
    }
    // A refusal gives one box captioned Chyba, one beep, focus back in the field, and the typed
    // text left as it was.
    QCOMPARE(ShownTexts(), QStringList{message});
    QCOMPARE(MessageBox::shown().front().caption, QStringLiteral("Chyba"));
    QCOMPARE(d.beeps, 1);
    QCOMPARE(Focus(), edit);
    QCOMPARE(edit->text(), typed);
    // Confirming does not store it either.
    EditOf(d.form.get(), "LabeledEdit2")->setText(QStringLiteral("Malá"));
    // Edit1 gets a valid date only when it is not the field under test, so the faulty value stays
    // the only fault.
    if (edit != EditOf(d.form.get(), "Edit1"))
        EditOf(d.form.get(), "Edit1")->setText(QStringLiteral("2.2.2015"));
    ExpectBox();
    d.Confirm();
    // The box from leaving the field and the box from confirming carry the same text.
    QCOMPARE(ShownTexts(), QStringList(2, message));
    QVERIFY(d.form->isVisible());
    QCOMPARE(Focus(), edit);
}

void TestInputChecks::emptyBirthDateMayBeLeft()
{
    PersonDialog d;
    QVERIFY(d.Open());
    // Clicking into Edit1 and away again with nothing typed shows no box, so an empty birth date
    // may be left. Only confirming demands it, and focus then goes back to Edit1.
    QTest::mouseClick(EditOf(d.form.get(), "Edit1"), Qt::LeftButton);
    QTest::mouseClick(EditOf(d.form.get(), "LabeledEdit2"), Qt::LeftButton);
    QTest::mouseClick(EditOf(d.form.get(), "Edit2"), Qt::LeftButton);
    QCOMPARE(ShownTexts(), QStringList());
    QCOMPARE(Focus(), EditOf(d.form.get(), "Edit2"));
    EditOf(d.form.get(), "LabeledEdit2")->setText(QStringLiteral("Malá"));
    ExpectBox();
    d.Confirm();
    QCOMPARE(ShownTexts(), QStringList{QStringLiteral("Datum musí být vyplněno!")});
    QVERIFY(d.form->isVisible());
    QCOMPARE(Focus(), EditOf(d.form.get(), "Edit1"));
}

void TestInputChecks::confirmingKeepsTheDialogOnAFaultyField_data()
{
    // part is a fragment that the single message on confirming must contain: the typed text
    // itself, the broken rule, or the field's name.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("part");  // of the message
    QTest::newRow("letters in the birth length") << "Edit2"
                                                 << "abc"
                                                 << "abc";
    QTest::newRow("mother's weight below zero") << "Edit6"
                                                << "-60"
                                                << "větší než 0";
    QTest::newRow("father's year not a number") << "Edit7"
                                                << "19x0"
                                                << "Rok narození otce";
}

void TestInputChecks::confirmingKeepsTheDialogOnAFaultyField()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, part);
    PersonDialog d;
    QVERIFY(d.Open());
    // Valid surname, birth date and UE1 text, so the field under test is the only fault. UE1 is
    // also where the click moves focus after typing.
    d.FillValid();
    EditOf(d.form.get(), "UE1")->setText(QStringLiteral("jesle"));
    auto* edit = d.form->findChild<QLineEdit*>(field);
    QVERIFY(edit);
    QTest::mouseClick(edit, Qt::LeftButton);
    TypeText(edit, typed);
    QTest::mouseClick(EditOf(d.form.get(), "UE1"), Qt::LeftButton);  // leaves the field towards another one
    // Drops whatever was recorded while typing and leaving, so shown then holds only what
    // confirming produces.
    MessageBox::clearShown();
    ExpectBox();
    d.Confirm();
    const QStringList shown = ShownTexts();
    QVERIFY2(shown.size() == 1 && shown.front().contains(part), qPrintable(shown.join(" | ")));
    QCOMPARE(MessageBox::shown().front().caption, QStringLiteral("Chyba"));
    QVERIFY(d.form->isVisible());
    QCOMPARE(Focus(), edit);
    // Everything typed is still there; once mended, the dialog closes with OK.
    QCOMPARE(edit->text(), typed);
    QCOMPARE(EditOf(d.form.get(), "UE1")->text(), QStringLiteral("jesle"));
    // Emptying the faulty field mends it. No box is announced before the second confirm, and the
    // dialog must end Accepted.
    edit->clear();
    d.Confirm();
    QCOMPARE(d.form->result(), int(QDialog::Accepted));
    PersonRecord record;
    // Reading the record back shows the surname set by FillValid survived the refused confirm.
    d.form->PersonRecordFromForm(record, true);
    QCOMPARE(record.Surname, QStringLiteral("Malá"));
}

void TestInputChecks::measurementDates_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("two-digit year") << "5.5.21" << DateRefusal(DateVerdict::BeforeEarliest, {});
    QTest::newRow("tomorrow") << Tomorrow()
                              << DateRefusal(DateVerdict::InFuture, QStringLiteral("Datum měření"));
    // Today is accepted, so tomorrow is the first refused day.
    QTest::newRow("today") << DateToText(TodayDayNumber()) << QString();
}

void TestInputChecks::measurementDates()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    MeasurementDialog d;
    QVERIFY(d.Open());
    if (!message.isEmpty()) ExpectBox();
    // Typing goes to whatever has focus when the dialog opens; the refused case shows this is the
    // date field LabeledEdit1.
    QTest::keyClicks(Focus(), typed);
    QTest::keyClick(Focus(), Qt::Key_Tab);
    if (message.isEmpty()) {
        QCOMPARE(ShownTexts(), QStringList());
        // Accepted: Tab moves on to LabeledEdit2.
        QCOMPARE(Focus(), EditOf(d.form.get(), "LabeledEdit2"));
        return;
    }
    QCOMPARE(ShownTexts(), QStringList{message});
    QCOMPARE(d.beeps, 1);
    QCOMPARE(Focus(), EditOf(d.form.get(), "LabeledEdit1"));
    ExpectBox();  // the date is checked again on confirming
    QTest::mouseClick(ButtonOf(d.form.get(), "BitBtn1"), Qt::LeftButton);
    QCOMPARE(ShownTexts(), QStringList(2, message));
    QVERIFY(d.form->isVisible());
}

void TestInputChecks::ageGivingAFutureDateIsRefused()
{
    MeasurementDialog d;
    QVERIFY(d.Open());
    // Tab from the still empty date field shows no box and lands on the age field LabeledEdit8.
    QTest::keyClick(Focus(), Qt::Key_Tab);
    QCOMPARE(Focus(), EditOf(d.form.get(), "LabeledEdit8"));
    // An age of 90 counted from the 2010 birth gives a measurement date after today. The same
    // InFuture refusal as for a typed date appears, and focus stays on the age field, which stays
    // enabled.
    QTest::keyClicks(Focus(), QStringLiteral("90"));
    ExpectBox();
    QTest::keyClick(Focus(), Qt::Key_Tab);
    QCOMPARE(ShownTexts(), QStringList{DateRefusal(DateVerdict::InFuture, QStringLiteral("Datum měření"))});
    QCOMPARE(Focus(), EditOf(d.form.get(), "LabeledEdit8"));
    QVERIFY(EditOf(d.form.get(), "LabeledEdit8")->isEnabled());
}

void TestInputChecks::valuesAboveZero_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    // Zero is the only refused value. 0.1 passes this check, and a blank means not measured.
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("a little above zero") << "0.1" << false;
    QTest::newRow("blank: not measured") << " " << false;
}

void TestInputChecks::valuesAboveZero()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    MeasurementDialog d;
    QVERIFY(d.Open());
    // A valid date comes first, so only the value under test can cause a refusal.
    QTest::keyClicks(Focus(), QStringLiteral("1.1.2015"));
    QTest::keyClick(Focus(), Qt::Key_Tab);
    EditOf(d.form.get(), "LabeledEdit3")->setFocus();
    MessageBox::setAutoAnswer(MessageBox::Yes);  // a tiny weight is implausible, and accepted
    QTest::keyClicks(Focus(), typed);
    QTest::keyClick(Focus(), Qt::Key_Tab);
    const QStringList shown = ShownTexts();
    if (!refused) {
        QVERIFY2(!shown.contains(NonPositiveValueMessage()), qPrintable(shown.join(" | ")));
        // Accepted: Tab reaches the next field, LabeledEdit4.
        QCOMPARE(Focus(), EditOf(d.form.get(), "LabeledEdit4"));
        return;
    }
    QCOMPARE(shown, QStringList{NonPositiveValueMessage()});
    QCOMPARE(MessageBox::shown().front().caption, QStringLiteral("Chyba"));
    QCOMPARE(Focus(), EditOf(d.form.get(), "LabeledEdit3"));
    // Confirming with the refused value keeps the dialog open and the focus on that field.
    QTest::mouseClick(ButtonOf(d.form.get(), "BitBtn1"), Qt::LeftButton);
    QVERIFY(d.form->isVisible());
    QCOMPARE(Focus(), EditOf(d.form.get(), "LabeledEdit3"));
}

void TestInputChecks::staleAgeIsCleared()
{
    MeasurementDialog d;
    QVERIFY(d.Open());
    QTest::keyClicks(Focus(), QStringLiteral("1.1.2006"));  // before the birth: refused
    ExpectBox();
    QTest::keyClick(Focus(), Qt::Key_Tab);
    QCOMPARE(Focus(), EditOf(d.form.get(), "LabeledEdit1"));
    // The refused date stays in its field and shows its age: -4 for four years before kBirth, with
    // the locale's decimal separator and two decimals.
    QCOMPARE(EditOf(d.form.get(), "LabeledEdit8")->text(),
             QStringLiteral("-4") + DecimalSeparator() + QStringLiteral("00"));
    // Another date: the age of the old one goes at once.
    QTest::keyClick(Focus(), Qt::Key_Backspace);
    QCOMPARE(EditOf(d.form.get(), "LabeledEdit8")->text(), QString());
    // No date at all: the age field is free and empty.
    EditOf(d.form.get(), "LabeledEdit1")->selectAll();
    QTest::keyClick(Focus(), Qt::Key_Delete);
    QTest::keyClick(Focus(), Qt::Key_Tab);
    // With no date, the age field takes focus and is empty. Text typed into it is kept exactly as
    // typed until the field is left.
    QCOMPARE(Focus(), EditOf(d.form.get(), "LabeledEdit8"));
    QCOMPARE(EditOf(d.form.get(), "LabeledEdit8")->text(), QString());
    QTest::keyClicks(Focus(), QStringLiteral("0r3"));
    QCOMPARE(EditOf(d.form.get(), "LabeledEdit8")->text(), QStringLiteral("0r3"));
    QTest::keyClick(Focus(), Qt::Key_Tab);
    QCOMPARE(EditOf(d.form.get(), "LabeledEdit1")->text(), DateToText(kBirth + 90));  // three months on
    QCOMPARE(ShownTexts().size(), 1);  // only the refusal of 1.1.2006
}

QTEST_MAIN(TestInputChecks)
#include "TestInputChecks.moc"
