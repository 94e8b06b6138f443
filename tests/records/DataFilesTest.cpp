// Backup copies in a chosen folder, restore from them, and the swap with the automatic backups:
// each changes both files of the pair or neither.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "base/Errors.h"
#include "records/DataFiles.h"
#include "records/History.h"
#include "records/Records.h"
#include "support/TestSupport.h"

using namespace tavlin;
using tavlin::test::ReadFile;
using tavlin::test::WriteFile;

namespace {

using Contents = std::map<QString, QByteArray>;  // file name -> bytes; folders listed as "<dir>"

// A consistent pair: one child named `name` with one measurement.
PersonRecord Child(const char* name)
{
    PersonRecord p;
    p.Surname = QString::fromLatin1(name);
    p.MeasurementCount = 1;
    p.Id = MakePersonId(p.Surname);
    return p;
}
QByteArray P(const char* name)
{
    return EncodePersonRecord(Child(name));
}
QByteArray M(const char* name)
{
    MeasurementRecord m;
    m.Id = Child(name).Id;
    m.Date = 40000;
    return EncodeMeasurementRecord(m);
}

class DataFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        QDir(root_.path()).mkdir("program");
        QDir(root_.path()).mkdir("store");
        program_ = root_.filePath("program");
        store_ = root_.filePath("store");
    }

    static void Put(const QString& folder, const Contents& files)
    {
        for (const auto& [name, bytes] : files) ASSERT_TRUE(WriteFile(QDir(folder).filePath(name), bytes));
    }
    static Contents Get(const QString& folder)
    {
        Contents out;
        const QDir dir(folder);
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            if (info.fileName() != QStringLiteral("zálohy"))  // the history has tests of its own
                out[info.fileName()] = info.isDir() ? QByteArray("<dir>") : ReadFile(info.filePath());
        return out;
    }
    static void Block(const QString& folder, const QString& name)
    {
        ASSERT_TRUE(QDir(folder).mkpath(name + QStringLiteral("/keep")));
    }

    QTemporaryDir root_;
    QString program_, store_;
};

}  // namespace

TEST_F(DataFilesTest, BackupReplacesOlderCopiesAndLeavesNoTemporaryFile)
{
    Put(program_, {{"peda.tvl", "P1"}, {"meda.tvl", "M1"}, {"peda.~tvl", "P0"}});
    Put(store_, {{"peda.tvl", "old P"}, {"meda.tvl", "old M"}, {"notes.txt", "mine"}});
    BackupDataFiles(program_, store_);
    EXPECT_EQ(Get(store_), (Contents{{"peda.tvl", "P1"}, {"meda.tvl", "M1"}, {"notes.txt", "mine"}}));
    EXPECT_TRUE(FolderHasDataFiles(store_));
}

TEST_F(DataFilesTest, BackupWithoutMeasurementsStoresAnEmptyMeasurementFile)
{
    // An older measurement file must not end up beside the new person file.
    Put(program_, {{"peda.tvl", "P1"}});
    Put(store_, {{"peda.tvl", "old P"}, {"meda.tvl", "old M"}});
    BackupDataFiles(program_, store_);
    EXPECT_EQ(Get(store_), (Contents{{"peda.tvl", "P1"}, {"meda.tvl", ""}}));
}

TEST_F(DataFilesTest, FailedBackupThrowsNamingTheFile)
{
    const struct {
        Contents program;
        QString target;
        QString blocker;
        QString named;
    } cases[] = {
        {{{"peda.tvl", "P1"}, {"meda.tvl", "M1"}}, "missing", {}, "missing"},  // no folder
        {{{"peda.tvl", "P1"}, {"meda.tvl", "M1"}}, "store", "peda.tvl.new", "peda.tvl.new"},
        {{{"peda.tvl", "P1"}, {"meda.tvl", "M1"}}, "store", "meda.tvl.new", "meda.tvl.new"},
        {{{"peda.tvl", "P1"}, {"meda.tvl", "M1"}}, "program", {}, "program"},  // onto itself
    };
    for (const auto& c : cases) {
        QTemporaryDir root;
        QDir(root.path()).mkdir("program");
        QDir(root.path()).mkdir("store");
        Put(root.filePath("program"), c.program);
        if (!c.blocker.isEmpty()) Block(root.filePath("store"), c.blocker);
        try {
            BackupDataFiles(root.filePath("program"), root.filePath(c.target));
            ADD_FAILURE() << "no error for " << c.named.toStdString();
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(c.named)) << e.what();
        }
        EXPECT_EQ(Get(root.filePath("program")), c.program);
    }
}

TEST_F(DataFilesTest, RestoreKeepsTheCurrentFilesAsBackupsSoReturnUndoesIt)
{
    Put(program_, {{"peda.tvl", P("one")}, {"meda.tvl", M("one")}, {"peda.~tvl", "P0"}, {"meda.~tvl", "M0"}});
    Put(store_, {{"peda.tvl", P("two")}, {"meda.tvl", M("two")}});

    RestoreDataFiles(store_, program_);
    const Contents restored{
        {"peda.tvl", P("two")}, {"meda.tvl", M("two")}, {"peda.~tvl", P("one")}, {"meda.~tvl", M("one")}};
    EXPECT_EQ(Get(program_), restored);
    EXPECT_EQ(Get(store_), (Contents{{"peda.tvl", P("two")}, {"meda.tvl", M("two")}}));
    EXPECT_TRUE(HasPreviousData(program_));

    EXPECT_EQ(ReturnToPreviousData(program_), 2);
    EXPECT_EQ(Get(program_), (Contents{{"peda.tvl", P("one")},
                                       {"meda.tvl", M("one")},
                                       {"peda.~tvl", P("two")},
                                       {"meda.~tvl", M("two")}}));
    EXPECT_EQ(ReturnToPreviousData(program_), 2);
    EXPECT_EQ(Get(program_), restored);

    // Each of the three changes kept the pair it replaced in the history.
    const QStringList history = HistoryEntries(program_);
    ASSERT_EQ(history.size(), 3);
    const QByteArray before[][2] = {{P("one"), M("one")}, {P("two"), M("two")}, {P("one"), M("one")}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Get(HistoryFolder(program_) + "/" + history[i]),
                  (Contents{{"peda.tvl", before[i][0]}, {"meda.tvl", before[i][1]}}));
}

TEST_F(DataFilesTest, HistoryKeepsTheNewestThirtyPairs)
{
    for (int i = 0; i < kHistoryKept + 3; ++i) {
        Put(program_, {{"peda.tvl", QByteArray::number(i)}});
        HistoryCopy(program_).Keep();
        // The newest copy holds this pair already: no second copy.
        HistoryCopy(program_).Keep();
        // A change that did not land: its copy goes again.
        Put(program_, {{"peda.tvl", "never landed"}});
        std::make_unique<HistoryCopy>(program_).reset();
    }
    const QStringList history = HistoryEntries(program_);
    ASSERT_EQ(history.size(), kHistoryKept);
    EXPECT_EQ(Get(HistoryFolder(program_) + "/" + history.first()),
              (Contents{{"peda.tvl", "3"}, {"meda.tvl", ""}}));
    EXPECT_EQ(ReadFile(HistoryFolder(program_) + "/" + history.last() + "/peda.tvl"),
              QByteArray::number(kHistoryKept + 2));
    EXPECT_EQ(QDir(HistoryFolder(program_)).entryList(QDir::Dirs | QDir::NoDotAndDotDot), history);
}

// A history copy left pending by an ended change: it joins the history when its change landed, and
// is deleted when the program folder holds a whole state without it; while a journal is set aside
// or the pair is not whole, it may be the only whole pair: it stays, and is named.
TEST_F(DataFilesTest, PendingCopyGoesOnlyWhenTheFolderHoldsAWholeState)
{
    const Contents old{{"peda.tvl", P("one")}, {"meda.tvl", M("one")}};
    const Contents later{{"peda.tvl", P("two")}, {"meda.tvl", M("two")}};
    const struct {
        const char* what;
        Contents program;
        bool entry;  // the copy is a complete history folder afterwards
        bool named;
    } cases[] = {
        {"the change was undone", old, false, false},
        {"other changes followed", later, false, false},
        {"the change landed",
         {{"peda.tvl", P("two")}, {"meda.tvl", M("two")}, {"peda.~tvl", P("one")}, {"meda.~tvl", M("one")}},
         true,
         false},
        {"the pair is mixed", {{"peda.tvl", P("two")}, {"meda.tvl", M("one")}}, true, true},
        {"a journal was set aside",
         {{"peda.tvl", P("one")}, {"meda.tvl", M("one")}, {"tavlin.jnl.odlozeno-1", "x"}},
         true,
         true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = root_.filePath(QStringLiteral("case%1").arg(n++));
        const QString copy = HistoryFolder(folder) + QStringLiteral("/2099-01-01 00.00.00.000");
        ASSERT_TRUE(QDir().mkpath(copy + QStringLiteral(".pending")));
        Put(copy + QStringLiteral(".pending"), old);
        Put(folder, c.program);
        EXPECT_EQ(ResolvePendingHistory(folder), c.named ? QStringList{copy} : QStringList{});
        EXPECT_EQ(QDir(HistoryFolder(folder)).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                  c.entry ? QStringList{QStringLiteral("2099-01-01 00.00.00.000")} : QStringList{});
        if (c.entry) {
            EXPECT_EQ(Get(copy), old);
        }
    }
}

TEST_F(DataFilesTest, RestoreIsRefusedWithoutChangingAnything)
{
    const Contents before{{"peda.tvl", P("one")}, {"meda.tvl", M("one")}};
    Put(program_, before);
    const struct {
        QString source;
        Contents sourceFiles;
        QString blocker;  // a folder in the program folder where the restore needs a file
        QString named;    // in the message
    } cases[] = {
        {"store", {{"peda.tvl", P("two")}}, {}, "meda.tvl"},  // measurement file missing
        {"store", {{"meda.tvl", M("two")}}, {}, "peda.tvl"},  // person file missing
        {"program", {}, {}, "program"},                       // the program folder itself
        {"program/../program", {}, {}, "program"},            // the same, spelled otherwise
        {"nowhere", {}, {}, "nowhere"},                       // no such folder
        {"store", {{"peda.tvl", P("two")}, {"meda.tvl", M("two")}}, "meda.tvl.new", "meda.tvl.new"},
        // A pair that cannot be read: what is wrong is named.
        {"store", {{"peda.tvl", P("two") + "x"}, {"meda.tvl", M("two")}}, {}, "neúplný záznam"},
        {"store", {{"peda.tvl", P("two")}, {"meda.tvl", M("two") + "xy"}}, {}, "meda.tvl: neúplný záznam"},
    };
    for (const auto& c : cases) {
        QDir(store_).removeRecursively();
        QDir(root_.path()).mkdir("store");
        Put(store_, c.sourceFiles);
        if (!c.blocker.isEmpty()) Block(program_, c.blocker);
        try {
            RestoreDataFiles(root_.filePath(c.source), program_);
            ADD_FAILURE() << "no error for " << c.named.toStdString();
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(c.named)) << e.what();
        }
        if (!c.blocker.isEmpty()) QDir(QDir(program_).filePath(c.blocker)).removeRecursively();
        EXPECT_EQ(Get(program_), before) << c.source.toStdString();
    }
    EXPECT_FALSE(FolderHasDataFiles(store_ + "/missing"));
}

TEST_F(DataFilesTest, RestoreFailingAtTheSecondFilePutsTheFirstBack)
{
    Put(program_, {{"peda.tvl", P("one")}, {"meda.tvl", M("one")}, {"meda.~tvl", "M0"}});
    Put(store_, {{"peda.tvl", P("two")}, {"meda.tvl", M("two")}});
    Block(program_, "meda.~tvl.old");  // the old measurement backup cannot step aside
    try {
        RestoreDataFiles(store_, program_);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains("meda.~tvl")) << e.what();
    }
    EXPECT_EQ(Get(program_), (Contents{{"peda.tvl", P("one")},
                                       {"meda.tvl", M("one")},
                                       {"meda.~tvl", "M0"},
                                       {"meda.~tvl.old", "<dir>"}}));
}

TEST_F(DataFilesTest, ReturnSwapsThePairWithItsBackups)
{
    const struct {
        Contents before;
        int swapped;
        Contents after;
    } cases[] = {
        {{{"peda.tvl", "P1"}, {"meda.tvl", "M1"}, {"peda.~tvl", "P0"}, {"meda.~tvl", "M0"}},
         2,
         {{"peda.tvl", "P0"}, {"meda.tvl", "M0"}, {"peda.~tvl", "P1"}, {"meda.~tvl", "M1"}}},
        // Left by older versions: the measurement file alone.
        {{{"peda.tvl", "P1"}, {"meda.tvl", "M1"}, {"meda.~tvl", "M0"}},
         1,
         {{"peda.tvl", "P1"}, {"meda.tvl", "M0"}, {"meda.~tvl", "M1"}}},
        // No measurement backup: the earlier state had no measurements.
        {{{"peda.~tvl", "P0"}, {"peda.tvl", "P1"}, {"meda.tvl", "M1"}},
         2,
         {{"peda.tvl", "P0"}, {"meda.tvl", ""}, {"peda.~tvl", "P1"}, {"meda.~tvl", "M1"}}},
        {{{"peda.tvl", "P1"}, {"meda.tvl", "M1"}}, 0, {{"peda.tvl", "P1"}, {"meda.tvl", "M1"}}},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        Put(dir.path(), c.before);
        EXPECT_EQ(HasPreviousData(dir.path()), c.swapped > 0);
        EXPECT_EQ(ReturnToPreviousData(dir.path()), c.swapped);
        EXPECT_EQ(Get(dir.path()), c.after);
    }
}

TEST_F(DataFilesTest, FailedReturnLeavesBothFilesAsTheyWere)
{
    // The person backup cannot step aside at once, or the measurement backup cannot after the
    // person file was already swapped: either way both files end as they started.
    for (const char* blocker : {"peda.~tvl.old", "meda.~tvl.old"}) {
        QTemporaryDir dir;
        const Contents before{
            {"peda.tvl", "P1"}, {"peda.~tvl", "P0"}, {"meda.tvl", "M1"}, {"meda.~tvl", "M0"}};
        Put(dir.path(), before);
        Block(dir.path(), blocker);
        try {
            ReturnToPreviousData(dir.path());
            ADD_FAILURE() << "no error with " << blocker;
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(blocker))) << e.what();
        }
        Contents after = Get(dir.path());
        after.erase(blocker);
        EXPECT_EQ(after, before) << blocker;
    }
}

// What start-up only warns about is no reason to refuse a restore: the restore's question lists
// it and the restore goes ahead; what cannot be read is refused, and nothing else is checked then.
TEST_F(DataFilesTest, RestoreTakesWhatStartUpOnlyWarnsAbout)
{
    PersonRecord counted = Child("two");
    counted.MeasurementCount = 3;
    Put(program_, {{"peda.tvl", P("one")}, {"meda.tvl", M("one")}});
    Put(store_, {{"peda.tvl", EncodePersonRecord(counted)}, {"meda.tvl", M("two") + M("three")}});
    const RestoreSource source = InspectRestoreSource(store_);
    EXPECT_TRUE(source.unreadable.isEmpty());
    const QString findings = source.findings.join(QLatin1Char('|'));
    EXPECT_EQ(source.findings.size(), 2) << findings.toStdString();
    EXPECT_TRUE(findings.contains(QStringLiteral("uložený počet měření 3, v meda.tvl 1")));
    EXPECT_TRUE(findings.contains(QStringLiteral("nepatří žádné osobě")));
    EXPECT_EQ(source.summary.children, 1);
    EXPECT_EQ(source.summary.measurements, 2);
    EXPECT_TRUE(source.summary.saved.isValid());
    RestoreDataFiles(store_, program_);
    EXPECT_EQ(Get(program_).at("meda.tvl"), M("two") + M("three"));

    Put(store_, {{"meda.tvl", M("two") + "x"}});
    const RestoreSource broken = InspectRestoreSource(store_);
    EXPECT_EQ(broken.unreadable, QStringList{QStringLiteral("meda.tvl: neúplný záznam na konci (1 bajtů)")});
    EXPECT_TRUE(broken.findings.isEmpty());
}
