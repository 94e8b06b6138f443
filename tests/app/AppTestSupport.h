// Helpers of the window tests: a fresh program folder, persons written through the database,
// and a main window whose dialogs and beep are answered and counted by the test (QueuedDialogs).
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStorageInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <memory>

#include "DialogDriver.h"
#include "FormControls.h"
#include "QueuedDialogs.h"
#include "app/DataFileController.h"
#include "app/ExchangeController.h"
#include "app/HelpController.h"
#include "app/MainWindow.h"
#include "app/MeasurementController.h"
#include "app/MessageBox.h"
#include "app/PersonController.h"
#include "app/PrintController.h"
#include "app/WindowLifecycle.h"
#include "records/ChildDatabase.h"

namespace tavlin::apptest {

// The tests' scratch folders go to the RAM disk when the system has one with room to spare. Every
// data change syncs its files to the disk, which costs milliseconds a call on a real disk and
// proves nothing the window tests look at; the fault-injection suite tests the syncing. A TMPDIR
// the runner sets stays as it is.
inline bool UseMemoryForScratchFolders()
{
    if (qEnvironmentVariableIsSet("TMPDIR")) return false;
    const QString memory = QStringLiteral("/dev/shm");
    const QFileInfo folder(memory);
    if (!folder.isDir() || !folder.isWritable()) return false;
    const QStorageInfo storage(memory);
    if (!storage.isValid() || storage.bytesAvailable() < (qint64(256) << 20)) return false;
    return qputenv("TMPDIR", memory.toLocal8Bit());
}

// Set before main, so every temporary folder of the test binary is made there.
inline const bool kScratchInMemory = UseMemoryForScratchFolders();

inline QString StageFile(const QString& name)
{
    return QDir(QString::fromLocal8Bit(qgetenv("TAVLIN_STAGE_DIR"))).filePath(name);
}

inline bool CopyStagedNorms(const QString& folder)
{
    return QFile::copy(StageFile(QStringLiteral("normy.bin")),
                       QDir(folder).filePath(QStringLiteral("normy.bin")));
}

// Runs the event loop until the condition holds. QTest::qWaitFor sleeps 10 ms between its passes;
// this goes on as soon as the next event arrives, so a wait costs only the work it waits for.
template <typename Condition>
bool WaitUntil(Condition done, int timeoutMs = kPatienceMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer tick;  // wakes the loop when the condition changes without an event of its own
    tick.start(5);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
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
    explicit WindowUnderTest(const QString& folder)
        : window(std::make_unique<TTavlin_Main>(folder)), dialogs(InstallDialogs(*window))
    {
        // The splash closes at the first pass of the event loop; the splash's own tests set a
        // longer interval.
        window->Lifecycle().SetSplashInterval(0);
    }

    bool Start()
    {
        window->show();
        return WaitUntil([this] { return window->StartupLoaded(); });
    }

    QAction* Action(const char* name) const { return window->Action(QString::fromLatin1(name)); }

    static QueuedDialogs* InstallDialogs(TTavlin_Main& window)
    {
        auto dialogs = std::make_unique<QueuedDialogs>(&window);
        QueuedDialogs* queued = dialogs.get();
        window.SetDialogs(std::move(dialogs));
        return queued;
    }

    std::unique_ptr<TTavlin_Main> window;
    QueuedDialogs* dialogs;                 // owned by the window
    QList<MessageBox::Shown> startupBoxes;  // the boxes of the start, which StartWindow takes off the record
    // The window's dialogs, by their old names.
    int& beeps = dialogs->beeps;
    std::deque<QString>& openAnswers = dialogs->openAnswers.queue;
    std::deque<QString>& folderAnswers = dialogs->folderAnswers.queue;
    QList<QStringList>& openDialogCalls = dialogs->openCalls;
    QList<QStringList>& folderDialogCalls = dialogs->folderCalls;
    QList<bool>& folderDialogCreates = dialogs->folderCreates;  // whether each offered to create folders
};

// TAVLIN_TEST_LOCALE=cs_CZ runs the windows with ',' as the decimal mark.
inline void ApplyTestLocale()
{
    const QByteArray locale = qgetenv("TAVLIN_TEST_LOCALE");
    QLocale::setDefault(locale.isEmpty() ? QLocale::c() : QLocale(QString::fromLatin1(locale)));
}

// A box no answer was declared for fails the running test, and is answered "OK" so that the test
// never blocks.
inline void AnswerUnexpectedBoxesWithFailure()
{
    MessageBox::setUnexpectedHandler([](const MessageBox::Shown& box) {
        const QString what = QStringLiteral("unexpected message box \"%1\": %2").arg(box.caption, box.text);
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
        return MessageBox::Ok;
    });
}

// Every message box of a window test is expected: the test declares it with its answer (ExpectBox,
// MessageBox::setNextAnswer, or a standing MessageBox::setAutoAnswer) and checks it in
// MessageBox::shown(). Call it in init().
inline void FailOnUnexpectedBoxes()
{
    MessageBox::setAutoAnswer(MessageBox::NoButton);
    MessageBox::clearAnswers();
    MessageBox::clearShown();
    AnswerUnexpectedBoxesWithFailure();
}

// The next box the test expects, answered so.
inline void ExpectBox(MessageBox::Button answer = MessageBox::Ok)
{
    MessageBox::setNextAnswer(answer);
}

// The next `count` boxes, each answered "OK".
inline void ExpectBoxes(int count)
{
    for (int i = 0; i < count; ++i) ExpectBox();
}

// Every box the test declared came. Call it in cleanup().
inline void CheckExpectedBoxesCame()
{
    const qsizetype left = MessageBox::queuedAnswers();
    MessageBox::clearAnswers();
    QVERIFY2(left == 0, qPrintable(QStringLiteral("%1 expected message box(es) never came").arg(left)));
}

// Real boxes for a test that answers one itself; unexpected boxes fail again at the end of the scope.
class RealMessageBoxes {
public:
    RealMessageBoxes() { MessageBox::setUnexpectedHandler({}); }
    ~RealMessageBoxes() { AnswerUnexpectedBoxesWithFailure(); }
    RealMessageBoxes(const RealMessageBoxes&) = delete;
    RealMessageBoxes& operator=(const RealMessageBoxes&) = delete;
};

// Runs "tavlin-db check" on the folder; returns its report, empty when the files agree.
inline QString DatabaseInconsistencies(const QString& folder)
{
    QProcess tool;
    tool.start(StageFile(QStringLiteral("tavlin-db")), {QStringLiteral("check"), folder});
    if (!tool.waitForFinished(120000)) return QStringLiteral("tavlin-db did not finish");
    const QString report = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    if (tool.exitCode() == 0) return {};
    return report.isEmpty() ? QStringLiteral("tavlin-db check failed") : report;
}

}  // namespace tavlin::apptest
