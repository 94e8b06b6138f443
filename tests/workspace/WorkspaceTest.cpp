// The rules of the record commands on a real program folder, without any window: what each
// command leaves in the files and in the workspace, and what a failed command leaves behind.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/Errors.h"
#include "base/TextConvert.h"
#include "records/DataFiles.h"
#include "records/FileTransaction.h"
#include "records/History.h"
#include "records/Journal.h"
#include "support/TestSupport.h"
#include "workspace/InputChecks.h"
#include "workspace/StartupCheck.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspaceTestData.h"

using namespace tavlin;
using tavlin::test::Day;
using tavlin::test::ReadFile;
using tavlin::test::StagedFile;
using tavlin::test::WriteFile;

namespace {

PersonRecord Person(const QString& surname, const QString& firstName, double birthDate)
{
    PersonRecord r;
    r.Surname = surname;
    r.FirstName = firstName;
    r.BirthDate = birthDate;
    r.Id = MakePersonId(surname + firstName + QString::number(birthDate));
    return r;
}

MeasurementRecord Measurement(double date, float heightCm)
{
    MeasurementRecord m;
    m.Date = date;
    m.SetValue(MeasureHeight, heightCm);
    m.SetValue(MeasureWeight, 12.5f);
    return m;
}

class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        work_.Reload();
    }

    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QByteArray Bytes(const char* name) const { return ReadFile(Path(name)); }

    // Two children, Nováková Eva (selected, three measurements) and Dvořák Jan (one). The values
    // are stored as confirmed: with the references loaded some are far outside them.
    void TwoChildren()
    {
        const Questions yes{.confirmed = true};
        ASSERT_TRUE(
            work_.CreateChild(Person(QStringLiteral("Dvořák"), QStringLiteral("Jan"), Day(2012, 5, 1))));
        work_.AddMeasurement(Measurement(Day(2013, 5, 1), 75), yes);
        ASSERT_TRUE(
            work_.CreateChild(Person(QStringLiteral("Nováková"), QStringLiteral("Eva"), Day(2010, 1, 1))));
        for (const auto& [date, height] : {std::pair{Day(2011, 1, 1), 75.0f}, {Day(2012, 1, 1), 86.0f}})
            work_.AddMeasurement(Measurement(date, height), yes);
        work_.AddMeasurement(Measurement(Day(2010, 7, 1), 67), yes);  // recorded out of order
    }

    // The workspace holds what a fresh reading of the files gives.
    void ExpectMatchesFiles() const
    {
        Workspace fresh(dir_.path());
        fresh.Reload();
        ASSERT_EQ(work_.PersonCount(), fresh.PersonCount());
        for (int k = 0; k < fresh.PersonCount(); ++k) {
            EXPECT_EQ(work_.PersonList()[size_t(k)].Name, fresh.PersonList()[size_t(k)].Name);
            EXPECT_EQ(work_.PersonList()[size_t(k)].Id, fresh.PersonList()[size_t(k)].Id);
        }
        if (!work_.ChildSelected()) {
            EXPECT_TRUE(work_.Measurements().empty());
            return;
        }
        fresh.SelectChild(work_.SelectedChildPosition());
        EXPECT_EQ(work_.SelectedChild().Id, fresh.SelectedChild().Id);
        EXPECT_EQ(work_.SelectedChild().DisplayName(), fresh.SelectedChild().DisplayName());
        const PersonRecord stored = DecodePersonRecord(
            Bytes("peda.tvl").constData() + qint64(work_.SelectedChildPosition()) * kPersonRecordSize);
        EXPECT_EQ(int(stored.MeasurementCount), int(fresh.Measurements().size()));
        EXPECT_EQ(int(work_.SelectedChild().MeasurementCount), int(fresh.Measurements().size()));
        ASSERT_EQ(work_.Measurements().size(), fresh.Measurements().size());
        for (size_t i = 0; i < fresh.Measurements().size(); ++i) {
            EXPECT_EQ(work_.Measurements()[i].Position, fresh.Measurements()[i].Position);
            EXPECT_EQ(work_.Measurements()[i].Record.Date, fresh.Measurements()[i].Record.Date);
            EXPECT_EQ(work_.Measurements()[i].Record.Values, fresh.Measurements()[i].Record.Values);
        }
    }

    std::vector<double> Dates() const
    {
        std::vector<double> dates;
        for (const MeasurementEntry& entry : work_.Measurements()) dates.push_back(entry.Record.Date);
        return dates;
    }

    QTemporaryDir dir_;
    Workspace work_{dir_.path()};
};

TEST_F(WorkspaceTest, FirstStartWritesNothing)
{
    EXPECT_FALSE(QFileInfo::exists(Path("peda.tvl")));
    EXPECT_EQ(work_.PersonCount(), 0);
    EXPECT_FALSE(work_.ChildSelected());
    EXPECT_FALSE(work_.PreviousDataExists());
}

TEST_F(WorkspaceTest, ANewChildIsStoredAndSelected)
{
    PersonRecord child = Person(QStringLiteral("Malá"), QStringLiteral("Ema"), Day(2015, 2, 3));
    child.MeasurementCount = 7;  // whatever the caller says, a new child has no measurements
    ASSERT_TRUE(work_.CreateChild(child));
    EXPECT_TRUE(work_.ChildSelected());
    EXPECT_EQ(work_.SelectedChildPosition(), 0);
    EXPECT_EQ(work_.SelectedChild().DisplayName(), QStringLiteral("Malá Ema"));
    EXPECT_EQ(work_.SelectedChild().MeasurementCount, 0);
    EXPECT_TRUE(work_.Measurements().empty());
    ExpectMatchesFiles();
}

TEST_F(WorkspaceTest, ADuplicateChildIsRefusedWithoutTouchingTheFile)
{
    TwoChildren();
    const QByteArray before = Bytes("peda.tvl");
    const struct {
        const char* surname;
        const char* firstName;
        double birthDate;
        bool created;
    } cases[] = {
        {"NOVÁKOVÁ", "eva", Day(2010, 1, 1), false},  // letter case does not count, diacritics included
        {"Nováková", "Eva", Day(2010, 1, 2), true},   // a day later is another child
    };
    for (const auto& c : cases) {
        const bool created = work_.CreateChild(
            Person(QString::fromUtf8(c.surname), QString::fromUtf8(c.firstName), c.birthDate));
        EXPECT_EQ(created, c.created) << c.surname;
        if (!created) {
            EXPECT_EQ(Bytes("peda.tvl"), before);
            EXPECT_EQ(work_.SelectedChild().DisplayName(), QStringLiteral("Nováková Eva"));  // still selected
        }
    }
    EXPECT_EQ(work_.PersonCount(), 3);
    ExpectMatchesFiles();
}

TEST_F(WorkspaceTest, EditingAChildKeepsItsIdentifierAndMeasurements)
{
    TwoChildren();
    const PersonId id = work_.SelectedChild().Id;
    PersonRecord changed = work_.SelectedChild();
    changed.Surname = QStringLiteral("Veselá");
    changed.Id = MakePersonId(QStringLiteral("another"));
    changed.MeasurementCount = 0;
    work_.EditChild(changed);
    EXPECT_EQ(work_.SelectedChild().Id, id);
    EXPECT_EQ(work_.SelectedChild().MeasurementCount, 3);
    EXPECT_EQ(work_.PersonList()[1].Name, QStringLiteral("Veselá Eva"));
    EXPECT_EQ(work_.Measurements().size(), 3u);
    ExpectMatchesFiles();
}

TEST_F(WorkspaceTest, DeletingChildrenKeepsTheSelectionOnlyWhenItSurvives)
{
    const struct {
        std::vector<int> positions;
        bool stillSelected;
        int persons;
    } cases[] = {
        {{0}, true, 1},   // the other child: the selected one moves from position 1 to 0
        {{1}, false, 1},  // the selected child itself
        {{0, 1}, false, 0},
        {{}, true, 2},  // nothing chosen: nothing changes
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        Workspace work(dir.path());
        work.Reload();
        ASSERT_TRUE(
            work.CreateChild(Person(QStringLiteral("Dvořák"), QStringLiteral("Jan"), Day(2012, 5, 1))));
        work.AddMeasurement(Measurement(Day(2013, 5, 1), 75));
        ASSERT_TRUE(
            work.CreateChild(Person(QStringLiteral("Nováková"), QStringLiteral("Eva"), Day(2010, 1, 1))));
        work.AddMeasurement(Measurement(Day(2011, 1, 1), 75));
        const QByteArray persons = ReadFile(QDir(dir.path()).filePath(QStringLiteral("peda.tvl")));
        const QByteArray measurements = ReadFile(QDir(dir.path()).filePath(QStringLiteral("meda.tvl")));

        work.DeleteChildren(c.positions);
        EXPECT_EQ(work.PersonCount(), c.persons);
        EXPECT_EQ(work.ChildSelected(), c.stillSelected);
        if (c.stillSelected) {
            EXPECT_EQ(work.SelectedChild().DisplayName(), QStringLiteral("Nováková Eva"));
            EXPECT_EQ(work.SelectedChildPosition(), c.persons - 1);
            EXPECT_EQ(work.Measurements().size(), 1u);
        } else {
            EXPECT_TRUE(work.Measurements().empty());
        }
        // The measurements of the deleted children went with them; the backups hold the past.
        EXPECT_EQ(ReadFile(QDir(dir.path()).filePath(QStringLiteral("meda.tvl"))).size(),
                  qint64(2 - qint64(c.positions.size())) * kMeasurementRecordSize);
        if (!c.positions.empty()) {
            EXPECT_EQ(ReadFile(QDir(dir.path()).filePath(QStringLiteral("peda.~tvl"))), persons);
            EXPECT_EQ(ReadFile(QDir(dir.path()).filePath(QStringLiteral("meda.~tvl"))), measurements);
            EXPECT_TRUE(work.PreviousDataExists());
        }
    }
}

TEST_F(WorkspaceTest, NewMeasurementsAreCountedAndSortedByDate)
{
    TwoChildren();
    EXPECT_EQ(Dates(), (std::vector<double>{Day(2010, 7, 1), Day(2011, 1, 1), Day(2012, 1, 1)}));
    EXPECT_EQ(work_.SelectedChild().MeasurementCount, 3);
    for (const MeasurementEntry& entry : work_.Measurements())
        EXPECT_EQ(entry.Record.Id, work_.SelectedChild().Id);
    ExpectMatchesFiles();
}

TEST_F(WorkspaceTest, CorrectingAMeasurementWritesItInPlaceAndSortsAgain)
{
    TwoChildren();
    const QByteArray before = Bytes("meda.tvl");
    const std::int32_t position = work_.Measurements()[0].Position;
    work_.CorrectMeasurement(0, Measurement(Day(2012, 6, 1), 90));  // now the latest
    EXPECT_EQ(Bytes("meda.tvl").size(), before.size());
    EXPECT_EQ(work_.Measurements().back().Position, position);
    EXPECT_EQ(work_.Measurements().back().Record.Value(MeasureHeight), 90.0f);
    EXPECT_EQ(Dates(), (std::vector<double>{Day(2011, 1, 1), Day(2012, 1, 1), Day(2012, 6, 1)}));
    EXPECT_EQ(work_.SelectedChild().MeasurementCount, 3);
    ExpectMatchesFiles();

    EXPECT_THROW(work_.CorrectMeasurement(3, Measurement(Day(2012, 6, 1), 90)), TavlinError);
    EXPECT_EQ(work_.Measurements().size(), 3u);
}

TEST_F(WorkspaceTest, DeletingMeasurementsGoesByRecordNotByDate)
{
    TwoChildren();
    // A second record on that date: a new one may not be made within a day of another, a
    // correction may be moved there.
    work_.AddMeasurement(Measurement(Day(2011, 1, 3), 76));
    work_.CorrectMeasurement(2, Measurement(Day(2011, 1, 1), 76));
    const QByteArray before = Bytes("meda.tvl");
    ASSERT_EQ(Dates(),
              (std::vector<double>{Day(2010, 7, 1), Day(2011, 1, 1), Day(2011, 1, 1), Day(2012, 1, 1)}));
    const float kept = work_.Measurements()[2].Record.Value(MeasureHeight);

    work_.DeleteMeasurements({0, 1});
    EXPECT_EQ(Dates(), (std::vector<double>{Day(2011, 1, 1), Day(2012, 1, 1)}));
    EXPECT_EQ(work_.Measurements()[0].Record.Value(MeasureHeight), kept);
    EXPECT_EQ(work_.SelectedChild().MeasurementCount, 2);
    EXPECT_EQ(Bytes("meda.~tvl"), before);
    ExpectMatchesFiles();

    work_.DeleteMeasurements({0, 1});
    EXPECT_TRUE(work_.Measurements().empty());
    EXPECT_EQ(work_.SelectedChild().MeasurementCount, 0);
    EXPECT_FALSE(work_.UpdateChartCommands(-1).EditMeasurement);
    ExpectMatchesFiles();
}

TEST_F(WorkspaceTest, MeasurementCommandsNeedASelectedChild)
{
    TwoChildren();
    work_.Reload();
    const QByteArray before = Bytes("meda.tvl");
    EXPECT_THROW(work_.AddMeasurement(Measurement(Day(2013, 1, 1), 90)), TavlinError);
    EXPECT_THROW(work_.DeleteMeasurements({0}), TavlinError);
    EXPECT_THROW(work_.EditChild(Person(QStringLiteral("X"), QStringLiteral("Y"), 1)), TavlinError);
    EXPECT_EQ(Bytes("meda.tvl"), before);
}

// The commands apply the dialogs' rules themselves: what they refuse leaves the files and the
// workspace as they were.
TEST_F(WorkspaceTest, RefusedRecordsChangeNothing)
{
    TwoChildren();
    const QByteArray persons = Bytes("peda.tvl");
    const QByteArray measurements = Bytes("meda.tvl");
    PersonRecord blank = Person(QStringLiteral(" "), QStringLiteral("Ema"), Day(2015, 2, 3));
    PersonRecord unborn = work_.SelectedChild();
    unborn.BirthDate = TodayDayNumber() + 1;
    const struct {
        const char* name;
        std::function<void()> command;
        QString message;
    } cases[] = {
        {"a measurement before birth", [&] { work_.AddMeasurement(Measurement(Day(2009, 12, 31), 50)); },
         QStringLiteral("Chybné datum měření: je před datem narození!")},
        {"a measurement without a date", [&] { work_.AddMeasurement(Measurement(0, 50)); },
         QStringLiteral("Musí být vyplněné buď datum měření, \nnebo věk ditěte v okamžiku měření!")},
        {"a second measurement a day later", [&] { work_.AddMeasurement(Measurement(Day(2011, 1, 2), 76)); },
         QStringLiteral("Měření ve stejný nebo sousední den již existuje!")},
        {"a corrected value below zero",
         [&] { work_.CorrectMeasurement(0, Measurement(Day(2010, 7, 1), -67)); }, NonPositiveValueMessage()},
        {"a child without a surname", [&] { work_.CreateChild(blank); },
         QStringLiteral("Příjmení musí být vyplněno!")},
        {"a birth date to come", [&] { work_.EditChild(unborn); },
         QStringLiteral("Datum narození nesmí být pozdější než dnešní datum!")},
    };
    for (const auto& c : cases) {
        try {
            c.command();
            ADD_FAILURE() << c.name << ": stored";
        } catch (const RecordRefused& e) {
            EXPECT_EQ(e.message(), c.message) << c.name;
        }
        EXPECT_EQ(Bytes("peda.tvl"), persons) << c.name;
        EXPECT_EQ(Bytes("meda.tvl"), measurements) << c.name;
        EXPECT_EQ(work_.SelectedChild().DisplayName(), QStringLiteral("Nováková Eva")) << c.name;
    }
    ExpectMatchesFiles();
}

// A value far outside the reference is stored only with the caller's yes.
TEST_F(WorkspaceTest, AnImplausibleValueNeedsAYes)
{
    const QString normFile = StagedFile(QString::fromLatin1(kNormFileName));
    if (normFile.isEmpty()) GTEST_SKIP() << "no staged normy.bin";
    TwoChildren();
    work_.SetReferenceFolder(QFileInfo(normFile).path());
    work_.LoadNormTables({});
    const QByteArray measurements = Bytes("meda.tvl");
    const MeasurementRecord giant = Measurement(Day(2013, 1, 1), 300);
    EXPECT_THROW(work_.AddMeasurement(giant), ConfirmationNeeded);
    EXPECT_THROW(work_.CorrectMeasurement(0, giant), ConfirmationNeeded);
    EXPECT_EQ(Bytes("meda.tvl"), measurements);
    work_.AddMeasurement(giant, {.confirmed = true});
    EXPECT_EQ(work_.Measurements().back().Record.Value(MeasureHeight), 300.0f);
    // Stored once with a yes, the value is not asked about again when another one is corrected.
    MeasurementRecord lighter = giant;
    lighter.SetValue(MeasureWeight, 13);
    work_.CorrectMeasurement(3, lighter);
    EXPECT_EQ(work_.Measurements().back().Record.Value(MeasureWeight), 13.0f);
    ExpectMatchesFiles();
}

TEST_F(WorkspaceTest, AFailedCountUpdateTakesTheNewMeasurementBack)
{
    TwoChildren();
    const QByteArray measurements = Bytes("meda.tvl");
    // The person file loses its records behind the workspace's back, so the selected child's
    // record cannot be written after the measurement was appended.
    ASSERT_TRUE(WriteFile(Path("peda.tvl"), QByteArray()));

    EXPECT_THROW(work_.AddMeasurement(Measurement(Day(2013, 1, 1), 90)), FileError);
    EXPECT_EQ(Bytes("meda.tvl"), measurements);
    // The workspace shows what the files hold now: the selected child is gone from them.
    EXPECT_FALSE(work_.ChildSelected());
    EXPECT_EQ(work_.PersonCount(), 0);
    ExpectMatchesFiles();
}

// A change that could be neither completed nor undone left its journal (here: a measurement
// appended, the count not yet written). The next operation settles it, rereads the files and is
// refused, since it was meant for the state before; the one after it is made.
TEST_F(WorkspaceTest, APendingChangeIsSettledBeforeTheNextOperation)
{
    TwoChildren();
    const QByteArray measurements = Bytes("meda.tvl");
    const QByteArray appended = EncodeMeasurementRecord(Measurement(Day(2013, 1, 1), 90));
    safefile::InPlaceFile file;
    file.name = QStringLiteral("meda.tvl");
    file.before = safefile::DigestOf(Path("meda.tvl"));
    file.writes.push_back({measurements.size(), {}, appended});
    file.after = {
        true, measurements.size() + appended.size(),
        safefile::DigestWithWrites(Path("meda.tvl"), file, measurements.size() + appended.size(), true)};
    safefile::Journal journal;
    journal.redo = false;
    journal.files.push_back(file);
    ASSERT_TRUE(WriteFile(Path("tavlin.jnl"), safefile::EncodeJournal(journal)));
    ASSERT_TRUE(WriteFile(Path("meda.tvl"), measurements + appended));

    try {
        work_.EditChild(work_.SelectedChild());
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Nedokončená změna"))) << e.what();
    }
    EXPECT_EQ(Bytes("meda.tvl"), measurements);
    EXPECT_FALSE(QFileInfo::exists(Path("tavlin.jnl")));
    EXPECT_TRUE(work_.ChildSelected());
    ExpectMatchesFiles();
    work_.AddMeasurement(Measurement(Day(2013, 1, 1), 90));
    EXPECT_EQ(work_.Measurements().size(), 4u);
    ExpectMatchesFiles();
}

// What an ended run leaves is settled at the start: a history copy whose change landed joins the
// history, one whose change did not is deleted, and so are the new versions of no journal.
TEST_F(WorkspaceTest, TheStartSettlesLeftovers)
{
    TwoChildren();
    work_.DeleteMeasurements({0});  // the automatic backups and one history copy
    const QDir history(dir_.filePath(QStringLiteral("zálohy")));
    const QStringList kept = history.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(kept.size(), 1);
    const QString landed = QStringLiteral("2099-01-01 00.00.00.000"),
                  failed = QStringLiteral("2099-01-02 00.00.00.000");
    for (const QString& name : {landed, failed})
        ASSERT_TRUE(history.mkpath(name + QStringLiteral(".pending")));
    for (const char* file : {"peda", "meda"}) {
        const QString data = QString::fromLatin1(file) + QStringLiteral(".tvl");
        ASSERT_TRUE(WriteFile(history.filePath(landed + ".pending/" + data),
                              Bytes(qPrintable(QString::fromLatin1(file) + QStringLiteral(".~tvl")))));
        ASSERT_TRUE(WriteFile(history.filePath(failed + ".pending/" + data), "other"));
    }
    ASSERT_TRUE(WriteFile(Path("peda.tvl.new"), "half"));
    const StartupFindings found = CheckAtStart(dir_.path());
    EXPECT_TRUE(found.Empty()) << found.problems.join('\n').toStdString();
    EXPECT_EQ(history.entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList(kept) << landed);
    EXPECT_FALSE(QFileInfo::exists(Path("peda.tvl.new")));
}

// A journal damaged in the middle of a replacement is set aside and the files stay mixed; the
// history copy made before the change, then the only whole old pair, stays and the warning names it.
TEST_F(WorkspaceTest, TheStartKeepsTheOnlyWholeCopyBesideAJournalSetAside)
{
    TwoChildren();
    const QByteArray persons = Bytes("peda.tvl"), measurements = Bytes("meda.tvl");
    const QString copy = dir_.filePath(QStringLiteral("zálohy/2099-01-01 00.00.00.000"));
    ASSERT_TRUE(QDir().mkpath(copy + QStringLiteral(".pending")));
    ASSERT_TRUE(WriteFile(copy + QStringLiteral(".pending/peda.tvl"), persons));
    ASSERT_TRUE(WriteFile(copy + QStringLiteral(".pending/meda.tvl"), measurements));
    ASSERT_TRUE(WriteFile(Path("peda.tvl"), persons.left(persons.size() / 2)));  // one child, new
    ASSERT_TRUE(WriteFile(Path("tavlin.jnl"), "tavlin-journal 2 redo\nR 1 3"));  // cut short
    const StartupFindings found = CheckAtStart(dir_.path());
    ASSERT_EQ(found.journalsSetAside.size(), 1);
    EXPECT_FALSE(found.problems.isEmpty());  // the mixed pair
    EXPECT_EQ(found.historyKept, QStringList{copy});
    ASSERT_TRUE(HistoryEntries(dir_.path()).contains(QStringLiteral("2099-01-01 00.00.00.000")));
    EXPECT_EQ(ReadFile(copy + QStringLiteral("/peda.tvl")), persons);
    EXPECT_EQ(ReadFile(copy + QStringLiteral("/meda.tvl")), measurements);
    const QString warning = StartupWarning(found, dir_.path());
    EXPECT_TRUE(warning.contains(QDir::toNativeSeparators(copy))) << warning.toStdString();
}

// A copy into the backup folder that ended before its journal existed, or whose tidy-up failed:
// the next start removes its leftovers and leaves the earlier copy, the one backup there, as it is.
TEST_F(WorkspaceTest, TheStartSettlesAnInterruptedBackup)
{
    TwoChildren();
    const QString store = dir_.filePath(QStringLiteral("usb"));
    ASSERT_TRUE(QDir().mkpath(store));
    work_.BackupTo(store);
    const QByteArray persons = ReadFile(store + QStringLiteral("/peda.tvl"));
    const char* leftovers[] = {"peda.tvl.new", "meda.tvl.new", "peda.tvl.old", "tavlin.jnl"};
    for (const char* name : leftovers)
        ASSERT_TRUE(WriteFile(store + QLatin1Char('/') + QLatin1String(name),
                              QByteArray(name).endsWith("jnl") ? "" : "half"));
    EXPECT_TRUE(CheckAtStart(dir_.path(), store).Empty());
    for (const char* name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(store + QLatin1Char('/') + name)) << name;
    EXPECT_EQ(ReadFile(store + QStringLiteral("/peda.tvl")), persons);
    EXPECT_TRUE(FolderHasDataFiles(store));
}

// A journal that is not the folder's own is set aside at the start and named in the warning; a
// backup folder that is gone (a removed stick) is no obstacle.
TEST_F(WorkspaceTest, TheStartSetsAForeignJournalAsideAndSaysSo)
{
    TwoChildren();
    const QByteArray persons = Bytes("peda.tvl");
    ASSERT_TRUE(WriteFile(Path("tavlin.jnl"), "tavlin-journal 2 redo\nR 0 -1 - 3 x ../elsewhere\n"));
    const StartupFindings found = CheckAtStart(dir_.path(), dir_.filePath(QStringLiteral("gone/usb")));
    ASSERT_EQ(found.journalsSetAside.size(), 1);
    EXPECT_FALSE(found.finishedChange);
    const QString warning = StartupWarning(found, dir_.path());
    EXPECT_TRUE(warning.contains(QStringLiteral("tavlin.jnl.odlozeno-"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QDir::toNativeSeparators(dir_.path()))) << warning.toStdString();
    EXPECT_EQ(Bytes("peda.tvl"), persons);
    EXPECT_TRUE(CheckAtStart(dir_.path()).Empty());
}

TEST_F(WorkspaceTest, AFailedSelectionSelectsNothing)
{
    TwoChildren();
    EXPECT_THROW(work_.SelectChild(5), FileError);
    EXPECT_FALSE(work_.ChildSelected());
    EXPECT_TRUE(work_.Measurements().empty());
    EXPECT_FALSE(work_.UpdateChartCommands(-1).NewMeasurement);
}

TEST_F(WorkspaceTest, AFailedDeletionLeavesFilesAndSelectionAsTheyWere)
{
    TwoChildren();
    const QByteArray persons = Bytes("peda.tvl");
    const QByteArray measurements = Bytes("meda.tvl");
    // A directory where the new person file must be written makes the rewrite fail.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("peda.tvl.new")));
    EXPECT_THROW(work_.DeleteChildren({0}), FileError);
    EXPECT_EQ(Bytes("peda.tvl"), persons);
    EXPECT_EQ(Bytes("meda.tvl"), measurements);
    EXPECT_TRUE(work_.ChildSelected());
    EXPECT_EQ(work_.SelectedChild().DisplayName(), QStringLiteral("Nováková Eva"));
    EXPECT_EQ(work_.PersonCount(), 2);
    ExpectMatchesFiles();
}

TEST_F(WorkspaceTest, BackupRestoreAndReturnToThePreviousFiles)
{
    TwoChildren();
    QTemporaryDir store;
    work_.BackupTo(store.path());
    EXPECT_EQ(work_.BackupFolder(), store.path());
    EXPECT_TRUE(Workspace::CanRestoreFrom(store.path()));
    EXPECT_FALSE(Workspace::CanRestoreFrom(dir_.path() + QStringLiteral("/missing")));

    work_.DeleteChildren({0});
    const QByteArray afterDeletion = Bytes("peda.tvl");
    work_.RestoreFrom(store.path());
    // The child worked with is in the backup too: she stays selected, with her measurements.
    ASSERT_TRUE(work_.ChildSelected());
    EXPECT_EQ(work_.SelectedChild().DisplayName(), QStringLiteral("Nováková Eva"));
    EXPECT_EQ(work_.Measurements().size(), 3u);
    EXPECT_EQ(work_.PersonCount(), 2);
    EXPECT_EQ(Bytes("peda.~tvl"), afterDeletion);

    // Each return swaps both files and counts them; a second one goes forward again.
    EXPECT_EQ(work_.ReturnToPreviousFiles(), 2);
    EXPECT_EQ(work_.PersonCount(), 1);
    EXPECT_EQ(Bytes("peda.tvl"), afterDeletion);
    EXPECT_EQ(work_.ReturnToPreviousFiles(), 2);
    EXPECT_EQ(work_.PersonCount(), 2);

    QFile::remove(Path("peda.~tvl"));
    EXPECT_EQ(work_.ReturnToPreviousFiles(), 1);
    ExpectMatchesFiles();
}

TEST_F(WorkspaceTest, ChartCommandsFollowTheSelectionAndTheShownChart)
{
    const QString staged = test::StagedFile(QStringLiteral("normy.bin"));
    if (staged.isEmpty()) GTEST_SKIP() << "no staged normy.bin";
    ASSERT_TRUE(QFile::copy(staged, Path("normy.bin")));
    work_.LoadReferences({}, QString());
    work_.SetPrinterAvailable(true);

    const ChartCommandState& none = work_.UpdateChartCommands(-1);
    EXPECT_FALSE(none.ChildSelect);
    EXPECT_FALSE(none.NewMeasurement);

    TwoChildren();
    const ChartCommandState& selected = work_.UpdateChartCommands(LengthTo2);
    EXPECT_TRUE(selected.ChildSelect);
    EXPECT_TRUE(selected.EditRecord);
    EXPECT_TRUE(selected.EditMeasurement);
    EXPECT_TRUE(selected.ChartButtonEnabled[LengthTo2]);
    EXPECT_FALSE(selected.DownButtonReleased);
    EXPECT_EQ(&selected, &work_.ChartCommands());

    // The chart shown loses its last point: it is released.
    work_.DeleteMeasurements({0, 1, 2});
    const ChartCommandState& emptied = work_.UpdateChartCommands(LengthTo2);
    EXPECT_TRUE(emptied.DownButtonReleased);
    EXPECT_FALSE(emptied.ChartButtonEnabled[LengthTo2]);
    EXPECT_FALSE(emptied.DeleteMeasurement);
}

// What the child's print commands print: the kinds the selected child has points on, as they
// stand now (not as a window last showed them), and its sex; nothing without a selection.
TEST_F(WorkspaceTest, AvailableChartKindsAndSexOfTheSelectedChild)
{
    const QString staged = test::StagedFile(QStringLiteral("normy.bin"));
    if (staged.isEmpty()) GTEST_SKIP() << "no staged normy.bin";
    ASSERT_TRUE(QFile::copy(staged, Path("normy.bin")));
    work_.LoadReferences({}, QString());
    EXPECT_EQ(work_.SelectedChildSex(), -1);
    EXPECT_EQ(work_.AvailableChartKinds(), (std::array<bool, kChartKindCount>{}));

    TwoChildren();  // Nováková Eva, heights and weights from half a year to two years
    EXPECT_EQ(work_.SelectedChildSex(), 0);  // Person() leaves the sex at 0
    const std::array<bool, kChartKindCount> kinds = work_.AvailableChartKinds();
    EXPECT_EQ(kinds, work_.UpdateChartCommands(-1).ChartButtonEnabled);
    EXPECT_TRUE(kinds[LengthTo2]);
    EXPECT_TRUE(work_.ChartKindAvailable(LengthTo2));
    EXPECT_FALSE(kinds[HeadTo3]);  // no head circumference
    EXPECT_FALSE(work_.ChartKindAvailable(-1));
    EXPECT_FALSE(work_.ChartKindAvailable(kChartKindCount));

    // A girl; the kinds follow the data without any update of the commands.
    PersonRecord girl = work_.SelectedChild();
    girl.Sex = 1;
    work_.EditChild(girl);
    EXPECT_EQ(work_.SelectedChildSex(), 1);
    work_.DeleteMeasurements({0, 1, 2});
    EXPECT_FALSE(work_.ChartKindAvailable(LengthTo2));
    EXPECT_TRUE(work_.ChartCommands().ChartButtonEnabled[LengthTo2]);  // the last update's state
}

}  // namespace
