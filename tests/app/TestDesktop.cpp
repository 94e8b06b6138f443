// The program as a desktop user sees it: Qt's own dialogs and menus speak Czech, every label,
// button, check box and list header of every window shows its whole text in the shipped face,
// and long names show their start.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTest>

#include "AppTestSupport.h"
#include "DialogDriver.h"
#include "PersonTestSupport.h"
#include "app/AboutForm.h"
#include "app/DesktopSetup.h"
#include "app/MeasForm.h"
#include "app/PersForm.h"
#include "app/SelectChild.h"
#include "base/TextConvert.h"

using namespace tavlin;
using namespace tavlin::apptest;

namespace {

QString WithoutMnemonic(QString text)
{
    // A doubled "&&" is parked as \x01 so the single-ampersand removal leaves it alone, then it
    // comes back as one literal '&': "Uložit && &Konec" becomes "Uložit & Konec".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// Measures each line split at '\n' and keeps the widest, so a two-line text needs the width of its
// longer line, not the sum. The widget's own font metrics are used, so a font set on that widget
// counts.
int TextWidth(const QWidget* widget, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, widget->fontMetrics().horizontalAdvance(line));
    return widest;
}

QString Describe(const QWidget* widget, const QString& text, int need, int room)
{
    // One line per clipped text: class name, object name, the text in Czech quotes, then the
    // pixels needed and the pixels available.
    return QStringLiteral("%1 %2 „%3“ needs %4 px, has %5")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text)
        .arg(need)
        .arg(room);
}

// Every text of the window and its controls that does not fit the room it is given.
QStringList ClippedTexts(QWidget* root)
{
    QStringList clipped;
    // Only a strict excess counts: a text exactly as wide as its room passes.
    auto check = [&clipped](const QWidget* w, const QString& text, int need, int room) {
        if (need > room) clipped << Describe(w, text, need, room);
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // isVisibleTo(root) also skips a control whose own ancestor under root is hidden, so
        // invisible pages and switched-off controls are not measured.
        if (!w->isVisibleTo(root)) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Wrapped labels can break their text over lines, and rich text is not laid out by
            // plain font metrics, so neither is measured.
            if (label->text().isEmpty() || label->wordWrap() || Qt::mightBeRichText(label->text())) continue;
            // Qt treats '&' as a mnemonic only on a label with a buddy; without one the ampersand
            // is drawn and must be measured.
            const QString text = label->buddy() ? WithoutMnemonic(label->text()) : label->text();
            // contentsRect already leaves out the frame; the margin is taken off both sides, and a
            // negative indent (Qt's automatic indent) counts as zero.
            const int room =
                label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
            check(label, text, TextWidth(label, text), room);
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            // Both branches are QAbstractButton subclasses, so the common base is enough for text
            // and style.
            auto* box = static_cast<QAbstractButton*>(w);
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            const auto element =
                qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
            // The style's contents rectangle is the part of the control beside the indicator,
            // where the text is drawn.
            const QRect room = box->style()->subElementRect(element, &option, box);
            // The text is reported with its ampersands but measured without them.
            check(box, box->text(), TextWidth(box, WithoutMnemonic(box->text())), room.width());
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            if (push->text().isEmpty()) continue;
            QStyleOptionButton option;
            option.initFrom(push);
            option.text = push->text();
            const QRect room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            // A button with an icon needs the icon width plus 4 px of spacing beside its text.
            const int icon = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
            check(push, push->text(), TextWidth(push, WithoutMnemonic(push->text())) + icon, room.width());
        } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
            if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly) continue;
            const int margin = tool->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, tool);
            // A tool button has no contents sub-element here, so its text plus the style's button
            // margin is compared with the whole widget width.
            check(tool, tool->text(), TextWidth(tool, WithoutMnemonic(tool->text())) + margin, tool->width());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            // The title gets a fixed 16 px allowance on top of its width before it is compared
            // with the box width.
            check(group, group->title(), TextWidth(group, WithoutMnemonic(group->title())) + 16,
                  group->width());
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int s = 0; s < header->count(); ++s) {
                if (header->isSectionHidden(s)) continue;
                // Each section's text comes from the model in the header's own orientation, so the
                // same code serves column and row headers.
                const QString text = header->model()->headerData(s, header->orientation()).toString();
                // Margin on both sides of the text against the section's current size.
                check(header, text, TextWidth(header, text) + 2 * margin, header->sectionSize(s));
            }
        }
    }
    return clipped;
}

// The title bar of a window manager writes the caption in a bold face somewhat larger than the
// program's, beside its buttons: a dialog narrower than that cuts its caption.
QString ClippedTitle(const QWidget* window)
{
    // Starts from the program face, then makes it bold and 2 points larger.
    QFont font = ProgramFont();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() + 2);
    // The 130 px is room kept for the title bar's buttons beside the caption.
    const int need = QFontMetrics(font).horizontalAdvance(window->windowTitle()) + 130;
    // An empty string means the caption fits.
    return need > window->width() ? Describe(window, window->windowTitle(), need, window->width())
                                  : QString();
}

void ExpectAllFits(QWidget* window)
{
    // The window must be shown and exposed before measuring, because layouts only give the
    // controls their geometry then.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window, kPatienceMs));
    QStringList clipped = ClippedTexts(window);
    const QString title = ClippedTitle(window);
    if (!title.isEmpty()) clipped << title;
    // All clipped texts are listed in one failure message, one per line. A failed QVERIFY ends
    // only this helper; the calling test goes on to its next window.
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
}

// Calls the step on the next modal dialog, then closes it unless the step did.
void OnNextModal(std::function<void(QDialog*)> step)
{
    // The step may accept or reject the dialog itself; otherwise it is rejected so the blocking
    // call that opened it returns.
    WhenModal([step = std::move(step)](QDialog* dialog) {
        step(dialog);
        if (dialog->isVisible()) dialog->reject();
    });
}

const QString kLongSurname = QStringLiteral("Wolkenstein-Hohenemsová");  // 23 letters
const QString kLongFirstName = QStringLiteral("Maxmiliána Kateřina");

}  // namespace

class TestDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The test locale and the program's desktop setup must be in place before any widget
        // exists, so dialogs and fonts match what users get.
        ApplyTestLocale();
        ApplyDesktopSetup(*qApp);
        // Every width checked below depends on this face; with another one the measurements would
        // mean nothing.
        QVERIFY2(QFontInfo(ProgramFont()).family() == QStringLiteral("Liberation Sans"),
                 "the program face must be the shipped Liberation Sans (fonts-liberation)");
    }
    void init() { FailOnUnexpectedBoxes(); }
    void cleanup() { CheckExpectedBoxesCame(); }

    void qtDialogsAndMenusAreCzech();
    void everyTextFits();
    void longNamesShowTheirStart();
};

void TestDesktop::qtDialogsAndMenusAreCzech()
{
    QStringList buttons, labels;
    // Registered before the blocking call below, so it runs while the folder dialog is open and
    // the texts are read from the live dialog.
    OnNextModal([&](QDialog* dialog) {
        for (const QAbstractButton* b : dialog->findChildren<QDialogButtonBox*>().value(0)->buttons())
            buttons << b->text();
        for (const QLabel* l : dialog->findChildren<QLabel*>())
            if (l->isVisibleTo(dialog)) labels << l->text();
    });
    QTemporaryDir dir;
    // The same call the window makes for the backup and restore folders.
    QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Složka"), dir.path());
    // The button texts go into the failure message so the actual wording shows up.
    QVERIFY2(buttons.contains(QStringLiteral("Zrušit")), qPrintable(buttons.join(" | ")));
    for (const char* english : {"&Choose", "Choose", "Cancel", "&Open"})
        QVERIFY2(!buttons.contains(english), qPrintable(buttons.join(" | ")));
    for (const char* english : {"Look in:", "Directory:", "Files of type:"})
        QVERIFY2(!labels.contains(english), qPrintable(labels.join(" | ")));

    QLineEdit edit;
    // createStandardContextMenu hands the new menu to the caller, so the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList entries;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            entries << WithoutMnemonic(action->text()).section(QLatin1Char('\t'), 0, 0);
    for (const char* english : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"})
        QVERIFY2(!entries.contains(english), qPrintable(entries.join(" | ")));
}

void TestDesktop::everyTextFits()
{
    QTemporaryDir dir;
    const double birth = DayNumber(QDate(2012, 3, 4));
    // One child with the long names and two measurements, 30 and 400 days after birth, so the
    // lists have rows to lay out.
    AddChild(dir.path(), kLongSurname, kLongFirstName, birth, {birth + 30, birth + 400});
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    TTavlin_Main& window = *t->window;
    // The check box is checked, the info button shown and the SB buttons enabled, so the window is
    // also measured with these controls in that state.
    window.CheckBox2()->setChecked(true);
    window.InfoButton()->setVisible(true);
    for (QToolButton* button : window.SB()) button->setEnabled(true);
    ExpectAllFits(&window);

    // With the only child selected, the forms below are filled with its long names.
    window.Work().SelectChild(0);
    const ChildDatabase& db = window.Database();

    TPersForm person(&window, db);
    person.CreateArrays();
    person.PersonRecordToForm(db.SelectedChild());
    ExpectAllFits(&person);
    // Each form is hidden after its check so that the next one is measured on its own.
    person.hide();

    // The empty callable is the last constructor argument; nothing needs to happen through it
    // here.
    TMeasForm measurement(&window, db.SelectedChild(), db.Measurements(), window.Work().Norms(), [] {});
    ExpectAllFits(&measurement);
    measurement.hide();

    TSelectChild children(&window);
    children.FillChildList(db.PersonList());
    ExpectAllFits(&children);
    children.hide();

    TMeasList measurements(&window);
    measurements.FillMeasurementList(db.Measurements(), db.SelectedChild().BirthDate);
    ExpectAllFits(&measurements);
    measurements.hide();

    TAboutForm about(&window);
    ExpectAllFits(&about);
}

void TestDesktop::longNamesShowTheirStart()
{
    QTemporaryDir dir;
    // Surname first, then first name, as the selected-child field is expected to show it.
    const QString name = kLongSurname + QLatin1Char(' ') + kLongFirstName;
    const double birth = DayNumber(QDate(2012, 3, 4));
    AddChild(dir.path(), kLongSurname, kLongFirstName, birth, {birth + 30});
    auto t = StartWindow(dir.path());
    QVERIFY(t);
    TTavlin_Main& window = *t->window;

    // Chosen from the list: "Vybrané dítě" begins with the surname.
    OnNextModal([](QDialog* dialog) {
        auto* list = qobject_cast<TSelectChild*>(dialog);
        QVERIFY(list);
        // The first and only row is selected before accepting, so the click below returns with
        // that child chosen.
        Control<QTableWidget>(&*list, QStringLiteral("ListView1"))->selectRow(0);
        list->accept();
    });
    window.Persons().ChildSelectClick();
    QLineEdit* selected = window.LabeledEdit1();
    QCOMPARE(selected->text(), name);
    // This confirms the name really is wider than the field, so a cursor at 0 proves its start is
    // shown and not just that it fits.
    QVERIFY(selected->fontMetrics().horizontalAdvance(name) > selected->width());
    QCOMPARE(selected->cursorPosition(), 0);

    // The measurement dialog's name field too.
    const ChildDatabase& db = window.Database();
    TMeasForm measurement(&window, db.SelectedChild(), db.Measurements(), window.Work().Norms(), [] {});
    // The text is set before the dialog is shown; showing it must still leave the cursor at the
    // start.
    EditOf(&measurement, "Edit1")->setText(name);
    measurement.show();
    QVERIFY(QTest::qWaitForWindowExposed(&measurement, kPatienceMs));
    QCOMPARE(EditOf(&measurement, "Edit1")->cursorPosition(), 0);
    measurement.hide();

    // The parents' BMI has one decimal, as everywhere else, and fits its field whole.
    TPersForm person(&window, db);
    person.CreateArrays();
    person.show();
    QVERIFY(QTest::qWaitForWindowExposed(&person, kPatienceMs));
    EditOf(&person, "Edit5")->setText(QStringLiteral("165"));
    EditOf(&person, "Edit6")->setText(QStringLiteral("60"));
    // With 165 as height in cm and 60 as weight in kg, 60 / 1.65² ≈ 22.04, which one decimal makes
    // 22.0, written with the locale's decimal separator.
    person.Edit5Exit();
    const QString bmi = EditOf(&person, "Edit10")->text();
    QCOMPARE(bmi, QStringLiteral("22.0").replace(QLatin1Char('.'), DecimalSeparator()));
    // Strictly narrower than the contents width, so the whole value is shown.
    QVERIFY(EditOf(&person, "Edit10")->fontMetrics().horizontalAdvance(bmi) <
            EditOf(&person, "Edit10")->contentsRect().width());
    QCOMPARE(EditOf(&person, "Edit10")->cursorPosition(), 0);
}

QTEST_MAIN(TestDesktop)
#include "TestDesktop.moc"
