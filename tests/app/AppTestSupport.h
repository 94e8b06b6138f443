// Helpers of the window tests: a fresh program folder, persons written through the database,
// and a main window whose dialogs and beep are answered and counted by the test.
#pragma once

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <memory>

#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "records/ChildDatabase.h"

namespace tavlin::apptest {

inline QString StageFile(const QString& name)
{
    return QDir(QString::fromLocal8Bit(qgetenv("TAVLIN_STAGE_DIR"))).filePath(name);
}

inline bool CopyStagedNorms(const QString& folder)
{
    return QFile::copy(StageFile(QStringLiteral("normy.bin")),
                       QDir(folder).filePath(QStringLiteral("normy.bin")));
}

// Appends persons with the given surnames to the person file of the folder.
inline void WritePersons(const QString& folder, const QStringList& surnames)
{
    ChildDatabase db(folder);
    db.LoadPersonList();
    for (const QString& surname : surnames) {
        PersonRecord person;
        person.Surname = surname;
        person.FirstName = QStringLiteral("Jana");
        person.Sex = 1;
        person.BirthDate = 43000;
        person.Id = MakePersonId(surname);
        db.WritePersonRecord(person, -1);
    }
}

inline void WriteSettings(const QString& folder, const QByteArray& bytes)
{
    QFile file(QDir(folder).filePath(QStringLiteral("tavlin.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline int PersonsInFile(const QString& folder)
{
    ChildDatabase db(folder);
    return db.LoadPersonList();
}

// A main window on its own folder; every dialog it opens is answered from the queues.
struct WindowUnderTest {
    explicit WindowUnderTest(const QString& folder) : window(std::make_unique<TTavlin_Main>(folder))
    {
        window->SetSplashInterval(50);
        window->beep = [this] { ++beeps; };
        window->openFileDialog = [this](const QString& title, const QString& dir, const QString& preset,
                                        const QString& filter) {
            openDialogCalls << QStringList{title, dir, preset, filter};
            return openAnswers.empty() ? QString() : Take(openAnswers);
        };
        window->folderDialog = [this](const QString& title, const QString& start, bool allowCreate) {
            folderDialogCalls << QStringList{title, start};
            folderDialogCreates << allowCreate;
            return folderAnswers.empty() ? QString() : Take(folderAnswers);
        };
    }

    bool Start()
    {
        window->show();
        return QTest::qWaitFor([this] { return window->StartupLoaded(); }, 5000);
    }

    QAction* Action(const char* name) const { return window->Action(QString::fromLatin1(name)); }

    static QString Take(std::deque<QString>& queue)
    {
        QString front = queue.front();
        queue.pop_front();
        return front;
    }

    std::unique_ptr<TTavlin_Main> window;
    int beeps = 0;
    std::deque<QString> openAnswers;
    std::deque<QString> folderAnswers;
    QList<QStringList> openDialogCalls;
    QList<QStringList> folderDialogCalls;
    QList<bool> folderDialogCreates;  // whether each folder dialog offered to create folders
};

// TAVLIN_TEST_LOCALE=cs_CZ runs the windows with ',' as the decimal mark.
inline void ApplyTestLocale()
{
    const QByteArray locale = qgetenv("TAVLIN_TEST_LOCALE");
    QLocale::setDefault(locale.isEmpty() ? QLocale::c() : QLocale(QString::fromLatin1(locale)));
}

// Message boxes never block a test: unexpected ones are answered "OK" and show up in shown().
inline void QuietMessageBoxes()
{
    MessageBox::setAutoAnswer(MessageBox::Ok);
    MessageBox::clearShown();
}

// Runs "tavlin-db check" on the folder; returns its report, empty when the files agree.
inline QString DatabaseInconsistencies(const QString& folder)
{
    QProcess tool;
    tool.start(StageFile(QStringLiteral("tavlin-db")), {QStringLiteral("check"), folder});
    if (!tool.waitForFinished(30000)) return QStringLiteral("tavlin-db did not finish");
    const QString report = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    if (tool.exitCode() == 0) return {};
    return report.isEmpty() ? QStringLiteral("tavlin-db check failed") : report;
}

}  // namespace tavlin::apptest
