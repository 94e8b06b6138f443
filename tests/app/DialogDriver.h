// Driving modal dialogs from a test as a user would: the next step runs once the dialog is
// shown and active; typing goes through the keyboard, focus moves by mouse, Tab and Enter.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

namespace tavlin::apptest {

// The bound of every wait for a window event. It only ends a wait for what never comes: the
// waits go on at the event, and a loaded machine (or a sanitizer build) may be slow to bring it.
constexpr int kPatienceMs = 60000;

inline int& StepGeneration()
{
    static int generation = 0;
    return generation;
}

// Steps still waiting for a dialog (one that never came) are dropped: call it between tests.
inline void CancelPendingSteps()
{
    ++StepGeneration();
}

// Runs `step` on the next modal dialog as soon as it is up (looked for every millisecond, for a
// minute at most). A dialog that a failed step leaves open is hidden after a while, so a failure
// never hangs the test.
inline void WhenModal(std::function<void(QDialog*)> step,
                      QDeadlineTimer deadline = QDeadlineTimer(kPatienceMs))
{
    QTimer::singleShot(1, [step = std::move(step), deadline, generation = StepGeneration()]() mutable {
        if (generation != StepGeneration()) return;
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            // An activation still on its way (from a window that closed just before) must not
            // take the keys from the dialog: it is active, and stays so once the events are in.
            for (int attempt = 0; attempt < 5; ++attempt) {
                dialog->activateWindow();
                (void)QTest::qWaitForWindowActive(dialog, 2000);
                QCoreApplication::processEvents();
                if (dialog->isActiveWindow()) break;
            }
            QTimer::singleShot(kPatienceMs, dialog, [dialog] { dialog->hide(); });
            step(dialog);
        } else if (!deadline.hasExpired()) {
            WhenModal(std::move(step), deadline);
        }
    });
}

template <typename T>
T* Control(QWidget* dialog, const char* name)
{
    T* control = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!control) qWarning("no control %s", name);
    return control;
}

// Types the text key by key; letters outside ASCII arrive as the text of a key event.
inline void TypeText(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Clicks into the field (the focus moves there as it would by mouse) and types the text.
inline void TypeInto(QLineEdit* field, const QString& text)
{
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    TypeText(field, text);
}

inline void PressKey(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

inline void ClickRow(QTableWidget* list, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

// The first click of a double click presses the row; the second arrives as a double click.
inline void DoubleClickRow(QTableWidget* list, int row)
{
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

inline QStringList Column(const QTableWidget* list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->rowCount(); ++row) texts << list->item(row, column)->text();
    return texts;
}

}  // namespace tavlin::apptest
