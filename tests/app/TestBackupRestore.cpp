// Backup, restore and the return to the previous data files, driven through the menu entries
// with the folder dialogs and the message boxes answered by the test.
#include <QAction>
#include <QFileDialog>
#include <QStatusBar>
#include <QToolButton>
#include <QTest>
#include <memory>

#include "AppTestSupport.h"
#include "app/FolderDialog.h"
#include "records/History.h"

using namespace tavlin;
using namespace tavlin::apptest;

namespace {

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestBackupRestore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ApplyTestLocale(); }
    void init();
    void cleanup()
    {
        t_.reset();  // the window writes its settings into the folder, so it goes first
        program_.reset();
        CheckExpectedBoxesCame();
    }

    void backupCopiesBothFiles();
    void backupCancelledDoesNothing();
    void failingBackupIsReportedWithoutBeep();
    void restoreCanBeUndoneByReturn();
    void restoreDeclinedChangesNothing();
    void restoreFolderMissingAFileAsksAgain();
    void restoreFromTheProgramFolderIsRefused();
    void returnWithOnlyMeasurementBackup();
    void restoreSelectsTheChildWorkedWith_data();
    void restoreSelectsTheChildWorkedWith();
    void restoreFolderDialogCannotCreateFolders();
    void restoreFolderDialogShowsTheFiles();
    void restoreStartsInTheBackupFolder();
    void restoreAsksAboutInconsistenciesAndRefusesPartialRecords();

private:
    // A program folder with one person and a measurement file, started up.
    std::unique_ptr<QTemporaryDir> program_;
    std::unique_ptr<WindowUnderTest> t_;
};

void TestBackupRestore::init()
{
    FailOnUnexpectedBoxes();
    program_ = std::make_unique<QTemporaryDir>();
    QVERIFY(CopyStagedNorms(program_->path()));
    WritePersons(program_->path(), {QStringLiteral("Malá")});
    QVERIFY(QFile(program_->filePath(QStringLiteral("meda.tvl"))).open(QIODevice::WriteOnly));
    t_ = std::make_unique<WindowUnderTest>(program_->path());
    QVERIFY(t_->Start());
    QCOMPARE(t_->window->Database().PersonCount(), 1);
    t_->beeps = 0;
}

void TestBackupRestore::backupCopiesBothFiles()
{
    QTemporaryDir target;
    QVERIFY(QFile(target.filePath(QStringLiteral("peda.tvl"))).open(QIODevice::WriteOnly));  // an older copy
    t_->folderAnswers.push_back(target.path());
    t_->Action("DataBackup")->trigger();

    QCOMPARE(t_->folderDialogCalls,
             (QList<QStringList>{{QStringLiteral("Určení adresáře pro zálohu dat"), QDir::homePath()}}));
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(Bytes(target.filePath(QStringLiteral("peda.tvl"))),
             Bytes(program_->filePath(QStringLiteral("peda.tvl"))));
    QCOMPARE(Bytes(target.filePath(QStringLiteral("peda.tvl"))).size(), 397);
    QVERIFY(QFile::exists(target.filePath(QStringLiteral("meda.tvl"))));
    QCOMPARE(t_->beeps, 1);
    QCOMPARE(t_->window->BackupFolder(), target.path());
    // The beep alone is easily missed: the status bar says where the copies went.
    QCOMPARE(t_->window->statusBar()->currentMessage(),
             QStringLiteral("Data zálohována do ") + QDir::toNativeSeparators(target.path()));
}

void TestBackupRestore::backupCancelledDoesNothing()
{
    t_->Action("DataBackup")->trigger();  // the dialog answers ""
    QCOMPARE(t_->folderDialogCalls.size(), 1);
    QCOMPARE(t_->beeps, 0);
    QCOMPARE(t_->window->BackupFolder(), QDir::homePath());
}

void TestBackupRestore::failingBackupIsReportedWithoutBeep()
{
    QTemporaryDir scratch;
    // A "folder" that is a regular file: nothing can be written below it.
    const QString notAFolder = scratch.filePath(QStringLiteral("plain-file"));
    QVERIFY(QFile(notAFolder).open(QIODevice::WriteOnly));
    t_->folderAnswers.push_back(notAFolder);
    ExpectBox();
    t_->Action("DataBackup")->trigger();

    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Chyba"));
    QVERIFY(!MessageBox::shown()[0].text.isEmpty());
    QCOMPARE(t_->beeps, 0);
    QVERIFY(t_->window->statusBar()->currentMessage().isEmpty());
    QCOMPARE(PersonsInFile(program_->path()), 1);  // the program's data untouched
}

void TestBackupRestore::restoreCanBeUndoneByReturn()
{
    QTemporaryDir source;
    WritePersons(source.path(), {QStringLiteral("Černý"), QStringLiteral("Šťastná")});
    QVERIFY(QFile(source.filePath(QStringLiteral("meda.tvl"))).open(QIODevice::WriteOnly));
    QVERIFY(!t_->Action("ReturnToPreviousData")->isEnabled());

    t_->folderAnswers.push_back(source.path());
    MessageBox::setNextAnswer(MessageBox::Yes);
    t_->Action("DataRestoration")->trigger();

    QCOMPARE(t_->folderDialogCalls[0][0], QStringLiteral("Vyhledání adresáře se zálohovanými daty"));
    QCOMPARE(t_->folderDialogCreates, QList<bool>{false});  // a restore never creates a folder
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Potvrzení"));
    // The Part's question, then what the backup holds beside what would be replaced.
    const QString asked = MessageBox::shown()[0].text;
    QVERIFY2(asked.startsWith(QStringLiteral("Opravdu chcete přepsat svá data daty ze složky ") +
                              source.path() + QStringLiteral("?\n\nZáloha: uloženo ")),
             qPrintable(asked));
    QVERIFY2(asked.contains(QStringLiteral(", 2 děti, 0 měření\nNyní: uloženo ")) &&
                 asked.endsWith(QStringLiteral(", 1 dítě, 0 měření")),
             qPrintable(asked));
    QCOMPARE(MessageBox::shown()[0].buttons, MessageBox::Yes | MessageBox::No);
    QCOMPARE(MessageBox::shown()[0].defaultButton, MessageBox::No);  // Enter keeps the current data
    QCOMPARE(t_->window->Database().PersonCount(), 2);
    QCOMPARE(t_->beeps, 1);
    // As the backup does, the status bar says that it worked.
    QCOMPARE(t_->window->statusBar()->currentMessage(),
             QStringLiteral("Data obnovena ze složky ") + QDir::toNativeSeparators(source.path()));
    QCOMPARE(t_->window->BackupFolder(), source.path());
    QVERIFY(t_->Action("ReturnToPreviousData")->isEnabled());

    // The return asks first, naming both states; "Ne" changes nothing.
    MessageBox::clearShown();
    MessageBox::setNextAnswer(MessageBox::No);
    t_->Action("ReturnToPreviousData")->trigger();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Potvrzení"));
    const QString question = MessageBox::shown()[0].text;
    QVERIFY2(
        question.startsWith(QStringLiteral("Vrátit se k předchozím datovým souborům?\n\nNyní: uloženo ")) &&
            question.contains(QStringLiteral(", 2 děti, 0 měření\nPředchozí: uloženo ")) &&
            question.contains(QStringLiteral(", 1 dítě, ")),
        qPrintable(question));
    QCOMPARE(t_->window->Database().PersonCount(), 2);
    QCOMPARE(t_->beeps, 1);

    // The data the restore replaced come back, and a second return goes forward again; each
    // return beeps once for each of the two files it swapped.
    MessageBox::setNextAnswer(MessageBox::Yes);
    t_->Action("ReturnToPreviousData")->trigger();
    QCOMPARE(t_->window->Database().PersonCount(), 1);
    QCOMPARE(t_->window->Database().PersonList()[0].Name, QStringLiteral("Malá Jana"));
    QCOMPARE(t_->beeps, 3);
    MessageBox::setNextAnswer(MessageBox::Yes);
    t_->Action("ReturnToPreviousData")->trigger();
    QCOMPARE(t_->window->Database().PersonCount(), 2);
    QCOMPARE(t_->beeps, 5);
    QCOMPARE(MessageBox::shown().size(), 3);  // the three questions, and no error
}

void TestBackupRestore::restoreDeclinedChangesNothing()
{
    QTemporaryDir source;
    WritePersons(source.path(), {QStringLiteral("Černý"), QStringLiteral("Šťastná")});
    QVERIFY(QFile(source.filePath(QStringLiteral("meda.tvl"))).open(QIODevice::WriteOnly));
    t_->folderAnswers.push_back(source.path());
    MessageBox::setNextAnswer(MessageBox::No);
    t_->Action("DataRestoration")->trigger();
    QCOMPARE(PersonsInFile(program_->path()), 1);
    QCOMPARE(t_->beeps, 0);
    QCOMPARE(t_->window->BackupFolder(), QDir::homePath());
    QVERIFY(!QFile::exists(program_->filePath(QStringLiteral("peda.~tvl"))));
}

void TestBackupRestore::restoreFolderMissingAFileAsksAgain()
{
    QTemporaryDir incomplete;
    WritePersons(incomplete.path(), {QStringLiteral("Černý")});  // "meda.tvl" missing
    QTemporaryDir complete;
    WritePersons(complete.path(),
                 {QStringLiteral("Černý"), QStringLiteral("Bílá"), QStringLiteral("Veselý")});
    QVERIFY(QFile(complete.filePath(QStringLiteral("meda.tvl"))).open(QIODevice::WriteOnly));

    t_->folderAnswers = {incomplete.path(), complete.path()};
    MessageBox::setNextAnswer(MessageBox::Retry);
    MessageBox::setNextAnswer(MessageBox::Yes);
    t_->Action("DataRestoration")->trigger();

    QCOMPARE(t_->folderDialogCalls.size(), 2);
    QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Chyba"));
    QCOMPARE(MessageBox::shown()[0].text, QStringLiteral("Soubory dat nebyly nalezeny!"));
    QCOMPARE(MessageBox::shown()[0].buttons, MessageBox::Retry | MessageBox::Cancel);
    QCOMPARE(t_->window->Database().PersonCount(), 3);

    // Cancel on the same message ends the command.
    MessageBox::clearShown();
    t_->folderAnswers = {incomplete.path()};
    MessageBox::setNextAnswer(MessageBox::Cancel);
    t_->Action("DataRestoration")->trigger();
    QCOMPARE(t_->folderDialogCalls.size(), 3);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(PersonsInFile(program_->path()), 3);
}

void TestBackupRestore::restoreFromTheProgramFolderIsRefused()
{
    const QByteArray before = Bytes(program_->filePath(QStringLiteral("peda.tvl")));
    t_->folderAnswers.push_back(program_->path());
    MessageBox::setNextAnswer(MessageBox::Yes);
    ExpectBox();
    t_->Action("DataRestoration")->trigger();
    QCOMPARE(MessageBox::shown().size(), 2);
    QCOMPARE(MessageBox::shown()[1].caption, QStringLiteral("Chyba"));
    QCOMPARE(Bytes(program_->filePath(QStringLiteral("peda.tvl"))), before);
    QCOMPARE(t_->beeps, 0);
}

void TestBackupRestore::returnWithOnlyMeasurementBackup()
{
    const QByteArray previous(68, 'm');
    QFile backup(program_->filePath(QStringLiteral("meda.~tvl")));
    QVERIFY(backup.open(QIODevice::WriteOnly));
    backup.write(previous);
    backup.close();
    WritePersons(program_->path(), {QStringLiteral("Nový")});  // written behind the window's back

    MessageBox::setNextAnswer(MessageBox::Yes);
    t_->window->DataFiles().ReturnToPreviousDataClick();
    QCOMPARE(Bytes(program_->filePath(QStringLiteral("meda.tvl"))), previous);
    QCOMPARE(Bytes(program_->filePath(QStringLiteral("meda.~tvl"))), QByteArray());
    QVERIFY(!QFile::exists(program_->filePath(QStringLiteral("peda.~tvl"))));
    QCOMPARE(t_->window->Database().PersonCount(), 2);  // the person list is read again
    QCOMPARE(t_->beeps, 1);
}

void TestBackupRestore::restoreSelectsTheChildWorkedWith_data()
{
    QTest::addColumn<QStringList>("backup");
    QTest::addColumn<QString>("selected");
    // "Malá" keeps her PersonId in every copy (it is made from the surname).
    QTest::newRow("the child is in the backup") << QStringList{"Černý", "Malá"} << "Malá Jana";
    QTest::newRow("not there: the first child") << QStringList{"Černý", "Šťastná"} << "Černý Jana";
}

// After a restore the window goes on with the child worked with, or with the first one: never a
// window of grey chart buttons that reads as if the data were gone.
void TestBackupRestore::restoreSelectsTheChildWorkedWith()
{
    QFETCH(QStringList, backup);
    QFETCH(QString, selected);
    t_->window->Apply([&] { t_->window->Work().SelectChild(0); });
    QCOMPARE(t_->window->LabeledEdit1()->text(), QStringLiteral("Malá Jana"));
    QTemporaryDir source;
    WritePersons(source.path(), backup);
    QVERIFY(QFile(source.filePath(QStringLiteral("meda.tvl"))).open(QIODevice::WriteOnly));

    t_->folderAnswers.push_back(source.path());
    ExpectBox(MessageBox::Yes);
    t_->Action("DataRestoration")->trigger();
    QCOMPARE(t_->window->Database().PersonCount(), 2);
    QVERIFY(t_->window->Database().ChildSelected());
    QCOMPARE(t_->window->Database().SelectedChild().DisplayName(), selected);
    QCOMPARE(t_->window->LabeledEdit1()->text(), selected);
    QVERIFY(t_->Action("NewMeasurement")->isEnabled());
}

void TestBackupRestore::restoreFolderDialogCannotCreateFolders()
{
    for (const bool allowCreate : {true, false}) {
        std::unique_ptr<QFileDialog> dialog(
            CreateFolderDialog(nullptr, QStringLiteral("Složka"), program_->path(), allowCreate));
        dialog->setOption(QFileDialog::DontUseNativeDialog);  // the widgets are inspected below
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get(), kPatienceMs));
        auto* newFolder = dialog->findChild<QToolButton*>(QStringLiteral("newFolderButton"));
        QVERIFY(newFolder);
        QCOMPARE(newFolder->isVisible() && newFolder->isEnabled(), allowCreate);
        QCOMPARE(dialog->testOption(QFileDialog::ReadOnly), !allowCreate);
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        dialog->reject();
    }
}

// The backup's files can be seen in the restore's dialog; the backup's dialog shows folders only.
void TestBackupRestore::restoreFolderDialogShowsTheFiles()
{
    for (const bool allowCreate : {true, false}) {
        std::unique_ptr<QFileDialog> dialog(
            CreateFolderDialog(nullptr, QStringLiteral("Složka"), program_->path(), allowCreate));
        QCOMPARE(dialog->testOption(QFileDialog::ShowDirsOnly), allowCreate);
    }
}

void TestBackupRestore::restoreStartsInTheBackupFolder()
{
    // Even with a history of dated copies the dialog opens in the backup folder; the history
    // is in its side bar.
    QVERIFY(QDir().mkpath(HistoryFolder(program_->path()) + QStringLiteral("/2026-12-14 08-00-00")));
    t_->Action("DataRestoration")->trigger();
    QCOMPARE(t_->folderDialogCalls.size(), 1);
    QCOMPARE(t_->folderDialogCalls[0][1], QDir::homePath());

    std::unique_ptr<QFileDialog> dialog(CreateFolderDialog(
        nullptr, QStringLiteral("Složka"), QDir::homePath(), false, {HistoryFolder(program_->path())}));
    QVERIFY(dialog->sidebarUrls().contains(QUrl::fromLocalFile(HistoryFolder(program_->path()))));
    // A place that does not exist stays out.
    dialog.reset(CreateFolderDialog(nullptr, QStringLiteral("Složka"), QDir::homePath(), false,
                                    {program_->filePath(QStringLiteral("none"))}));
    QVERIFY(!dialog->sidebarUrls().contains(QUrl::fromLocalFile(program_->filePath(QStringLiteral("none")))));
}

void TestBackupRestore::restoreAsksAboutInconsistenciesAndRefusesPartialRecords()
{
    // A backup that start-up would only warn about: two children of one name and birth date, and
    // a stored measurement count that is off. It is restored when the user says "Ano".
    QTemporaryDir source;
    WritePersons(source.path(), {QStringLiteral("Černý")});
    {
        ChildDatabase db(source.path());
        db.LoadPersonList();
        PersonRecord twin = db.ReadPersonRecord(0);
        twin.Id = MakePersonId(QStringLiteral("another Černý"));
        db.WritePersonRecord(twin, -1);
        PersonRecord first = db.ReadPersonRecord(0);
        first.MeasurementCount = 3;
        db.WritePersonRecord(first, 0);
    }
    QVERIFY(QFile(source.filePath(QStringLiteral("meda.tvl"))).open(QIODevice::WriteOnly));

    for (const MessageBox::Button answer : {MessageBox::No, MessageBox::Yes}) {
        MessageBox::clearShown();
        t_->folderAnswers.push_back(source.path());
        MessageBox::setNextAnswer(answer);
        t_->Action("DataRestoration")->trigger();
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Potvrzení"));
        const QString asked = MessageBox::shown()[0].text;
        QVERIFY2(asked.contains(QStringLiteral("\n\nZáloha obsahuje nesrovnalosti:\n")) &&
                     asked.contains(QStringLiteral("uložený počet měření 3, v meda.tvl 0")) &&
                     asked.contains(QStringLiteral("stejné jméno a datum narození")),
                 qPrintable(asked));
        QCOMPARE(PersonsInFile(program_->path()), answer == MessageBox::Yes ? 2 : 1);
    }
    QCOMPARE(t_->window->Database().PersonCount(), 2);
    QCOMPARE(t_->beeps, 1);

    // A partial record cannot be read: refused with the reason, without a question.
    QTemporaryDir broken;
    WritePersons(broken.path(), {QStringLiteral("Bílá")});
    QFile measurements(broken.filePath(QStringLiteral("meda.tvl")));
    QVERIFY(measurements.open(QIODevice::WriteOnly));
    measurements.write(QByteArray(70, 'x'));
    measurements.close();
    const QByteArray before = Bytes(program_->filePath(QStringLiteral("peda.tvl")));
    MessageBox::clearShown();
    t_->folderAnswers.push_back(broken.path());
    ExpectBox();
    t_->Action("DataRestoration")->trigger();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Chyba"));
    QVERIFY2(
        MessageBox::shown()[0].text.contains(QStringLiteral("meda.tvl: neúplný záznam na konci (2 bajtů)")),
        qPrintable(MessageBox::shown()[0].text));
    QCOMPARE(Bytes(program_->filePath(QStringLiteral("peda.tvl"))), before);
    QCOMPARE(t_->beeps, 1);
}

QTEST_MAIN(TestBackupRestore)
#include "TestBackupRestore.moc"
