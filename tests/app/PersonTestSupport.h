// Children with measurements written straight into a program folder, and the check that the
// window, its lists and the files agree after a command.
#pragma once

#include <QAction>
#include <QLineEdit>
#include <QTest>

#include "AppTestSupport.h"
#include "app/AboutForm.h"
#include "base/TextConvert.h"

namespace tavlin::apptest {

// Appends a child with one measurement per date (height grows by a centimetre each time).
inline PersonId AddChild(const QString& folder, const QString& surname, const QString& firstName,
                         double birthDate, const QList<double>& measurementDates = {})
{
    ChildDatabase db(folder);
    db.LoadPersonList();
    PersonRecord person;
    person.Surname = surname;
    person.FirstName = firstName;
    person.BirthDate = birthDate;
    person.Id = MakePersonId(surname + firstName + QString::number(db.PersonCount()));
    person.MeasurementCount = std::uint16_t(measurementDates.size());
    db.WritePersonRecord(person, -1);
    float height = 80;
    for (double date : measurementDates) {
        MeasurementRecord m;
        m.Id = person.Id;
        m.Date = date;
        m.SetValue(MeasureHeight, height++);
        m.SetValue(MeasureWeight, 11.5f);
        db.WriteMeasurementRecord(m, -1);
    }
    return person.Id;
}

inline QByteArray FileBytes(const QString& folder, const char* name)
{
    QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files are sound, and the person list, the selection, its field and the commands agree.
inline void CheckAgreement(TTavlin_Main& window)
{
    const QString folder = window.ProgramFolder();
    QCOMPARE(DatabaseInconsistencies(folder), QString());
    const ChildDatabase& db = window.Database();
    ChildDatabase files(folder);
    QCOMPARE(db.PersonCount(), files.LoadPersonList());
    QCOMPARE(int(db.PersonList().size()), db.PersonCount());
    for (int k = 0; k < db.PersonCount(); ++k) {
        QCOMPARE(db.PersonList()[size_t(k)].Name, files.PersonList()[size_t(k)].Name);
        QVERIFY(IdsEqual(db.PersonList()[size_t(k)].Id, files.PersonList()[size_t(k)].Id));
    }
    QCOMPARE(window.Action(QStringLiteral("EditRecord"))->isEnabled(), db.ChildSelected());
    QCOMPARE(window.Action(QStringLiteral("NewMeasurement"))->isEnabled(), db.ChildSelected());
    QCOMPARE(window.Action(QStringLiteral("ChildSelect"))->isEnabled(), db.PersonCount() > 0);
    if (!db.ChildSelected()) {
        QCOMPARE(window.LabeledEdit1()->text(), QString());
        return;
    }
    const PersonRecord stored = files.ReadPersonRecord(db.SelectedChildPosition());
    QVERIFY(IdsEqual(stored.Id, db.SelectedChild().Id));
    QCOMPARE(db.SelectedChild().DisplayName(), stored.DisplayName());
    QCOMPARE(window.LabeledEdit1()->text(), stored.DisplayName());
    QCOMPARE(int(db.Measurements().size()), files.CountMeasurements(stored.Id));
    QCOMPARE(window.Action(QStringLiteral("EditMeasurement"))->isEnabled(), !db.Measurements().empty());
}

inline std::unique_ptr<WindowUnderTest> StartWindow(const QString& folder)
{
    CopyStagedNorms(folder);
    auto t = std::make_unique<WindowUnderTest>(folder);
    if (!t->Start()) return nullptr;
    // The splash going away must not take the activation from a dialog the test opens.
    TTavlin_Main& window = *t->window;
    if (!WaitUntil([&] { return !window.Help().AboutForm() || !window.Help().AboutForm()->isVisible(); }))
        return nullptr;
    t->startupBoxes = MessageBox::shown();
    MessageBox::clearShown();
    t->beeps = 0;  // the start-up's own beep
    return t;
}

inline QStringList ShownTexts()
{
    QStringList texts;
    for (const MessageBox::Shown& box : MessageBox::shown()) texts << box.text;
    return texts;
}

inline QString Localized(QString text)
{
    return text.replace(QLatin1Char('.'), DecimalSeparator());
}

}  // namespace tavlin::apptest
