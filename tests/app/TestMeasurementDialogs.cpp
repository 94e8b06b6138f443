// The measurement dialog driven from the keyboard and mouse (date or age, the date checks, the
// plausibility question, Enter, Esc and "Storno"), and the commands that record, correct and delete
// measurements, each followed by a check that the files, the lists and the chart commands agree.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTest>
#include <cmath>
#include <deque>
#include <functional>

#include "AppTestSupport.h"
#include "app/AboutForm.h"
#include "app/MeasForm.h"
#include "app/SelectChild.h"
#include "base/Errors.h"
#include "base/TextConvert.h"
#include "charts/Canvas.h"
#include "charts/ChartCatalogue.h"
#include "charts/ChartRenderer.h"
#include "support/MeasurementMessages.h"
#include "support/RecordingCanvas.h"

using namespace tavlin;
using namespace tavlin::apptest;
using namespace tavlin::test;

namespace {

// 1.1.2010 (a constant: the day-number origin of the library is not ready during static start-up).
constexpr double kBirth = 40179;

QWidget* Focus()
{
    return QApplication::focusWidget();
}

// Sends each character as a key press and release to the focused widget, so the dialog's key
// filters and field checks see it exactly as typed input.
void Type(const QString& text)
{
    QTest::keyClicks(Focus(), text);
}

// Presses and releases one key on the focused widget; modifiers give combinations such as
// Ctrl+Return or Ctrl+keypad Enter.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(Focus(), key, modifiers);
}

// Returns whichever of '.' and ',' is not the locale's decimal mark, so a test can type the mark
// the locale does not use.
QString OtherSeparator()
{
    return DecimalSeparator() == QLatin1Char('.') ? QStringLiteral(",") : QStringLiteral(".");
}

// "{s}" stands for the locale's decimal separator, "{o}" for the other mark.
QString WithSeparators(QString text)
{
    // Every occurrence is replaced. For example, "2{s}50" becomes "2,50" when the locale uses a
    // comma and "2.50" when it uses a dot.
    return text.replace(QStringLiteral("{s}"), DecimalSeparator())
        .replace(QStringLiteral("{o}"), OtherSeparator());
}

// Collects the text of every recorded box in the order shown. Tests compare the whole list, so a
// missing box and an extra box both fail.
QStringList ShownTexts()
{
    QStringList texts;
    for (const MessageBox::Shown& box : MessageBox::shown()) texts << box.text;
    return texts;
}

// A measurement dialog shown on its own, for one boy born 1.1.2010.
struct FormUnderTest {
    // The child the dialog is opened for. A test may change its fields before Open, as
    // referencePointOfTheAge does with the birth date and gestation weeks.
    PersonRecord child;
    // Earlier measurements handed to the dialog; dateChecks relies on them to trigger the same-day
    // warning.
    std::vector<MeasurementEntry> measurements;
    // Counts calls of the callback given to the form; tests compare it with the number of refused
    // or questioned inputs.
    int beeps = 0;
    // Created by Open and owned here, so the dialog is destroyed with the fixture and never
    // outlives the captured this.
    std::unique_ptr<TMeasForm> form;

    // Only the names and the birth date are set; every other field keeps PersonRecord's defaults.
    FormUnderTest()
    {
        child.Surname = QStringLiteral("Novák");
        child.FirstName = QStringLiteral("Petr");
        child.BirthDate = kBirth;
    }
    // Position equals the current size, so the first entry gets 0 and the next 1; only the date is
    // set, and no values.
    void AddMeasurement(double date)
    {
        MeasurementEntry entry;
        entry.Position = static_cast<int>(measurements.size());
        entry.Record.Date = date;
        measurements.push_back(entry);
    }
    // The form is built from child and measurements as they are at this moment, so AddMeasurement
    // and edits to child must come first. IsNew is set before show. The result tells whether the
    // window became active within kPatienceMs, which matters because Type and Press go to the
    // focused widget.
    bool Open(const NormTables& norms, bool isNew = true)
    {
        form = std::make_unique<TMeasForm>(nullptr, child, measurements, norms, [this] { ++beeps; });
        form->IsNew = isNew;
        form->show();
        return QTest::qWaitForWindowActive(form.get(), kPatienceMs);
    }
};

// Runs one script for each modal dialog that comes up, in order, while a command runs.
class ModalScripts : public QObject {
public:
    using Script = std::function<void(QWidget*)>;
    // Scripts are queued in order, and each is handed to one distinct modal widget.
    void Add(Script script) { scripts_.push_back(std::move(script)); }
    // The zero timer fires only once an event loop runs, in practice the modal loop the triggered
    // command opens. Start must therefore be called before trigger(), which blocks until the
    // command ends.
    void Start()
    {
        QTimer::singleShot(0, this, [this] { Poll(); });
    }
    // True only when every queued script was handed out and none left its dialog open past
    // kPatienceMs.
    bool AllRun() const { return scripts_.empty() && !stuck_; }

private:
    // The comparison with last_ keeps a dialog that is still open after its script from receiving
    // the next script; the next one goes only to a different modal widget. Because last_ is a
    // QPointer, it becomes null when that dialog is deleted, so a later dialog at the same address
    // still counts as new.
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != last_ && !scripts_.empty()) {
            last_ = modal;
            Script script = std::move(scripts_.front());
            scripts_.pop_front();
            script(modal);
            // The patience for the stuck check is measured from the moment the script returned.
            finished_.start();
        } else if (modal && modal == last_ && finished_.isValid() && finished_.elapsed() > kPatienceMs) {
            stuck_ = true;  // the script left its dialog open
            // Closing the dialog lets the blocked command return, so the test fails through AllRun
            // instead of hanging.
            modal->close();
        }
        // Polling continues every 5 ms while scripts remain, or while a modal widget is open and
        // none was found stuck. It stops once the queue is empty and either no modal is open or
        // the stuck one was closed.
        if (!scripts_.empty() || (QApplication::activeModalWidget() && !stuck_))
            QTimer::singleShot(5, this, [this] { Poll(); });
    }

    // Scripts not yet handed out, front first.
    std::deque<Script> scripts_;
    // The modal widget that received the latest script.
    QPointer<QWidget> last_;
    // Started when a script returns; it is invalid until the first script has run, so the stuck
    // branch cannot fire before then.
    QElapsedTimer finished_;
    // Set when a scripted dialog stayed open too long; AllRun then reports failure even if the
    // queue is empty.
    bool stuck_ = false;
};

// Returns null for any widget that is not a TMeasForm; callers check it with QVERIFY.
TMeasForm* AsForm(QWidget* w)
{
    auto* form = qobject_cast<TMeasForm*>(w);
    if (form) {
        // The offscreen platform does not always hand the activation over to a modal child.
        if (!QTest::qWaitForWindowActive(form, 500) || !form->isActiveWindow())
            QApplication::setActiveWindow(form);
        // A dialog that still is not active only causes a warning; the keys sent next may then
        // miss it and make the script's own checks fail.
        if (!form->isActiveWindow()) qWarning("measurement dialog not active");
    }
    return form;
}

// Types a new measurement into the dialog and confirms it with the mouse.
ModalScripts::Script EnterMeasurement(const QString& date, const QString& height, bool confirm = true)
{
    // The lambda captures date, height and confirm by value because it runs later, from Poll,
    // after this function has returned. The date goes into the field that has focus when the
    // dialog opens. After a valid date, Tab is expected to skip the age field and land on the
    // height field. An empty height leaves all values empty. When confirm is false the script
    // clicks "Storno" (BitBtn2) instead of "Potvrď".
    return [=](QWidget* w) {
        TMeasForm* form = AsForm(w);
        // Inside the lambda a failed QVERIFY or QCOMPARE records the failure and returns from the
        // script only, not from the test function.
        QVERIFY(form);
        Type(date);
        Press(Qt::Key_Tab);
        if (!height.isEmpty()) {
            QCOMPARE(Focus(), EditOf(&*form, "LabeledEdit2"));
            Type(WithSeparators(height));
            Press(Qt::Key_Tab);
        }
        QTest::mouseClick(confirm ? ButtonOf(&*form, "BitBtn1") : ButtonOf(&*form, "BitBtn2"),
                          Qt::LeftButton);
    };
}

// Clicks the given rows of the measurement list (Ctrl for the further ones) and confirms.
ModalScripts::Script ChooseRows(const std::vector<int>& rows)
{
    // The list must be active before clicking. The first row gets a plain click and each further
    // row a Ctrl-click, so the selection grows, and BitBtn1 then confirms it. Rows are clicked in
    // column 0 at the centre of the cell.
    return [=](QWidget* w) {
        auto* list = qobject_cast<TMeasList*>(w);
        QVERIFY(list);
        QVERIFY(QTest::qWaitForWindowActive(list, kPatienceMs));
        bool first = true;
        for (int row : rows) {
            const QRect cell =
                Control<QTableWidget>(&*list, QStringLiteral("ListView1"))
                    ->visualRect(
                        Control<QTableWidget>(&*list, QStringLiteral("ListView1"))->model()->index(row, 0));
            QTest::mouseClick(Control<QTableWidget>(&*list, QStringLiteral("ListView1"))->viewport(),
                              Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier, cell.center());
            first = false;
        }
        QTest::mouseClick(ButtonOf(&*list, "BitBtn1"), Qt::LeftButton);
    };
}

// Only the height is set; the other values keep MeasurementRecord's defaults.
MeasurementRecord Record(const PersonId& id, double date, float height)
{
    MeasurementRecord r;
    r.Id = id;
    r.Date = date;
    r.SetValue(MeasureHeight, height);
    return r;
}

// The folder's boy born 1.1.2010 (position 0) and another child (position 1), with the boy's
// measurements and one of the other child's in between.
struct ProgramFolder {
    // A temporary folder that is removed together with this object.
    QTemporaryDir dir;
    // Filled in by Create; it stays value-initialised until then.
    PersonId boy{};
    PersonId other{};

    // Returns false without writing anything if the staged norms cannot be copied. People are
    // written boy first, then girl, which gives positions 0 and 1. The girl's measurement follows
    // the boy's first one, so three boy measurements lie at positions 0, 2 and 3. With no boy
    // measurements the girl's record lies alone at position 0, and a new measurement for the boy
    // then gets position 1. MeasurementCount is set to the list size so the stored count matches
    // the file.
    bool Create(const std::vector<std::pair<double, float>>& boyMeasurements)
    {
        if (!CopyStagedNorms(dir.path())) return false;
        ChildDatabase db(dir.path());
        db.LoadPersonList();
        PersonRecord person;
        person.Surname = QStringLiteral("Novák");
        person.FirstName = QStringLiteral("Petr");
        person.BirthDate = kBirth;
        person.Id = boy = MakePersonId(QStringLiteral("Novák Petr"));
        person.MeasurementCount = static_cast<std::uint16_t>(boyMeasurements.size());
        db.WritePersonRecord(person, -1);
        PersonRecord girl;
        girl.Surname = QStringLiteral("Malá");
        girl.FirstName = QStringLiteral("Eva");
        girl.Sex = 1;
        girl.BirthDate = kBirth + 100;
        girl.Id = other = MakePersonId(QStringLiteral("Malá Eva"));
        girl.MeasurementCount = 1;
        db.WritePersonRecord(girl, -1);
        for (size_t i = 0; i < boyMeasurements.size(); ++i) {
            db.WriteMeasurementRecord(Record(boy, boyMeasurements[i].first, boyMeasurements[i].second), -1);
            if (i == 0) db.WriteMeasurementRecord(Record(other, kBirth + 400, 80), -1);
        }
        if (boyMeasurements.empty()) db.WriteMeasurementRecord(Record(other, kBirth + 400, 80), -1);
        return true;
    }
    QString Path() const { return dir.path(); }
};

// Once the splash is gone, the main window is the active one again.
void AwaitSplashEnd(TTavlin_Main& window)
{
    // A null about form counts as already gone. Activating the window afterwards makes focus-based
    // key input and modal activation work; failure to activate only causes a warning.
    const TAboutForm* about = window.Help().AboutForm();
    QVERIFY(QTest::qWaitFor([&] { return !about || !about->isVisible(); }, kPatienceMs));
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window, kPatienceMs)) qWarning("main window not active");
}

// Selects the boy in the window the way the child selection leaves it.
void SelectBoy(TTavlin_Main& window)
{
    // Position 0 in the person list is the boy. UpdateChartCommands runs after the selection so
    // the actions match the new child.
    AwaitSplashEnd(window);
    window.Work().SelectChild(0);
    window.UpdateChartCommands();
}

// Reads the person record straight from the file at position times record size, bypassing the
// window's memory. The function returns 0xFFFF when the file cannot be opened or the seek fails.
std::uint16_t StoredMeasurementCount(const QString& folder, int position)
{
    QFile file(QDir(folder).filePath(QString::fromLatin1(kPersonFileName)));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(qint64(position) * kPersonRecordSize)) return 0xFFFF;
    const QByteArray bytes = file.read(kPersonRecordSize);
    return DecodePersonRecord(bytes.constData()).MeasurementCount;
}

// The files, the window's lists and the chart commands tell the same story.
void ExpectConsistent(TTavlin_Main& window)
{
    // Every check below uses the folder the window is actually working in.
    const QString folder = window.Database().Folder();
    // An empty string from DatabaseInconsistencies means the check found nothing to report.
    QCOMPARE(DatabaseInconsistencies(folder), QString());
    // A second database is loaded from the files alone and set to the same child, so stale data in
    // the window's memory shows up as a difference.
    ChildDatabase fresh(folder);
    fresh.LoadPersonList();
    fresh.SelectChildAt(window.Database().SelectedChildPosition());
    const ChildDatabase& db = window.Database();
    // Sizes, then each entry's position, date and values are compared in list order, so the order
    // of the in-memory list must match a fresh load as well.
    QCOMPARE(int(db.Measurements().size()), int(fresh.Measurements().size()));
    for (size_t i = 0; i < db.Measurements().size(); ++i) {
        QCOMPARE(db.Measurements()[i].Position, fresh.Measurements()[i].Position);
        QCOMPARE(db.Measurements()[i].Record.Date, fresh.Measurements()[i].Record.Date);
        QVERIFY(db.Measurements()[i].Record.Values == fresh.Measurements()[i].Record.Values);
    }
    // The child's count in memory and the count stored in the person file must both equal the list
    // length.
    QCOMPARE(int(db.SelectedChild().MeasurementCount), int(db.Measurements().size()));
    QCOMPARE(int(StoredMeasurementCount(folder, db.SelectedChildPosition())), int(db.Measurements().size()));

    // The expected command states are recomputed from the freshly loaded data with
    // ComputeChartCommands and compared with the window's actions and chart buttons, so a missed
    // UpdateChartCommands is caught.
    ChartCommandInput input;
    input.ChildSelected = true;
    input.PersonCount = fresh.PersonCount();
    input.Child = &fresh.SelectedChild();
    input.Measurements = &fresh.Measurements();
    input.NormAvailability = window.Work().Norms().availability;
    input.PrinterAvailable = window.Work().PrinterAvailable();
    input.DownButton = window.Chart().DownChartButton();
    const ChartCommandState state = ComputeChartCommands(input);
    QCOMPARE(window.Action(QStringLiteral("NewMeasurement"))->isEnabled(), state.NewMeasurement);
    QCOMPARE(window.Action(QStringLiteral("EditMeasurement"))->isEnabled(), state.EditMeasurement);
    QCOMPARE(window.Action(QStringLiteral("DeleteMeasurement"))->isEnabled(), state.DeleteMeasurement);
    for (int k = 0; k < TTavlin_Main::kChartButtonCount; ++k)
        QCOMPARE(window.SB()[k]->isEnabled(), state.ChartButtonEnabled[k]);
}

}  // namespace

class TestMeasurementDialogs : public QObject {
    Q_OBJECT

private slots:
    // The locale is applied first so the decimal separator is fixed for every test. The norm
    // tables are read once; the forms receive norms_ by reference.
    void initTestCase()
    {
        ApplyTestLocale();
        ReadNormFile(norms_, StageFile(QStringLiteral("normy.bin")));
    }
    // QtTest calls init and cleanup around each test function and each data row, so the box
    // expectations set with ExpectBox hold per row.
    void init() { FailOnUnexpectedBoxes(); }
    void cleanup() { CheckExpectedBoxesCame(); }

    void layoutAndCaptions();
    void ageGivesTheDate_data();
    void ageGivesTheDate();
    void ageFieldFiltersKeys_data();
    void ageFieldFiltersKeys();
    void emptyDateAndAgeWarnOnConfirming();
    void dateChecks_data();
    void dateChecks();
    void stornoAndEscapeSkipTheChecks();
    void enterMovesToTheNextControl();
    void ctrlEnterConfirmsWithTheChecks();
    void plausibilityQuestion();
    void enterOnTheImplausibleValueKeepsItOut();
    void referencePointOfTheAge_data();
    void referencePointOfTheAge();
    void plausibilitySkippedWithoutTheGraph();
    void invalidValueIsRefused();
    void confirmRerunsPendingChecks();
    void formRoundTrip();

    void newMeasurementAndItsChart();
    void seriesEndsWithStorno();
    void editKeepsThePositionAndResorts();
    void deleteDropsOnlyTheChosenRecords();
    void deletingTheOnlyMeasurement();
    void deleteQuestionNamesChildAndCount_data();
    void deleteQuestionNamesChildAndCount();
    void measurementLimitReachesTheErrorReport();

private:
    // Shared by all tests. plausibilitySkippedWithoutTheGraph changes a copy so the other tests
    // keep the full availability.
    NormTables norms_;
};

// Checks the title, the background colour, the button captions, which edit shows each measure
// kind, the tab order and the initial focus.
void TestMeasurementDialogs::layoutAndCaptions()
{
    FormUnderTest t;
    QVERIFY(t.Open(norms_));
    TMeasForm& form = *t.form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Záznam výsledků měření"));
    QCOMPARE(form.palette().color(QPalette::Window), QColor(188, 211, 200));
    QVERIFY(!EditOf(&form, "Edit1")->isEnabled());
    QCOMPARE(ButtonOf(&form, "BitBtn1")->text(), QStringLiteral("Potvrď"));
    QCOMPARE(ButtonOf(&form, "BitBtn2")->text(), QStringLiteral("Storno"));
    // Entry k is the object name of the edit ValueEditOf returns for kind k.
    const char* names[kMeasureKindCount] = {"LabeledEdit2", "LabeledEdit3", "LabeledEdit4",
                                            "LabeledEdit7", "LabeledEdit5", "LabeledEdit6"};
    for (int kind = 0; kind < kMeasureKindCount; ++kind) {
        QCOMPARE(ValueEditOf(&form, kind)->objectName(), QString::fromLatin1(names[kind]));
    }
    // Tab order: date, age, the values in dialog order, Potvrď, Storno (as in the person dialog).
    const QList<QWidget*> expected{EditOf(&form, "LabeledEdit1"), EditOf(&form, "LabeledEdit8"),
                                   EditOf(&form, "LabeledEdit2"), EditOf(&form, "LabeledEdit3"),
                                   EditOf(&form, "LabeledEdit4"), EditOf(&form, "LabeledEdit7"),
                                   EditOf(&form, "LabeledEdit5"), EditOf(&form, "LabeledEdit6"),
                                   ButtonOf(&form, "BitBtn1"),    ButtonOf(&form, "BitBtn2")};
    // The loop walks the focus chain from the date edit and keeps only the listed widgets, in the
    // order met. It stops on returning to the start or once all are found, so the cyclic chain
    // always ends. If the height edit came before the age edit, the comparison would fail at the
    // second place.
    QList<QWidget*> order;
    QWidget* w = EditOf(&form, "LabeledEdit1");
    do {
        if (expected.contains(w)) order << w;
        w = w->nextInFocusChain();
    } while (w != EditOf(&form, "LabeledEdit1") && order.size() < expected.size());
    QCOMPARE(order, expected);
    QCOMPARE(Focus(), EditOf(&form, "LabeledEdit1"));
}

// "r" separates years from months: "2r6" is 2 years 6 months, which from 1.1.2010 on the calendar
// gives 1.7.2012. The age is then shown as years with two decimals, 2.50.
void TestMeasurementDialogs::ageGivesTheDate_data()
{
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("shownAge");
    // Years and months on the calendar: born 1.1.2010, two and a half years later.
    QTest::newRow("years and months") << "2r6"
                                      << "1.7.2012"
                                      << "2{s}50";
    QTest::newRow("upper-case R") << "2R6"
                                  << "1.7.2012"
                                  << "2{s}50";
}

// With the date left empty, Tab leads to the age field, which is enabled. Once the age is left,
// the date is filled in, the age field is disabled and focus moves to the height field, with no
// box and no beep.
void TestMeasurementDialogs::ageGivesTheDate()
{
    QFETCH(QString, age);
    QFETCH(QString, date);
    QFETCH(QString, shownAge);
    FormUnderTest t;
    QVERIFY(t.Open(norms_));
    TMeasForm& form = *t.form;
    Press(Qt::Key_Tab);  // no date: on to the age
    QCOMPARE(Focus(), EditOf(&form, "LabeledEdit8"));
    QVERIFY(EditOf(&form, "LabeledEdit8")->isEnabled());
    Type(WithSeparators(age));
    Press(Qt::Key_Tab);
    QCOMPARE(EditOf(&form, "LabeledEdit1")->text(), date);
    QCOMPARE(EditOf(&form, "LabeledEdit8")->text(), WithSeparators(shownAge));
    QVERIFY(!EditOf(&form, "LabeledEdit8")->isEnabled());
    QCOMPARE(Focus(), EditOf(&form, "LabeledEdit2"));
    QCOMPARE(ShownTexts(), QStringList());
    QCOMPARE(t.beeps, 0);
}

// In keys, '\b' is typed as Backspace, so "23\b" leaves "2". In the "other letters" row the three
// refused letters a, X and y give 3 beeps, and only the digits "12" remain.
void TestMeasurementDialogs::ageFieldFiltersKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("beeps");
    QTest::newRow("upper-case R becomes r") << "1R"
                                            << "1r" << 0;
    QTest::newRow("other letters") << "1aXy2"
                                   << "12" << 3;
    QTest::newRow("backspace passes") << "23\b"
                                      << "2" << 0;
}

void TestMeasurementDialogs::ageFieldFiltersKeys()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, beeps);
    FormUnderTest t;
    QVERIFY(t.Open(norms_));
    Press(Qt::Key_Tab);
    QCOMPARE(Focus(), EditOf(t.form.get(), "LabeledEdit8"));
    Type(WithSeparators(keys));
    QCOMPARE(EditOf(t.form.get(), "LabeledEdit8")->text(), WithSeparators(text));
    QCOMPARE(t.beeps, beeps);
    QCOMPARE(ShownTexts(), QStringList());
}

// Leaving both fields empty on the way through produces nothing. The check runs only on "Potvrď",
// which gives one warning and one beep, keeps the dialog open and sends focus back to the date
// field.
void TestMeasurementDialogs::emptyDateAndAgeWarnOnConfirming()
{
    FormUnderTest t;
    QVERIFY(t.Open(norms_));
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);  // both may be left empty on the way
    QCOMPARE(ShownTexts(), QStringList());
    QCOMPARE(Focus(), EditOf(t.form.get(), "LabeledEdit2"));
    ExpectBox();
    QTest::mouseClick(ButtonOf(t.form.get(), "BitBtn1"), Qt::LeftButton);
    QVERIFY(t.form->isVisible());
    QCOMPARE(ShownTexts(), QStringList{kDateOrAge});
    QCOMPARE(MessageBox::shown().front().caption, QStringLiteral("Varování"));
    QCOMPARE(t.beeps, 1);
    QCOMPARE(Focus(), EditOf(t.form.get(), "LabeledEdit1"));
}

// The caption column matters only when a box is expected; the "two days after" row leaves it empty
// and it is not compared.
void TestMeasurementDialogs::dateChecks_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("caption");  // of the first box
    // The child has a measurement on 10.6.2012.
    QTest::newRow("same day") << true << "10.6.2012" << QStringList{kSameDate} << "Varování";
    QTest::newRow("two days after") << true << "12.6.2012" << QStringList{} << "";
    QTest::newRow("before birth") << true << "31.12.2009" << QStringList{kBeforeBirth} << "Chyba";
    QTest::newRow("not a date") << true << "abc" << QStringList{kBadDate} << "Chyba";
}

// One ExpectBox is registered per expected message before typing, and the beep count must equal
// the number of boxes. Without a box, focus moves on to the height field; with one, it stays on
// the date field.
void TestMeasurementDialogs::dateChecks()
{
    QFETCH(bool, isNew);
    QFETCH(QString, typed);
    QFETCH(QStringList, messages);
    QFETCH(QString, caption);
    FormUnderTest t;
    t.AddMeasurement(DayNumber(QDate(2012, 6, 10)));
    QVERIFY(t.Open(norms_, isNew));
    for (qsizetype i = 0; i < messages.size(); ++i) ExpectBox();
    Type(typed);
    Press(Qt::Key_Tab);
    QCOMPARE(ShownTexts(), messages);
    QCOMPARE(t.beeps, int(messages.size()));
    if (messages.isEmpty()) {
        QCOMPARE(Focus(), EditOf(t.form.get(), "LabeledEdit2"));
        return;
    }
    QCOMPARE(MessageBox::shown().front().caption, caption);
    QCOMPARE(Focus(), EditOf(t.form.get(), "LabeledEdit1"));
}

// Both ways of leaving run in one test function, so the recorded boxes are cleared at the start of
// each round. The date "abc" would be refused if checked, yet no box appears and the dialog ends
// as rejected.
void TestMeasurementDialogs::stornoAndEscapeSkipTheChecks()
{
    for (const bool escape : {false, true}) {
        MessageBox::clearShown();
        FormUnderTest t;
        QVERIFY(t.Open(norms_));
        Type(QStringLiteral("abc"));
        if (escape)
            Press(Qt::Key_Escape);
        else
            QTest::mouseClick(ButtonOf(t.form.get(), "BitBtn2"), Qt::LeftButton);
        QCOMPARE(ShownTexts(), QStringList());
        QCOMPARE(t.form->result(), int(QDialog::Rejected));
        QVERIFY(!t.form->isVisible());
    }
}

// Return and keypad Enter move on like Tab inside the edits. On the focused "Potvrď" button,
// Return neither accepts nor closes, and result() keeps its initial 0.
void TestMeasurementDialogs::enterMovesToTheNextControl()
{
    FormUnderTest t;
    QVERIFY(t.Open(norms_));
    TMeasForm& form = *t.form;
    Type(QStringLiteral("1.6.2012"));
    Press(Qt::Key_Return);
    QCOMPARE(Focus(), EditOf(&form, "LabeledEdit2"));
    Press(Qt::Key_Enter);
    QCOMPARE(Focus(), EditOf(&form, "LabeledEdit3"));
    ButtonOf(&form, "BitBtn1")->setFocus();
    Press(Qt::Key_Return);  // never confirms
    QVERIFY(form.isVisible());
    QCOMPARE(form.result(), 0);
}

// Ctrl+Enter confirms from a field, after the check of the field it leaves, as Tab and Space would.
void TestMeasurementDialogs::ctrlEnterConfirmsWithTheChecks()
{
    {
        // A value field holding "abc" is checked when Ctrl+Return leaves it, so the dialog is not
        // confirmed. Once the value is corrected, Ctrl+keypad Enter accepts it.
        FormUnderTest t;
        QVERIFY(t.Open(norms_));
        Type(QStringLiteral("1.6.2012"));
        Press(Qt::Key_Tab);
        Type(QStringLiteral("abc"));
        ExpectBox();
        Press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(ShownTexts(), QStringList{kBadValue});
        QVERIFY(t.form->isVisible());
        QCOMPARE(Focus(), EditOf(t.form.get(), "LabeledEdit2"));
        // Selecting all first makes the typed value replace "abc" instead of being appended to it.
        EditOf(t.form.get(), "LabeledEdit2")->selectAll();
        Type(WithSeparators(QStringLiteral("90{s}5")));
        Press(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(t.form->result(), int(QDialog::Accepted));
        QVERIFY(!t.form->isVisible());
        QCOMPARE(t.form->MeasurementFromForm().Value(MeasureHeight), 90.5f);
    }
    MessageBox::clearShown();
    {
        FormUnderTest t;  // neither date nor age: the warning "Potvrď" gives, nothing confirmed
        QVERIFY(t.Open(norms_));
        Press(Qt::Key_Tab);
        Press(Qt::Key_Tab);
        QCOMPARE(Focus(), EditOf(t.form.get(), "LabeledEdit2"));
        ExpectBox();
        Press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(ShownTexts(), QStringList{kDateOrAge});
        QVERIFY(t.form->isVisible());
        QCOMPARE(t.form->result(), 0);
    }
}

// Index 50 is taken as the five-year point, and newMeasurementAndItsChart reads the same table by
// age times ten. The midpoint of the plausible range with one decimal is accepted silently. The
// upper limit plus 20 with no decimals triggers a question. Answering No keeps focus and leaves
// Changed set; answering Yes on the next exit moves on and clears it. Leaving again without an
// edit asks nothing, so there are 2 boxes and 2 beeps in total.
void TestMeasurementDialogs::plausibilityQuestion()
{
    FormUnderTest t;
    QVERIFY(t.Open(norms_));
    TMeasForm& form = *t.form;
    Type(QStringLiteral("1.1.2015"));  // 5 years
    Press(Qt::Key_Tab);
    const auto [low, high] = PlausibleRange(norms_, 0, HeightForAge, 50);
    const QString inside = FormatNumber("%.1f", (low + high) / 2);
    const QString outside = FormatNumber("%.0f", high + 20);

    Type(inside);  // accepted silently
    Press(Qt::Key_Tab);
    QCOMPARE(ShownTexts(), QStringList());
    QVERIFY(!form.Changed[MeasureHeight]);

    // Focus is set by hand, not by Backtab, so leaving the weight field cannot add a box before
    // the height is retyped.
    EditOf(&form, "LabeledEdit2")->setFocus();
    EditOf(&form, "LabeledEdit2")->selectAll();
    Type(outside);
    MessageBox::setNextAnswer(MessageBox::No);
    Press(Qt::Key_Tab);
    QCOMPARE(ShownTexts(), QStringList{Implausible(QStringLiteral("Tělesná výška %1 cm").arg(outside),
                                                   QStringLiteral("věk 5 r 0 m"))});
    QCOMPARE(MessageBox::shown().front().caption, QStringLiteral("Potvrzení"));
    QCOMPARE(MessageBox::shown().front().buttons, int(MessageBox::Yes | MessageBox::No));
    QCOMPARE(MessageBox::shown().front().defaultButton, MessageBox::No);
    QCOMPARE(Focus(), EditOf(&form, "LabeledEdit2"));
    QVERIFY(form.Changed[MeasureHeight]);

    MessageBox::setNextAnswer(MessageBox::Yes);  // asked again on the next exit
    Press(Qt::Key_Tab);
    QCOMPARE(ShownTexts().size(), 2);
    QCOMPARE(Focus(), EditOf(&form, "LabeledEdit3"));
    QVERIFY(!form.Changed[MeasureHeight]);

    Press(Qt::Key_Backtab);
    Press(Qt::Key_Tab);  // accepted once: not asked again
    QCOMPARE(ShownTexts().size(), 2);
    QCOMPARE(t.beeps, 2);
}

// The real question box: Enter without a look must not store the typo.
void TestMeasurementDialogs::enterOnTheImplausibleValueKeepsItOut()
{
    // The date is followed by two Tabs, to the height field and then past it, so the 150 goes into
    // the weight field.
    FormUnderTest t;
    QVERIFY(t.Open(norms_));
    TMeasForm& form = *t.form;
    Type(QStringLiteral("1.1.2015"));
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    QCOMPARE(Focus(), EditOf(&form, "LabeledEdit3"));
    Type(QStringLiteral("150"));  // kg at five years

    // The script checks that the real box's default button is "&Ne" and presses Return on it.
    // Focus must stay on the weight field and Changed must remain set, meaning the value was not
    // accepted.
    QString boxText;
    ModalScripts scripts;
    scripts.Add([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        boxText = box->text();
        QVERIFY(box->defaultButton());
        QCOMPARE(box->defaultButton()->text(), QStringLiteral("&Ne"));
        // When the box does not become active by itself, it is activated so that Return reaches
        // it.
        if (!QTest::qWaitForWindowActive(box, 500)) QApplication::setActiveWindow(box);
        QTest::keyClick(box, Qt::Key_Return);
    });
    {
        // Real boxes are used only inside this scope. Press blocks inside the real box's own loop
        // until the script answers it.
        RealMessageBoxes real;
        scripts.Start();
        Press(Qt::Key_Tab);
    }
    QVERIFY(scripts.AllRun());
    QCOMPARE(boxText, Implausible(QStringLiteral("Hmotnost 150 kg"), QStringLiteral("věk 5 r 0 m")));
    QCOMPARE(form.focusWidget(),
             EditOf(&form, "LabeledEdit3"));  // the box may leave no window active offscreen
    QVERIFY(form.Changed[MeasureWeight]);
}

// index is the table point that the age setting should select; neighbour is the point the other
// setting would select. 183 days is 0 r 6 m without correction; minus the ten weeks (70 days) it
// is 113 days, shown as 0 r 3 m.
void TestMeasurementDialogs::referencePointOfTheAge_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("neighbour");
    QTest::addColumn<int>("weeks");
    QTest::addColumn<bool>("correct");
    QTest::addColumn<QString>("age");  // the age the question names
    // Born at 30 weeks: ten weeks fewer count while the age is corrected.
    QTest::newRow("30 weeks, 183 days: corrected 113 days")
        << 183 << 3 << 5 << 30 << true << QStringLiteral("korigovaný věk 0 r 3 m");
    QTest::newRow("30 weeks, correction turned off")
        << 183 << 5 << 3 << 30 << false << QStringLiteral("věk 0 r 6 m");
}

// The weight lies halfway between the two points' upper limits, so it exceeds only the lower of
// them. The question comes if and only if the selected point has the lower limit, so the expected
// outcome holds only when the right point was read. The number is formatted to two decimals and
// parsed back, so asked is decided from the value actually typed.
void TestMeasurementDialogs::referencePointOfTheAge()
{
    QFETCH(int, days);
    QFETCH(int, index);
    QFETCH(int, neighbour);
    QFETCH(int, weeks);
    QFETCH(bool, correct);
    QFETCH(QString, age);
    // A weight between the upper limits of the point and its neighbour tells which point was read.
    const double high = PlausibleRange(norms_, 0, WeightForAge, index).second;
    const double other = PlausibleRange(norms_, 0, WeightForAge, neighbour).second;
    QVERIFY2(std::fabs(high - other) > 0.02, "the two points must differ");
    const double weight = (high + other) / 2;
    const QString text = FormatNumber("%.2f", weight);
    const bool asked = TextToNumber(text) > high;

    FormUnderTest t;
    t.child.BirthDate = DayNumber(QDate(1990, 1, 1));  // old enough for 25 years before today
    t.child.GestationWeeks = std::uint8_t(weeks);
    QVERIFY(t.Open(norms_));
    // CorrectAge is changed after opening but before the date is typed, so it governs the age this
    // date produces.
    t.form->CorrectAge = correct;
    Type(DateToText(t.child.BirthDate + days));
    Press(Qt::Key_Tab);
    QCOMPARE(ShownTexts(), QStringList());
    Press(Qt::Key_Tab);
    QCOMPARE(Focus(), EditOf(t.form.get(), "LabeledEdit3"));
    Type(text);
    // A Yes answer lets the question close and the field be left.
    if (asked) MessageBox::setNextAnswer(MessageBox::Yes);
    Press(Qt::Key_Tab);
    QCOMPARE(ShownTexts(), asked ? QStringList{Implausible(QStringLiteral("Hmotnost %1 kg").arg(text), age)}
                                 : QStringList{});
}

// Clearing the ArmForAge bit in availability[0] removes only the arm graph for table 0. The arm
// value 999 is then accepted without a question and Changed stays false, while the head field
// still asks.
void TestMeasurementDialogs::plausibilitySkippedWithoutTheGraph()
{
    NormTables norms = norms_;
    norms.availability[0] &= static_cast<std::uint8_t>(~(1u << ArmForAge));
    FormUnderTest t;
    QVERIFY(t.Open(norms));
    TMeasForm& form = *t.form;
    Type(QStringLiteral("1.1.2015"));
    Press(Qt::Key_Tab);
    EditOf(&form, "LabeledEdit7")->setFocus();
    Type(QStringLiteral("999"));
    Press(Qt::Key_Tab);
    QCOMPARE(ShownTexts(), QStringList());
    QVERIFY(!form.Changed[MeasureArm]);
    // The head graph is still there and still asks.
    EditOf(&form, "LabeledEdit4")->setFocus();
    Type(QStringLiteral("999"));
    ExpectBox(MessageBox::No);
    Press(Qt::Key_Tab);
    QCOMPARE(ShownTexts(), QStringList{Implausible(QStringLiteral("Obvod hlavy 999 cm"),
                                                   QStringLiteral("věk 5 r 0 m"), false)});
}

// "1x0" is not a number: it gives one error box captioned "Chyba" and one beep, and focus stays on
// the height field.
void TestMeasurementDialogs::invalidValueIsRefused()
{
    FormUnderTest t;
    QVERIFY(t.Open(norms_));
    Type(QStringLiteral("1.1.2015"));
    Press(Qt::Key_Tab);
    Type(QStringLiteral("1x0"));
    ExpectBox();
    Press(Qt::Key_Tab);
    QCOMPARE(ShownTexts(), QStringList{kBadValue});
    QCOMPARE(MessageBox::shown().front().caption, QStringLiteral("Chyba"));
    QCOMPARE(t.beeps, 1);
    QCOMPARE(Focus(), EditOf(t.form.get(), "LabeledEdit2"));
}

// "Potvrď" repeats the checks that leaving a field would have run. A refused date refuses again on
// every click, one box per click. A hip value that escaped its check because focus moved to
// "Storno" programmatically is questioned when "Potvrď" is pressed with Space. A date never left
// is checked on a programmatic click().
void TestMeasurementDialogs::confirmRerunsPendingChecks()
{
    {  // A refused date stays refused when "Potvrď" is clicked: one box, the dialog stays open.
        FormUnderTest t;
        QVERIFY(t.Open(norms_));
        Type(QStringLiteral("31.12.2009"));
        ExpectBox();
        QTest::mouseClick(ButtonOf(t.form.get(), "BitBtn1"), Qt::LeftButton);
        QCOMPARE(ShownTexts(), QStringList{kBeforeBirth});
        QVERIFY(t.form->isVisible());
        QCOMPARE(Focus(), EditOf(t.form.get(), "LabeledEdit1"));
        ExpectBox();
        QTest::mouseClick(ButtonOf(t.form.get(), "BitBtn1"), Qt::LeftButton);
        QCOMPARE(ShownTexts().size(), 2);
        QVERIFY(t.form->isVisible());
    }
    {  // A value left through "Storno" (no check) is checked when "Potvrď" is pressed.
        MessageBox::clearShown();
        FormUnderTest t;
        QVERIFY(t.Open(norms_));
        TMeasForm& form = *t.form;
        Type(QStringLiteral("1.1.2025"));  // 15 years
        Press(Qt::Key_Tab);
        // Index 150 is taken as the fifteen-year point. The check on the next line makes sure 300
        // lies above the hip limit, so the question is bound to come.
        const double highHip = PlausibleRange(norms_, 0, HipForAge, 150).second;
        QVERIFY(norms_.IsAvailable(0, HipForAge) && 0 < highHip && highHip < 300);
        EditOf(&form, "LabeledEdit6")->setFocus();
        Type(QStringLiteral("300"));
        // Moving focus to "Storno" programmatically and then with Backtab to "Potvrď" produces no
        // box, as the empty list checked below confirms.
        ButtonOf(&form, "BitBtn2")->setFocus(Qt::TabFocusReason);
        QCOMPARE(Focus(), ButtonOf(&form, "BitBtn2"));
        Press(Qt::Key_Backtab);
        QCOMPARE(Focus(), ButtonOf(&form, "BitBtn1"));
        QCOMPARE(ShownTexts(), QStringList());
        MessageBox::setNextAnswer(MessageBox::No);
        Press(Qt::Key_Space);
        QCOMPARE(ShownTexts(), QStringList{Implausible(QStringLiteral("Obvod boků 300 cm"),
                                                       QStringLiteral("věk 15 r 0 m"), false)});
        QVERIFY(form.isVisible());
        QCOMPARE(Focus(), EditOf(&form, "LabeledEdit6"));
        MessageBox::setNextAnswer(MessageBox::Yes);
        QTest::mouseClick(ButtonOf(&form, "BitBtn1"), Qt::LeftButton);
        QCOMPARE(ShownTexts().size(), 2);
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    {  // A date typed but never left is checked too.
        MessageBox::clearShown();
        FormUnderTest t;
        QVERIFY(t.Open(norms_));
        Type(QStringLiteral("abc"));
        ExpectBox();
        ButtonOf(t.form.get(), "BitBtn1")->click();
        QCOMPARE(ShownTexts(), QStringList{kBadDate});
        QVERIFY(t.form->isVisible());
    }
}

void TestMeasurementDialogs::formRoundTrip()
{
    FormUnderTest t;
    t.child.Id = MakePersonId(QStringLiteral("x"));
    t.form = std::make_unique<TMeasForm>(nullptr, t.child, t.measurements, norms_, [] {});
    MeasurementRecord record;
    record.Date = DayNumber(QDate(2012, 7, 2));
    record.SetValue(MeasureHeight, 98.5f);
    record.SetValue(MeasureWeight, 15.25f);
    record.SetValue(MeasureArm, 123.456f);
    record.SetValue(MeasureHip, -1.0f);  // not measured
    t.form->MeasurementToForm(record);
    QCOMPARE(EditOf(t.form.get(), "LabeledEdit1")->text(), QStringLiteral("2.7.2012"));
    QCOMPARE(EditOf(t.form.get(), "LabeledEdit2")->text(), WithSeparators(QStringLiteral("98{s}5")));
    QCOMPARE(EditOf(t.form.get(), "LabeledEdit3")->text(), WithSeparators(QStringLiteral("15{s}25")));
    QCOMPARE(EditOf(t.form.get(), "LabeledEdit7")->text(), WithSeparators(QStringLiteral("123{s}46")));
    QCOMPARE(EditOf(t.form.get(), "LabeledEdit4")->text(), QString());
    QCOMPARE(EditOf(t.form.get(), "LabeledEdit6")->text(), QString());

    EditOf(t.form.get(), "LabeledEdit5")->setText(QStringLiteral(" 70.5 "));
    const MeasurementRecord back = t.form->MeasurementFromForm();
    QCOMPARE(back.Date, record.Date);
    QCOMPARE(back.Id, t.child.Id);
    QCOMPARE(back.Values, (std::array<float, 6>{98.5f, 15.25f, 0.0f, 70.5f, 0.0f, 123.46f}));

    // A unit after the number makes MeasurementFromForm throw ConversionError instead of returning
    // a record.
    EditOf(t.form.get(), "LabeledEdit3")->setText(QStringLiteral("15kg"));
    QVERIFY_THROWS_EXCEPTION(ConversionError, t.form->MeasurementFromForm());
}

// Starts with no measurements for the boy. A new one entered through the dialog appears at
// position 1, behind the other child's record, and enables the edit command and the height chart
// button. Its hint is then checked against a percentile computed here.
void TestMeasurementDialogs::newMeasurementAndItsChart()
{
    ProgramFolder folder;
    QVERIFY(folder.Create({}));
    WindowUnderTest t(folder.Path());
    QVERIFY(t.Start());
    SelectBoy(*t.window);
    QVERIFY(t.Action("NewMeasurement")->isEnabled());
    QVERIFY(!t.Action("EditMeasurement")->isEnabled());

    ModalScripts scripts;
    scripts.Add(EnterMeasurement(QStringLiteral("1.7.2013"), QStringLiteral("98{s}5")));
    scripts.Start();
    t.Action("NewMeasurement")->trigger();
    QVERIFY(scripts.AllRun());
    QCOMPARE(ShownTexts(), QStringList());

    const ChildDatabase& db = t.window->Database();
    QCOMPARE(int(db.Measurements().size()), 1);
    QCOMPARE(db.Measurements()[0].Position, 1);  // after the other child's record
    QCOMPARE(db.Measurements()[0].Record.Date, DayNumber(QDate(2013, 7, 1)));
    QCOMPARE(db.Measurements()[0].Record.Value(MeasureHeight), 98.5f);
    QVERIFY(t.Action("EditMeasurement")->isEnabled());
    QVERIFY(t.window->SB()[HeightTo18]->isEnabled());
    ExpectConsistent(*t.window);

    // The hint of the point against the percentile computed by hand.
    ChartInput input;
    // Draws the height chart on a recording canvas and collects the hints; only the first point's
    // hint is checked.
    input.norms = &t.window->Work().Norms();
    input.child = &db.SelectedChild();
    input.measurements = &db.Measurements();
    RecordingCanvas canvas;
    HintList hints;
    DrawChart(canvas, input, CanvasRect{0, 0, 690, 500}, 0, ChartMode::Screen, HeightTo18, &hints);
    QVERIFY(hints.Size() >= 1);
    const QString hint = hints[0].Texts[0];
    QVERIFY2(hint.contains(WithSeparators(QStringLiteral("Výška: 98{s}5"))), qPrintable(hint));
    QVERIFY2(hint.contains(WithSeparators(QStringLiteral("Věk: 3{s}50"))), qPrintable(hint));

    // 1.1.2010 to 1.7.2013 is 1277 days, and 1277 / 365.25 ≈ 3.496, which the hint shows as 3.50.
    // j = int(34.96) = 34, so the L, M and S values are interpolated between table points 34 and
    // 35 at fraction f.
    const double age = (DayNumber(QDate(2013, 7, 1)) - kBirth) / 365.25;
    const auto& points = norms_.tables[0][HeightForAge];
    const int j = int(age * 10);
    const double f = (age - points[j].X) / (points[j + 1].X - points[j].X);
    auto lerp = [f](float a, float b) { return a + (b - a) * f; };
    const double l = lerp(points[j].L, points[j + 1].L);
    const double m = lerp(points[j].M, points[j + 1].M);
    const double s = lerp(points[j].S, points[j + 1].S);
    // The LMS z-score is ((x/M)^L − 1)/(L·S). The normal distribution function is 0.5·erfc(−z/√2),
    // and times 100, rounded, it gives the percentile the hint must show.
    const double z = (std::pow(98.5 / m, l) - 1) / (l * s);
    const int percentile = int(std::lround(100 * 0.5 * std::erfc(-z / std::sqrt(2.0))));
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Perc: (\\d+)")).match(hint);
    QVERIFY2(match.hasMatch(), qPrintable(hint));
    QCOMPARE(match.captured(1).toInt(), percentile);
}

// The series command opens one dialog after another. The third is left with "Storno" and is not
// stored. The second has no height and is stored with 0. So 1 existing plus 2 new gives 3.
void TestMeasurementDialogs::seriesEndsWithStorno()
{
    ProgramFolder folder;
    QVERIFY(folder.Create({{DayNumber(QDate(2011, 1, 1)), 75.0f}}));
    WindowUnderTest t(folder.Path());
    QVERIFY(t.Start());
    SelectBoy(*t.window);

    ModalScripts scripts;
    scripts.Add(EnterMeasurement(QStringLiteral("1.1.2012"), QStringLiteral("85")));
    scripts.Add(EnterMeasurement(QStringLiteral("1.1.2013"), QString()));
    scripts.Add(EnterMeasurement(QStringLiteral("1.1.2014"), QStringLiteral("100"), false));
    scripts.Start();
    t.Action("NewMeasSeries")->trigger();
    QVERIFY(scripts.AllRun());
    QCOMPARE(ShownTexts(), QStringList());

    const ChildDatabase& db = t.window->Database();
    QCOMPARE(int(db.Measurements().size()), 3);
    QCOMPARE(db.Measurements()[1].Record.Date, DayNumber(QDate(2012, 1, 1)));
    QCOMPARE(db.Measurements()[1].Record.Value(MeasureHeight), 85.0f);
    QCOMPARE(db.Measurements()[2].Record.Date, DayNumber(QDate(2013, 1, 1)));
    QCOMPARE(db.Measurements()[2].Record.Value(MeasureHeight), 0.0f);
    ExpectConsistent(*t.window);

    // The single command stops after one dialog.
    ModalScripts single;
    // The single command must open just one dialog: when the trigger returns, no modal is left and
    // the count is 4.
    single.Add(EnterMeasurement(QStringLiteral("1.1.2014"), QString()));
    single.Start();
    t.Action("NewMeasurement")->trigger();
    QVERIFY(single.AllRun());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(int(db.Measurements().size()), 4);
    ExpectConsistent(*t.window);
}

// The boy's records lie at positions 0, 2 and 3. Moving the first one's date to 2.1.2012 must keep
// its file position 0 while the list re-sorts by date to positions 2, 0, 3. Afterwards, cancelling
// at the edit dialog after typing into it must leave the measurement file byte for byte unchanged.
void TestMeasurementDialogs::editKeepsThePositionAndResorts()
{
    ProgramFolder folder;
    const double d1 = DayNumber(QDate(2011, 1, 1));
    const double d2 = DayNumber(QDate(2012, 1, 1));
    const double d3 = DayNumber(QDate(2013, 1, 1));
    QVERIFY(folder.Create({{d1, 75.0f}, {d2, 85.0f}, {d3, 95.0f}}));  // positions 0, 2, 3
    WindowUnderTest t(folder.Path());
    QVERIFY(t.Start());
    SelectBoy(*t.window);

    ModalScripts scripts;
    scripts.Add(ChooseRows({0}));
    scripts.Add([&](QWidget* w) {
        TMeasForm* form = AsForm(w);
        QVERIFY(form);
        // The age shown for 1.1.2011 is one year, "1{s}00", and the field is disabled because a
        // date is present.
        QCOMPARE(EditOf(&*form, "LabeledEdit1")->text(), QStringLiteral("1.1.2011"));
        QCOMPARE(EditOf(&*form, "LabeledEdit2")->text(), QStringLiteral("75"));
        QCOMPARE(EditOf(&*form, "LabeledEdit8")->text(), WithSeparators(QStringLiteral("1{s}00")));
        QVERIFY(!EditOf(&*form, "LabeledEdit8")->isEnabled());
        EditOf(&*form, "LabeledEdit1")->selectAll();
        Type(QStringLiteral("2.1.2012"));  // a day after another one: no warning when correcting
        Press(Qt::Key_Tab);
        QCOMPARE(Focus(), EditOf(&*form, "LabeledEdit2"));
        EditOf(&*form, "LabeledEdit2")->selectAll();
        Type(QStringLiteral("86"));
        Press(Qt::Key_Tab);
        QTest::mouseClick(ButtonOf(&*form, "BitBtn1"), Qt::LeftButton);
    });
    scripts.Start();
    t.Action("EditMeasurement")->trigger();
    QVERIFY(scripts.AllRun());
    QCOMPARE(ShownTexts(), QStringList());

    const ChildDatabase& db = t.window->Database();
    QCOMPARE(int(db.Measurements().size()), 3);
    QCOMPARE(db.Measurements()[0].Position, 2);
    QCOMPARE(db.Measurements()[1].Position, 0);  // the corrected record, now second by date
    QCOMPARE(db.Measurements()[1].Record.Date, DayNumber(QDate(2012, 1, 2)));
    QCOMPARE(db.Measurements()[1].Record.Value(MeasureHeight), 86.0f);
    QCOMPARE(db.Measurements()[2].Position, 3);
    ExpectConsistent(*t.window);

    // Cancelling the list or the dialog changes nothing.
    const QByteArray before = [&] {
        QFile f(db.MeasurementFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ModalScripts cancel;
    cancel.Add(ChooseRows({2}));
    cancel.Add([](QWidget* w) {
        TMeasForm* form = AsForm(w);
        QVERIFY(form);
        EditOf(&*form, "LabeledEdit2")->setFocus();
        Type(QStringLiteral("5"));
        Press(Qt::Key_Escape);
    });
    cancel.Start();
    t.Action("EditMeasurement")->trigger();
    QVERIFY(cancel.AllRun());
    QFile after(db.MeasurementFilePath());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
    ExpectConsistent(*t.window);
}

// Two boy records share the date 1.1.2012. Rows 0 and 2 are chosen, so the remaining record must
// be the one loaded in row 1, identified by its height. This shows the deletion goes by row, not
// by date.
void TestMeasurementDialogs::deleteDropsOnlyTheChosenRecords()
{
    ProgramFolder folder;
    const double d1 = DayNumber(QDate(2011, 1, 1));
    const double same = DayNumber(QDate(2012, 1, 1));
    QVERIFY(folder.Create({{d1, 75.0f}, {same, 85.0f}, {same, 86.0f}}));  // positions 0, 2, 3
    WindowUnderTest t(folder.Path());
    QVERIFY(t.Start());
    SelectBoy(*t.window);
    const ChildDatabase& db = t.window->Database();
    QCOMPARE(int(db.Measurements().size()), 3);
    const float kept = db.Measurements()[1].Record.Value(MeasureHeight);
    const float dropped = db.Measurements()[2].Record.Value(MeasureHeight);

    ModalScripts scripts;
    scripts.Add(ChooseRows({0, 2}));
    scripts.Start();
    // The question box comes after the list within the same command; it is answered through
    // setNextAnswer, not by a script.
    MessageBox::setNextAnswer(MessageBox::Yes);
    t.Action("DeleteMeasurement")->trigger();
    QVERIFY(scripts.AllRun());
    QCOMPARE(ShownTexts(),
             QStringList{QStringLiteral("Smazat 2 měření dítěte Novák Petr (1.1.2011, 1.1.2012)?")});
    // The deletion says what it did.
    QCOMPARE(t.window->statusBar()->currentMessage(),
             QStringLiteral("Smazáno měření: 2 (1.1.2011, 1.1.2012)"));

    QCOMPARE(int(db.Measurements().size()), 1);
    QCOMPARE(db.Measurements()[0].Record.Date, same);
    QCOMPARE(db.Measurements()[0].Record.Value(MeasureHeight), kept);
    QVERIFY(kept != dropped);
    QCOMPARE(int(db.SelectedChild().MeasurementCount), 1);
    // A deletion leaves meda.~tvl behind and enables ReturnToPreviousData.
    QVERIFY(QFile::exists(QDir(folder.Path()).filePath(QStringLiteral("meda.~tvl"))));
    QVERIFY(t.Action("ReturnToPreviousData")->isEnabled());
    // The other child's record is still there.
    QCOMPARE(db.CountMeasurements(folder.other), 1);
    ExpectConsistent(*t.window);
}

// After the last measurement is deleted, the list and the stored count are 0. Edit and delete
// become disabled while new stays enabled.
void TestMeasurementDialogs::deletingTheOnlyMeasurement()
{
    ProgramFolder folder;
    QVERIFY(folder.Create({{DayNumber(QDate(2011, 1, 1)), 75.0f}}));
    WindowUnderTest t(folder.Path());
    QVERIFY(t.Start());
    SelectBoy(*t.window);
    QVERIFY(t.Action("DeleteMeasurement")->isEnabled());

    ModalScripts scripts;
    scripts.Add(ChooseRows({0}));
    scripts.Start();
    MessageBox::setNextAnswer(MessageBox::Yes);
    t.Action("DeleteMeasurement")->trigger();
    QVERIFY(scripts.AllRun());

    QVERIFY(t.window->Database().Measurements().empty());
    QCOMPARE(int(t.window->Database().SelectedChild().MeasurementCount), 0);
    QVERIFY(!t.Action("EditMeasurement")->isEnabled());
    QVERIFY(!t.Action("DeleteMeasurement")->isEnabled());
    QVERIFY(t.Action("NewMeasurement")->isEnabled());
    ExpectConsistent(*t.window);
}

// Cancel stands for closing the question without an answer; like No, it must keep everything.
void TestMeasurementDialogs::deleteQuestionNamesChildAndCount_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Ano deletes") << int(MessageBox::Yes);
    QTest::newRow("Ne keeps") << int(MessageBox::No);
    QTest::newRow("closed keeps") << int(MessageBox::Cancel);
}

// All three measurements are chosen. The question names the child, the count and the dates, with
// No as default. Only Yes changes meda.tvl, sets a status message and creates meda.~tvl.
void TestMeasurementDialogs::deleteQuestionNamesChildAndCount()
{
    QFETCH(int, answer);
    ProgramFolder folder;
    QVERIFY(folder.Create({{DayNumber(QDate(2011, 1, 1)), 75.0f},
                           {DayNumber(QDate(2012, 1, 1)), 85.0f},
                           {DayNumber(QDate(2013, 1, 1)), 95.0f}}));
    WindowUnderTest t(folder.Path());
    QVERIFY(t.Start());
    SelectBoy(*t.window);
    const QByteArray before = [&] {
        QFile file(QDir(folder.Path()).filePath(QStringLiteral("meda.tvl")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    ModalScripts scripts;
    scripts.Add(ChooseRows({0, 1, 2}));
    scripts.Start();
    MessageBox::setNextAnswer(MessageBox::Button(answer));
    t.Action("DeleteMeasurement")->trigger();
    QVERIFY(scripts.AllRun());

    QCOMPARE(
        ShownTexts(),
        QStringList{QStringLiteral("Smazat 3 měření dítěte Novák Petr (1.1.2011, 1.1.2012, 1.1.2013)?")});
    QCOMPARE(MessageBox::shown().front().defaultButton, MessageBox::No);
    const bool deleted = answer == MessageBox::Yes;
    QCOMPARE(int(t.window->Database().Measurements().size()), deleted ? 0 : 3);
    QFile file(QDir(folder.Path()).filePath(QStringLiteral("meda.tvl")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll() == before, !deleted);
    QCOMPARE(t.window->statusBar()->currentMessage().isEmpty(), !deleted);
    QCOMPARE(QFile::exists(QDir(folder.Path()).filePath(QStringLiteral("meda.~tvl"))), deleted);
    ExpectConsistent(*t.window);
}

// 65535, the largest value the 16-bit MeasurementCount holds, copies of one boy record are
// appended straight to the measurement file. The person record keeps its stored count of 0,
// written by Create({}).
void TestMeasurementDialogs::measurementLimitReachesTheErrorReport()
{
    ProgramFolder folder;
    QVERIFY(folder.Create({}));
    const int limit = 65535;
    {
        QFile file(QDir(folder.Path()).filePath(QString::fromLatin1(kMeasurementFileName)));
        QVERIFY(file.open(QIODevice::Append));
        const QByteArray one = EncodeMeasurementRecord(Record(folder.boy, kBirth + 10, 50));
        QByteArray all;
        for (int i = 0; i < limit; ++i) all += one;
        QCOMPARE(file.write(all), qint64(all.size()));
    }
    // The size is taken after the append, so any later growth of the file would show as a
    // difference.
    const qint64 sizeBefore = QFileInfo(QDir(folder.Path()).filePath(QStringLiteral("meda.tvl"))).size();
    WindowUnderTest t(folder.Path());
    ExpectBox();
    QVERIFY(t.Start());
    AwaitSplashEnd(*t.window);
    // The stored count stays 0 on purpose (it shows below that the record is not rewritten), so
    // the start-up check warns about it once, naming the child and both counts.
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().front().caption, QStringLiteral("Varování"));
    QVERIFY2(
        MessageBox::shown().front().text.contains(QStringLiteral("uložený počet měření 0, v meda.tvl 65535")),
        qPrintable(MessageBox::shown().front().text));
    MessageBox::clearShown();
    const ChildDatabase& db = t.window->Database();
    // After selection the in-memory count is 65535, taken from the file, while the stored count
    // stays 0.
    t.window->Work().SelectChild(0);
    t.window->UpdateChartCommands();
    QCOMPARE(int(db.SelectedChild().MeasurementCount), limit);

    ModalScripts scripts;
    scripts.Add(EnterMeasurement(QStringLiteral("1.1.2012"), QString()));
    scripts.Start();
    // The new measurement must be refused with one "Chyba" box naming 65535. The file size and the
    // stored count must stay as they were.
    ExpectBox();
    t.Action("NewMeasurement")->trigger();
    QVERIFY(scripts.AllRun());

    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().front().caption, QStringLiteral("Chyba"));
    QVERIFY2(MessageBox::shown().front().text.contains(QStringLiteral("65535")),
             qPrintable(MessageBox::shown().front().text));
    QCOMPARE(QFileInfo(QDir(folder.Path()).filePath(QStringLiteral("meda.tvl"))).size(), sizeBefore);
    QCOMPARE(int(StoredMeasurementCount(folder.Path(), 0)), 0);  // the person record was not rewritten
    QCOMPARE(int(db.SelectedChild().MeasurementCount), limit);
}

// QTEST_MAIN creates the application and runs each private slot of the test object. The included
// .moc file provides the Q_OBJECT code for the class defined in this .cpp.
QTEST_MAIN(TestMeasurementDialogs)
#include "TestMeasurementDialogs.moc"
